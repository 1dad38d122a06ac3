/*
 * Tests slot switches and queued sound loads from request to end, for a processor whose audio runs
 * and for one without audio. With audio, a request starts a fade-out, input ramp blocks carry it
 * to silence, the pending update on the message thread applies the sound, and further blocks fade
 * it in. The first two tests play both threads from a single one, so they must call the ramp and
 * handleUpdateNowIfNeeded in that order. Without audio, the message thread completes the change
 * under the callback lock. Slot storage in the host state and the order of parameter notifications
 * are tested too.
 */
#include <gtest/gtest.h>

#include "processor/ProcessorTestRig.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/SnapshotManager.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <thread>

namespace
{
// Half the 256-sample ramp expected below, so two blocks complete a fade and a third shows the
// level it ends on.
constexpr int block = 128;

// One block of ones through the input ramp; returns the gains it applied.
std::vector<float> rampBlock (qs::core::SnapshotManager& manager)
{
    // With an input of 1, an output sample equals its gain. Channel 0 is returned, and the check
    // on the last sample ties channel 1 to it.
    juce::AudioBuffer<float> buffer (2, block);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, block);
    manager.processInputRamp (buffer, 2, block);
    EXPECT_EQ (buffer.getSample (0, block - 1), buffer.getSample (1, block - 1));
    return {buffer.getReadPointer (0), buffer.getReadPointer (0) + block};
}

juce::RangedAudioParameter& parameter (QsEffectAudioProcessor& processor, const char* id)
{
    // getParameter gives null for an unknown ID and the result is dereferenced here, so the ID
    // must exist in the processor.
    return *processor.parameters.getParameter (id);
}
} // namespace

TEST (SnapshotSwitch, FadesOutStoresTheSoundLeftAndFadesIn)
{
    QsEffectAudioProcessor processor;
    auto& manager = processor.snapshotManager;
    auto& threshold = parameter (processor, "compThreshold");
    // Marks the sound of slot A: this value must outlast the fade-out and return when A is
    // selected again at the end.
    threshold.setValueNotifyingHost (0.25f);
    processor.getAudioActivity().blockStarted(); // audio runs: the switch waits for it

    // Slots count from 0, so selectSlotC asks for slot 2. The parameter change starts the fade-out
    // within this call, before a ramp block has run.
    parameter (processor, "selectSlotC").setValueNotifyingHost (1.0f);
    EXPECT_EQ (manager.getTransitionState(), qs::core::SnapshotManager::fadingOut);
    EXPECT_FALSE (manager.requestSlot (4)) << "a second request while switching is dropped";

    std::vector<float> gains;
    for (int b = 0; b < 3; ++b)
    {
        const auto g = rampBlock (manager);
        gains.insert (gains.end(), g.begin(), g.end());
    }
    // The fade-out follows a quarter cosine over 256 samples: gain 1 at i = 0, about 0.707 at i =
    // 128 and about 0.006 at i = 255.
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR (gains[(size_t)i], std::cos ((float)i / 256.0f * 1.5707964f), 1.0e-6f) << i;
    // The silence must be exact, since the sound is replaced during it and a small remaining gain
    // could let the change be heard.
    for (int i = 256; i < 384; ++i)
        ASSERT_EQ (gains[(size_t)i], 0.0f) << i;
    EXPECT_EQ (threshold.getValue(), 0.25f) << "nothing is applied before the message thread runs";

    // Runs the pending update in this thread instead of waiting for a message loop. Slot C was
    // never stored, so applying it sets the defaults.
    manager.handleUpdateNowIfNeeded();
    EXPECT_EQ (manager.getCurrentSlot(), 2);
    EXPECT_FLOAT_EQ (threshold.getValue(), threshold.getDefaultValue());
    EXPECT_EQ (parameter (processor, "selectSlotC").getValue(), 1.0f);
    EXPECT_EQ (parameter (processor, "selectSlotA").getValue(), 0.0f);
    // The test did not store slot A itself; the switch filled it with the sound it left.
    ASSERT_TRUE (manager.getSlot (0).has_value());

    gains.clear();
    for (int b = 0; b < 3; ++b)
    {
        const auto g = rampBlock (manager);
        gains.insert (gains.end(), g.begin(), g.end());
    }
    // The fade-in is the matching quarter sine: it starts from gain 0, where the silence left off,
    // and is about 0.707 at i = 128.
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR (gains[(size_t)i], std::sin ((float)i / 256.0f * 1.5707964f), 1.0e-6f) << i;
    for (int i = 256; i < 384; ++i)
        ASSERT_EQ (gains[(size_t)i], 1.0f) << i;
    EXPECT_EQ (manager.getTransitionState(), qs::core::SnapshotManager::idle);
    EXPECT_TRUE (manager.isIdle());

    // Back to A by the previous-slot step twice (C -> B -> A): A's sound returns.
    for (int step = 0; step < 2; ++step)
    {
        // The parameter acts as a button: it goes back to 0 so that the next pass can raise it to
        // 1 again.
        parameter (processor, "snapshotSlotPrev").setValueNotifyingHost (1.0f);
        parameter (processor, "snapshotSlotPrev").setValueNotifyingHost (0.0f);
        // Three blocks finish the fade-out before the slot is applied, and three more finish the
        // fade-in. Without the last three the manager would still be switching and the second step
        // would be dropped.
        for (int b = 0; b < 3; ++b)
            rampBlock (manager);
        manager.handleUpdateNowIfNeeded();
        for (int b = 0; b < 3; ++b)
            rampBlock (manager);
    }
    EXPECT_EQ (manager.getCurrentSlot(), 0);
    EXPECT_FLOAT_EQ (threshold.getValue(), 0.25f);
}

TEST (SnapshotSwitch, QueuedSoundsAndTheOutputRamp)
{
    QsEffectAudioProcessor processor;
    auto& manager = processor.snapshotManager;
    auto& threshold = parameter (processor, "compThreshold");
    auto& definition = *processor.soundDefinition;

    processor.getAudioActivity().blockStarted(); // audio runs: the switch waits for it
    // The captures hold 0.1 and 0.9 while 0.5 stays live, so the value found at the end tells
    // which sound was applied.
    threshold.setValueNotifyingHost (0.1f);
    auto first = qs::core::Sound::capture (definition);
    threshold.setValueNotifyingHost (0.9f);
    auto second = qs::core::Sound::capture (definition);
    threshold.setValueNotifyingHost (0.5f);

    // Both sounds arrive before the first fade-out block, so one switch serves them both.
    manager.loadSound (std::move (first));
    manager.loadSound (std::move (second));
    EXPECT_FALSE (manager.isIdle()) << "nothing runs before the audio thread fades out";
    for (int b = 0; b < 3; ++b)
        rampBlock (manager);

    // The output ramp silences the gap exactly.
    juce::AudioBuffer<float> out (2, block);
    out.clear();
    // One sample is not zero. The ramp's gain is exactly 0 at this point, so the check needs no
    // tolerance.
    out.setSample (0, 5, 0.7f);
    manager.processOutputRamp (out, 2, block);
    EXPECT_EQ (out.getSample (0, 5), 0.0f);

    manager.handleUpdateNowIfNeeded();
    EXPECT_FLOAT_EQ (threshold.getValue(), 0.9f) << "the latest queued sound wins";
    ASSERT_TRUE (manager.getSlot (0).has_value());
    for (int b = 0; b < 3; ++b)
        rampBlock (manager);
    // An idle manager gives a null pointer in place of ramp gains.
    EXPECT_EQ (manager.getRampGains(), nullptr);

    // Once idle, the output ramp leaves the samples bit-identical.
    out.setSample (0, 5, 0.7f);
    manager.processOutputRamp (out, 2, block);
    EXPECT_EQ (out.getSample (0, 5), 0.7f);
}

TEST (SnapshotSwitch, SlotsTravelInTheHostState)
{
    QsEffectAudioProcessor source;
    auto& threshold = parameter (source, "compThreshold");
    // Slot 3 keeps 0.3 while the live sound moves on to 0.6, so the value read back tells the slot
    // from the live sound.
    threshold.setValueNotifyingHost (0.3f);
    source.snapshotManager.storeCurrentSound (3);
    threshold.setValueNotifyingHost (0.6f);
    // Stored to show below that the compare sound does not travel with the host state.
    source.snapshotManager.storeCompareSound();

    juce::MemoryBlock state;
    source.getStateInformation (state);

    QsEffectAudioProcessor target;
    target.setStateInformation (state.getData(), (int)state.getSize());
    const auto slot = target.snapshotManager.getSlot (3);
    ASSERT_TRUE (slot.has_value());
    bool found = false;
    // A sound holds pairs of ID and normalised value, so 0.3 comes back as it was set.
    for (const auto& [id, value] : slot->parameters)
        if (id == "compThreshold")
        {
            found = true;
            EXPECT_FLOAT_EQ (value, 0.3f);
        }
    EXPECT_TRUE (found);
    ASSERT_TRUE (target.snapshotManager.getSlot (0).has_value()) << "the current slot holds what is heard";
    EXPECT_FALSE (target.snapshotManager.getSlot (1).has_value());
    EXPECT_FALSE (target.snapshotManager.hasCompareSound());

    struct Case
    {
        const char* current;
        int expected;
    };
    // The current slot is limited to 0 to 5: 9 becomes 5 and -2 becomes 0. Text that is no number
    // reads as 0, and 4 is taken as it stands.
    for (const auto& c : {Case{"9", 5}, Case{"-2", 0}, Case{"x", 0}, Case{"4", 4}})
    {
        // The element has no slot children, so the first pass must clear slot 3, which came with
        // the host state.
        juce::XmlElement slots ("ComparisonSlots");
        slots.setAttribute ("currentSlot", c.current);
        target.snapshotManager.readSlotsXml (&slots);
        EXPECT_EQ (target.snapshotManager.getCurrentSlot(), c.expected) << c.current;
        EXPECT_FALSE (target.snapshotManager.getSlot (3).has_value()) << "a missing child empties the slot";
    }
    target.snapshotManager.storeCurrentSound (2);
    target.snapshotManager.readSlotsXml (nullptr);
    EXPECT_TRUE (target.snapshotManager.getSlot (2).has_value()) << "no element changes nothing";
}

TEST (SnapshotSwitch, CompletesWithoutAudio)
{
    // Never prepared (a standalone program without a device): a queued sound ("init" from the host,
    // a preset) is applied at once, a slot switch asked from any thread on the message thread.
    {
        QsEffectAudioProcessor processor;
        auto& manager = processor.snapshotManager;
        auto& threshold = parameter (processor, "compThreshold");
        threshold.setValueNotifyingHost (0.25f);
        juce::MemoryBlock preset;
        ASSERT_TRUE (processor.savePresetDataCopy (preset));
        threshold.setValueNotifyingHost (0.75f);

        EXPECT_TRUE (processor.loadPresetDataWithTransition (preset.getData(), (int)preset.getSize()));
        EXPECT_NEAR (threshold.getValue(), 0.25f, 1.0e-4f);
        EXPECT_TRUE (manager.isIdle());

        EXPECT_TRUE (processor.loadProgram (0, false));
        EXPECT_FLOAT_EQ (threshold.getValue(), threshold.getDefaultValue());
        EXPECT_TRUE (manager.isIdle());

        threshold.setValueNotifyingHost (0.4f);
        // Joining the thread first makes sure that the request has been made before the messages
        // are pumped.
        std::thread host ([&] { parameter (processor, "selectSlotC").setValueNotifyingHost (1.0f); });
        host.join();
        EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return manager.getCurrentSlot() == 2; }));
        EXPECT_TRUE (manager.isIdle());
        EXPECT_FLOAT_EQ (threshold.getValue(), threshold.getDefaultValue()) << "slot C was empty";
        EXPECT_EQ (parameter (processor, "selectSlotA").getValue(), 0.0f);
        ASSERT_TRUE (manager.getSlot (0).has_value()) << "the sound left is kept";
    }

    // Audio that stops in the middle of a fade-out: the message thread completes the switch, and
    // audio that comes back plays at unity gain.
    qs::test::ProcessorRig rig;
    rig->setNonRealtime (false);
    auto& manager = rig->snapshotManager;
    auto& threshold = parameter (*rig, "compThreshold");
    const std::vector<float> ones (64, 1.0f);
    // One rendered block makes audio count as running, so the load below starts a fade instead of
    // being applied at once.
    rig.render (ones, 64);
    threshold.setValueNotifyingHost (0.25f);
    auto sound = qs::core::Sound::capture (*rig->soundDefinition);
    threshold.setValueNotifyingHost (0.75f);
    manager.loadSound (std::move (sound));
    // One short block begins the fade-out without ending it, so the old value 0.75 must still
    // stand.
    rig.render (ones, 64);
    EXPECT_EQ (manager.getTransitionState(), qs::core::SnapshotManager::fadingOut);
    EXPECT_FLOAT_EQ (threshold.getValue(), 0.75f);

    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return manager.isIdle(); }));
    EXPECT_FLOAT_EQ (threshold.getValue(), 0.25f);
    const auto gains = rampBlock (manager);
    // The comparison with 1 is exact, so nothing of the abandoned fade may remain.
    EXPECT_EQ (gains, std::vector<float> (block, 1.0f));
}

TEST (SnapshotSwitch, CompletionWithoutAudioWaitsForARunningAudioCallback)
{
    // A host's audio callback holds the callback lock while it processes; the completions from the
    // message thread must not touch the audio thread's state meanwhile.
    struct Case
    {
        const char* what;
        std::function<void (QsEffectAudioProcessor&)> start;
    };
    const Case cases[] = {
        {"queued sound", [] (QsEffectAudioProcessor& p)
         { p.snapshotManager.loadSound (qs::core::Sound::makeDefault (*p.soundDefinition)); }},
        {"transition", [] (QsEffectAudioProcessor& p) { p.startTransition ([] {}); }},
    };
    for (const auto& c : cases)
    {
        QsEffectAudioProcessor processor;
        // Waiting for this event makes sure that the audio thread has the lock before the change
        // is started.
        juce::WaitableEvent locked;
        std::atomic<bool> released{false};
        std::thread audio (
            [&]
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                locked.signal();
                // The flag is set after the sleep but before the lock is let go. A start that
                // waits for the lock finds it true; one that does not wait would return well
                // within the 200 ms and find it false.
                juce::Thread::sleep (200);
                released = true;
            });
        locked.wait();
        c.start (processor);
        EXPECT_TRUE (released.load()) << c.what;
        audio.join();
        EXPECT_TRUE (processor.snapshotManager.isIdle()) << c.what;
        EXPECT_FALSE (processor.isTransitionRunning()) << c.what;
    }

    // Processing suspended by a host thread (restoring its state there) may resume at any time:
    // the audio thread is kept out by the lock all the same.
    QsEffectAudioProcessor processor;
    std::thread host ([&] { processor.suspendProcessing (true); });
    host.join();
    bool audioKeptOut = false;
    processor.chainEntryFade.setAudioThreadAction (
        [&]
        {
            // The callback lock is reentrant, so a try on the thread that already holds it would
            // succeed. A second thread gives the true answer.
            std::thread audio (
                [&]
                {
                    auto& lock = processor.getCallbackLock();
                    audioKeptOut = !lock.tryEnter();
                    if (!audioKeptOut)
                        lock.exit();
                });
            audio.join();
        });
    EXPECT_TRUE (processor.startTransition ([] {}));
    EXPECT_TRUE (audioKeptOut);
    processor.suspendProcessing (false);
}

TEST (SnapshotSwitch, HostHearsOfTheSelectedSlotOnlyOnceTheOthersAreOff)
{
    QsEffectAudioProcessor processor;
    auto& slotA = parameter (processor, "selectSlotA");
    auto& slotF = parameter (processor, "selectSlotF");
    slotA.setValue (0.0f);
    slotF.setValue (1.0f);

    struct Watch : juce::AudioProcessorParameter::Listener
    {
        juce::RangedAudioParameter* other = nullptr;
        int calls = 0;
        // Starts outside the range of parameter values, so a listener that was not called cannot
        // pass for one that saw 0.
        float otherWhenCalled = -1.0f;
        void parameterValueChanged (int, float) override
        {
            ++calls;
            otherWhenCalled = other->getValue();
        }
        void parameterGestureChanged (int, bool) override {}
    } watch;
    watch.other = &slotF;
    slotA.addListener (&watch);
    // Selecting slot 0 turns A on and F off. F must already be off when A's listener runs.
    processor.snapshotManager.setSlots ({}, 0);
    // watch is destroyed before the processor, so the parameter must let go of it first.
    slotA.removeListener (&watch);

    EXPECT_EQ (watch.calls, 1);
    EXPECT_EQ (watch.otherWhenCalled, 0.0f);
    EXPECT_EQ (slotA.getValue(), 1.0f);
}
