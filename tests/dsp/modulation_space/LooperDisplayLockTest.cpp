// The looper's display peaks never take the lock the audio thread needs, and never wait.
#include "dsp/modulation_space/Looper.h"
#include "support/EffectTestRegistry.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qs::test;

TEST (LooperDisplay, PeaksNeedNotTheAudioLockAndReadOnlyWhatArrived)
{
    ParameterTreeHolder holder{productLayout()};
    qs::dsp::Looper looper;
    looper.setLoopSeconds (1.0);
    looper.setState (&holder.tree());
    looper.prepare (48000.0, 512);

    // Half a second of a 0.5 level recorded.
    holder.setValue ("looperRecord", 1.0f);
    holder.setValue ("looperRecord", 0.0f);
    std::vector<float> left (256, 0.5f), right (256, 0.5f);
    for (int b = 0; b < 94; ++b)
        looper.processStereo (left.data(), right.data(), 256);
    holder.setValue ("looperRecord", 1.0f);
    holder.setValue ("looperRecord", 0.0f);
    ASSERT_GT (looper.getLoopLength(), 0);

    // Another thread holds the audio thread's lock (a save's copy, a state change): the peaks are
    // built at once all the same.
    std::atomic<bool> held{false}, release{false};
    std::thread holderThread (
        [&]
        {
            const auto sl = looper.holdBufferLock();
            held = true;
            while (!release)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        });
    while (!held)
        std::this_thread::yield();
    const auto before = juce::Time::getMillisecondCounterHiRes();
    looper.buildOverview (100);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 50.0);
    release = true;
    holderThread.join();

    ASSERT_EQ (looper.getLoop().overviewColumns, 100);
    EXPECT_NEAR (looper.getLoop().overviewMax[50], 0.5f, 1e-3f);
    EXPECT_FALSE (looper.getLoop().overviewOutdated.load());
}
