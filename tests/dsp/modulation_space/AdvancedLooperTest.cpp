// The advanced looper: slots, tied buffers, return, slot files and editing.
#include "dsp/modulation_space/AdvancedLooper.h"
#include "support/AllocationCounter.h"
#include "support/EffectTestRegistry.h"
#include "support/RunsUnderWine.h"
#include "support/SignalTools.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

using namespace qs::test;
using qs::dsp::AdvancedLooper;
using qs::dsp::Loop;

namespace
{
constexpr double rate = 48000.0;

// Binds a looper to a parameter tree, so tests can work it through parameter changes as well as
// direct calls. The holder is declared before the looper and so outlives it, which keeps the tree
// pointer given to setState valid for the looper's whole life.
struct BoundAdvancedLooper
{
    explicit BoundAdvancedLooper (double seconds = 2.0)
    {
        // The length is set before prepare, which settles the capacity: 2 seconds at 48000 Hz make
        // 96000 samples per slot.
        looper->setLoopSeconds (seconds);
        looper->setState (&holder.tree());
        looper->prepare (rate, 512);
    }

    // Feeds the same signal to both channels in blocks and returns the processed left one; the
    // right is dropped. The last block may be shorter. Block size matters where a test must stop
    // on an exact sample.
    std::vector<float> run (std::vector<float> in, int block = 256)
    {
        auto right = in;
        for (int s = 0; s < (int)in.size(); s += block)
            looper->processStereo (in.data() + s, right.data() + s, std::min (block, (int)in.size() - s));
        return in;
    }
    std::vector<float> silence (int n) { return run (std::vector<float> ((size_t)n, 0.0f)); }
    // Going back to 0 leaves the button released, so a later press is again a change from 0 to 1.
    void press (const char* id)
    {
        holder.setValue (id, 1.0f);
        holder.setValue (id, 0.0f);
    }
    // Records n samples of a constant into the current slot (stopped afterwards).
    void recordSlot (int n, float value)
    {
        // The first press starts the recording and the second ends it, so the loop is as long as
        // the input between them.
        press ("advLoopRecord");
        run (std::vector<float> ((size_t)n, value));
        press ("advLoopRecord");
    }

    ParameterTreeHolder holder{productLayout()};
    std::unique_ptr<AdvancedLooper> looper = std::make_unique<AdvancedLooper>();
};
} // namespace

TEST (AdvancedLooper, TiedSlotWaitsForTheMasterAndRecordsExactlyItsLength)
{
    BoundAdvancedLooper b;
    b.holder.setValue ("advLoopTiedBuffers", 1.0f);
    b.recordSlot (4800, 0.1f);
    b.press ("advLoopPlay");
    b.silence (1000); // slot 0 is 1000 samples into its loop

    b.press ("advLoopSlotNext");
    ASSERT_EQ (b.looper->getCurrentSlot(), 1);
    b.press ("advLoopRecord");
    EXPECT_EQ (b.looper->getSlotState (1), Loop::stopped) << "waits for slot 0's loop start";
    EXPECT_EQ (b.looper->getPendingAction(), Loop::recording);

    // Slot 0 stands at 1000 of 4800, so 3800 more samples bring it exactly to its wrap. The
    // waiting recording must have started by the end of this run.
    b.run (std::vector<float> (3800, 0.3f), 100); // slot 0 wraps at the end of these
    EXPECT_EQ (b.looper->getSlotState (1), Loop::recording);
    // This is one sample short of slot 0's length, so slot 1 must still be recording. The next two
    // samples, sent singly, carry it past the limit.
    b.run (std::vector<float> (4799, 0.3f), 100);
    EXPECT_EQ (b.looper->getSlotState (1), Loop::recording);
    b.run (std::vector<float> (2, 0.3f), 1);
    EXPECT_EQ (b.looper->getSlotState (1), Loop::playing) << "full at slot 0's length: it plays";
    EXPECT_EQ (b.looper->getSlot (1).loop.loopLength, 4800);
    EXPECT_NEAR (b.looper->getSlot (1).loop.playPosition, b.looper->getSlot (0).loop.playPosition, 1.0);
}

TEST (AdvancedLooper, TiedWrapPullsALongerSlotBackToItsStart)
{
    BoundAdvancedLooper b;
    b.recordSlot (1000, 0.1f);
    b.press ("advLoopSlotNext");
    b.recordSlot (2000, 0.2f);
    b.press ("advLoopSlotNext");
    b.recordSlot (1000, 0.05f);
    // Tying is switched on after recording; otherwise slot 1 couldn't have been given twice the
    // length of slot 0.
    b.holder.setValue ("advLoopTiedBuffers", 1.0f);
    for (int slot : {0, 1, 2})
        b.looper->setSlotState (slot, Loop::playing);

    // This stops one sample before slot 0 wraps. The single sample after it would take slot 1 to
    // 1000, the middle of its loop, but the wrap sends it to 0.
    b.run (std::vector<float> (999, 0.0f), 999);
    EXPECT_NEAR (b.looper->getSlot (1).loop.playPosition, 999.0, 1.0e-9);
    b.run (std::vector<float> (1, 0.0f), 1); // slot 0 wraps
    EXPECT_NEAR (b.looper->getSlot (1).loop.playPosition, 0.0, 1.0e-9) << "only its first second is heard";
    EXPECT_EQ (b.looper->getSlot (1).loop.tailCount, 512);
    EXPECT_EQ (b.looper->getSlot (1).loop.declickCount, 512);
    EXPECT_EQ (b.looper->getSlot (2).loop.tailCount, 0) << "a slot in line with slot 0 is left alone";
}

TEST (AdvancedLooper, SlotSelectionStopsAtTheFirstEmptySlot)
{
    BoundAdvancedLooper b;
    b.recordSlot (600, 0.1f);
    b.press ("advLoopSlotNext");
    b.recordSlot (600, 0.1f);
    // Slots 0 and 1 hold loops and slot 2 is the first empty one, which can still be selected as
    // the place for the next recording.
    EXPECT_EQ (b.looper->getSelectableSlotLimit(), 2);
    struct Step
    {
        const char* press;
        int slot;
    };
    // Starting from slot 1, the steps go round the selectable slots 0 to 2 in both directions: 2,
    // 0, then back to 2 and 1.
    for (const auto& step : {Step{"advLoopSlotNext", 2}, Step{"advLoopSlotNext", 0},
                             Step{"advLoopSlotPrev", 2}, Step{"advLoopSlotPrev", 1}})
    {
        b.press (step.press);
        EXPECT_EQ (b.looper->getCurrentSlot(), step.slot) << step.press;
    }
    b.looper->selectSlot (4);
    EXPECT_EQ (b.looper->getCurrentSlot(), 1) << "beyond the first empty slot";
    b.looper->selectSlot (7);
    EXPECT_EQ (b.looper->getCurrentSlot(), 1);
}

TEST (AdvancedLooper, SelectingAnotherSlotEndsTheRecording)
{
    BoundAdvancedLooper b;
    // The tone is already running before the recording starts, so the loop begins in the middle of
    // a sounding signal and not after silence.
    b.run (makeSine (300.0, rate, 2000, 0.3f));
    b.press ("advLoopRecord");
    b.run (makeSine (300.0, rate, 4800, 0.3f));
    b.press ("advLoopSlotNext");
    EXPECT_EQ (b.looper->getCurrentSlot(), 1);
    // The interrupted slot ends up stopped, unlike a tied slot that fills up, which goes on to
    // play.
    EXPECT_EQ (b.looper->getSlotState (0), Loop::stopped);
    EXPECT_EQ (b.looper->getSlot (0).loop.bakedLength, 432);
}

TEST (AdvancedLooper, CommandsOnEmptySlotsAndUnknownGainsChangeNothing)
{
    BoundAdvancedLooper b;
    b.press ("advLoopPlay");
    b.press ("advLoopPlay");
    b.press ("advLoopReverse");
    EXPECT_EQ (b.looper->getOverallState(), Loop::stopped);
    // The listener is called directly because the id must be one the looper doesn't know. Like the
    // slot number in the next call, it must be ignored without touching a neighbouring slot's
    // gain.
    b.looper->parameterChanged ("advLoopGain7", -20.0f);
    b.looper->setSlotGain (6, -20.0f);
    for (int slot = 0; slot < AdvancedLooper::numSlots; ++slot)
        EXPECT_EQ (b.looper->getSlot (slot).gainFactor.load(), 1.0f) << slot;
    b.holder.setValue ("advLoopGain3", -6.0f);
    // Gains are given in decibels and stored as factors: 10^(-6 / 20) is about 0.501187.
    EXPECT_NEAR (b.looper->getSlot (3).gainFactor.load(), 0.501187f, 1.0e-5f);
}

TEST (AdvancedLooper, ReturningSlotIsSilentAtTheOutputAndFillsTheReturn)
{
    BoundAdvancedLooper b;
    b.recordSlot (4800, 0.5f);
    // The return is chosen before playback starts, so not even the first block may reach the
    // output.
    b.looper->setSlotReturn (0, true);
    b.press ("advLoopPlay");
    const auto out = b.silence (2048);
    EXPECT_LT (peakOf (out.data(), 2048), 1.0e-6f);
    ASSERT_TRUE (b.looper->hasReturnSignal());
    // Sample 100 lies inside the 256-sample blocks that run() uses, and the loop is constant, so
    // its exact position doesn't matter.
    EXPECT_NEAR (b.looper->getReturnBuffer().getSample (0, 100), 0.5f, 1.0e-4f);
    b.looper->setSlotReturn (0, false);
    // The flag is checked after one more block, since the return signal is tied to processing.
    b.silence (256);
    EXPECT_FALSE (b.looper->hasReturnSignal());
}

TEST (AdvancedLooper, SlotFilesAndMixdown)
{
    ScratchFolder folder;
    // Six seconds leave room for the 5-second loop, which the default of two wouldn't hold.
    BoundAdvancedLooper b (6.0);
    b.recordSlot (3 * 48000, 0.25f);
    b.press ("advLoopSlotNext");
    b.recordSlot (5 * 48000, 0.125f);

    const auto mix = folder.file ("mix.wav");
    ASSERT_TRUE (b.looper->saveToWavFile (mix));
    auto wav = readWav (mix);
    ASSERT_TRUE (wav.ok);
    // The mixdown is as long as the longest slot, and the shorter loop isn't repeated to fill it.
    // At one second both sound, 0.25 + 0.125 = 0.375.
    EXPECT_EQ (wav.samples.getNumSamples(), 5 * 48000);
    EXPECT_EQ (wav.bitsPerSample, 24);
    EXPECT_NEAR (wav.samples.getSample (0, 48000), 0.375f, 1.0e-4f);
    EXPECT_NEAR (wav.samples.getSample (1, 4 * 48000), 0.125f, 1.0e-4f) << "the last 2 s hold slot 1 alone";

    // A mono file in slot 2 is heard in the mixdown's left channel only.
    juce::AudioBuffer<float> mono (1, 1000);
    juce::FloatVectorOperations::fill (mono.getWritePointer (0), 0.5f, 1000);
    ASSERT_TRUE (writeWav (folder.file ("mono.wav"), mono, rate));
    // The short file is expected in the mixdown straight after this call, with no wait for a
    // loader.
    ASSERT_TRUE (b.looper->loadSlotFile (2, folder.file ("mono.wav")));
    ASSERT_TRUE (b.looper->saveToWavFile (mix));
    wav = readWav (mix);
    EXPECT_NEAR (wav.samples.getSample (0, 500), 0.25f + 0.125f + 0.5f, 1.0e-4f);
    EXPECT_NEAR (wav.samples.getSample (1, 500), 0.25f + 0.125f, 1.0e-4f);

    // Slots 0, 1 and 2 hold loops: slot_1..slot_3.
    const auto slots = folder.file ("slots");
    ASSERT_TRUE (slots.createDirectory());
    // Emptying the middle slot shows that file numbers follow the slot, index plus one, and don't
    // close up over gaps. Slot 2 still becomes slot_3.wav.
    b.looper->clearSlot (1);
    ASSERT_TRUE (b.looper->saveAllSlots (slots));
    EXPECT_TRUE (slots.getChildFile ("slot_1.wav").existsAsFile());
    EXPECT_FALSE (slots.getChildFile ("slot_2.wav").exists());
    EXPECT_TRUE (slots.getChildFile ("slot_3.wav").existsAsFile());
    EXPECT_EQ (readWav (slots.getChildFile ("slot_3.wav")).samples.getNumChannels(), 1);

    // One slot that cannot be written makes the whole save fail, though the others are written.
    // (Wine's ReplaceFileW moves a folder in the way aside where Windows refuses.)
    if (!qs::test::runsUnderWine())
    {
        // The file from the earlier save is removed first, so finding it again proves that this
        // save wrote it despite the failure on slot 3.
        slots.getChildFile ("slot_1.wav").deleteFile();
        ASSERT_TRUE (slots.getChildFile ("slot_3.wav").deleteFile());
        ASSERT_TRUE (
            slots.getChildFile ("slot_3.wav").getChildFile ("keep").create().wasOk()); // a folder in the way
        EXPECT_FALSE (b.looper->saveAllSlots (slots));
        EXPECT_TRUE (slots.getChildFile ("slot_1.wav").existsAsFile());
    }
    // A target folder that doesn't exist has to make the save fail.
    EXPECT_FALSE (b.looper->saveAllSlots (folder.file ("missing")));

    for (int slot = 0; slot < AdvancedLooper::numSlots; ++slot)
        b.looper->clearSlot (slot);
    EXPECT_FALSE (b.looper->saveToWavFile (mix)) << "no loop anywhere";
}

TEST (AdvancedLooper, LoadingAndClearingASlotCancelItsPendingActionAndItsLoad)
{
    ScratchFolder folder;
    // Ten seconds are long enough that part of the file is still expected to be outstanding when
    // loadSlotFile returns, which the checks below depend on. The looper therefore gets a
    // 12-second capacity.
    juce::AudioBuffer<float> longFile (2, 10 * 48000);
    juce::FloatVectorOperations::fill (longFile.getWritePointer (0), 0.2f, longFile.getNumSamples());
    juce::FloatVectorOperations::fill (longFile.getWritePointer (1), 0.2f, longFile.getNumSamples());
    ASSERT_TRUE (writeWav (folder.file ("long.wav"), longFile, rate));

    BoundAdvancedLooper b (12.0);
    b.holder.setValue ("advLoopTiedBuffers", 1.0f);
    b.recordSlot (4800, 0.1f);
    b.press ("advLoopPlay");
    b.press ("advLoopSlotNext");
    // Slot 0 is playing and the buffers are tied, so this press leaves a recording pending for
    // slot 1 and doesn't start it.
    b.press ("advLoopRecord");
    ASSERT_EQ (b.looper->getPendingSlot(), 1);
    ASSERT_TRUE (b.looper->loadSlotFile (1, folder.file ("long.wav")));
    EXPECT_EQ (b.looper->getPendingAction(), 0) << "a load clears the action aimed at its slot";
    EXPECT_LT (b.looper->getSlotAvailableFraction (1), 1.0f);

    // Clearing must also stop the load, or later parts of the file could arrive in a slot that
    // counts as empty. The available fraction goes back to 1, as nothing is outstanding.
    b.looper->clearSlot (1);
    EXPECT_FALSE (b.looper->getFileLoader().isLoading());
    EXPECT_EQ (b.looper->getSlot (1).loop.loopLength, 0);
    EXPECT_EQ (b.looper->getSlotAvailableFraction (1), 1.0f);
    // This is two full turns of slot 0's 4800-sample loop. A pending recording that had survived
    // would have started at a wrap and shown up in the slot state.
    b.silence (9600);
    EXPECT_EQ (b.looper->getSlotState (1), Loop::stopped);
    EXPECT_FALSE (b.looper->loadSlotFile (1, folder.file ("missing.wav")));
    // The file is good here, so the refusal has to come from the slot number.
    EXPECT_FALSE (b.looper->loadSlotFile (9, folder.file ("long.wav")));
}

TEST (AdvancedLooper, PreparingAgainAtTheSameRateAllocatesNothingAndEmptiesTheSlots)
{
    BoundAdvancedLooper b;
    b.recordSlot (4800, 0.25f);
    b.looper->setSlotGain (0, -6.0f);
    {
        // The counter lives in its own scope around prepare, which keeps the allocations of the
        // setup and of the later checks out of the count.
        AllocationCounter counter;
        b.looper->prepare (rate, 512);
        EXPECT_EQ (counter.count(), 0u);
    }
    // The loop is gone, but its memory is reused, and the gain set before prepare survives because
    // it is a setting and not recorded audio.
    EXPECT_EQ (b.looper->getSlot (0).loop.loopLength, 0);
    EXPECT_NEAR (b.looper->getSlot (0).gainFactor.load(), 0.501187f, 1.0e-5f) << "gains stay";
    EXPECT_EQ (b.looper->getCapacity(), 2 * 48000);
}
