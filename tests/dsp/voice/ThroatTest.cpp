/*
 * Attaches a Throat to a settings holder through BoundThroat and checks what the effect reports
 * and what it plays. Range and switch settings go through the holder and show up in the latency
 * value and in a count of latency callbacks. The audio tests run processStereo in place, with the
 * same signal in both channels, and measure the left one.
 */
#include <gtest/gtest.h>

#include "dsp/voice/Throat.h"

#include "support/BoundEffect.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"
#include "support/VoiceSignals.h"

using qs::dsp::Throat;

namespace
{
struct BoundThroat : qs::test::BoundEffect<Throat>
{
    BoundThroat (double rate, Settings settings) : BoundEffect ("throat", settings, rate) {}
};
} // namespace

TEST (Throat, LatencyIsTwiceTheWindowOfTheRange)
{
    struct Case
    {
        double rate;
        float range;
        int latency;
    };
    // The windows are 20, 25 and 10 ms for ranges 0, 1 and 2. At 44100 Hz, 25 ms is 1102.5
    // samples; the window rounds to 1103 before it is doubled, hence 2206 and not 2205.
    for (const auto& c : {Case{48000, 0, 1920}, Case{48000, 1, 2400}, Case{48000, 2, 960},
                          Case{44100, 0, 1764}, Case{44100, 1, 2206}, Case{44100, 2, 882}})
    {
        BoundThroat t (c.rate, {{"pitchRange", c.range}});
        EXPECT_EQ (t.effect->getLatencySamples(), c.latency) << c.rate << " " << c.range;
    }
}

TEST (Throat, EachChangeOfRangeOrSwitchReportsOnce)
{
    BoundThroat t (48000.0, {});
    t.holder.setValue ("pitchRange", 2.0f);
    EXPECT_EQ (t.latencyCalls, 1);
    EXPECT_EQ (t.effect->getLatencySamples(), 960);
    t.holder.setValue ("pitchRange", 2.0f);
    t.holder.setValue ("throatFormant", 3.0f);
    EXPECT_EQ (t.latencyCalls, 1) << "no change, no call";
    // Off and on each count as a change. The range stays stored while the effect is off, so 960
    // comes back without being set again.
    t.holder.setValue ("throatEnabled", 0.0f);
    EXPECT_EQ (t.latencyCalls, 2);
    EXPECT_EQ (t.effect->getLatencySamples(), 0);
    t.holder.setValue ("throatEnabled", 1.0f);
    EXPECT_EQ (t.latencyCalls, 3);
    EXPECT_EQ (t.effect->getLatencySamples(), 960);
}

TEST (Throat, MixZeroIsTheInputDelayedByTheLatency)
{
    // The formant is far from neutral, so any leak of the wet signal at mix 0 would show as a
    // difference.
    BoundThroat t (48000.0, {{"throatMix", 0.0f}, {"throatFormant", 5.0f}});
    const auto in = qs::test::makeNoise (12000, 0.5f, 9);
    auto left = in, right = in;
    for (int start = 0; start < 12000; start += 480)
        t.effect->processStereo (left.data() + start, right.data() + start, 480);
    for (int i = 1920; i < 12000; ++i)
        ASSERT_NEAR (left[(size_t)i], in[(size_t)(i - 1920)], 1e-6f) << i;
}

TEST (Throat, FormantRatioFollowsLinkAndIsClamped)
{
    struct Case
    {
        float formant, pitch;
        bool link;
        float ratio;
    };
    // Linked, 7 semitones give 2^(7/12) = 1.498, while 12 and -12 would give 2 and 0.5 and stop at
    // 1.7 and 0.6. Unlinked, the pitch has no part in the ratio.
    for (const auto& c : {Case{0, 7, true, 1.4983071f}, Case{0, 12, true, 1.7f}, Case{0, -12, true, 0.6f},
                          Case{12, 0, false, 1.7f}, Case{-12, 0, false, 0.6f}, Case{0, 7, false, 1.0f}})
    {
        BoundThroat t (
            48000.0,
            {{"throatFormant", c.formant}, {"throatPitch", c.pitch}, {"throatLink", c.link ? 1.0f : 0.0f}});
        EXPECT_NEAR (t.effect->getFormantRatio(), c.ratio, 1e-4f) << c.formant << " " << c.pitch;
    }
    // The cutoff is Nyquist divided by the ratio, 24000 / 1.7 = 14117.6 Hz. At 1.05 that would be
    // 22857 Hz, so the limit of 0.9 times Nyquist, 21600 Hz, applies.
    BoundThroat up (48000.0, {{"throatFormant", 12.0f}});
    EXPECT_NEAR (up.effect->getLowPassCutoff(), 14117.6f, 1.0f);
    EXPECT_FLOAT_EQ (up.effect->getBlend(), 1.0f);
    BoundThroat slight (48000.0, {{"throatFormant", 12.0f * std::log2 (1.05f)}});
    EXPECT_NEAR (slight.effect->getBlend(), 0.5f, 0.01f); // the setting moves in 0.01 semitones
    EXPECT_NEAR (slight.effect->getLowPassCutoff(), 21600.0f, 1.0f);
}

TEST (Throat, ShiftsThePitchOfAVoice)
{
    BoundThroat t (48000.0, {{"throatPitch", 5.0f}});
    const int length = 48000;
    std::vector<float> in ((size_t)length);
    for (int i = 0; i < length; ++i)
    {
        const double phase = qs::test::twoPi * 200.0 * i / 48000.0;
        in[(size_t)i] =
            (float)(0.3 * std::sin (phase) + 0.15 * std::sin (2 * phase) + 0.1 * std::sin (3 * phase));
    }
    auto left = in, right = in;
    for (int start = 0; start < length; start += 512)
        t.effect->processStereo (left.data() + start, right.data() + start, std::min (512, length - start));
    // Five semitones above 200 Hz is about 267 Hz. The search from 227 to 307 Hz leaves out the
    // unshifted 200 Hz and its harmonics, and the first half second is skipped as settling time.
    const double wanted = 200.0 * std::exp2 (5.0 / 12.0);
    const double found = qs::test::dominantFrequency (left.data() + length / 2, length / 2, 48000.0,
                                                      wanted * 0.85, wanted * 1.15);
    EXPECT_NEAR (qs::test::centsBetween (found, wanted), 0.0, 10.0) << found;
    EXPECT_GT (t.effect->detectedNote, 50.0f);
}
