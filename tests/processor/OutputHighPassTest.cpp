/*
 * Tests a switchable output high-pass filter on short synthetic signals. The filter works on the
 * caller's channel buffers in place, so a test either compares a buffer with a copy taken
 * beforehand or measures what process left in it. Preparing with the flag false or true picks the
 * starting state, and a later setEnabled begins a ramp that getMix makes visible sample by sample.
 */
#include <gtest/gtest.h>

#include "processor/OutputHighPass.h"
#include "support/SignalTools.h"

#include <limits>

using qs::dsp::OutputHighPass;

TEST (OutputHighPass, OffSincePreparationIsBitTransparent)
{
    OutputHighPass hp;
    hp.prepare (48000.0, false);
    auto left = qs::test::makeSine (5.0, 48000.0, 4800, 0.8f),
         right = qs::test::makeSine (1000.0, 48000.0, 4800, 0.3f);
    // Negative zero equals positive zero under ==, so only the byte comparison below can notice a
    // lost sign bit, as from adding a filter output of 0.
    left[10] = -0.0f;
    const auto l0 = left, r0 = right;
    float* channels[] = {left.data(), right.data()};
    // 4800 is not a multiple of 128: after 37 full blocks, the last call gets 64 samples.
    for (int start = 0; start < 4800; start += 128)
    {
        float* block[] = {channels[0] + start, channels[1] + start};
        hp.process (block, 2, std::min (128, 4800 - start));
    }
    EXPECT_EQ (0, std::memcmp (left.data(), l0.data(), left.size() * sizeof (float)));
    EXPECT_EQ (0, std::memcmp (right.data(), r0.data(), right.size() * sizeof (float)));
}

TEST (OutputHighPass, RemovesLowFrequenciesAndKeepsTheAudioBand)
{
    OutputHighPass hp;
    hp.prepare (48000.0, true);
    for (auto [frequency, minDb, maxDb] : {std::tuple{5.0, -100.0, -20.0}, std::tuple{1000.0, -0.1, 0.1}})
    {
        // Clears what the 5 Hz run left in the filter, so that the 1000 Hz result stands on its
        // own.
        hp.resetFilters();
        auto x = qs::test::makeSine (frequency, 48000.0, 96000, 1.0f);
        float* ch[] = {x.data()};
        hp.process (ch, 1, 96000);
        // Only the second half is measured, after the start-up transient. Its 48000 samples hold
        // whole cycles of both 5 Hz and 1000 Hz.
        const double db =
            qs::test::toDb (qs::test::amplitudeAt (x.data() + 48000, 48000, frequency, 48000.0));
        EXPECT_GT (db, minDb) << frequency;
        EXPECT_LT (db, maxDb) << frequency;
    }
}

TEST (OutputHighPass, SwitchingRampsTheMixLinearlyOver10Ms)
{
    OutputHighPass hp;
    hp.prepare (48000.0, false);
    std::vector<float> block (1, 0.0f);
    float* ch[] = {block.data()};
    hp.setEnabled (true);
    for (int i = 1; i <= 480; ++i)
    {
        hp.process (ch, 1, 1);
        ASSERT_NEAR (hp.getMix(), (float)i / 480.0f, 1e-5f) << i;
    }
    // Enabling what is already enabled must not restart the ramp: the mix stays at exactly 1.
    hp.setEnabled (true);
    hp.process (ch, 1, 1);
    EXPECT_EQ (hp.getMix(), 1.0f);

    hp.process (ch, 1, 0);
    hp.setEnabled (false);
    for (int i = 0; i < 240; ++i)
        hp.process (ch, 1, 1);
    hp.setEnabled (true); // reversal mid-ramp: a new 480-sample ramp from 0.5
    hp.process (ch, 1, 1);
    // The new ramp covers the remaining 0.5 in 480 steps, giving about 0.50104. Keeping the
    // full-range slope of 1/480 would give about 0.50208, well outside the tolerance.
    EXPECT_NEAR (hp.getMix(), 0.5f + 0.5f / 480.0f, 1e-5f);
}

TEST (OutputHighPass, NonFiniteSamplesAreZeroedAndFilterMemoryCleared)
{
    OutputHighPass hp;
    hp.prepare (48000.0, true);
    auto left = qs::test::makeSine (1000.0, 48000.0, 128, 0.5f), right = left;
    right[40] = std::numeric_limits<float>::quiet_NaN();
    right[41] = std::numeric_limits<float>::infinity();
    float* ch[] = {left.data(), right.data()};
    hp.process (ch, 2, 128);
    EXPECT_TRUE (qs::test::allFinite (left.data(), 128));
    EXPECT_TRUE (qs::test::allFinite (right.data(), 128));
    EXPECT_EQ (right[40], 0.0f);
    // Zeroing is confined to the bad samples: the one just before them and the same position in
    // the other channel keep their signal.
    EXPECT_NE (right[39], 0.0f);
    EXPECT_NE (left[40], 0.0f);

    std::vector<float> silence (128, 0.0f), silence2 (128, 0.0f);
    float* next[] = {silence.data(), silence2.data()};
    hp.process (next, 2, 128);
    EXPECT_EQ (qs::test::peakOf (silence.data(), 128), 0.0f); // cleared memory: no ring-out
    EXPECT_EQ (qs::test::peakOf (silence2.data(), 128), 0.0f);
}

TEST (OutputHighPass, MonoCallNeverTouchesASecondChannel)
{
    OutputHighPass hp;
    hp.prepare (48000.0, true);
    std::vector<float> mono (64, 0.5f);
    // The null second pointer makes an access beyond the channel count of 1 crash instead of
    // passing unnoticed.
    float* ch[] = {mono.data(), nullptr};
    hp.process (ch, 1, 64);
    EXPECT_TRUE (qs::test::allFinite (mono.data(), 64));
}
