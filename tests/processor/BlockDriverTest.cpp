/*
 * Feeds a processor one host block after another and checks how each is cut into sub-blocks of at
 * most 128 samples, and how MIDI, resets, tempo and host triggers are handled on the way. A probe
 * placed in the first input slot records the calls it receives, which makes the cuts visible. The
 * grid belongs to a running sample counter and not to the block, so the result depends on the
 * blocks that came before. Undo, redo and program requests are only queued while a block runs;
 * tests then pump the message loop, run the pending update by hand or cancel it.
 */
#include "processor/ProcessorTestRig.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
using qs::test::ProbeCall;
using qs::test::ProbeSlot;
using qs::test::ProcessorRig;

// Keeps the order of the calls, so a comparison checks where the cuts fall and not just which
// sizes occur.
std::vector<int> sizesOf (const std::vector<ProbeCall>& calls)
{
    std::vector<int> sizes;
    for (const auto& call : calls)
        sizes.push_back (call.numSamples);
    return sizes;
}

// The audio goes into a temporary buffer and is dropped. The MIDI buffer belongs to the caller,
// who must clear it between blocks or the same events are played again.
void runBlock (QsEffectAudioProcessor& processor, int numSamples, juce::MidiBuffer& midi, float level = 0.5f)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), level, numSamples);
    processor.processBlock (buffer, midi);
}
} // namespace

TEST (BlockDriver, CutsBlocksWhereTheRunningCounterMeetsTheSubBlockGrid)
{
    struct Case
    {
        std::vector<int> blocks;
        std::vector<int> sizesOfLastBlock;
    };
    // After 100 samples the next grid line is at 128, so a block of 300 gives 28, 128, 128 and the
    // remaining 16. Three blocks of 100 put the last one at 200, with the line at 256: 56, then
    // 44. Blocks of 1 and 127 end exactly on a line, so 129 starts with a full 128.
    const Case cases[] = {
        {{100, 300}, {28, 128, 128, 16}}, {{512}, {128, 128, 128, 128}}, {{100, 100}, {28, 72}},
        {{100, 100, 100}, {56, 44}},      {{1, 127, 129}, {128, 1}},
    };

    for (const auto& c : cases)
    {
        // A new rig for each case starts the running counter at zero again.
        ProcessorRig rig;
        std::vector<ProbeCall> calls;
        ProbeSlot probe ("filter", calls);
        rig->dspChain.inputSlots[0] = &probe;
        juce::MidiBuffer midi;
        for (size_t b = 0; b < c.blocks.size(); ++b)
        {
            // Only the cuts of the last block are compared; the earlier blocks just move the
            // counter.
            calls.clear();
            runBlock (*rig, c.blocks[b], midi);
        }
        EXPECT_EQ (sizesOf (calls), c.sizesOfLastBlock);
    }
}

TEST (BlockDriver, EmptyBlockRunsNoSubBlock)
{
    ProcessorRig rig;
    std::vector<ProbeCall> calls;
    ProbeSlot probe ("filter", calls);
    rig->dspChain.inputSlots[0] = &probe;
    juce::MidiBuffer midi;
    runBlock (*rig, 0, midi);
    EXPECT_TRUE (calls.empty());
    // The counter must stand still too, or an empty block would shift the grid for the blocks
    // after it.
    EXPECT_EQ (rig->getBlockDriver().getProcessedSamples(), 0);
}

TEST (BlockDriver, MidiEventsReachTheirSubBlockAtTheirPosition)
{
    ProcessorRig rig;
    std::vector<ProbeCall> calls;
    ProbeSlot probe ("filter", calls);
    std::vector<std::pair<size_t, int>> seen; // (sub-block index, position)
    probe.action = [&] (float* const*, int, int)
    {
        // Read from inside the probe, while the sub-block is being processed. The index
        // calls.size() - 1 relies on the probe recording its call before it runs the action.
        for (const auto metadata : rig->getBlockDriver().getSubBlockMidi())
            seen.emplace_back (calls.size() - 1, metadata.samplePosition);
    };
    rig->dspChain.inputSlots[0] = &probe;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8)100), 130);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 255);
    midi.addEvent (juce::MidiMessage::noteOff (1, 62), 256); // beyond the block: never passed on
    runBlock (*rig, 256, midi);

    // Positions are relative to the sub-block: 130 becomes 130 - 128 = 2 in sub-block 1, and 255
    // becomes 127, its last sample. The event at 256 does not appear.
    const std::vector<std::pair<size_t, int>> expected{{0, 0}, {1, 2}, {1, 127}};
    EXPECT_EQ (seen, expected);
    // The host's buffer keeps its four events, including the one past the end of the block.
    EXPECT_EQ (midi.getNumEvents(), 4);
}

TEST (BlockDriver, NotesCountHeldKeysAndAllNotesOffControllersClearThem)
{
    ProcessorRig rig;
    auto& engine = rig->modulationManager.getEngine();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8)100), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8)100), 20);
    runBlock (*rig, 64, midi);
    // One count over all channels: two keys on channel 1 and one on channel 2 make 3.
    EXPECT_EQ (engine.heldNoteCount.load(), 3);

    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)0), 0); // velocity 0 releases
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 1);    // other controllers do nothing
    runBlock (*rig, 64, midi);
    EXPECT_EQ (engine.heldNoteCount.load(), 2);

    // In MIDI, 120 is All Sound Off and 123 is All Notes Off.
    for (const int controller : {120, 123})
    {
        midi.clear();
        // Gives the second round something to clear, as the first one ends with no key held. The
        // first round goes from 2 to 3 and then to 0, the second from 0 to 1 and back to 0.
        midi.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8)90), 0);
        // Sent on channel 3, where no key is down: the controller clears the keys of the other
        // channels as well.
        midi.addEvent (juce::MidiMessage::controllerEvent (3, controller, 0), 5);
        runBlock (*rig, 64, midi);
        EXPECT_EQ (engine.heldNoteCount.load(), 0) << controller;
    }
}

TEST (BlockDriver, ServedResetRestartsTheGridAtZero)
{
    ProcessorRig rig;
    std::vector<ProbeCall> calls;
    ProbeSlot probe ("filter", calls);
    rig->dspChain.inputSlots[0] = &probe;
    juce::MidiBuffer midi;
    // Leaves the counter at 100, off the grid, so that the restart can be seen in the next cuts.
    runBlock (*rig, 100, midi);

    // Requested off the message thread: only the flag is set, the next block serves it.
    std::thread worker ([&] { rig->requestDspReset(); });
    worker.join();
    EXPECT_TRUE (rig->resetRequest().load());

    calls.clear();
    runBlock (*rig, 200, midi);
    EXPECT_FALSE (rig->resetRequest().load());
    // Without the restart, 200 samples from position 100 would be cut into 28, 128 and 44.
    EXPECT_EQ (sizesOf (calls), (std::vector<int>{128, 72}));
}

TEST (BlockDriver, PublishesBlockTimesAsShareOfTheBudget)
{
    ProcessorRig rig (48000.0, 480);
    juce::MidiBuffer midi;
    for (int i = 0; i < 31; ++i)
        runBlock (*rig, 480, midi);

    // 480 samples at 48 kHz last 10 ms, which is the time a block may take.
    EXPECT_DOUBLE_EQ (rig->getCpuMeter().getBudgetMs(), 10.0);
    EXPECT_TRUE (rig->getCpuMeter().isWindowFull());
    EXPECT_EQ (rig->getCpuMeter().getWindowIndex(), 1);
    // Real run times differ between machines, so only their relations are checked: the peak is
    // above zero and not below the last value.
    EXPECT_GT (rig->getCpuMeter().read().peakMs, 0.0);
    EXPECT_GE (rig->getCpuMeter().read().peakMs, rig->getCpuMeter().read().lastMs);
    // The share is time over budget: a block of 2 ms out of 10 ms would read as 20 percent.
    EXPECT_NEAR (rig->getCpuMeter().read().lastPercent, rig->getCpuMeter().read().lastMs / 10.0 * 100.0,
                 1.0e-3);
}

TEST (BlockDriver, ReaderOfTheCpuFiguresNeverGetsBlanksWhileBlocksPublish)
{
    qs::core::CpuMeter meter;
    meter.prepare (48000.0, 480);
    // Published once before the thread starts, so even the first read finds figures. As each
    // publish carries the same 2.0, any other value read must come from a read that went wrong.
    meter.publish (2.0);
    std::atomic<bool> stop{false};
    std::thread audio (
        [&]
        {
            while (!stop.load())
                meter.publish (2.0);
        });
    // Mismatches are counted, not asserted, inside the loop: a fatal assertion would return while
    // the thread is still joinable, and destroying such a std::thread ends the process.
    int blanks = 0;
    for (int i = 0; i < 200000; ++i)
        if (meter.read().lastMs != 2.0)
            ++blanks;
    stop = true;
    audio.join();
    EXPECT_EQ (blanks, 0) << "a read that met a publishing block returned empty figures";
}

TEST (BlockDriver, TempoLockFollowsASteadyHostAndRetakesOnAJump)
{
    // A play head whose position the test edits between blocks; getPosition hands out a copy of
    // it.
    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };
    ProcessorRig rig (48000.0, 480);
    Head head;
    head.info.setBpm (120.0);
    head.info.setIsPlaying (true);
    head.info.setPpqPosition (4.0);
    rig->setPlayHead (&head);

    juce::MidiBuffer midi;
    runBlock (*rig, 480, midi);
    EXPECT_TRUE (rig->getBlockDriver().isTempoLocked());
    // The lock is taken at the first sample of the first block, where the counter stands at 0.
    EXPECT_EQ (rig->getBlockDriver().getTempoLockSample(), 0);

    // 480 samples at 120 bpm and 48 kHz are 0.02 quarter notes.
    head.info.setPpqPosition (4.02);
    runBlock (*rig, 480, midi);
    // The host moved exactly as far as the tempo predicts, so the old lock stays and its sample
    // does not change.
    EXPECT_EQ (rig->getBlockDriver().getTempoLockSample(), 0);

    // A steady host would report 4.04 here. The jump to 8.0 makes the driver lock anew at the
    // start of this block, 2 x 480 = 960 samples in.
    head.info.setPpqPosition (8.0);
    runBlock (*rig, 480, midi);
    EXPECT_EQ (rig->getBlockDriver().getTempoLockSample(), 960);

    head.info.setIsPlaying (false);
    runBlock (*rig, 480, midi);
    EXPECT_FALSE (rig->getBlockDriver().isTempoLocked());
    // The processor holds a plain pointer, and the head is destroyed before the rig.
    rig->setPlayHead (nullptr);
}

TEST (BlockDriver, HostTriggersActOnRisingEdgesOnly)
{
    ProcessorRig rig;
    ASSERT_TRUE (rig.has ("undo") && rig.has ("redo"));

    juce::MidiBuffer midi;
    // A first block with all triggers low, so that raising one later is a rising edge.
    runBlock (*rig, 64, midi);

    // Held high for several blocks: one undo request; released and raised again: a second one.
    rig.set ("undo", 1.0f);
    runBlock (*rig, 64, midi);
    runBlock (*rig, 64, midi);
    EXPECT_EQ (rig->getHostRequests().getPendingUndoCount(), 1);
    rig.set ("undo", 0.0f);
    runBlock (*rig, 64, midi);
    rig.set ("undo", 1.0f);
    runBlock (*rig, 64, midi);
    EXPECT_EQ (rig->getHostRequests().getPendingUndoCount(), 2);

    // Undo is still high from before; raising redo queues a redo without adding another undo.
    rig.set ("redo", 1.0f);
    runBlock (*rig, 64, midi);
    EXPECT_EQ (rig->getHostRequests().getPendingRedoCount(), 1);

    // With one program, previous and next never select anything.
    rig.set ("presetPrev", 1.0f);
    rig.set ("presetNext", 1.0f);
    runBlock (*rig, 64, midi);
    EXPECT_EQ (rig->getHostRequests().pendingProgramRequest().load(), -1);

    // Runs the pending update here and now, without a message loop, and both queues must be empty
    // afterwards.
    rig->handleUpdateNowIfNeeded();
    EXPECT_EQ (rig->getHostRequests().getPendingUndoCount(), 0);
    EXPECT_EQ (rig->getHostRequests().getPendingRedoCount(), 0);
}

TEST (BlockDriver, QueuedUndoRequestsRunOnTheMessageThread)
{
    ProcessorRig rig;
    ASSERT_TRUE (rig.has ("undo") && rig.has ("outputGain"));

    auto* gain = rig->parameters.getParameter ("outputGain");
    // A new transaction before and after the edit makes it one undo step of its own.
    rig->undoManager.beginNewTransaction();
    gain->beginChangeGesture();
    rig.set ("outputGain", 6.0f);
    gain->endChangeGesture();
    juce::ignoreUnused (rig->parameters.copyState()); // the tree records the change for undo
    rig->undoManager.beginNewTransaction();
    ASSERT_NEAR (rig->parameters.getRawParameterValue ("outputGain")->load(), 6.0f, 1.0e-4f);

    juce::MidiBuffer midi;
    rig->setNonRealtime (false);
    runBlock (*rig, 64, midi); // warm-up
    rig.set ("undo", 1.0f);

    // The audio thread only queues the request, without allocating.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // Starts at 1, so the check below fails unless the thread really stored its count.
    std::size_t allocations = 1;
    // The counter is created inside the thread, around the block alone; starting the thread and
    // allocating the buffer are not part of it.
    std::thread audio (
        [&]
        {
            qs::test::AllocationCounter counter;
            rig->processBlock (buffer, midi);
            allocations = counter.count();
        });
    audio.join();
    EXPECT_EQ (allocations, 0u);
    // The gain is unchanged after the block: the undo has been queued but not carried out.
    EXPECT_NEAR (rig->parameters.getRawParameterValue ("outputGain")->load(), 6.0f, 1.0e-4f);

    // The gain started at 0, so undoing the edit brings it back there.
    const auto undone = [&]
    { return std::abs (rig->parameters.getRawParameterValue ("outputGain")->load()) < 1.0e-4f; };
    EXPECT_TRUE (qs::test::pumpMessagesUntil (undone));
    EXPECT_EQ (rig->getHostRequests().getPendingUndoCount(), 0);
}

// The host's raise of "undo" is no edit: when the tree's flush comes before the request is served
// (as its timer may, in a process that has built and destroyed other instances), the undo still
// takes back the last edit, not the raise of "undo" itself.
TEST (BlockDriver, AHostUndoTakesBackTheLastEditEvenWhenTheTreeFlushesTheRaiseFirst)
{
    ProcessorRig rig;
    auto* gain = rig->parameters.getParameter ("outputGain");
    rig->undoManager.beginNewTransaction();
    gain->beginChangeGesture();
    rig.set ("outputGain", 6.0f);
    gain->endChangeGesture();
    juce::ignoreUnused (rig->parameters.copyState());
    rig->undoManager.beginNewTransaction();

    juce::MidiBuffer midi;
    rig->setNonRealtime (false);
    // This block sees "undo" low, which makes the raise below a rising edge.
    runBlock (*rig, 64, midi);
    rig.set ("undo", 1.0f);
    juce::ignoreUnused (rig->parameters.copyState()); // the tree's timer runs first
    runBlock (*rig, 64, midi);
    EXPECT_TRUE (qs::test::pumpMessagesUntil (
        [&] { return std::abs (rig->parameters.getRawParameterValue ("outputGain")->load()) < 1.0e-4f; }));
    EXPECT_EQ (rig->getHostRequests().getPendingUndoCount(), 0);
}

TEST (BlockDriver, HeldNoteTrackerReadsEverySubBlock)
{
    ProcessorRig rig;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 3);
    // Position 200 lies in the second sub-block, at 72. If only the first one were read, the
    // latest note would be 60.
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)100), 200);
    runBlock (*rig, 256, midi);
    EXPECT_EQ (rig->dspChain.pitchCorrection.getHeldNotes().latestHeldNote, 64);

    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 64), 0);
    runBlock (*rig, 64, midi);
    // When the newest key is released, the older one that is still held takes over.
    EXPECT_EQ (rig->dspChain.pitchCorrection.getHeldNotes().latestHeldNote, 60);
    // One bit for each pitch class: 60 modulo 12 is 0, so only bit 0 is set.
    EXPECT_EQ (rig->dspChain.pitchCorrection.getHeldNotes().heldPitchClassMask, 1u);
}

TEST (BlockDriver, PresetSelectActsWhenItsRoundedValueChanges)
{
    ProcessorRig rig;
    ASSERT_TRUE (rig.has ("presetSelect") && rig.has ("init"));

    // One program: only a move back to 0, or a rising "init", selects it.
    struct Step
    {
        float presetSelect;
        float init;
        int expectedPending;
    };
    const Step steps[] = {
        {0.0f, 0.0f, -1},                  // unchanged from its start
        {3.0f, 0.0f, -1},                  // no such program
        {3.0f, 0.0f, -1}, {0.0f, 0.0f, 0}, // back to 0
        {0.0f, 0.0f, -1},                  // unchanged
        {0.0f, 1.0f, 0},                   // rising init
        {0.0f, 1.0f, -1},                  // init held
        {0.0f, 0.0f, -1}, {0.0f, 1.0f, 0},
    };

    juce::MidiBuffer midi;
    rig->setNonRealtime (false);
    int index = 0;
    for (const auto& step : steps)
    {
        rig.set ("presetSelect", step.presetSelect);
        rig.set ("init", step.init);
        // Set back to -1, meaning no request, so that each step shows only what its own block
        // asked for.
        rig->getHostRequests().pendingProgramRequest().store (-1);
        runBlock (*rig, 64, midi);
        EXPECT_EQ (rig->getHostRequests().pendingProgramRequest().load(), step.expectedPending)
            << "step " << index++;
    }
    // The program requests were only examined; the pending update is dropped so that it does not
    // act on them.
    rig->cancelPendingUpdate();
}

TEST (BlockDriver, BarsPassedUnderTheTempoLockAreCountedAtOnce)
{
    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };
    struct Case
    {
        double ppq;
        double barStart;
        juce::int64 bars;
        int numerator, denominator;
        juce::int64 expectedBars;
        double expectedBarStart;
    };
    // A host that reports its position without moving the bar start: every bar since it is counted.
    const Case cases[] = {
        {3.99, 0.0, 0, 4, 4, 0, 0.0},
        {4.0, 0.0, 0, 4, 4, 1, 4.0},
        {10.0, 2.0, 5, 3, 4, 7, 8.0},
        {7.0, 0.0, 0, 7, 8, 2, 7.0},
        {4.0e9, 0.0, 0, 4, 4, 1000000000, 4.0e9},
    };
    for (const auto& c : cases)
    {
        // The driver is used alone, without a processor; prepare() comes before the first
        // beginBlock().
        qs::core::BlockDriver driver;
        driver.prepare();
        Head head;
        head.info.setBpm (120.0);
        head.info.setIsPlaying (true);
        head.info.setPpqPosition (c.ppq);
        head.info.setPpqPositionOfLastBarStart (c.barStart);
        head.info.setBarCount (c.bars);
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature{c.numerator, c.denominator});
        driver.beginBlock (&head, 48000.0);
        ASSERT_TRUE (driver.isTempoLocked());
        const auto at = driver.positionAt (0);
        EXPECT_EQ (at.bars, c.expectedBars) << c.ppq;
        EXPECT_DOUBLE_EQ (at.barStart, c.expectedBarStart) << c.ppq;
    }
}
