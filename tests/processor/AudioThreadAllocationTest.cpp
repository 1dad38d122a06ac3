/*
 * Runs whole host blocks through a processor and counts the heap allocations made meanwhile,
 * expecting none. The tests share one pattern: build a rig, let at least one block run uncounted
 * so that first-use work is over (the first test and three others use four), then keep a counter
 * alive only around the code under test. Filling buffers, setting parameters and serving
 * message-thread work either stay outside the counter or must be free of allocations themselves.
 * Sums are taken over several blocks, so a single allocation in one of them is enough to fail.
 */
#include "modulation/ModulationEngine.h"
#include "processor/ProcessorTestRig.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

TEST (AudioThread, ProcessBlockAllocatesNothingAfterPreparation)
{
    // Sizes below, at and above the 128-sample sub-block. 100 is no divisor of the grid, so its
    // cuts move: the first block runs as 100, the second as 28 and 72.
    for (const bool everyEffectOn : {false, true})
        for (const int blockSize : {32, 100, 128, 512, 4096})
        {
            qs::test::ProcessorRig rig (48000.0, blockSize);
            if (everyEffectOn)
            {
                rig->setNonRealtime (false);
                // Switches on by identifier suffix, so an effect added later with an id ending in
                // "Enabled" is covered without a change here. 1.0 is the normalised top of the
                // range.
                for (auto* parameter : rig->getParameters())
                    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                        if (ranged->getParameterID().endsWith ("Enabled"))
                            ranged->setValueNotifyingHost (1.0f);
            }
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            // Seeded with the block size, so a failing combination gets the same noise on the next
            // run.
            juce::Random random (blockSize);
            const auto fill = [&]
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, random.nextFloat() - 0.5f);
                // Without the clear, each block would add two more events to those of the block
                // before.
                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
                // The last valid position of the block: the key is held for nearly all of it and
                // released before the next block starts.
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), blockSize - 1);
            };

            for (int warmUp = 0; warmUp < 4; ++warmUp)
            {
                fill();
                rig->processBlock (buffer, midi);
            }

            std::size_t allocations = 0;
            for (int block = 0; block < 50; ++block)
            {
                fill();
                // Built after fill(), so only the two process calls below are counted.
                qs::test::AllocationCounter counter;
                rig->processBlock (buffer, midi);
                // The bypassed path runs on the same buffer straight after the normal one, so both
                // are held to zero in each round.
                rig->processBlockBypassed (buffer, midi);
                allocations += counter.count();
            }
            EXPECT_EQ (allocations, 0u)
                << "block size " << blockSize << (everyEffectOn ? ", every effect on" : "");
        }
}

TEST (AudioThread, ServedResetAndQueuedHostRequestsAllocateNothing)
{
    qs::test::ProcessorRig rig (48000.0, 256);
    rig->setNonRealtime (false);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto run = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 256);
        rig->processBlock (buffer, midi);
    };
    for (int warmUp = 0; warmUp < 4; ++warmUp)
        run();

    std::size_t allocations = 0;
    for (int block = 0; block < 8; ++block)
    {
        rig->resetRequest().store (true); // as a host's worker thread asks for it
        // Host triggers act on rising edges, so the values alternate: undo and init go 0, 1, 0, 1
        // while redo goes 1, 0, 1, 0. Block 0 raises redo, block 1 raises undo and init, and so
        // on, which leaves no block without a new request.
        rig.set ("undo", (float)(block % 2));
        rig.set ("redo", (float)((block + 1) % 2));
        rig.set ("init", (float)(block % 2));
        qs::test::AllocationCounter counter;
        run();
        allocations += counter.count();
        // Shows that this block served the reset; otherwise the zero count would say nothing about
        // serving one.
        EXPECT_FALSE (rig->resetRequest().load());
    }
    EXPECT_EQ (allocations, 0u);
    // Drops the update the queued requests may have posted, so none of them is carried out after
    // the count.
    rig->cancelPendingUpdate();
}

TEST (AudioThread, ModulatingManyParametersAllocatesNothing)
{
    qs::test::ProcessorRig rig (48000.0, 512);
    rig->setNonRealtime (false);
    auto& engine = rig->modulationManager.getEngine();

    // Every source that runs after preparation, on 128 parameters of the tree.
    qs::modulation::ModulationSettings settings;
    settings.lfoEnabled = true;
    settings.waveform = 8;
    settings.envEnabled = true;
    settings.envHpFreq = 200.0f;
    settings.envLpFreq = 3000.0f;
    settings.stepEnabled = true;
    settings.stepMode = 1;
    settings.exprEnabled = true;
    // Parsed here, outside the count. A rejected formula ends the test, since the blocks would
    // then run with less work than intended.
    ASSERT_TRUE (qs::modulation::setFormulaText (settings, "sin(t * 3) * lfo + env").ok);
    int modulated = 0;
    for (auto* parameter : rig->getParameters())
    {
        auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (parameter);
        // Once 128 parameters are registered the loop only skips; the assertion after it catches a
        // layout with fewer.
        if (ranged == nullptr || ranged->getParameterID().contains ("_mod") || modulated == 128)
            continue;
        const auto id = ranged->getParameterID();
        engine.registerParameter (
            id, ranged->getNormalisableRange(), false,
            rig->parameters.getRawParameterValue (qs::modulation::modRateParameterId (id)),
            rig->parameters.getRawParameterValue (qs::modulation::modDepthParameterId (id)));
        // Attack times run 1, 2, 3, 4, 5 ms and start over: parameter 0 gets 1 ms, parameter 4
        // gets 5 ms, parameter 5 gets 1 ms again.
        settings.envAttackMs = (float)(1 + modulated % 5); // five shared followers
        engine.postSettings (id, settings);
        ++modulated;
    }
    ASSERT_EQ (modulated, 128);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (3);
    const auto run = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        rig->processBlock (buffer, midi);
    };
    for (int warmUp = 0; warmUp < 4; ++warmUp)
        run();

    std::size_t allocations = 0;
    for (int block = 0; block < 20; ++block)
    {
        qs::test::AllocationCounter counter;
        // The noise fill runs inside the counter here; it only writes into memory the buffer
        // already owns.
        run();
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0u);
    // An engine that did nothing would also allocate nothing, so one offset must have moved away
    // from zero.
    EXPECT_NE (engine.getMapping ("inputGain").offset, 0.0f) << "the modulation ran";
}

TEST (AudioThread, ASubBlockCrowdedWithMidiAllocatesNothing)
{
    // 1000 note events inside the first 128-sample sub-block: far more than any reserve.
    qs::test::ProcessorRig rig (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer none, midi;
    // One block without events as warm-up. Its 512 samples are exactly four sub-blocks, so the
    // next block starts on the grid and positions 0 to 127 all fall into its first sub-block.
    rig->processBlock (buffer, none);
    // The index modulo 128 serves as note number and position, which keeps both in range;
    // positions 0 to 103 get eight events, the others seven. The buffer grows here, before the
    // counter exists.
    for (int i = 0; i < 1000; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8)100), i % 128);

    qs::test::AllocationCounter counter;
    rig->processBlock (buffer, midi);
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_EQ (midi.getNumEvents(), 1000) << "the host's buffer is read, not changed";
}

TEST (AudioThread, SnapshotSwitchesAndTransitionsAllocateNothing)
{
    qs::test::ProcessorRig rig (48000.0, 256);
    rig->setNonRealtime (false);
    ASSERT_TRUE (rig.set ("delayEnabled", 1.0f));
    ASSERT_TRUE (rig.set ("reverbEnabled", 1.0f));
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    juce::Random random (5);
    std::size_t allocations = 0;
    const auto run = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        qs::test::AllocationCounter counter;
        rig->processBlock (buffer, midi);
        allocations += counter.count();
    };
    for (int warmUp = 0; warmUp < 4; ++warmUp)
        run();
    // The warm-up went through the same counting lambda, so its sum is thrown away.
    allocations = 0;

    // A slot switch with a sound queued during it, and a transition: the message-thread steps run
    // between blocks, outside the count.
    auto& manager = rig->snapshotManager;
    rig.set ("selectSlotB", 1.0f);
    run();
    manager.loadSound (qs::core::Sound::makeDefault (*rig->soundDefinition));
    ASSERT_TRUE (rig->startTransition ([] {}));
    for (int block = 0; block < 16; ++block)
    {
        run();
        // No message loop turns in this test, so pending updates are run by hand after each block;
        // without that the switch and the transition would wait for steps that never come.
        manager.handleUpdateNowIfNeeded();
        rig->chainEntryFade.handleUpdateNowIfNeeded();
        rig->postSplitFade.handleUpdateNowIfNeeded();
    }
    // By now 16 blocks of 256 samples have passed, about 85 ms at 48 kHz. Both the switch and the
    // transition must have ended, or the count would cover only part of them.
    EXPECT_EQ (manager.getCurrentSlot(), 1);
    EXPECT_EQ (manager.getTransitionState(), qs::core::SnapshotManager::idle);
    EXPECT_FALSE (rig->isTransitionRunning());
    EXPECT_EQ (allocations, 0u);
}
