/*
 * Runs noise, tones and silence through the wah and checks where its centre frequency settles, how
 * fast it glides there, what the mix does and how it recovers from a NaN. The fixture binds the
 * effect to a parameter holder and renders in place, so inputs are copied where they are compared
 * later. The centre moves only while audio is processed, so each test renders enough samples for
 * it to arrive before measuring.
 */
#include <gtest/gtest.h>

#include "dsp/modulation_space/Wah.h"
#include "support/EffectTestRegistry.h"
#include "support/ScopedControlSmoothing.h"
#include "support/SignalTools.h"
#include "support/SpectrumTools.h"

namespace
{
constexpr double rate = 48000.0;

class WahTest : public ::testing::Test
{
protected:
    // This does not remove the glide of the centre frequency, which the position jump test still
    // measures.
    qs::test::ScopedControlSmoothing noSmoothing{0.0f};

    void render (std::vector<float>& left, std::vector<float>& right, int block = 256)
    {
        for (int start = 0; start < (int)left.size(); start += block)
        {
            const int n = std::min (block, (int)left.size() - start);
            wah.processStereo (left.data() + start, right.data() + start, n);
        }
    }

    qs::test::BoundEffectHarness<qs::dsp::Wah> rig{qs::test::productLayout, "wah"};
    qs::dsp::Wah& wah = *rig.effect;
};
} // namespace

TEST_F (WahTest, CentreSettlesWhereThePositionPlacesItBetweenTheSweepEnds)
{
    struct Case
    {
        float position, minFreq, maxFreq, centre;
    };
    // The centre is minFreq + position * (maxFreq - minFreq): 400 + 0.5 * 2100 = 1450, and with
    // reversed ends 2500 - 0.25 * 2100 = 1975. A result above 20000 Hz is held there, as the last
    // case shows.
    const Case cases[] = {{0.0f, 400.0f, 2500.0f, 400.0f},
                          {1.0f, 400.0f, 2500.0f, 2500.0f},
                          {0.5f, 400.0f, 2500.0f, 1450.0f},
                          {0.25f, 2500.0f, 400.0f, 1975.0f}, // reversed ends sweep downwards
                          {1.0f, 19000.0f, 22000.0f, 20000.0f}};
    for (const auto& c : cases)
    {
        rig.holder.setValue ("wahPosition", c.position);
        rig.holder.setValue ("wahMinFreq", c.minFreq);
        rig.holder.setValue ("wahMaxFreq", c.maxFreq);
        rig.holder.setValue ("wahQ", 8.0f);
        wah.prepare (rate, 1024);
        const auto input = qs::test::makeNoise ((int)rate * 2);
        auto left = input, right = input;
        render (left, right);

        EXPECT_NEAR (wah.getCentreFrequency(), c.centre, c.centre * 1e-4f);
        // The getter alone would not prove that the filter follows, so the peak is also measured
        // in the audio. The 1 % bound takes over from the 12 Hz above a centre of 1200 Hz.
        const auto response = qs::test::transferMagnitude (input.data(), left.data(), (int)input.size(), 13);
        // Within two bins, or 1 %.
        EXPECT_NEAR (qs::test::peakFrequency (response, rate, 13), c.centre, std::max (12.0, 0.01 * c.centre))
            << c.centre;
    }
}

TEST_F (WahTest, PositionJumpGlidesToNinetyPercentWithinTwentyTwoUpdates)
{
    rig.holder.setValue ("wahPosition", 0.0f);
    wah.prepare (rate, 1024);
    std::vector<float> left (64, 0.0f), right (64, 0.0f);
    // 64 samples are eight whole updates, so the count below starts right after an update.
    render (left, right);
    ASSERT_NEAR (wah.getCentreFrequency(), 400.0f, 0.1f);

    // Set without another prepare, so that the running filter has to glide to the new position.
    rig.holder.setValue ("wahPosition", 1.0f);
    const float ninety = 400.0f + 0.9f * 2100.0f;
    std::vector<float> one (1, 0.0f), other (1, 0.0f);
    int samples = 0;
    // One sample per call gives the exact count. The cap of 1000 ends the loop if the glide
    // stalls, and the upper bound below then fails.
    while (wah.getCentreFrequency() < ninety && samples < 1000)
    {
        wah.processStereo (one.data(), other.data(), 1);
        ++samples;
    }
    // 22 updates of the 0.1 glide, one every 8 samples.
    EXPECT_GT (samples, 21 * 8);
    // Each update covers a tenth of the distance left. After 21 updates 0.9^21 = 10.9 % remains,
    // after 22 it is 9.8 %, so the 90 % mark at 2290 Hz is passed on the 22nd.
    EXPECT_LE (samples, 22 * 8);
}

TEST_F (WahTest, MixZeroPassesTheInputAndMixOneIsThePureBandPass)
{
    rig.holder.setValue ("wahMix", 0.0f);
    wah.prepare (rate, 1024);
    const auto input = qs::test::makeSine (300.0, rate, 4800, 0.7f);
    auto left = input, right = input;
    render (left, right);
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);

    rig.holder.setValue ("wahMix", 1.0f);
    rig.holder.setValue ("wahPosition", 0.5f);
    wah.prepare (rate, 1024);
    // 1450 Hz is the centre for position 0.5 and must pass at full level; 145 Hz lies a decade
    // below it and must lose more than 30 dB.
    for (const auto& [frequency, expectedDb] : {std::pair{1450.0, 0.0}, std::pair{145.0, -30.0}})
    {
        auto l = qs::test::makeSine (frequency, rate, 48000), r = l;
        render (l, r);
        // The first half second is left out: the centre is still gliding then, and the filter
        // still rings from the tone before.
        const double db = qs::test::toDb (qs::test::amplitudeAt (l.data() + 24000, 24000, frequency, rate));
        if (expectedDb == 0.0)
            EXPECT_NEAR (db, 0.0, 0.1) << frequency;
        else
            EXPECT_LT (db, expectedDb) << frequency;
    }
}

TEST_F (WahTest, NaNInTheLeftChannelSilencesItToTheBlockEndAndClearsBothFilters)
{
    // A twin that never sees the NaN. Both get the same first block, so their filters hold the
    // same state when the bad one arrives.
    qs::test::BoundEffectHarness<qs::dsp::Wah> reference{qs::test::productLayout, "wah"};
    for (auto* w : {&wah, reference.effect.get()})
    {
        w->prepare (rate, 1024);
        auto left = qs::test::makeSine (800.0, rate, 512), right = left;
        w->processStereo (left.data(), right.data(), 512);
    }

    auto badLeft = qs::test::makeSine (800.0, rate, 512), badRight = badLeft;
    auto goodLeft = badLeft, goodRight = badRight;
    // Written after the clean copies were taken, so the reference input differs in this one
    // sample.
    badLeft[100] = std::numeric_limits<float>::quiet_NaN();
    wah.processStereo (badLeft.data(), badRight.data(), 512);
    reference.effect->processStereo (goodLeft.data(), goodRight.data(), 512);

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (badLeft[(size_t)i], goodLeft[(size_t)i]) << i;
    for (int i = 100; i < 512; ++i)
        ASSERT_EQ (badLeft[(size_t)i], 0.0f) << i;
    // The right side matches the reference over the whole block, so its filter is cleared after
    // the block and not at the NaN.
    EXPECT_EQ (badRight, goodRight);

    // Both filters start again from silence: silence in gives exact silence out.
    std::vector<float> quietLeft (512, 0.0f), quietRight (512, 0.0f);
    // A filter with anything left from the last block would ring on here, so exact zeros prove
    // that both were cleared.
    wah.processStereo (quietLeft.data(), quietRight.data(), 512);
    EXPECT_EQ (qs::test::peakOf (quietLeft.data(), 512), 0.0f);
    EXPECT_EQ (qs::test::peakOf (quietRight.data(), 512), 0.0f);
}
