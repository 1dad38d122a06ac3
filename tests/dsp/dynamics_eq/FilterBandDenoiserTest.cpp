#include <gtest/gtest.h>

#include "dsp/dynamics_eq/FilterBandDenoiser.h"
#include "support/SignalTools.h"

using qs::dsp::FilterBandDenoiser;

namespace
{
void runBlocks (FilterBandDenoiser& d, std::vector<float>& l, std::vector<float>& r, int block = 512)
{
    for (size_t start = 0; start < l.size(); start += (size_t)block)
    {
        const int n = (int)std::min ((size_t)block, l.size() - start);
        d.process (l.data() + start, r.data() + start, n);
    }
}
} // namespace

TEST (FilterBandDenoiser, BandLayoutAt44100)
{
    FilterBandDenoiser d;
    d.setSampleRate (44100.0);
    d.design();
    EXPECT_NEAR (d.getBandCentre (31), 16100.0f, 60.0f);
    EXPECT_NEAR (d.getBandQ(), 4.62f, 0.01f);
    EXPECT_FLOAT_EQ (d.getBandCentre (0), 20.0f);
    EXPECT_FLOAT_EQ (d.getFloor (0, 5), 0.001f);
}

TEST (FilterBandDenoiser, LearnsForOneSecondWithSilentOutput)
{
    FilterBandDenoiser d;
    d.setSampleRate (48000.0);
    d.design();
    d.startLearning();
    EXPECT_TRUE (d.isLearning());

    auto l = qs::test::makeSine (440.0, 48000.0, 48000 + 512, 0.1f);
    auto r = l;
    runBlocks (d, l, r);
    for (int i = 0; i < 48000; ++i)
        ASSERT_EQ (l[(size_t)i], 0.0f) << i;
    EXPECT_FALSE (d.isLearning());
    EXPECT_FLOAT_EQ (d.getLearnProgress(), 1.0f);
    // The band around 440 Hz learned a floor near the sine's level.
    float highest = 0.0f;
    for (int j = 0; j < FilterBandDenoiser::numBands; ++j)
        highest = std::max (highest, d.getFloor (0, j));
    EXPECT_GT (highest, 0.05f);
    EXPECT_NE (l[48000 + 511], 0.0f);
}

TEST (FilterBandDenoiser, EqualBandGainsPassTheInputUnchanged)
{
    FilterBandDenoiser d;
    d.setSampleRate (48000.0);
    d.setParameters (0.0f, 3.0f, 1.0f, 10.0f);
    d.design();
    d.startLearning();
    std::vector<float> silenceL (48000, 0.0f), silenceR (48000, 0.0f);
    runBlocks (d, silenceL, silenceR); // floors become 1e-6: no band is below its limit

    auto l = qs::test::makeSine (300.0, 48000.0, 24000, 0.3f);
    auto r = qs::test::makeSine (5000.0, 48000.0, 24000, 0.2f);
    const auto inL = l, inR = r;
    runBlocks (d, l, r);
    // The gains settle within one float step of unity.
    for (int i = 12000; i < 24000; ++i)
    {
        ASSERT_NEAR (l[(size_t)i], inL[(size_t)i], 1e-6f) << i;
        ASSERT_NEAR (r[(size_t)i], inR[(size_t)i], 1e-6f) << i;
    }
}

TEST (FilterBandDenoiser, ExpandsBandsBelowTheirFloorAndKeepsLoudOnes)
{
    const double rate = 48000.0;
    auto measure = [rate] (float amplitude)
    {
        FilterBandDenoiser d;
        d.setSampleRate (rate);
        d.setParameters (6.0f, 10.0f, 1.0f, 100.0f);
        d.design();
        auto l = qs::test::makeSine (1000.0, rate, 24000, amplitude);
        auto r = l;
        runBlocks (d, l, r);
        return qs::test::amplitudeAt (l.data() + 12000, 12000, 1000.0, rate) / amplitude;
    };
    EXPECT_NEAR (qs::test::toDb (measure (0.5f)), 0.0, 0.5);
    EXPECT_LT (qs::test::toDb (measure (0.0005f)), -20.0);
}
