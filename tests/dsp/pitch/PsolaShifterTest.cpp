#include <gtest/gtest.h>

#include "dsp/pitch/PsolaShifter.h"

#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

using qs::dsp::pitchshift::PsolaShifter;

namespace
{
constexpr double rate = 44100.0;
constexpr float period = 200.0f; // 220.5 Hz
constexpr double fundamental = rate / period;

// A voice-like periodic signal: a fundamental and two weaker harmonics.
std::vector<float> periodicVoice (int numSamples)
{
    std::vector<float> x ((size_t)numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const double phase = qs::test::twoPi * fundamental * i / rate;
        x[(size_t)i] =
            (float)(0.4 * std::sin (phase) + 0.2 * std::sin (2 * phase) + 0.1 * std::sin (3 * phase));
    }
    return x;
}

std::vector<float> shift (PsolaShifter& shifter, std::vector<float> input, float ratio,
                          float periodArgument = period)
{
    auto right = input;
    for (size_t start = 0; start < input.size(); start += 256)
    {
        const int n = (int)std::min<size_t> (256, input.size() - start);
        shifter.process (input.data() + start, right.data() + start, n, periodArgument, ratio);
    }
    return input;
}

PsolaShifter prepared (int periodLimit = 441)
{
    PsolaShifter shifter;
    shifter.prepare (rate, 1103);
    shifter.setPeriodLimit (periodLimit);
    return shifter;
}
} // namespace

TEST (PsolaShifter, RingAndLatencyFollowThePeriods)
{
    PsolaShifter shifter;
    shifter.prepare (rate, 1103);
    EXPECT_EQ (shifter.getRingSize(), 8192);
    EXPECT_EQ (shifter.getLatencySamples(), 2 * 1103);
    for (auto [request, limit] : {std::pair{441, 441}, {5, 16}, {5000, 1103}})
    {
        shifter.setPeriodLimit (request);
        EXPECT_EQ (shifter.getLatencySamples(), 2 * limit) << request;
    }
}

TEST (PsolaShifter, UnitRatioKeepsTheWaveformAndLevelAfterTheSilentLead)
{
    for (int limit : {300, 441})
    {
        auto shifter = prepared (limit);
        const auto input = periodicVoice (22050);
        const auto output = shift (shifter, input, 1.0f);
        EXPECT_EQ (qs::test::peakOf (output.data(), 2 * limit), 0.0f) << limit;

        // Best match within half a period of the nominal latency, with the input's level.
        const int start = 4 * limit;
        const int n = (int)output.size() - start - 400;
        double best = -1.0;
        for (int lag = 2 * limit - (int)period / 2; lag <= 2 * limit + (int)period / 2; ++lag)
        {
            double xy = 0.0, xx = 0.0, yy = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double x = input[(size_t)(start + i - lag)], y = output[(size_t)(start + i)];
                xy += x * y;
                xx += x * x;
                yy += y * y;
            }
            best = std::max (best, xy / std::sqrt (xx * yy));
        }
        EXPECT_GT (best, 0.99) << limit;
        EXPECT_NEAR (qs::test::rmsOf (output.data() + start, n), qs::test::rmsOf (input.data() + start, n),
                     0.02)
            << limit;
    }
}

// The new fundamental g = ratio x f carries the input's spectral envelope: its harmonics only, and
// nothing half-way between them. (A lone sine would vanish an octave up: its grains, Hann windows
// two periods long, have a spectral zero at 2f; so the tone carries harmonics.)
TEST (PsolaShifter, RatiosMoveTheFundamentalOntoANewHarmonicGrid)
{
    struct Case
    {
        float ratio;
        double strongest; // the harmonic of g that falls on the envelope's peak
    };
    for (const auto& c :
         {Case{2.0f, 2.0 * fundamental}, Case{1.5f, 1.5 * fundamental}, Case{0.5f, fundamental}})
    {
        auto shifter = prepared();
        const auto output = shift (shifter, periodicVoice (44100), c.ratio);
        const int start = 4000, n = (int)output.size() - start;
        const double g = c.ratio * fundamental;
        const double rms = qs::test::rmsOf (output.data() + start, n);
        EXPECT_GT (rms, 0.1) << c.ratio;
        EXPECT_GT (qs::test::amplitudeAt (output.data() + start, n, g, rate), 0.3 * rms) << c.ratio;
        EXPECT_LT (qs::test::amplitudeAt (output.data() + start, n, 0.5 * g, rate), 0.02 * rms) << c.ratio;
        EXPECT_NEAR (qs::test::dominantFrequency (output.data() + start, n, rate), c.strongest, 0.5)
            << c.ratio;
    }
}

// Periods between whole samples: the grains follow one another at the period over the ratio, not
// at the rounded period that sets their length, so the fundamental lands on ratio x the input's.
TEST (PsolaShifter, FundamentalIsTheRatioTimesTheInputsForPeriodsBetweenWholeSamples)
{
    constexpr double highRate = 48000.0;
    constexpr int length = 96000, settled = 24000;
    for (double inputPeriod : {107.21, 111.32, 145.62})
    {
        const double f = highRate / inputPeriod;
        std::vector<float> input ((size_t)length);
        for (int i = 0; i < length; ++i)
        {
            const double phase = qs::test::twoPi * f * i / highRate;
            input[(size_t)i] =
                (float)(0.4 * std::sin (phase) + 0.2 * std::sin (2 * phase) + 0.1 * std::sin (3 * phase));
        }
        for (double ratio : {1.0, std::exp2 (7.0 / 12.0), 0.5})
        {
            PsolaShifter shifter;
            shifter.prepare (highRate, 1200);
            shifter.setPeriodLimit (960);
            const auto output = shift (shifter, input, (float)ratio, (float)inputPeriod);
            const double wanted = ratio * f;
            const double found = qs::test::dominantFrequency (output.data() + settled, length - settled,
                                                              highRate, 0.97 * wanted, 1.03 * wanted);
            EXPECT_NEAR (qs::test::centsBetween (found, wanted), 0.0, 1.0)
                << "period " << inputPeriod << ", ratio " << ratio << ": " << found << " Hz";
        }
    }
}

// Ratios and formant ratios outside their ranges behave as the nearest value inside.
TEST (PsolaShifter, OutOfRangeSettingsBehaveAsTheirLimits)
{
    struct Case
    {
        float ratio, sameAsRatio, formant, sameAsFormant;
    };
    const Case cases[] = {{8.0f, 4.0f, 1.0f, 1.0f}, {0.1f, 0.25f, 1.0f, 1.0f}, {1.3f, 1.3f, 1.00005f, 1.0f}};
    const auto input = periodicVoice (8192);
    for (const auto& c : cases)
    {
        auto a = prepared();
        auto b = prepared();
        a.formantRatio = c.formant;
        b.formantRatio = c.sameAsFormant;
        EXPECT_EQ (shift (a, input, c.ratio), shift (b, input, c.sameAsRatio)) << c.ratio << " " << c.formant;
    }

    auto plain = prepared();
    auto resampled = prepared();
    resampled.formantRatio = 1.5f;
    EXPECT_NE (shift (plain, input, 1.0f), shift (resampled, input, 1.0f));
}

TEST (PsolaShifter, OneBufferForBothChannelsGivesTheStereoResult)
{
    const auto input = periodicVoice (8192);
    auto stereo = prepared();
    const auto expected = shift (stereo, input, 1.25f);

    auto mono = prepared();
    auto samples = input;
    for (size_t start = 0; start < samples.size(); start += 256)
        mono.process (samples.data() + start, samples.data() + start, 256, period, 1.25f);
    EXPECT_EQ (samples, expected);
}
