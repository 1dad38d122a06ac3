/*
 * Feeds the flanger impulses, silence, a loud sine and noise, and checks its delays, rates and
 * output level. Each test writes parameters through the harness, prepares the flanger and then
 * processes blocks. Delays are learned in two ways: from the position where an impulse comes out,
 * or from the path delays read back after every single sample. Tempo and transport are handed over
 * before the processing call that uses them, and expected values follow from 48 samples per
 * millisecond.
 */
#include <gtest/gtest.h>

#include "dsp/modulation_space/Flanger.h"
#include "dsp/modulation_space/LfoShapes.h"
#include "support/EffectTestRegistry.h"
#include "support/ScopedControlSmoothing.h"
#include "support/SignalTools.h"

#include <limits>

namespace
{
constexpr double rate = 48000.0;

class FlangerTest : public ::testing::Test
{
protected:
    // Declared ahead of the harness, so the zero smoothing is in force when the harness builds its
    // flanger.
    qs::test::ScopedControlSmoothing noSmoothing{0.0f};

    void set (std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [suffix, value] : values)
            rig.holder.setValue (juce::String ("flanger") + suffix, value);
    }

    // Where an impulse comes out of the wet-only flanger.
    int impulseDelay()
    {
        // 8192 samples outlast the longest delay of 3168. The caller must set Mix to 1 and
        // Feedback to 0: a dry copy would show up at index 0 and feedback would add later echoes.
        std::vector<float> left (8192, 0.0f), right (8192, 0.0f);
        left[0] = right[0] = 1.0f;
        for (int start = 0; start < 8192; start += 512)
            flanger.processStereo (left.data() + start, right.data() + start, 512);
        // Compares magnitudes, so an inverted impulse is found as well; the index of the peak is
        // the delay.
        return (int)(std::max_element (left.begin(), left.end(),
                                       [] (float a, float b) { return std::abs (a) < std::abs (b); }) -
                     left.begin());
    }

    // Delay in samples of left paths 0 and 1 at every sample of a silent render.
    std::vector<std::pair<float, float>> delayTrack (int numSamples)
    {
        std::vector<std::pair<float, float>> track;
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            // Blocks of one sample let the delays be read at each step. Transport is not set in
            // between, so the flanger has to carry its position forward itself.
            flanger.processStereo (&l, &r, 1);
            track.emplace_back (flanger.getPathDelay (0), flanger.getPathDelay (1));
        }
        return track;
    }

    qs::test::BoundEffectHarness<qs::dsp::Flanger> rig{qs::test::productLayout, "flanger"};
    qs::dsp::Flanger& flanger = *rig.effect;
};
} // namespace

TEST_F (FlangerTest, EqualMinimumAndMaximumGiveAFixedDelayLimitedToTheLine)
{
    flanger.prepare (rate, 1024);
    // The line holds 66 ms: 66 * 48 = 3168 samples.
    EXPECT_EQ (flanger.getMaxDelaySamples(), 3168);

    struct Case
    {
        float ms;
        int waveform;
        int samples;
    };
    // Samples are ms * 48, so 2.5 ms gives 120. 0 ms is raised to 1 sample, and 70 ms, which would
    // be 3360, stops at 3168. With equal ends the LFO has no span, so neither waveform nor rate
    // may show.
    const Case cases[] = {{10.0f, 0, 480}, {10.0f, 3, 480},  {2.5f, 2, 120},
                          {0.0f, 0, 1},    {66.0f, 1, 3168}, {70.0f, 4, 3168}};
    for (const auto& c : cases)
    {
        set ({{"Mix", 1.0f}, {"Feedback", 0.0f}, {"Waveform", (float)c.waveform}, {"LeftRate", 7.0f}});
        // 70 ms lies beyond the parameter's range; the reader's own limit is widened to reach the line's.
        for (auto* reader : {&flanger.minDelay, &flanger.maxDelay})
        {
            reader->rangeMax = 100.0f;
            reader->target = c.ms;
        }
        // Preparing again comes after the targets are written, so each case starts at its own
        // delay.
        flanger.prepare (rate, 1024);
        EXPECT_EQ (impulseDelay(), c.samples) << c.ms << " ms";
    }
}

TEST_F (FlangerTest, LoudInputWithHighFeedbackStaysWithinEight)
{
    // 2 ms is 96 samples, two periods of the 1000 Hz sine, so the feedback can add in phase. A
    // linear loop at 0.95 could build up to 20 times the input of 20, far above 8.
    set ({{"Mix", 1.0f}, {"Feedback", 0.95f}, {"MinDelay", 2.0f}, {"MaxDelay", 2.0f}});
    flanger.prepare (rate, 1024);
    auto left = qs::test::makeSine (1000.0, rate, 48128, 20.0f), right = left;
    for (int start = 0; start < 48128; start += 512)
        flanger.processStereo (left.data() + start, right.data() + start, 512);
    EXPECT_LE (qs::test::peakOf (left.data(), 48128), 8.0f);
    // The lower bound on the second half shows that the level really reaches the ceiling, not that
    // the output is merely quiet.
    EXPECT_GT (qs::test::peakOf (left.data() + 24000, 24000), 7.0f);
}

TEST_F (FlangerTest, SyncedRatesAndTempoAreLimited)
{
    set ({{"TempoSync", 1.0f}, {"LeftNoteValue", 15.0f}, {"RightNoteValue", 7.0f}});
    flanger.prepare (rate, 1024);
    struct Case
    {
        double hostBpm, usedBpm;
        float left, right;
    };
    // 1/32 at 300 bpm would be 40 Hz: 20 Hz is used.
    const Case cases[] = {{300.0, 300.0, 20.0f, 5.0f},
                          {500.0, 300.0, 20.0f, 5.0f},
                          {0.0, 20.0, 16.0f / 6.0f, 1.0f / 3.0f},
                          {10.0, 20.0, 16.0f / 6.0f, 1.0f / 3.0f},
                          {60.0, 60.0, 8.0f, 1.0f},
                          {std::numeric_limits<double>::quiet_NaN(), 20.0, 16.0f / 6.0f, 1.0f / 3.0f}};
    for (const auto& c : cases)
    {
        flanger.updateTempo (c.hostBpm);
        float l = 0.0f, r = 0.0f;
        // The rates in use are read after a processed sample, not straight after the tempo update.
        flanger.processStereo (&l, &r, 1);
        EXPECT_EQ (flanger.getTempo(), c.usedBpm) << c.hostBpm;
        EXPECT_NEAR (flanger.getLeftRateInUse(), c.left, 1e-4f) << c.hostBpm;
        EXPECT_NEAR (flanger.getRightRateInUse(), c.right, 1e-4f) << c.hostBpm;
    }
}

TEST_F (FlangerTest, DelaysGlideOntoTheTransportWhenTheHostStartsPlaying)
{
    set ({{"MinDelay", 1.0f}, {"MaxDelay", 11.0f}, {"LeftNoteValue", 7.0f}, {"TempoSync", 1.0f}});
    flanger.updateTempo (120.0);
    flanger.prepare (rate, 1024);
    flanger.setTransport (0.0, false);
    const auto before = delayTrack (3000); // free running at 2 Hz
    const float last = before.back().first;

    // Playing from a quarter note position whose LFO phase lies far from the free phase.
    flanger.setTransport (7.7, true);
    const auto glide = delayTrack (480);
    auto locked = [] (int n)
    {
        // At 120 bpm a quarter lasts 24000 samples and the LFO turns once per quarter, so position
        // 7.7 means phase 0.7. The shape's -1 to 1 is then mapped to 1 to 11 ms, or 48 to 528
        // samples.
        const double phase = std::fmod ((7.7 + n / 24000.0) * 1.0, 1.0);
        const float v = qs::dsp::lfoShape (0, (float)phase);
        return ((v + 1.0f) * 0.5f * 10.0f + 1.0f) * 48.0f;
    };
    // Without a wide gap between the two courses, a glide could not be told from a jump.
    ASSERT_GT (std::abs (locked (0) - last), 100.0f);
    // The first step moves a 240th of the way; after 5 ms the delay is on the locked course.
    EXPECT_NEAR (glide[0].first, last + (locked (0) - last) / 240.0f, 0.05f);
    // A jump would cover more than 100 samples in one step; spread over 240 steps, the same way
    // stays below 2 samples a step.
    for (int n = 1; n < 240; ++n)
        ASSERT_LT (std::abs (glide[(size_t)n].first - glide[(size_t)n - 1].first), 2.0f) << n;
    for (int n = 240; n < 480; ++n)
        ASSERT_NEAR (glide[(size_t)n].first, locked (n), 0.05f) << n;
}

TEST_F (FlangerTest, BarberpoleDownDelaysFallContinuouslyAndJumpBackAtTheirFades)
{
    set ({{"Mode", 2.0f}, {"MinDelay", 1.0f}, {"MaxDelay", 11.0f}, {"LeftRate", 10.0f}});
    flanger.prepare (rate, 1024);
    const auto track = delayTrack (9600);
    int jumps = 0;
    for (size_t i = 1; i < track.size(); ++i)
    {
        // At 10 Hz a sweep lasts 4800 samples and covers 10 ms, 480 samples, so the delay falls by
        // 0.1 a sample. The 9600 samples span two sweeps and hold two upward jumps.
        const float change = track[i].first - track[i - 1].first;
        if (change > 100.0f)
            ++jumps;
        else
            ASSERT_NEAR (change, -480.0f / 4800.0f, 1e-3f) << i;
    }
    EXPECT_EQ (jumps, 2);
}

TEST_F (FlangerTest, NonFiniteHostPositionsKeepTheDelaysInsideTheLine)
{
    set ({{"TempoSync", 1.0f}, {"Mode", 0.0f}});
    flanger.updateTempo (120.0);
    flanger.prepare (rate, 1024);
    for (const double ppq :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        // Both positions go to the same flanger, so the infinite one meets whatever state the
        // not-a-number one left.
        flanger.setTransport (ppq, true);
        auto left = qs::test::makeNoise (512), right = left;
        flanger.processStereo (left.data(), right.data(), 512);
        for (int path : {0, 2})
        {
            const float delay = flanger.getPathDelay (path);
            // Written as two comparisons joined by "and", which a not-a-number delay fails, since
            // every ordered comparison with it is false.
            EXPECT_TRUE (delay >= 1.0f && delay <= (float)flanger.getMaxDelaySamples())
                << ppq << ": " << delay;
        }
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << ppq << " at " << i;
    }
}
