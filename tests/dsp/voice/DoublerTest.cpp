/*
 * Checks the doubler's voices for level, delay, detune, modulation and stereo placement, partly
 * from rendered audio and partly from the state that getVoice exposes. The output is the input
 * plus the voices, so the audio tests subtract the input through difference and measure what is
 * left. Tests that measure one property switch off the settings that would blur it, such as drift
 * or the cut filters. Rendering overwrites the buffers in place, which is why each test keeps its
 * own copy of the input.
 */
#include <gtest/gtest.h>

#include "dsp/voice/Doubler.h"
#include "support/EffectRendering.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

#include <initializer_list>
#include <utility>

using qs::dsp::Doubler;
using namespace qs::test;

namespace
{
constexpr double rate = 48000.0;

// An enabled doubler at 48 kHz with the given settings (suffix, value).
std::unique_ptr<Doubler> makeDoubler (EffectSettings settings)
{
    return makePreparedEffect<Doubler> ("dbl", settings, rate);
}

// Output minus input leaves the wet signal. The length comes from a, so b must be at least as
// long.
std::vector<float> difference (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> d (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - b[i];
    return d;
}
} // namespace

TEST (Doubler, MixZeroLeavesTheInputExactlyInStereoAndMono)
{
    // Drive, four voices and style 2 are set so that a wet path leaking through mix 0 would show
    // up in the exact comparison.
    auto doubler = makeDoubler ({{"Mix", 0.0f}, {"Drive", 0.7f}, {"Voices", 4.0f}, {"Style", 2.0f}});
    const auto inL = makeNoise (24000, 0.5f, 3), inR = makeNoise (24000, 0.5f, 4);
    auto l = inL, r = inR;
    // A block of 333 samples does not divide 24000: after 72 blocks a short one of 24 remains, so
    // uneven block lengths are covered too.
    processInBlocks (*doubler, l, r, 333);
    EXPECT_EQ (l, inL);
    EXPECT_EQ (r, inR);

    // The empty second vector makes this a mono render.
    std::vector<float> mono = inL, none;
    processInBlocks (*doubler, mono, none, 333);
    EXPECT_EQ (mono, inL);
}

TEST (Doubler, MonoSafeWetSignalCancelsInTheMonoSum)
{
    const auto inL = makeNoise (48000, 0.5f, 5), inR = makeNoise (48000, 0.5f, 6);
    for (bool safe : {false, true})
    {
        auto doubler = makeDoubler ({{"Mix", 1.0f}, {"Voices", 4.0f}, {"MonoSafe", safe ? 1.0f : 0.0f}});
        auto l = inL, r = inR;
        processInBlocks (*doubler, l, r);
        double worst = 0.0;
        // Subtracting the dry sum leaves wetL + wetR, which is zero when one is the negative of
        // the other. The run with the switch off proves that this measure does see the voices.
        for (size_t i = 4800; i < l.size(); ++i) // past the 20 ms ramp
            worst = std::max (worst, (double)std::abs ((l[i] + r[i]) - (inL[i] + inR[i])));
        if (safe)
            EXPECT_LT (worst, 1.0e-5) << "the wet signal must be purely antiphase";
        else
            EXPECT_GT (worst, 0.1) << "without the switch the voices reach the mono sum";
    }
}

TEST (Doubler, OneVoiceSitsFullyLeftAndWidthZeroCentresIt)
{
    const auto in = makeNoise (24000, 0.5f, 7);
    {
        auto doubler = makeDoubler ({{"Voices", 1.0f}, {"Width", 1.0f}});
        auto l = in, r = in;
        processInBlocks (*doubler, l, r);
        // Exact equality is possible because a weight of zero adds nothing to the right channel.
        // The level check on the left then shows that the voice is really sounding.
        EXPECT_EQ (r, in) << "voice 0 has no right weight";
        EXPECT_GT (rmsOf (difference (l, in).data(), 24000), 0.05);
    }
    {
        // With zero width both channels get the same voices at the same weight, and their inputs
        // are equal, so they must match exactly. Comparing with the input rules out a doubler that
        // does nothing.
        auto doubler = makeDoubler ({{"Voices", 4.0f}, {"Width", 0.0f}});
        auto l = in, r = in;
        processInBlocks (*doubler, l, r);
        EXPECT_EQ (l, r);
        EXPECT_NE (l, in);
    }
}

TEST (Doubler, VoiceCountSetsEachVoicesLevel)
{
    // From two voices on, the gain is sqrt (2 / count), so the summed power stays at 2: three
    // voices give 3 * 0.8165^2 = 2 and four give 4 * 0.7071^2 = 2. A single voice stays at 1 and
    // is not raised to 1.414.
    const std::vector<std::pair<int, float>> cases{{1, 1.0f}, {2, 1.0f}, {3, 0.8165f}, {4, 0.7071f}};
    for (const auto& [count, gain] : cases)
    {
        auto doubler = makeDoubler ({{"Voices", (float)count}});
        auto l = makeNoise (9600, 0.1f), r = l;
        processInBlocks (*doubler, l, r);
        // The smoother's target is read, not its current value, so the result does not depend on
        // how far the ramp has come. Voices beyond the count must aim at 0.
        for (int v = 0; v < Doubler::maxVoices; ++v)
            EXPECT_NEAR (doubler->getVoice (v).gain.target, v < count ? gain : 0.0f, 1.0e-4f)
                << count << " " << v;
    }
}

TEST (Doubler, VoiceDelaysFollowDelaySpreadAndStyle)
{
    // Without drift or detune each voice is one clean echo: the wet channel is the input delayed.
    struct Case
    {
        float style, delay, spread;
        int voices;
        double expectedMs; // of the last voice that sounds, on the right for voice 1
    };
    // Style scales the delay by 0.7, 1.6 or 1.0. The first voice ignores Spread: style 1 gives 1.6
    // * 20 = 32 ms, or 1536 samples. The second voice adds it in full: 10 + 12 = 22 ms, or 1056
    // samples.
    const std::vector<Case> cases{
        {0.0f, 14.0f, 9.0f, 1, 0.7 * 14.0},
        {1.0f, 20.0f, 9.0f, 1, 1.6 * 20.0},
        {2.0f, 10.0f, 12.0f, 2, 1.0 * 22.0},
    };
    for (const auto& c : cases)
    {
        // Modulation is zeroed to hold the delay still, and both cut filters are opened wide so
        // that their phase shift does not move the correlation peak.
        auto doubler = makeDoubler ({{"Style", c.style},
                                     {"Delay", c.delay},
                                     {"Spread", c.spread},
                                     {"Voices", (float)c.voices},
                                     {"Drift", 0.0f},
                                     {"Detune", 0.0f},
                                     {"Wow", 0.0f},
                                     {"Flutter", 0.0f},
                                     {"LowCut", 20.0f},
                                     {"HighCut", 20000.0f},
                                     {"Mix", 1.0f}});
        const auto in = makeNoise (24000, 0.5f, 9);
        auto l = in, r = in;
        processInBlocks (*doubler, l, r);
        // A single voice sits on the left, while the second of two is measured on the right. The
        // search range of 4000 samples covers the longest expected lag of 1536.
        const auto wet = difference (c.voices == 1 ? l : r, in);
        const int lag = delayByCrossCorrelation (in.data(), wet.data(), (int)in.size(), 4000);
        EXPECT_NEAR (lag, c.expectedMs * 0.001 * rate, 1.5) << c.style << " " << c.delay;
    }
}

TEST (Doubler, LongestDelayTheRangesAllowStaysBelowTheCap)
{
    auto doubler = makeDoubler (
        {{"Style", 1.0f}, {"Delay", 60.0f}, {"Spread", 30.0f}, {"Voices", 4.0f}, {"Drift", 1.0f}});
    // The target has to stay 50 ms (2400 samples) and 4 more samples below the capacity of the
    // delay line.
    const float cap = doubler->getMaximumDelaySamples() - 0.05f * (float)rate - 4.0f;
    auto l = makeNoise (96000, 0.3f), r = l;
    float longest = 0.0f;
    for (size_t start = 0; start < l.size(); start += 512)
    {
        doubler->processStereo (l.data() + start, r.data() + start,
                                (int)std::min<size_t> (512, l.size() - start));
        // Drift moves the target while audio runs, so the maximum over the blocks counts, not the
        // last value. Voice 3 is the last of the four.
        longest = std::max (longest, doubler->getVoice (3).delay.target);
    }
    // The lower bound of 0.168 s, 8064 samples, proves that the settings really reach the long
    // end; without it a short delay would pass unnoticed.
    EXPECT_GT (longest, 0.168f * (float)rate);
    EXPECT_LT (longest, cap);
}

TEST (Doubler, DetuneMovesEvenVoicesSharpAndOddVoicesFlat)
{
    auto doubler = makeDoubler ({{"Voices", 2.0f},
                                 {"Detune", 25.0f},
                                 {"Drift", 0.0f},
                                 {"Mix", 1.0f},
                                 {"HighCut", 20000.0f},
                                 {"LowCut", 20.0f}});
    const int n = 96000;
    const auto in = makeSine (1000.0, rate, n, 0.5f);
    auto l = in, r = in;
    processInBlocks (*doubler, l, r);
    const auto wetL = difference (l, in), wetR = difference (r, in);
    // 25 cents either way gives about 1014.5 and 985.7 Hz. The window of one second resolves about
    // 1 Hz, so the two are well apart, and it starts after the first second has settled.
    const double up = 1000.0 * std::pow (2.0, 25.0 / 1200.0), down = 1000.0 * std::pow (2.0, -25.0 / 1200.0);
    const int from = 48000, length = 48000;
    // Voice 0 (left) is sharp, voice 1 (right) flat; each far above the other's frequency.
    EXPECT_GT (toDb (amplitudeAt (wetL.data() + from, length, up, rate)) -
                   toDb (amplitudeAt (wetL.data() + from, length, down, rate)),
               12.0);
    EXPECT_GT (toDb (amplitudeAt (wetR.data() + from, length, down, rate)) -
                   toDb (amplitudeAt (wetR.data() + from, length, up, rate)),
               12.0);
}

TEST (Doubler, TapeStyleAloneCarriesWowAndFlutter)
{
    for (float style : {0.0f, 1.0f, 2.0f})
    {
        // Both amounts are at their maximum for each style, so a depth of zero comes from the
        // style and not from the setting.
        auto doubler = makeDoubler ({{"Style", style}, {"Wow", 1.0f}, {"Flutter", 1.0f}});
        auto l = makeNoise (48000, 0.1f), r = l;
        processInBlocks (*doubler, l, r);
        const auto& voice = doubler->getVoice (0);
        if (style == 2.0f)
        {
            // Depths are in samples at 48 per millisecond: 0.3 ms of wow is 14.4 and 0.02 ms of
            // flutter is 0.96.
            EXPECT_NEAR (voice.wowDepth, 0.3f * 48.0f, 0.5f);
            EXPECT_NEAR (voice.flutterDepth, 0.02f * 48.0f, 0.05f);
        }
        else
        {
            EXPECT_EQ (voice.wowDepth, 0.0f) << style;
            EXPECT_EQ (voice.flutterDepth, 0.0f) << style;
        }
    }
}

TEST (Doubler, MonoOutputIsTheMeanOfBothProcessedChannels)
{
    const auto in = makeNoise (12000, 0.5f, 11);
    // Two instances are needed because rendering changes the delay lines and modulation. They
    // match only if equal settings make both start from the same state and follow the same course.
    auto stereo = makeDoubler ({{"Voices", 3.0f}});
    auto mono = makeDoubler ({{"Voices", 3.0f}});
    auto l = in, r = in;
    processInBlocks (*stereo, l, r, 256);
    std::vector<float> m = in, none;
    processInBlocks (*mono, m, none, 256);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (m[i], (l[i] + r[i]) * 0.5f, 1.0e-6f) << i;
}
