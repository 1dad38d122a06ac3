// Every chain effect's case must change a test signal the way its settings say.
#include "support/EffectTestRegistry.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"
#include "support/VoiceSignals.h"

#include <gtest/gtest.h>

using namespace qs::test;

namespace
{
// With length equal to rate, a full-length signal lasts one second and its measured half starts at
// sample 24000.
constexpr double rate = 48000.0;
constexpr int length = 48000;

// Returns registry positions, since the position is the test parameter. Entries without an
// expectation are left out, which is what lets the test body dereference the expectation
// unchecked.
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
    // The last block is cut to what remains: 48000 samples make 187 blocks of 256 and one of 128.
    for (int start = 0; start < (int)in.size(); start += 256)
        effect.process (left.data() + start, right.data() + start, std::min (256, (int)in.size() - start));
    return left;
}

class EffectExpectations : public ::testing::TestWithParam<size_t>
{
};
} // namespace

// Each kind builds its own input, checks the output and returns. A kind with no branch of its own
// falls through to the two-tone code at the end, so a new kind needs its branch before that point.
TEST_P (EffectExpectations, SettingsDoWhatTheCaseSays)
{
    const auto& entry = effectRegistry()[GetParam()];
    const auto& expectation = *entry.expectation;
    auto effect = entry.make();
    effect->prepare (rate, 1024);

    // The second half is measured, after attack, fade-in and filter settling.
    const int half = length / 2;
    if (expectation.kind == Expectation::delays)
    {
        const auto in = makeNoise (length, expectation.level, 5);
        const auto out = render (*effect, in);
        const int latency = effect->getLatencySamples();
        // For this kind minDropDb holds the smallest acceptable latency in samples, not decibels.
        EXPECT_GE (latency, (int)expectation.minDropDb) << entry.name;
        // The limit grows with the reported latency: 480 samples gives 2020, and a latency of zero
        // still leaves 100.
        EXPECT_EQ (delayByCrossCorrelation (in.data(), out.data(), length, 4 * latency + 100), latency)
            << entry.name;
        return;
    }
    if (expectation.kind == Expectation::changes)
    {
        const auto in = makeNoise (length, expectation.level, 6);
        const auto out = render (*effect, in);
        std::vector<float> residual (in.size());
        for (size_t i = 0; i < in.size(); ++i)
            residual[i] = out[i] - in[i];
        // The drop is how far the residual lies below the input. An output of 0.9 times the input
        // leaves a residual of 0.1, a drop of 20 dB. An untouched signal leaves nothing, so its
        // drop exceeds the upper bound.
        const auto drop = toDb (rmsOf (in.data() + half, half)) - toDb (rmsOf (residual.data() + half, half));
        EXPECT_GE (drop, expectation.minDropDb) << entry.name << " (louder than the input?)";
        EXPECT_LE (drop, expectation.maxDropDb) << entry.name << " (inert?)";
        return;
    }
    if (expectation.kind == Expectation::quietensBreath)
    {
        auto in = makeVowel (200.0, rate, half, expectation.level);
        const auto breath = makeBandNoise (100.0, 3000.0, rate, half, 1.0f);
        // Brings the noise to a tenth of the vowel's RMS, 20 dB below it, whatever level the case
        // asks for.
        const double scale = rmsOf (in.data(), half) * 0.1 / rmsOf (breath.data(), half);
        for (auto v : breath)
            in.push_back ((float)(v * scale));
        const auto out = render (*effect, in);
        // Measures the last quarter, samples 36000 to 47999, so the effect has a quarter second
        // after the vowel ends to react to the breath.
        const int from = half + half / 2, n = half / 2;
        const auto drop = toDb (rmsOf (in.data() + from, n)) - toDb (rmsOf (out.data() + from, n));
        EXPECT_GE (drop, expectation.minDropDb) << entry.name;
        EXPECT_LE (drop, expectation.maxDropDb) << entry.name;
        return;
    }
    if (expectation.kind == Expectation::reduces)
    {
        const auto in = makeSine (expectation.frequency, rate, length, expectation.level);
        const auto out = render (*effect, in);
        // Halving the amplitude reads as a drop of about 6 dB. The upper bound is needed because
        // silence would pass the lower one.
        const auto drop = toDb (rmsOf (in.data() + half, half)) - toDb (rmsOf (out.data() + half, half));
        EXPECT_GE (drop, expectation.minDropDb) << entry.name;
        EXPECT_LE (drop, expectation.maxDropDb) << entry.name << " (silent?)";
        return;
    }

    if (expectation.kind == Expectation::shiftsPitch)
    {
        const auto in = makeSine (expectation.frequency, rate, length, expectation.level);
        const auto out = render (*effect, in);
        const double wanted = expectation.frequency * expectation.frequencyRatio;
        const double found = dominantFrequency (out.data() + half, half, rate, 50.0, 8000.0);
        // Fifteen cents is about 0.9 percent, so for a wanted 660 Hz the result may be off by
        // nearly 6 Hz.
        EXPECT_NEAR (centsBetween (found, wanted), 0.0, 15.0) << entry.name << ": " << found << " Hz";
        // Output below 5 percent of the input RMS fails, so a correct pitch found in a faint
        // remnant is not enough.
        EXPECT_GT (rmsOf (out.data() + half, half), 0.05 * rmsOf (in.data() + half, half)) << entry.name;
        return;
    }
    if (expectation.kind == Expectation::replays)
    {
        // A quarter second of 440 Hz is recorded, then played back over silence.
        const auto tone = makeSine (440.0, rate, length / 4, 0.5f);
        // The record press must span the tone's render and be released before play is pressed.
        effect->setParameter (expectation.recordPress, 1.0f);
        render (*effect, tone);
        effect->setParameter (expectation.recordPress, 0.0f);
        effect->setParameter (expectation.playPress, 1.0f);
        const auto out = render (*effect, std::vector<float> ((size_t)half, 0.0f));
        // Skips the first 2048 samples, about 43 ms, where playback sets in. The input is silent
        // here, so expectation.level is the amplitude expected from the playback and not an input
        // level.
        const auto heard = amplitudeAt (out.data() + 2048, half - 2048, 440.0, rate);
        EXPECT_NEAR (toDb (heard), toDb (expectation.level), 1.0) << entry.name;
        return;
    }
    if (expectation.kind == Expectation::distorts)
    {
        const auto in = makeSine (440.0, rate, length, expectation.level);
        const auto out = render (*effect, in);
        const auto fundamentalIn = toDb (amplitudeAt (in.data() + half, half, 440.0, rate));
        const auto fundamentalOut = toDb (amplitudeAt (out.data() + half, half, 440.0, rate));
        const auto thirdIn = toDb (amplitudeAt (in.data() + half, half, 1320.0, rate));
        const auto thirdOut = toDb (amplitudeAt (out.data() + half, half, 1320.0, rate));
        EXPECT_LE (fundamentalIn - fundamentalOut, expectation.maxDropDb) << entry.name << " (silent?)";
        // 1320 Hz is the third harmonic of 440 Hz. It must be within 30 dB of the output's
        // fundamental, and the next check wants it 40 dB above the input's own reading there, so
        // measurement leakage cannot pass as distortion.
        EXPECT_GE (thirdOut, fundamentalOut - 30.0) << entry.name;
        EXPECT_GE (thirdOut - thirdIn, 40.0) << entry.name;
        return;
    }
    if (expectation.kind == Expectation::echoes)
    {
        // Noise is used because a sine correlates equally well at every whole period, which would
        // leave the echo time ambiguous.
        const auto in = makeNoise (length);
        const auto out = render (*effect, in);
        // A tone filter on the way may shift the peak by a sample.
        EXPECT_NEAR (
            delayByCrossCorrelation (in.data(), out.data(), length, 2 * expectation.echoSamples + 100),
            expectation.echoSamples, 1)
            << entry.name;
        EXPECT_LT (std::abs (toDb (rmsOf (in.data() + half, half)) - toDb (rmsOf (out.data() + half, half))),
                   6.0)
            << entry.name;
        return;
    }
    if (expectation.kind == Expectation::alters)
    {
        const auto in = makeSine (440.0, rate, length, expectation.level);
        const auto out = render (*effect, in);
        std::vector<float> difference ((size_t)length);
        for (size_t i = 0; i < difference.size(); ++i)
            difference[i] = out[i] - in[i];
        const auto inDb = toDb (rmsOf (in.data() + half, half));
        // The difference must exceed a quarter of the input's RMS: halving the signal passes at -6
        // dB, while scaling it by 0.8 fails at about -14 dB.
        EXPECT_GT (toDb (rmsOf (difference.data() + half, half)), inDb - 12.0)
            << entry.name << " (unchanged?)";
        // Silence would pass the check above, since its difference is as loud as the input.
        EXPECT_GT (toDb (rmsOf (out.data() + half, half)), inDb - 12.0) << entry.name << " (silent?)";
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
    if (expectation.kind == Expectation::liftsHighs)
    {
        // A boost makes the drop negative, so a minDropDb of 6 demands a highDrop of -6 or lower.
        EXPECT_LE (highDrop, -expectation.minDropDb) << entry.name;
        EXPECT_LE (std::abs (lowDrop), 3.0) << entry.name;
        return;
    }
    // Any remaining kind other than cutsHighs is judged as a low cut. The limits below are fixed
    // and do not use the case's own drop bounds.
    const auto cut = expectation.kind == Expectation::cutsHighs ? highDrop : lowDrop;
    const auto kept = expectation.kind == Expectation::cutsHighs ? lowDrop : highDrop;
    EXPECT_GE (cut, 12.0) << entry.name;
    EXPECT_LE (std::abs (kept), 3.0) << entry.name;
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores, so
// registry names must be too.
INSTANTIATE_TEST_SUITE_P (Chain, EffectExpectations, ::testing::ValuesIn (indicesWithExpectations()),
                          [] (const ::testing::TestParamInfo<size_t>& param)
                          { return effectRegistry()[param.param].name; });
