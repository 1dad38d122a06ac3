/*
 * Drives the processor the way a host does, with program changes, preset data, trigger parameters
 * and snapshot slots, and checks when each request takes effect. In real time a request is only
 * noted or started, and the sound changes later, once audio blocks and the message loop have both
 * run; offline it changes within the block. The tests therefore switch the rig to realtime where
 * the delay matters, run a block so that audio counts as playing, and then use playUntil or
 * handleUpdateNowIfNeeded to let the change through.
 */
#include "processor/ProcessorTestRig.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
using qs::test::ProcessorRig;

void runBlock (QsEffectAudioProcessor& processor, int numSamples = 128)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, numSamples);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// Reads the value in the parameter's own units, not the normalised one, so 6.0 set by a test reads
// back as 6.0.
float valueOf (ProcessorRig& rig, const juce::String& id)
{
    return rig->parameters.getRawParameterValue (id)->load();
}

// A changed parameter with a modulation setup: what loading "init" must undo.
void changeTheSound (ProcessorRig& rig)
{
    ASSERT_TRUE (rig.set ("outputGain", 6.0f));
    qs::modulation::ModulationSettings lfo;
    lfo.enabled = true;
    lfo.lfoEnabled = true;
    rig->modulationManager.setSettings ("outputGain", lfo);
    ASSERT_NEAR (valueOf (rig, "outputGain"), 6.0f, 1.0e-4f);
    ASSERT_TRUE (rig->modulationManager.hasSettings ("outputGain"));
}

// Default means an output gain of 0 and no modulation entry, which are exactly the two things
// changeTheSound alters.
bool soundIsDefault (ProcessorRig& rig)
{
    return std::abs (valueOf (rig, "outputGain")) < 1.0e-4f &&
           !rig->modulationManager.hasSettings ("outputGain");
}

// Runs realtime blocks and the message loop until done() holds.
template <typename Done>
bool playUntil (ProcessorRig& rig, Done done, int timeoutMs = qs::test::hangCeilingMs)
{
    // Each check processes one block before it asks done(). Blocks alone or messages alone would
    // not do, since a fade advances with the audio while queued changes are applied from the
    // message loop.
    return qs::test::pumpMessagesUntil (
        [&]
        {
            runBlock (*rig);
            return done();
        },
        timeoutMs);
}
} // namespace

TEST (HostRequests, OnlyProgramZeroLoadsAndItRestoresTheDefaultSoundAtOnce)
{
    ProcessorRig rig;
    changeTheSound (rig);
    // Indices above, below and far outside the single program are refused, and the changed sound
    // must survive each attempt.
    for (int index : {1, -1, 5})
    {
        EXPECT_FALSE (rig->loadProgram (index, true)) << index;
        EXPECT_NEAR (valueOf (rig, "outputGain"), 6.0f, 1.0e-4f) << index;
        EXPECT_TRUE (rig->modulationManager.hasSettings ("outputGain")) << index;
    }

    EXPECT_TRUE (rig->loadProgram (0, true));
    EXPECT_TRUE (soundIsDefault (rig));
    EXPECT_EQ (rig->getCurrentProgram(), 0);
}

TEST (HostRequests, ProgramChangeInRealTimeIsAppliedThroughTheSnapshotSwitch)
{
    ProcessorRig rig;
    rig->setNonRealtime (false);
    // Audio must have run once before the request. Without a processed block a transition
    // completes at once, and the check that the old gain still holds would fail.
    runBlock (*rig);
    changeTheSound (rig);

    rig->setCurrentProgram (0);
    EXPECT_NEAR (valueOf (rig, "outputGain"), 6.0f, 1.0e-4f) << "applied later, with the output faded out";
    EXPECT_TRUE (playUntil (rig, [&] { return soundIsDefault (rig); }));
}

TEST (HostRequests, PresetLoadedWithTransitionArrivesThroughTheSnapshotSwitch)
{
    ProcessorRig rig;
    rig->setNonRealtime (false);
    runBlock (*rig);
    ASSERT_TRUE (rig.set ("outputGain", -4.0f));
    juce::MemoryBlock preset;
    ASSERT_TRUE (rig->savePresetDataCopy (preset));

    // Moves the gain away from the saved -4, so its return to -4 can only come from the preset.
    // Right after the call it still reads 5.
    ASSERT_TRUE (rig.set ("outputGain", 5.0f));
    EXPECT_TRUE (rig->loadPresetDataWithTransition (preset.getData(), (int)preset.getSize()));
    EXPECT_NEAR (valueOf (rig, "outputGain"), 5.0f, 1.0e-4f) << "applied later, with the output faded out";
    EXPECT_TRUE (playUntil (rig, [&] { return std::abs (valueOf (rig, "outputGain") + 4.0f) < 1.0e-3f; }));

    const char garbage[] = "no preset";
    EXPECT_FALSE (rig->loadPresetDataWithTransition (garbage, (int)sizeof (garbage)));
}

TEST (HostRequests, TriggersActOnTheirEdges)
{
    ProcessorRig rig;
    rig->setNonRealtime (false);
    // The slot where a block leaves the program it wants loaded, with -1 for none. Reading it
    // directly shows what the audio side decided before the message thread acts on it.
    auto& pending = rig->getHostRequests().pendingProgramRequest();
    const struct
    {
        const char* id;
        float value;
        // Traced through the steps: init going to 1 queues program 0, staying at 1 queues nothing,
        // and after a return to 0 the next 1 queues it again. For presetSelect, 3 queues nothing,
        // the change to 0 queues program 0, and a repeated 0 is no change.
        int program; // queued by the block, -1 for none
    } steps[] = {
        {"init", 1.0f, 0},          {"init", 1.0f, -1},         {"init", 0.0f, -1},
        {"init", 1.0f, 0},          {"init", 0.0f, -1},         {"presetNext", 1.0f, -1},
        {"presetPrev", 1.0f, -1},   {"presetSelect", 3.0f, -1}, {"presetSelect", 0.0f, 0},
        {"presetSelect", 0.0f, -1},
    };
    for (const auto& step : steps)
    {
        pending.store (-1);
        ASSERT_TRUE (rig.set (step.id, step.value)) << step.id;
        runBlock (*rig);
        EXPECT_EQ (pending.exchange (-1), step.program) << step.id << " " << step.value;
    }
    // Drops the asynchronous update that the queued requests may have triggered, so that no
    // program load runs once the steps have been checked.
    rig->cancelPendingUpdate();
}

TEST (HostRequests, InitTriggerInANonRealtimeRenderResetsTheSoundInThatBlock)
{
    ProcessorRig rig;
    changeTheSound (rig);
    runBlock (*rig);
    ASSERT_TRUE (rig.set ("init", 1.0f));
    // The rig is left in its offline mode here, and no message loop runs. The block itself has to
    // apply the reset, because an offline render cannot wait for the message thread.
    runBlock (*rig);
    EXPECT_TRUE (soundIsDefault (rig));
}

TEST (HostRequests, TwoUndoEdgesBeforeTheMessageThreadRunsUndoTwoSteps)
{
    ProcessorRig rig;
    auto* gain = rig->parameters.getParameter ("outputGain");
    for (float value : {3.0f, 6.0f})
    {
        // A new transaction for each value keeps 3 and 6 as separate undo steps; in one
        // transaction a single undo would take back both.
        rig->undoManager.beginNewTransaction();
        gain->beginChangeGesture();
        rig.set ("outputGain", value);
        gain->endChangeGesture();
        juce::ignoreUnused (rig->parameters.copyState()); // the tree records the change for undo
    }
    rig->undoManager.beginNewTransaction();

    rig->setNonRealtime (false);
    // The sequence 1, 0, 1 holds two rising edges, so two undos must be counted rather than merged
    // into one. The gain stays at 6 until the message thread runs.
    for (float trigger : {1.0f, 0.0f, 1.0f})
    {
        rig.set ("undo", trigger);
        runBlock (*rig);
    }
    EXPECT_EQ (rig->getHostRequests().getPendingUndoCount(), 2);
    EXPECT_NEAR (valueOf (rig, "outputGain"), 6.0f, 1.0e-4f);

    // Runs the pending update right here instead of waiting for the message loop. Both undos are
    // carried out in it, from 6 to 3 and on to 0, and the count returns to zero.
    rig->handleUpdateNowIfNeeded();
    EXPECT_NEAR (valueOf (rig, "outputGain"), 0.0f, 1.0e-4f);
    EXPECT_EQ (rig->getHostRequests().getPendingUndoCount(), 0);
}

// The host's undo trigger takes only the sounding snapshot's steps: with B's change on top, an
// undo in A changes nothing, and B undoes its own change once it sounds again. The host switches
// the snapshots through their slot parameters.
TEST (HostRequests, UndoTriggerLeavesAnotherSnapshotsStepToIt)
{
    ProcessorRig rig;
    rig->setNonRealtime (false);
    auto* gain = rig->parameters.getParameter ("outputGain");
    const auto change = [&] (float value)
    {
        rig->undoManager.beginNewTransaction();
        gain->beginChangeGesture();
        rig.set ("outputGain", value);
        gain->endChangeGesture();
        juce::ignoreUnused (rig->parameters.copyState());
    };
    // Waits for the slot to change and also for the transition to be idle, so the next change or
    // undo does not fall into a running switch.
    const auto hostSelects = [&] (int slot, const char* parameter)
    {
        rig.set (parameter, 1.0f);
        return playUntil (rig,
                          [&]
                          {
                              return rig->snapshotManager.getCurrentSlot() == slot &&
                                     rig->snapshotManager.getTransitionState() ==
                                         qs::core::SnapshotManager::idle;
                          });
    };
    const auto hostUndoes = [&]
    {
        // The 1 fires the trigger and the 0 releases it, so that the next call produces an edge
        // again.
        for (float trigger : {1.0f, 0.0f})
        {
            rig.set ("undo", trigger);
            runBlock (*rig);
        }
        rig->handleUpdateNowIfNeeded();
        qs::test::pumpMessagesFor (10);
    };
    // Slot A gets 3, then B gets 6 as the newest step in the history. The undo in A must leave 3
    // alone; the same trigger in B takes 6 back to 0, the gain B had before its change.
    change (3.0f);
    ASSERT_TRUE (hostSelects (1, "selectSlotB"));
    change (6.0f);
    ASSERT_TRUE (hostSelects (0, "selectSlotA"));
    ASSERT_NEAR (valueOf (rig, "outputGain"), 3.0f, 1.0e-4f);
    hostUndoes();
    EXPECT_NEAR (valueOf (rig, "outputGain"), 3.0f, 1.0e-4f) << "B's change is not A's to undo";
    ASSERT_TRUE (hostSelects (1, "selectSlotB"));
    EXPECT_NEAR (valueOf (rig, "outputGain"), 6.0f, 1.0e-4f);
    hostUndoes();
    EXPECT_NEAR (valueOf (rig, "outputGain"), 0.0f, 1.0e-4f);
}

TEST (HostRequests, GraphicEqBandChoiceIsRoundedAndLimited)
{
    ProcessorRig rig;
    const struct
    {
        float value;
        int bands;
    } cases[] = {{3.0f, 61}, {7.0f, 121}, {-1.0f, 10}, {2.5f, 31}, {0.0f, 10}, {1.0f, 15}};
    for (const auto& c : cases)
    {
        // Calls the listener directly, so values outside the parameter's range arrive unlimited. 7
        // ends at the largest choice, 121 bands, and -1 at the smallest, 10. 2.5 is rounded to
        // choice 2 with 31 bands, as choice 3 would give 61.
        rig->parameterChanged ("geq2Bands", c.value);
        EXPECT_EQ (rig->dspChain.eq2Graphic.getBandCount(), c.bands) << c.value;
    }
    const auto first = rig->dspChain.eq1Graphic.getBandCount();
    // An id with no equaliser behind it must not end up at the first one.
    rig->parameterChanged ("geq3Bands", 4.0f);
    EXPECT_EQ (rig->dspChain.eq1Graphic.getBandCount(), first);
}

TEST (HostRequests, ChangeArrivingDuringATransitionRunsAfterIt)
{
    ProcessorRig rig;
    rig->setNonRealtime (false);
    runBlock (*rig);

    std::vector<int> order;
    // The return value says whether the transition started now. A refused change is not lost: it
    // is queued and runs later, in the order of the calls.
    EXPECT_TRUE (rig->startTransition ([&] { order.push_back (1); }));
    EXPECT_FALSE (rig->startTransition ([&] { order.push_back (2); })) << "refused start is reported";
    EXPECT_FALSE (rig->startTransition ([&] { order.push_back (3); }));
    EXPECT_TRUE (order.empty());

    // The audio path of a running transition with queued changes neither allocates nor locks.
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    // Starts at 1 so that the check fails if the thread never stores its count. The buffer and the
    // MIDI buffer are created outside the thread, which leaves only the blocks to be counted.
    std::size_t allocations = 1;
    std::thread audio (
        [&]
        {
            qs::test::AllocationCounter counter;
            for (int i = 0; i < 4; ++i)
            {
                for (int ch = 0; ch < 2; ++ch)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 128);
                rig->processBlock (buffer, midi);
            }
            allocations = counter.count();
        });
    // After the join the plain variable can be read without an atomic.
    audio.join();
    EXPECT_EQ (allocations, 0u);

    EXPECT_TRUE (playUntil (rig, [&] { return order.size() == 3 && !rig->isTransitionRunning(); }));
    EXPECT_EQ (order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ (rig->chainEntryFade.state.load(), qs::dsp::TransitionFade::idle);
    EXPECT_EQ (rig->postSplitFade.state.load(), qs::dsp::TransitionFade::idle);
}

TEST (HostRequests, TransitionCompletesWithoutAudio)
{
    // Never prepared (a standalone program without a device), or never played since: at once.
    {
        QsEffectAudioProcessor unprepared;
        int changes = 0;
        EXPECT_TRUE (unprepared.startTransition ([&] { ++changes; }));
        EXPECT_EQ (changes, 1);
        EXPECT_FALSE (unprepared.isTransitionRunning());
    }
    {
        // Prepared, but no block has been processed, so there is no sound to fade and the change
        // runs inside startTransition.
        ProcessorRig rig;
        rig->setNonRealtime (false);
        int changes = 0;
        EXPECT_TRUE (rig->startTransition ([&] { ++changes; }));
        EXPECT_EQ (changes, 1);
        EXPECT_FALSE (rig->isTransitionRunning());
        EXPECT_EQ (rig->chainEntryFade.gain, 1.0f);
    }

    // Audio that stops while a transition runs: the message thread completes it, and a later
    // start with the audio still stopped completes at once.
    ProcessorRig rig;
    rig->setNonRealtime (false);
    runBlock (*rig);
    int changes = 0;
    EXPECT_TRUE (rig->startTransition ([&] { ++changes; }));
    // A short block begins the fade without reaching the change. From here on no audio runs, and
    // only the message loop can finish the transition.
    runBlock (*rig, 64);
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return changes == 1 && !rig->isTransitionRunning(); }));
    EXPECT_TRUE (rig->startTransition ([&] { ++changes; }));
    EXPECT_EQ (changes, 2);

    // Audio that comes back plays at unity gain from its first sample.
    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 64);
    // The fade must be back at unity after being completed without audio. A gain left over from
    // the interrupted fade would make the first sample differ from 0.25.
    rig->chainEntryFade.process (buffer.getWritePointer (0), 64, buffer.getWritePointer (1));
    EXPECT_EQ (buffer.getSample (0, 0), 0.25f);
}

TEST (HostRequests, RandomizableStateRoundTripsAndRejectsOtherFiles)
{
    ProcessorRig rig;
    auto& manager = rig->randomizationManager;
    manager.setRandomizable ("outputGain", false);
    manager.setModRandomizable ("inputGain", false);
    juce::MemoryBlock saved;
    rig->saveRandomizableState (saved);
    ASSERT_GT (saved.getSize(), 0u);

    // The host hears of a successful load only.
    struct HostDisplay : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++updates; }
        int updates = 0;
    } host;
    rig->addListener (&host);

    manager.setRandomizable ("outputGain", true);
    manager.setModRandomizable ("inputGain", true);
    // delayMix was not touched before the save, yet the load must set it back to true. The saved
    // state thus covers flags at their default as well as the changed ones.
    manager.setRandomizable ("delayMix", false);
    EXPECT_TRUE (rig->loadRandomizableState (saved.getData(), (int)saved.getSize()));
    EXPECT_EQ (host.updates, 1);
    EXPECT_FALSE (manager.isRandomizable ("outputGain"));
    EXPECT_FALSE (manager.isModRandomizable ("inputGain"));
    EXPECT_TRUE (manager.isRandomizable ("delayMix"));

    qsRandomizationManager::StateFileOptions otherRoot;
    otherRoot.rootTag = "SomethingElse";
    const auto wrongRoot = manager.writeStateFile (otherRoot);
    const char garbage[] = "not a state file";
    // The file with the wrong root was written while this flag was false. Setting it to true now
    // means that a load which wrongly went through would show.
    manager.setRandomizable ("outputGain", true);
    EXPECT_FALSE (rig->loadRandomizableState (wrongRoot.getData(), (int)wrongRoot.getSize()));
    EXPECT_FALSE (rig->loadRandomizableState (garbage, (int)sizeof (garbage)));
    EXPECT_FALSE (rig->loadRandomizableState (nullptr, 0));
    EXPECT_TRUE (manager.isRandomizable ("outputGain"));
    EXPECT_EQ (host.updates, 1);
    // The listener is a local object that is destroyed before the rig, so it has to be taken off
    // the processor first.
    rig->removeListener (&host);
}
