/*
 * Checks the phaser by its rendered sound and by its sweep, read back one sample at a time. Each
 * test sets parameters through the fixture, then calls prepare(), then renders in place; the
 * fixture is built anew for each test. The notch test compares output with input as a transfer
 * function, the sweep tests follow the cutoffs of two paths, and the last test feeds in a NaN and
 * looks at what is left afterwards.
 */
#include <gtest/gtest.h>

#include "dsp/modulation_space/Phaser.h"
#include "support/EffectTestRegistry.h"
#include "support/ScopedControlSmoothing.h"
#include "support/SignalTools.h"
#include "support/SpectrumTools.h"

namespace
{
constexpr double rate = 48000.0;

class PhaserTest : public ::testing::Test
{
protected:
    // Declared before rig, so it is in force while the effect is built and ends only after the
    // effect is gone.
    qs::test::ScopedControlSmoothing noSmoothing{0.0f};

    void set (std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [suffix, value] : values)
            rig.holder.setValue (juce::String ("phaser") + suffix, value);
    }

    // Cutoff of path 0 and path 1 of the left channel at every sample of a silent render.
    std::vector<std::pair<float, float>> cutoffTrack (int numSamples)
    {
        std::vector<std::pair<float, float>> track;
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            // One-sample calls make track[i] the cutoff as it stands after sample i; a longer call
            // would show only its last value.
            phaser.processStereo (&l, &r, 1);
            track.emplace_back (phaser.getPathCutoff (0), phaser.getPathCutoff (1));
        }
        return track;
    }

    qs::test::BoundEffectHarness<qs::dsp::Phaser> rig{qs::test::productLayout, "phaser"};
    // Bound from rig.effect, so rig has to stay declared above it.
    qs::dsp::Phaser& phaser = *rig.effect;
};
} // namespace

TEST_F (PhaserTest, WithoutFeedbackTheHalfWetMixHasOneNotchPerTwoStages)
{
    // A whole number of blocks: the render loop below passes 1024 samples each time and would run
    // past the end if the length were not a multiple of that.
    const auto input = qs::test::makeNoise (94 * 1024);

    for (int stages : {2, 4, 6, 8, 12})
    {
        // A still sweep: every stage sits at 1 kHz.
        set ({{"Feedback", 0.0f},
              {"Mix", 0.5f},
              {"MinFrequency", 1000.0f},
              {"MaxFrequency", 1000.0f},
              {"Stages", (float)stages}});
        phaser.prepare (rate, 1024);
        auto left = input, right = input;
        for (int start = 0; start < (int)input.size(); start += 1024)
            phaser.processStereo (left.data() + start, right.data() + start, 1024);

        const auto response = qs::test::transferMagnitude (input.data(), left.data(), (int)input.size(), 12);
        // Two all-pass stages turn the phase by up to 360 degrees and pass 180 once, where equal
        // dry and wet parts cancel; 12 stages thus give 6 notches.
        EXPECT_EQ (qs::test::countNotches (response, 0.1, 0.5), stages / 2) << stages << " stages";
    }
}

TEST_F (PhaserTest, SineSweepStartsMidwayAndMovesDownBetweenItsLimits)
{
    set ({{"MinFrequency", 200.0f}, {"MaxFrequency", 2000.0f}, {"LeftRate", 1.0f}});
    phaser.prepare (rate, 1024);
    const auto track = cutoffTrack (24000);
    // The midpoint is (200 + 2000) / 2. At 1 Hz the quarter cycle down to 200 Hz takes 12000 of
    // the 24000 samples.
    EXPECT_NEAR (track[0].first, 1100.0f, 0.5f);
    EXPECT_LT (track[100].first, track[0].first);
    float lowest = 1e9f;
    for (const auto& c : track)
        lowest = std::min (lowest, c.first);
    EXPECT_NEAR (lowest, 200.0f, 0.5f); // reached a quarter cycle in

    // Cutoffs stay between 20 Hz and 0.49 of the sample rate.
    set ({{"MinFrequency", 20.0f}, {"MaxFrequency", 22000.0f}, {"Waveform", 2.0f}});
    phaser.prepare (44100.0, 1024);
    const auto square = cutoffTrack (44100);
    // 22000 Hz is above the limit of 0.49 * 44100 = 21609 Hz, so the upper value of the square is
    // held there.
    EXPECT_NEAR (square[0].first, 21609.0f, 0.01f);
    EXPECT_NEAR (square[1000].first, 20.0f, 0.01f);
}

TEST_F (PhaserTest, BarberpoleSweepsRiseEndlesslyAndJumpAQuarterCycleApart)
{
    for (const auto& [mode, direction] : {std::pair{1.0f, 1.0f}, std::pair{2.0f, -1.0f}})
    {
        set ({{"MinFrequency", 200.0f}, {"MaxFrequency", 2000.0f}, {"LeftRate", 10.0f}, {"Mode", mode}});
        phaser.prepare (rate, 1024);
        const auto track = cutoffTrack (9600); // two cycles of 4800 samples
        std::vector<int> jumps0, jumps1;
        // The sweep is linear: 1800 Hz over 4800 samples is 0.375 Hz per sample. The wrap is a
        // step of nearly 1800 Hz, so the 1000 Hz threshold below tells the two apart.
        const float step = 1800.0f / 4800.0f;
        for (size_t i = 1; i < track.size(); ++i)
        {
            for (auto [path, jumps] : {std::pair{0, &jumps0}, std::pair{1, &jumps1}})
            {
                const float now = path == 0 ? track[i].first : track[i].second;
                const float before = path == 0 ? track[i - 1].first : track[i - 1].second;
                if (std::abs (now - before) > 1000.0f)
                    jumps->push_back ((int)i);
                else
                    ASSERT_NEAR ((now - before) * direction, step, 0.01f) << i;
            }
        }
        ASSERT_EQ (jumps0.size(), 2u);
        ASSERT_EQ (jumps1.size(), 2u);
        EXPECT_NEAR (jumps0[1] - jumps0[0], 4800, 1);
        EXPECT_NEAR (std::abs (jumps0[0] - jumps1[0]), 1200, 1);
    }
}

TEST_F (PhaserTest, NaNInOneChannelSilencesItToTheBlockEndAndEveryStageStartsAgainFromZero)
{
    set ({{"Feedback", 0.8f}, {"Mix", 1.0f}});
    phaser.prepare (rate, 1024);
    auto left = qs::test::makeSine (500.0, rate, 4096, 0.5f), right = left;
    phaser.processStereo (left.data(), right.data(), 4096);

    auto badLeft = qs::test::makeSine (500.0, rate, 512, 0.5f), badRight = badLeft;
    badRight[50] = std::numeric_limits<float>::quiet_NaN();
    phaser.processStereo (badLeft.data(), badRight.data(), 512);
    for (int i = 50; i < 512; ++i)
        ASSERT_EQ (badRight[(size_t)i], 0.0f) << i;
    EXPECT_GT (qs::test::peakOf (badLeft.data() + 50, 462), 0.1f);
    EXPECT_TRUE (qs::test::allFinite (badLeft.data(), 512));

    // Silence in has to give exactly silence out. Anything left in a stage or in the 0.8 feedback
    // would still ring here, in the left channel too, although its own input held no NaN.
    std::vector<float> quietLeft (512, 0.0f), quietRight (512, 0.0f);
    phaser.processStereo (quietLeft.data(), quietRight.data(), 512);
    EXPECT_EQ (qs::test::peakOf (quietLeft.data(), 512), 0.0f);
    EXPECT_EQ (qs::test::peakOf (quietRight.data(), 512), 0.0f);
}
