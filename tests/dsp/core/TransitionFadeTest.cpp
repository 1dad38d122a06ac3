/*
 * Walks a fade through its states: tryStart takes a change, process fades out over 256 samples and
 * queues the change, the update handler runs it, and later process calls wait, run the audio
 * thread action and fade in. Input blocks are mostly ones, so an output sample equals the gain
 * applied to it. handleUpdateNowIfNeeded plays the message loop's part, which lets one thread test
 * the handovers in a fixed order. silenceNow and finishNow cover the case where process is no
 * longer called.
 */
#include <gtest/gtest.h>

#include "dsp/core/TransitionFade.h"
#include "support/MessageLoop.h"

#include <vector>

using qs::dsp::TransitionFade;

namespace
{
std::vector<float> ones (int n)
{
    return std::vector<float> ((size_t)n, 1.0f);
}

// Runs blocks of ones through the fade until it reaches `silent`; returns the samples.
std::vector<float> fadeOut (TransitionFade& fade, int blockSize)
{
    std::vector<float> out;
    // The state is read before a block, so the last one may run past the end: blocks of 100 give
    // 300 samples, 44 of them beyond the fade.
    while (fade.state.load() == TransitionFade::fadingOut)
    {
        auto block = ones (blockSize);
        fade.process (block.data(), blockSize, nullptr);
        out.insert (out.end(), block.begin(), block.end());
    }
    return out;
}
} // namespace

TEST (TransitionFade, IdleLeavesSamplesBitIdentical)
{
    TransitionFade fade;
    std::vector<float> left{0.1f, -0.7f, 1.5f}, right{0.3f, 0.0f, -2.0f};
    const auto l0 = left, r0 = right;
    fade.process (left.data(), 3, right.data());
    fade.process (left.data(), 3, nullptr);
    EXPECT_EQ (left, l0);
    EXPECT_EQ (right, r0);
}

TEST (TransitionFade, FadeOutStepsDownBy1Over256AndQueuesTheChangeAtTheLastSample)
{
    for (int blockSize : {1, 100, 128, 256, 300})
    {
        TransitionFade fade;
        int changes = 0;
        ASSERT_TRUE (fade.tryStart ([&] { ++changes; }));
        const auto out = fadeOut (fade, blockSize);
        ASSERT_GE (out.size(), 256u);
        // The first sample is already one step down, at 255/256, so the 256th reaches 0.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (out[(size_t)i], (float)(255 - i) / 256.0f) << "sample " << i << " block " << blockSize;
        for (size_t i = 256; i < out.size(); ++i)
            ASSERT_EQ (out[i], 0.0f);
        EXPECT_EQ (fade.state.load(), TransitionFade::silent);
        EXPECT_EQ (changes, 0);
        fade.handleUpdateNowIfNeeded();
        EXPECT_EQ (changes, 1);
        EXPECT_EQ (fade.state.load(), TransitionFade::changeDone);
    }
}

TEST (TransitionFade, SecondStartWhileRunningIsRefusedAndNeverCalled)
{
    TransitionFade fade;
    int first = 0, second = 0;
    ASSERT_TRUE (fade.tryStart ([&] { ++first; }));
    EXPECT_FALSE (fade.tryStart ([&] { ++second; }));
    fadeOut (fade, 128);
    // Silent still counts as running, since the first change has yet to be called.
    EXPECT_FALSE (fade.tryStart ([&] { ++second; }));
    fade.handleUpdateNowIfNeeded();
    EXPECT_EQ (first, 1);
    EXPECT_EQ (second, 0);
}

TEST (TransitionFade, TwoSilentCallsThenActionAndFadeIn)
{
    for (int secondLength : {1, 64, 1000})
    {
        TransitionFade fade;
        int actions = 0;
        fade.setAudioThreadAction ([&] { ++actions; });
        fade.tryStart ([] {});
        fadeOut (fade, 128);
        fade.handleUpdateNowIfNeeded();

        // The wait is counted in calls, not samples: a second call of 1 sample ends it just as one
        // of 1000 does.
        for (int length : {7, secondLength})
        {
            auto block = ones (length);
            fade.process (block.data(), length, nullptr);
            for (float v : block)
                ASSERT_EQ (v, 0.0f);
            EXPECT_EQ (actions, 0);
        }

        auto block = ones (300);
        fade.process (block.data(), 300, nullptr);
        // The third call runs the action and starts the fade-in at once: sample 0 has 1/256 and
        // sample 255 the full 1.
        EXPECT_EQ (actions, 1);
        for (int i = 0; i < 255; ++i)
            ASSERT_EQ (block[(size_t)i], (float)(i + 1) / 256.0f) << i;
        for (int i = 255; i < 300; ++i)
            ASSERT_EQ (block[(size_t)i], 1.0f) << i;
        EXPECT_EQ (fade.state.load(), TransitionFade::idle);
        EXPECT_FALSE (fade.isActive());
    }
}

TEST (TransitionFade, FadeInSpanningCallsIsContinuous)
{
    TransitionFade fade;
    fade.tryStart ([] {});
    fadeOut (fade, 128);
    fade.handleUpdateNowIfNeeded();
    for (int i = 0; i < 2; ++i)
    {
        auto b = ones (128);
        fade.process (b.data(), 128, nullptr);
    }
    std::vector<float> out;
    for (int call = 0; call < 3; ++call)
    {
        auto b = ones (100);
        fade.process (b.data(), 100, nullptr);
        out.insert (out.end(), b.begin(), b.end());
    }
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ (out[(size_t)i], (float)(i + 1) / 256.0f);
    EXPECT_EQ (out[255], 1.0f);
}

TEST (TransitionFade, NullOrSameRightChannelScalesLeftOnce)
{
    TransitionFade fade;
    fade.tryStart ([] {});
    std::vector<float> left = ones (4), right = ones (4);
    fade.process (left.data(), 4, nullptr);
    EXPECT_EQ (left[3], 252.0f / 256.0f);

    std::vector<float> both = ones (4);
    fade.process (both.data(), 4, both.data());
    // Scaling the one buffer twice would give 251/256 squared. Eight samples are used up after
    // this call, so right starts at 247/256 below.
    EXPECT_EQ (both[0], 251.0f / 256.0f);

    fade.process (left.data(), 4, right.data());
    EXPECT_EQ (right[0], 247.0f / 256.0f);
}

TEST (TransitionFade, DestroyingWithAPendingUpdateNeverRunsTheChange)
{
    // Declared outside the inner block because the change refers to it. The message loop later
    // gets 30 ms in which a leftover update would show itself.
    int changes = 0;
    {
        TransitionFade fade;
        fade.tryStart ([&] { ++changes; });
        fadeOut (fade, 256);
        EXPECT_TRUE (fade.isUpdatePending());
    }
    qs::test::pumpMessagesFor (30);
    EXPECT_EQ (changes, 0);
}

TEST (TransitionFade, FinishingWithoutAudioRunsChangeAndActionOnceFromAnyPoint)
{
    // How far the audio thread got before it stopped: samples faded out, then calls after the change.
    const struct
    {
        int fadedSamples;
        // -1 means the change has not run yet; 0 or more is the number of process calls made after
        // it.
        int callsAfterChange;
        // Actions still owed when the audio stops. The third call after the change has already run
        // the action, hence 0 in the last case.
        int expectedActions;
    } cases[] = {{0, -1, 1}, {100, -1, 1}, {256, -1, 1}, {256, 0, 1}, {256, 2, 1}, {256, 3, 0}};
    for (const auto& c : cases)
    {
        TransitionFade fade;
        int changes = 0, actions = 0;
        fade.setAudioThreadAction ([&] { ++actions; });
        ASSERT_TRUE (fade.tryStart ([&] { ++changes; }));
        auto block = ones (256);
        fade.process (block.data(), c.fadedSamples, nullptr);
        if (c.callsAfterChange >= 0)
        {
            fade.handleUpdateNowIfNeeded();
            for (int i = 0; i < c.callsAfterChange; ++i)
                fade.process (block.data(), 1, nullptr);
        }
        const auto actionsBefore = actions;

        // silenceNow tells whether the change is still to be run, so one that has already run is
        // not called a second time.
        if (fade.silenceNow())
            fade.handleAsyncUpdate();
        fade.finishNow();
        fade.handleUpdateNowIfNeeded(); // nothing left queued

        EXPECT_EQ (changes, 1) << c.fadedSamples << " " << c.callsAfterChange;
        EXPECT_EQ (actions - actionsBefore, c.expectedActions) << c.fadedSamples << " " << c.callsAfterChange;
        EXPECT_EQ (actions, 1);
        EXPECT_EQ (fade.state.load(), TransitionFade::idle);
        EXPECT_EQ (fade.gain, 1.0f);
        auto after = ones (4);
        fade.process (after.data(), 4, nullptr);
        EXPECT_EQ (after, ones (4));
    }
}
