// Every chain effect's case must change a test signal the way its settings say.
#include "support/EffectTestRegistry.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

using namespace qs::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int length = 48000;

std::vector<size_t> indicesWithExpectations()
{
    std::vector<size_t> indices;
    for (size_t i = 0; i < effectRegistry().size(); ++i)
        if (effectRegistry()[i].expectation)
            indices.push_back (i);
    return indices;
}

// Runs the signal through both channels in 256-sample blocks and returns the left output.
std::vector<float> render (EffectHarness& effect, const std::vector<float>& in)
{
    auto left = in, right = in;
    for (int start = 0; start < (int)in.size(); start += 256)
        effect.process (left.data() + start, right.data() + start, std::min (256, (int)in.size() - start));
    return left;
}

class EffectExpectations : public ::testing::TestWithParam<size_t>
{
};
} // namespace

TEST_P (EffectExpectations, SettingsDoWhatTheCaseSays)
{
    const auto& entry = effectRegistry()[GetParam()];
    const auto& expectation = *entry.expectation;
    auto effect = entry.make();
    effect->prepare (rate, 1024);

    // The second half is measured, after attack, fade-in and filter settling.
    const int half = length / 2;
    if (expectation.kind == Expectation::reduces)
    {
        const auto in = makeSine (440.0, rate, length, expectation.level);
        const auto out = render (*effect, in);
        const auto drop = toDb (rmsOf (in.data() + half, half)) - toDb (rmsOf (out.data() + half, half));
        EXPECT_GE (drop, expectation.minDropDb) << entry.name;
        EXPECT_LE (drop, expectation.maxDropDb) << entry.name << " (silent?)";
        return;
    }

    if (expectation.kind == Expectation::shiftsPitch)
    {
        const auto in = makeSine (440.0, rate, length, expectation.level);
        const auto out = render (*effect, in);
        const double wanted = 440.0 * expectation.frequencyRatio;
        const double found = dominantFrequency (out.data() + half, half, rate, 50.0, 8000.0);
        EXPECT_NEAR (centsBetween (found, wanted), 0.0, 15.0) << entry.name << ": " << found << " Hz";
        EXPECT_GT (rmsOf (out.data() + half, half), 0.05 * rmsOf (in.data() + half, half)) << entry.name;
        return;
    }

    auto in = makeSine (150.0, rate, length, 0.25f);
    const auto high = makeSine (9000.0, rate, length, 0.25f);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] += high[i];
    const auto out = render (*effect, in);
    const auto lowDrop = toDb (amplitudeAt (in.data() + half, half, 150.0, rate)) -
                         toDb (amplitudeAt (out.data() + half, half, 150.0, rate));
    const auto highDrop = toDb (amplitudeAt (in.data() + half, half, 9000.0, rate)) -
                          toDb (amplitudeAt (out.data() + half, half, 9000.0, rate));
    const auto cut = expectation.kind == Expectation::cutsHighs ? highDrop : lowDrop;
    const auto kept = expectation.kind == Expectation::cutsHighs ? lowDrop : highDrop;
    EXPECT_GE (cut, 12.0) << entry.name;
    EXPECT_LE (std::abs (kept), 3.0) << entry.name;
}

INSTANTIATE_TEST_SUITE_P (Chain, EffectExpectations, ::testing::ValuesIn (indicesWithExpectations()),
                          [] (const ::testing::TestParamInfo<size_t>& param)
                          { return effectRegistry()[param.param].name; });
