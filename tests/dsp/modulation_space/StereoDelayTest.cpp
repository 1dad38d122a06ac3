/*
 * Feeds noise, sine tones and bursts through a stereo delay and compares the rendered samples with
 * echo times, levels and limits worked out by hand. Parameters go in through the harness's holder,
 * which drives the effect bound to it, and audio is rendered in place, so a test keeps a copy of
 * its input when it needs one later. Most cases set the parameters first and then call prepare, so
 * that rendering starts with the new times already in force. The time-jump test changes a time
 * after prepare on purpose, because the transition itself is under test there.
 */
#include <gtest/gtest.h>

#include "dsp/modulation_space/StereoDelay.h"
#include "support/EffectTestRegistry.h"
#include "support/ScopedControlSmoothing.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

namespace
{
constexpr double rate = 48000.0;

class StereoDelayTest : public ::testing::Test
{
protected:
    // Declared ahead of rig, so it is constructed first and destroyed last: the zero smoothing
    // covers the whole life of the effect.
    qs::test::ScopedControlSmoothing noSmoothing{0.0f};

    // Callers pass the part of the name after the prefix: "LeftTime" sets "delayLeftTime".
    void set (std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [suffix, value] : values)
            rig.holder.setValue (juce::String ("delay") + suffix, value);
    }

    // Overwrites both vectors with the output. The length comes from left alone, so right must be
    // at least as long. The last block may be shorter: 30000 samples in blocks of 512 end with one
    // of 304.
    void render (std::vector<float>& left, std::vector<float>& right, int block = 512)
    {
        for (int start = 0; start < (int)left.size(); start += block)
        {
            const int n = std::min (block, (int)left.size() - start);
            delay.processStereo (left.data() + start, right.data() + start, n);
        }
    }

    qs::test::BoundEffectHarness<qs::dsp::StereoDelay> rig{qs::test::productLayout, "delay"};
    // Must stay below rig: members are initialised in declaration order, and this one dereferences
    // rig.effect.
    qs::dsp::StereoDelay& delay = *rig.effect;
};
} // namespace

TEST_F (StereoDelayTest, EchoesArriveAtTheSampleTheirTimeNames)
{
    struct Case
    {
        float leftMs, rightMs;
        double sampleRate;
        int left, right;
    };
    // Expected delays are milliseconds times samples per millisecond: 25 ms * 48 = 1200, and 10 ms
    // * 44.1 = 441.
    const Case cases[] = {{10.0f, 25.0f, 48000.0, 480, 1200},
                          {500.0f, 1.0f, 48000.0, 24000, 48},
                          {10.0f, 10.0f, 44100.0, 441, 441}};
    for (const auto& c : cases)
    {
        set ({{"LeftTime", c.leftMs}, {"RightTime", c.rightMs}, {"Feedback", 0.0f}, {"Mix", 1.0f}});
        delay.prepare (c.sampleRate, 1024);
        // Noise resembles no shifted copy of itself, so the correlation has one clear peak. With
        // the longest delay of 24000 samples, 6000 samples of echo are still left to match.
        const auto input = qs::test::makeNoise (30000);
        auto left = input, right = input;
        render (left, right);
        // The tone filter in the loop shapes the echo: compare with the input through the same filter.
        qs::dsp::HpLpFilter tone;
        tone.enableFade.enabled = true;
        tone.prepare (c.sampleRate, 1024, 1);
        std::vector<float> reference;
        for (float x : input)
            reference.push_back (tone.processSample (x));
        EXPECT_EQ (qs::test::delayByCrossCorrelation (reference.data(), left.data(), 30000, 25000), c.left);
        EXPECT_EQ (qs::test::delayByCrossCorrelation (reference.data(), right.data(), 30000, 25000), c.right);
    }

    // At 48 kHz the line holds one sample more than five seconds.
    delay.prepare (48000.0, 1024);
    EXPECT_EQ (delay.getLineCapacity(), 5 * 48000 + 1);
    set ({{"LeftTime", 5000.0f}});
    delay.prepare (48000.0, 1024);
    // 5000 ms is 240000 samples, one less than the capacity, so the longest time still fits in the
    // line.
    EXPECT_EQ (delay.getLineDelay (0, 0), 5.0f * 48000.0f);
}

TEST_F (StereoDelayTest, MixIsEqualPower)
{
    // A 100 ms burst, then its echo 300 ms later: dry and wet levels apart.
    for (float mix : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        // 300 ms is 14400 samples, so the echo fills 14400 to 19200 and cannot overlap the burst
        // in 0 to 4800. With a mix of 0.3 the dry level is sqrt(0.7) = 0.837 and the wet level
        // sqrt(0.3) = 0.548; their squares add up to 1.
        set ({{"LeftTime", 300.0f}, {"RightTime", 300.0f}, {"Feedback", 0.0f}, {"Mix", mix}});
        delay.prepare (rate, 1024);
        auto left = qs::test::makeSine (1000.0, rate, 4800);
        left.resize (24000, 0.0f);
        auto right = left;
        render (left, right);
        EXPECT_NEAR (qs::test::amplitudeAt (left.data(), 4800, 1000.0, rate), std::sqrt (1.0 - mix), 1e-3)
            << mix;
        EXPECT_NEAR (qs::test::amplitudeAt (left.data() + 14400, 4800, 1000.0, rate), std::sqrt (mix), 2e-3)
            << mix;
    }
}

TEST_F (StereoDelayTest, LargeTimeJumpsCrossfadeOverThirtyMillisecondsAndSmallOnesGlide)
{
    // 1005 Hz over 100 ms of time difference is an odd number of half periods: the old and the
    // new echo are in antiphase, so a crossfade dips to silence halfway and a glide does not.
    for (const auto& [newTime, crossfades] : {std::pair{600.0f, true}, std::pair{510.0f, false}})
    {
        // At 500 ms the echo starts after 24000 samples, so the 36000 samples of the head end with
        // the old echo well under way.
        set ({{"LeftTime", 500.0f}, {"Feedback", 0.0f}, {"Mix", 1.0f}});
        delay.prepare (rate, 1024);
        auto left = qs::test::makeSine (1005.0, rate, 72000), right = left;
        std::vector<float> head (left.begin(), left.begin() + 36000), headRight = head;
        render (head, headRight);

        // No prepare here: the running delay has to make the transition itself. The tail continues
        // the same sine where the head stopped, so a dip in level can't come from a break in the
        // input.
        set ({{"LeftTime", newTime}});
        std::vector<float> tail (left.begin() + 36000, left.end()), tailRight = tail;
        render (tail, tailRight, 480);
        EXPECT_EQ (delay.getCrossfadeRemaining (0), 0);

        // The 48 samples span a full period of 1005 Hz (47.8 samples), so the peak shows the level
        // wherever in the wave the window starts.
        auto level = [&] (int from) { return qs::test::peakOf (tail.data() + from, 48); };
        if (crossfades)
        {
            // The window 696 to 744 is centred on sample 720, where both echoes have equal weight
            // and cancel.
            EXPECT_LT (level (696), 0.05f);       // the middle of 1440 samples
            EXPECT_GT (level (0), 0.95f);         // the old echo at the start
            EXPECT_GT (level (1440 + 48), 0.95f); // the new echo once it is done
            // At sample 1200 the old echo still cancels part of the new one, which proves that the
            // fade is not over much earlier than 30 ms.
            EXPECT_LT (level (1440 - 240), 0.9f);
        }
        else
        {
            // The windows reach past sample 1440, so a dip anywhere within the length of a
            // crossfade would show up.
            float lowest = 1.0f;
            for (int from = 0; from < 2000; from += 48)
                lowest = std::min (lowest, level (from));
            EXPECT_GT (lowest, 0.9f);
        }
    }
}

TEST_F (StereoDelayTest, FullFeedbackOfALoudInputSaturatesInsteadOfGrowing)
{
    // 20 ms holds 14 whole periods of 700 Hz, so apart from the phase shift of the filter each
    // echo adds to the tone in phase, the hardest case for the limiter.
    set ({{"LeftTime", 20.0f}, {"RightTime", 20.0f}, {"Feedback", 1.0f}, {"Mix", 1.0f}});
    delay.prepare (rate, 1024);
    auto left = qs::test::makeSine (700.0, rate, 48000, 6.0f), right = left;
    left.resize (96000, 0.0f);
    right.resize (96000, 0.0f);
    render (left, right);
    // What circulates stays below 8; the tone filter may overshoot a little on the way out.
    EXPECT_LT (qs::test::peakOf (left.data(), 48000), 9.5f);
    EXPECT_LT (qs::test::peakOf (left.data() + 72000, 24000), 9.5f);
    // The input stopped at sample 48000. Half a second later the echoes must still be loud: the
    // limit may hold them down but not make them die away.
    EXPECT_GT (qs::test::peakOf (left.data() + 72000, 24000), 4.0f);
    EXPECT_TRUE (qs::test::allFinite (left.data(), 96000));
}

TEST_F (StereoDelayTest, TempoSyncTakesTheTimesFromNoteValuesUntilSyncEnds)
{
    // The tempo arrives before sync is switched on, so switching it on has to use the stored
    // tempo. At 120 bpm a quarter note lasts 500 ms (note value 7) and half of that is 250 ms
    // (note value 10).
    set ({{"LeftTime", 300.0f}, {"RightTime", 700.0f}, {"LeftNoteValue", 7.0f}, {"RightNoteValue", 10.0f}});
    delay.updateTempo (120.0);
    set ({{"TempoSync", 1.0f}});
    EXPECT_FLOAT_EQ (delay.leftTime.target, 500.0f);
    EXPECT_FLOAT_EQ (delay.rightTime.target, 250.0f);

    // The value is ignored for now but not lost: 123 ms is what the left side returns to when sync
    // ends.
    set ({{"LeftTime", 123.0f}}); // no effect while synced
    EXPECT_FLOAT_EQ (delay.leftTime.target, 500.0f);
    delay.updateTempo (60.0);
    EXPECT_FLOAT_EQ (delay.leftTime.target, 1000.0f);
    set ({{"LeftNoteValue", 0.0f}}); // 4/1 at 60 bpm is 16 s: limited to 5 s
    EXPECT_FLOAT_EQ (delay.leftTime.target, 5000.0f);

    delay.prepare (rate, 1024);
    EXPECT_EQ (delay.getLineDelay (0, 0), 5.0f * 48000.0f);

    set ({{"TempoSync", 0.0f}});
    EXPECT_FLOAT_EQ (delay.leftTime.target, 123.0f);
    EXPECT_FLOAT_EQ (delay.rightTime.target, 700.0f);
}

TEST_F (StereoDelayTest, MonoAveragesTheTwoSides)
{
    for (float rightMs : {10.0f, 20.0f})
    {
        set ({{"LeftTime", 10.0f}, {"RightTime", rightMs}, {"Feedback", 0.4f}, {"Mix", 0.6f}});
        // A second delay is needed because each instance carries its own line contents; one
        // instance could not render the same input twice from the same state.
        qs::test::BoundEffectHarness<qs::dsp::StereoDelay> stereo{qs::test::productLayout, "delay"};
        for (auto [suffix, value] : {std::pair{"LeftTime", 10.0f}, std::pair{"RightTime", rightMs},
                                     std::pair{"Feedback", 0.4f}, std::pair{"Mix", 0.6f}})
            stereo.holder.setValue (juce::String ("delay") + suffix, value);
        delay.prepare (rate, 1024);
        stereo.effect->prepare (rate, 1024);

        const auto input = qs::test::makeNoise (4800);
        auto mono = input, left = input, right = input;
        for (int start = 0; start < 4800; start += 480)
        {
            // Passing one buffer as both sides is what makes the call mono. With 10 and 20 ms the
            // mono output therefore holds both echoes, each at half its level.
            delay.processStereo (mono.data() + start, mono.data() + start, 480);
            stereo.effect->processStereo (left.data() + start, right.data() + start, 480);
        }
        for (int i = 0; i < 4800; ++i)
            ASSERT_NEAR (mono[(size_t)i], 0.5f * (left[(size_t)i] + right[(size_t)i]), 1e-6f) << i;
        if (rightMs == 10.0f)
        {
            // With equal times the two sides do the same arithmetic, so they must match exactly
            // and not just within a tolerance.
            EXPECT_EQ (left, right);
        }
    }
}
