/*
 * Renders sines and noise through the air effect at 48 kHz and checks its half-band coefficients,
 * its neutral settings, the shelf with its dynamic reduction, the balance of harmonics and mono
 * processing. The tests build a prepared effect with `makeAir`, process the signals in place and
 * measure the result. Tone levels are taken from the second half of a one-second render, when the
 * gains have settled.
 */
#include <gtest/gtest.h>

#include "dsp/voice/Air.h"
#include "support/EffectRendering.h"
#include "support/SignalTools.h"

#include <initializer_list>
#include <utility>

using qs::dsp::Air;
using namespace qs::test;

namespace
{
constexpr double rate = 48000.0;

std::unique_ptr<Air> makeAir (EffectSettings settings)
{
    return makePreparedEffect<Air> ("air", settings, rate);
}

double gainDbAt (double frequency, std::initializer_list<std::pair<const char*, float>> settings)
{
    auto air = makeAir (settings);
    const int n = 48000;
    auto l = makeSine (frequency, rate, n, 0.1f), r = l;
    processInBlocks (*air, l, r);
    // Only the part at the input frequency is measured, relative to the input amplitude of 0.1, so
    // harmonics added elsewhere do not count as gain.
    return toDb (amplitudeAt (l.data() + n / 2, n / 2, frequency, rate) / 0.1);
}
} // namespace

TEST (Air, HalfBandCoefficientsMatchTheEllipticDesign)
{
    const std::array<float, 8> expected{0.035832788f, 0.134090142f, 0.272040143f, 0.424324871f,
                                        0.572057197f, 0.706292142f, 0.827124762f, 0.941503094f};
    const auto c = Air::designHalfBand();
    // The tolerance allows one rounding step of a float just below 1, about 6e-8, but not two.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (c[i], expected[i], 1.0e-7f) << i;
}

// The equality is exact, so -60 dB of harmonics has to mean none at all: a gain of 0.001 would
// already change samples. The high drive would make a leak from the harmonics path easier to see.
// With Listen on, the dry signal is gone too and nothing remains.
TEST (Air, NoHarmonicsAndNoShelfGiveTheInputOrSilence)
{
    for (float shape : {0.0f, 1.0f})
    {
        for (float dynamics : {0.0f, 1.0f})
        {
            for (float listen : {0.0f, 1.0f})
            {
                auto air = makeAir ({{"Harmonics", -60.0f},
                                     {"AirGain", 0.0f},
                                     {"Shape", shape},
                                     {"Dynamics", dynamics},
                                     {"Listen", listen},
                                     {"Drive", 24.0f}});
                const auto in = makeNoise (24000, 0.5f, 2);
                auto l = in, r = makeNoise (24000, 0.5f, 3);
                const auto inR = r;
                processInBlocks (*air, l, r, 100);
                if (listen == 0.0f)
                {
                    EXPECT_EQ (l, in) << shape << dynamics;
                    EXPECT_EQ (r, inR) << shape << dynamics;
                }
                else
                {
                    // Peaks are not negative, so a sum of zero means that both channels are
                    // silent.
                    EXPECT_EQ (peakOf (l.data(), 24000) + peakOf (r.data(), 24000), 0.0f)
                        << shape << dynamics;
                }
            }
        }
    }
}

TEST (Air, ShelfRaisesTheTopByAirGainAndLeavesTheLowsAlone)
{
    for (float shape : {0.0f, 1.0f})
    {
        // Dynamics at 0 keeps the shelf at its full AirGain whatever the signal level.
        const std::initializer_list<std::pair<const char*, float>> settings{{"Harmonics", -60.0f},
                                                                            {"AirGain", 6.0f},
                                                                            {"Dynamics", 0.0f},
                                                                            {"AirFreq", 2000.0f},
                                                                            {"Shape", shape}};
        // 16 kHz lies three octaves above the 2 kHz corner and 100 Hz more than four below it, so
        // both readings are taken well away from the slope.
        EXPECT_NEAR (gainDbAt (16000.0, settings), 6.0, 0.6) << shape;
        EXPECT_NEAR (gainDbAt (100.0, settings), 0.0, 0.1) << shape;
    }
}

TEST (Air, DynamicReductionTakesTwoThirdsOfADecibelPerDecibelOver)
{
    // A sine far above both corners: air band, sibilance band and input share one level, so the
    // air band sits near 0 dB relative to the input, -DynThreshold over the threshold (the air
    // follower's faster attack rides about 1.5 dB higher on a sine).
    struct Case
    {
        float dynamics, threshold, deEss, expectedDb;
    };
    // AirGain is 15 dB. At 9 dB over, two thirds are 6 dB, which leaves 9; half the dynamics takes
    // 3 dB and leaves 12. At 30 dB over, the reduction would be 20 dB and the result -5, so it
    // stops at 0. The 1.5 dB the follower rides high costs 1 dB more, which the tolerance covers.
    const std::vector<Case> cases{
        {0.0f, -9.0f, 1.0f, 15.0f}, // no dynamics: exactly AirGain; DeEss does nothing
        {1.0f, -9.0f, 0.0f, 9.0f},  // 9 dB over: 6 dB off
        {1.0f, -30.0f, 0.0f, 0.0f}, // 30 dB over: never below 0 dB
        {1.0f, -9.0f, 1.0f, 0.0f},  // strong sibilance band with full de-ess
        {0.5f, -9.0f, 0.0f, 12.0f}, // half of the reduction
    };
    for (const auto& c : cases)
    {
        auto air = makeAir ({{"Harmonics", -60.0f},
                             {"AirGain", 15.0f},
                             {"AirFreq", 2000.0f},
                             {"Dynamics", c.dynamics},
                             {"DynThreshold", c.threshold},
                             {"DeEss", c.deEss}});
        auto l = makeSine (18000.0, rate, 48000, 0.1f), r = l;
        processInBlocks (*air, l, r);
        EXPECT_NEAR (air->currentShelfGainDb, c.expectedDb, 1.5)
            << c.dynamics << " " << c.threshold << " " << c.deEss;
    }
}

TEST (Air, EvenOddChoosesTheSecondOrTheThirdHarmonic)
{
    const double f = 3000.0;
    for (float evenOdd : {-1.0f, 1.0f})
    {
        // Listen drops the dry signal, leaving what the effect adds. The 3 kHz tone lies above the
        // 2 kHz Frequency, and its harmonics at 6 and 9 kHz stay below the 20 kHz HighCut.
        auto air = makeAir ({{"EvenOdd", evenOdd},
                             {"Listen", 1.0f},
                             {"AirGain", 0.0f},
                             {"Harmonics", 0.0f},
                             {"Frequency", 2000.0f},
                             {"HighCut", 20000.0f}});
        const int n = 48000;
        auto l = makeSine (f, rate, n, 0.3f), r = l;
        processInBlocks (*air, l, r);
        const double second = toDb (amplitudeAt (l.data() + n / 2, n / 2, 2.0 * f, rate));
        const double third = toDb (amplitudeAt (l.data() + n / 2, n / 2, 3.0 * f, rate));
        // 20 dB means the chosen harmonic has at least ten times the amplitude of the other.
        if (evenOdd < 0.0f)
            EXPECT_GT (second - third, 20.0);
        else
            EXPECT_GT (third - second, 20.0);
    }
}

TEST (Air, MonoKeepsTheLeftResultOfAStereoCopy)
{
    const auto in = makeNoise (12000, 0.4f, 5);
    // Two separate effects, so that neither starts with filter or follower state from the other's
    // render.
    auto stereo = makeAir ({{"Harmonics", -6.0f}});
    auto mono = makeAir ({{"Harmonics", -6.0f}});
    auto l = in, r = in;
    processInBlocks (*stereo, l, r, 256);
    // The empty second vector stands for the absent right channel.
    std::vector<float> m = in, none;
    processInBlocks (*mono, m, none, 256);
    EXPECT_EQ (m, l);
}
