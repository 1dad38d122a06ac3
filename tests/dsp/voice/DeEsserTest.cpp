/*
 * Renders noise, a vowel and a synthetic sibilant through a DeEsser and checks its latency
 * reports, the depth of its gain reduction, the mix and listen paths and its answer to non-finite
 * samples. Most tests get a prepared effect from makeDeEsser, let it overwrite the copies l and r
 * in place, and compare them with the untouched input. The two latency tests call parameterChanged
 * themselves, because they need the disabled state and changes made before as well as after
 * prepare. Where the reduction is watched over time, audio goes in as blocks of 480 samples and
 * getReductionDb is read after each one.
 */
#include <gtest/gtest.h>

#include "dsp/voice/DeEsser.h"
#include "support/EffectRendering.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"
#include "support/VoiceSignals.h"

#include <initializer_list>
#include <limits>
#include <utility>

using qs::dsp::DeEsser;
using namespace qs::test;

namespace
{

// Settings are named by the part after "deess", so {"Mix", 0.0f} sets deessMix. Latency and
// filters depend on the rate, so a test at another rate must pass it here.
std::unique_ptr<DeEsser> makeDeEsser (EffectSettings settings, double rate = 48000.0)
{
    return makePreparedEffect<DeEsser> ("deess", settings, rate);
}

// A vowel throughout with a sibilant burst (6 to 8 kHz noise) in its middle second.
struct SibilantPhrase
{
    static constexpr double rate = 48000.0;
    static constexpr int length = 144000, burstStart = 48000, burstEnd = 96000;

    // The noise is made for the full length but copied only inside the burst window, so burst is
    // exactly zero elsewhere. The mix before sample 48000 is therefore the pure vowel, which the
    // zero-reduction check relies on.
    SibilantPhrase()
    {
        vowel = makeVowel (200.0, rate, length, 0.3f);
        const auto noise = makeBandNoise (6000.0, 8000.0, rate, length, 1.0f, 3);
        burst.assign ((size_t)length, 0.0f);
        for (int i = burstStart; i < burstEnd; ++i)
            burst[(size_t)i] = noise[(size_t)i];
        for (int i = 0; i < length; ++i)
            mixed.push_back (vowel[(size_t)i] + burst[(size_t)i]);
    }
    std::vector<float> vowel, burst, mixed;
};
} // namespace

TEST (DeEsser, LatencyIsTheLookAheadWhileOn)
{
    struct Case
    {
        float lookaheadMs;
        double rate;
        bool on;
        int expected;
    };
    // Expected values are milliseconds times rate: 2.5 ms at 44100 Hz is 110.25, reported as 110.
    // The 12 ms row gives the same 480 samples as 10 ms, so the look-ahead is limited there. A
    // switched-off effect and a NaN setting both report 0.
    const std::vector<Case> cases{
        {10.0f, 48000.0, true, 480}, {12.0f, 48000.0, true, 480},
        {2.5f, 44100.0, true, 110},  {10.0f, 48000.0, false, 0},
        {0.0f, 48000.0, true, 0},    {std::numeric_limits<float>::quiet_NaN(), 48000.0, true, 0}};
    for (const auto& c : cases)
    {
        DeEsser deEsser;
        // Both parameters arrive before prepare, so the effect has to keep them and work out the
        // latency once the rate is known.
        deEsser.parameterChanged ("deessEnabled", c.on ? 1.0f : 0.0f);
        deEsser.parameterChanged ("deessLookahead", c.lookaheadMs);
        deEsser.prepare (c.rate, 1024);
        EXPECT_EQ (deEsser.getLatencySamples(), c.expected) << c.lookaheadMs << " ms at " << c.rate;
        EXPECT_EQ (deEsser.latencySamples.load(), c.expected);
    }
}

TEST (DeEsser, LatencyChangesReachTheListenerOnlyWhenTheValueMoves)
{
    DeEsser deEsser;
    deEsser.prepare (48000.0, 1024);
    int calls = 0;
    deEsser.onLatencyChanged = [&calls] { ++calls; };
    // Two conditions must hold before the callback fires: the effect is on and the sample count
    // differs from the last one. Here 5 ms is stored while the effect is off; switching it on then
    // moves the count from 0 to 5 * 48 = 240.
    deEsser.parameterChanged ("deessLookahead", 5.0f);
    EXPECT_EQ (calls, 0) << "off: still 0 samples";
    deEsser.parameterChanged ("deessEnabled", 1.0f);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (deEsser.latencySamples.load(), 240);
    // Repeating a value or moving an unrelated parameter leaves the count at 240, so the listener
    // stays quiet.
    deEsser.parameterChanged ("deessLookahead", 5.0f);
    deEsser.parameterChanged ("deessThreshold", -20.0f);
    EXPECT_EQ (calls, 1);
    deEsser.parameterChanged ("deessEnabled", 0.0f);
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (deEsser.latencySamples.load(), 0);
}

TEST (DeEsser, AudioIsDelayedByTheReportedLatencyButTheSidechainListenIsNot)
{
    const auto in = makeNoise (24000, 0.3f, 5);
    {
        // No reduction applied (mix 0): what comes out is the input, delayed by the look-ahead.
        auto deEsser = makeDeEsser ({{"Lookahead", 10.0f}, {"Mix", 0.0f}, {"Reduction", 1.0f}});
        auto l = in, r = in;
        processInBlocks (*deEsser, l, r, 256);
        // The loop below indexes the input at i - 480, so a different latency must stop the test
        // here. The first 480 outputs precede the delayed input and are skipped.
        ASSERT_EQ (deEsser->getLatencySamples(), 480);
        EXPECT_EQ (delayByCrossCorrelation (in.data(), l.data(), 24000, 1000), 480);
        for (int i = 480; i < 24000; ++i)
            ASSERT_EQ (l[(size_t)i], in[(size_t)i - 480]) << i;
    }
    {
        // Listening to the sidechain bypasses the look-ahead delay. The bound of 4 samples leaves
        // room for a little phase shift from filtering, yet is far from the 480 samples of the
        // normal path.
        auto deEsser = makeDeEsser ({{"Lookahead", 10.0f}, {"Listen", 1.0f}});
        auto l = in, r = in;
        processInBlocks (*deEsser, l, r, 256);
        EXPECT_LT (delayByCrossCorrelation (in.data(), l.data(), 24000, 1000), 4);
    }
}

TEST (DeEsser, SibilantBurstIsReducedByTheRangeAndTheVowelIsLeftAlone)
{
    const SibilantPhrase phrase;
    // The split sits well below the burst, so its upper band carries all of it.
    auto deEsser =
        makeDeEsser ({{"Mode", 2.0f}, {"Reduction", 0.0f}, {"Range", 6.0f}, {"Frequency", 3000.0f}});
    auto l = phrase.mixed, r = phrase.mixed;
    float deepest = 0.0f, beforeBurst = 0.0f;
    // Since 48000 / 480 is 100, no block straddles the start of the burst. The conditional
    // expression names a variable, so one statement raises either the maximum from before the
    // burst or the one from its start onwards.
    for (int start = 0; start < SibilantPhrase::length; start += 480)
    {
        deEsser->processStereo (l.data() + start, r.data() + start, 480);
        (start < SibilantPhrase::burstStart ? beforeBurst : deepest) =
            std::max (start < SibilantPhrase::burstStart ? beforeBurst : deepest, deEsser->getReductionDb());
    }
    EXPECT_EQ (beforeBurst, 0.0f) << "a voiced vowel is no sibilant";
    EXPECT_NEAR (deepest, 6.0f, 0.1f);

    // The burst band in the burst's second half, against the input.
    const int from = SibilantPhrase::burstStart + 24000, n = 24000;
    // The harmonics are measured over n / 2 = 12000 samples, which hold 50, 150 and 300 whole
    // cycles of 200, 600 and 1200 Hz. The three windows lie before, inside and after the burst.
    const double rate = SibilantPhrase::rate;
    // Measuring starts half a second into the burst, when the gain has settled. The band of 6200
    // to 7800 Hz stays inside the noise band, so its edges do not affect the level.
    EXPECT_NEAR (bandLevelDb (l.data() + from, n, 6200.0, 7800.0, rate) -
                     bandLevelDb (phrase.mixed.data() + from, n, 6200.0, 7800.0, rate),
                 -6.0, 1.0);
    // The vowel's harmonics (below the split) keep their level, with and without the burst.
    for (int at : {24000, from, SibilantPhrase::burstEnd + 24000})
        for (double harmonic : {200.0, 600.0, 1200.0})
            EXPECT_NEAR (toDb (amplitudeAt (l.data() + at, n / 2, harmonic, rate) /
                               amplitudeAt (phrase.mixed.data() + at, n / 2, harmonic, rate)),
                         0.0, 0.25)
                << at << " " << harmonic;
}

TEST (DeEsser, MixZeroKeepsTheInputOrTheRecombinedSplit)
{
    const SibilantPhrase phrase;
    for (float reductionMode : {0.0f, 1.0f, 2.0f, 3.0f})
    {
        for (float listenMode : {0.0f, 2.0f})
        {
            // No look-ahead is set, and the sample-exact comparison below holds only while the
            // resulting latency is 0.
            auto deEsser = makeDeEsser (
                {{"Mode", 2.0f}, {"Reduction", reductionMode}, {"Listen", listenMode}, {"Mix", 0.0f}});
            auto l = phrase.mixed, r = phrase.mixed;
            processInBlocks (*deEsser, l, r, 512);
            if (listenMode == 2.0f)
            {
                EXPECT_EQ (peakOf (l.data(), (int)l.size()), 0.0f) << reductionMode;
            }
            else if (reductionMode != 0.0f)
            {
                // Reduction modes 1 to 3 must hand the input through bit for bit at mix 0. Mode 0
                // goes through the band split, which alters phase, so it can be compared by level
                // only.
                EXPECT_EQ (l, phrase.mixed) << reductionMode;
            }
            else
            {
                // The Linkwitz-Riley split sums to an all-pass: the level is kept.
                EXPECT_NEAR (rmsOf (l.data() + 4800, 120000) / rmsOf (phrase.mixed.data() + 4800, 120000),
                             1.0, 0.02);
            }
        }
    }
}

TEST (DeEsser, QuietSidechainIsNeverReduced)
{
    // The burst alone at about -70 dBFS: the detection envelope stays below 0.001.
    auto deEsser = makeDeEsser ({{"Mode", 1.0f}, {"Threshold", -60.0f}, {"Range", 24.0f}});
    // The floor of 0.001 equals -60 dB, the same level as the threshold, so the large range of 24
    // dB would show up at once if this noise were treated as a sibilant.
    auto burst = makeBandNoise (6000.0, 8000.0, 48000.0, 48000, 0.0006f, 4);
    auto l = burst, r = burst;
    float deepest = 0.0f;
    for (int start = 0; start < 48000; start += 480)
    {
        deEsser->processStereo (l.data() + start, r.data() + start, 480);
        deepest = std::max (deepest, deEsser->getReductionDb());
    }
    EXPECT_EQ (deepest, 0.0f);
}

TEST (DeEsser, NonFiniteInputBecomesSilenceNotNoise)
{
    auto deEsser = makeDeEsser ({});
    std::vector<float> l (512, 0.1f), r (512, 0.1f);
    // Each channel gets a different bad value at a different place. Checking the whole block also
    // catches one that lingers in filter state and spreads to later samples.
    l[10] = std::numeric_limits<float>::quiet_NaN();
    r[20] = std::numeric_limits<float>::infinity();
    deEsser->processStereo (l.data(), r.data(), 512);
    EXPECT_TRUE (allFinite (l.data(), 512) && allFinite (r.data(), 512));
}
