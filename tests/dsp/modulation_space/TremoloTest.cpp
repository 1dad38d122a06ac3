#include <gtest/gtest.h>

#include "dsp/modulation_space/Tremolo.h"
#include "support/EffectTestRegistry.h"
#include "support/ScopedControlSmoothing.h"
#include "support/SignalTools.h"

namespace
{
constexpr double rate = 48000.0;

class TremoloTest : public ::testing::Test
{
protected:
    qs::test::ScopedControlSmoothing noSmoothing{0.0f};

    // The gain each sample receives: a constant 1 rendered through the tremolo (left channel).
    std::vector<float> gainCurve (int numSamples, int block = 480)
    {
        std::vector<float> left ((size_t)numSamples, 1.0f), right = left;
        for (int start = 0; start < numSamples; start += block)
        {
            const int n = std::min (block, numSamples - start);
            tremolo.processStereo (left.data() + start, right.data() + start, n);
        }
        return left;
    }

    static int argMin (const std::vector<float>& x, int from, int to)
    {
        return (int)(std::min_element (x.begin() + from, x.begin() + to) - x.begin());
    }

    qs::test::BoundEffectHarness<qs::dsp::Tremolo> rig{qs::test::productLayout, "tremolo"};
    qs::dsp::Tremolo& tremolo = *rig.effect;
};
} // namespace

TEST_F (TremoloTest, FullDepthSquareSwitchesTheGainEachHalfCycleWithFiveMillisecondEdges)
{
    rig.holder.setValue ("tremoloDepth", 1.0f);
    rig.holder.setValue ("tremoloWaveform", 2.0f);
    rig.holder.setValue ("tremoloLeftRate", 1.0f);
    tremolo.prepare (rate, 1024);
    const auto gain = gainCurve (96000);

    const int edge = 240; // 5 ms
    EXPECT_LT (qs::test::peakOf (gain.data() + edge, 24000 - edge), 1e-6f);
    // The single-precision phase drifts a few dozen samples per second.
    for (int i = 24000 + edge + 2; i < 47900; ++i)
        ASSERT_NEAR (gain[(size_t)i], 1.0f, 1e-6f) << i;
    // The rising edge is a straight ramp over the 5 ms.
    EXPECT_NEAR (gain[24000 + edge / 2], 0.5f, 0.01f);
    EXPECT_NEAR (gain[24000 + edge / 4], 0.25f, 0.01f);
    EXPECT_LT (gain[24000 - 1], 1e-6f);
    EXPECT_LT (qs::test::peakOf (gain.data() + 48000 + edge, 23800 - edge), 1e-6f);
}

TEST_F (TremoloTest, DepthZeroLeavesTheSignalAlone)
{
    rig.holder.setValue ("tremoloDepth", 0.0f);
    tremolo.prepare (rate, 1024);
    const auto input = qs::test::makeSine (440.0, rate, 9600);
    auto left = input, right = input;
    tremolo.processStereo (left.data(), right.data(), 960);
    tremolo.processStereo (left.data() + 960, right.data() + 960, 8640);
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
}

TEST_F (TremoloTest, TempoSyncedLfoLocksOntoTheBeatWhilePlayingAndRunsFreeWhenStopped)
{
    rig.holder.setValue ("tremoloDepth", 1.0f);
    rig.holder.setValue ("tremoloLeftRate", 3.3f);
    tremolo.prepare (rate, 1024);
    gainCurve (14321); // leaves the free-running phase somewhere

    rig.holder.setValue ("tremoloTempoSync", 1.0f); // 1/4 at 120 bpm: 2 Hz, a quarter note per cycle
    tremolo.updateTempo (120.0);
    // Blocks of 480 samples from position 0, each handed its own position as the host would.
    std::vector<float> gain;
    for (int block = 0; block < 100; ++block)
    {
        tremolo.setTransport (block * 480 / 24000.0, true);
        const auto part = gainCurve (480);
        gain.insert (gain.end(), part.begin(), part.end());
    }
    // The sine is lowest a quarter cycle into each beat (6000 samples); the 5 ms gain smoother
    // follows about 240 samples late.
    for (int beat = 0; beat < 2; ++beat)
    {
        const int lowest = argMin (gain, beat * 24000 + 1000, beat * 24000 + 20000);
        EXPECT_NEAR (lowest, beat * 24000 + 6000 + 240, 60) << beat;
        EXPECT_LT (gain[(size_t)lowest], 0.01f);
    }

    // Stopped: free running at the synced rate, one cycle per 24000 samples.
    tremolo.setTransport (0.0, false);
    const auto free = gainCurve (72000);
    const int first = argMin (free, 0, 24000);
    const int second = argMin (free, first + 12000, first + 36000);
    EXPECT_NEAR (second - first, 24000, 10);
}

TEST_F (TremoloTest, SyncedRatesStayInsideTheRateRangeAndOddWaveformsAreLimited)
{
    rig.holder.setValue ("tremoloDepth", 1.0f);
    rig.holder.setValue ("tremoloLeftNoteValue", 0.0f); // 4/1 at 60 bpm: 0.0625 Hz, limited to 0.1
    rig.holder.setValue ("tremoloTempoSync", 1.0f);
    tremolo.updateTempo (60.0);
    tremolo.prepare (rate, 1024);
    const auto gain = gainCurve (480000); // 10 s: one cycle at 0.1 Hz
    const int lowest = argMin (gain, 0, 240000);
    EXPECT_NEAR (lowest, 120000, 1000); // a quarter cycle of 10 s, not of 16 s

    tremolo.parameterChanged ("tremoloWaveform", 9.0f);
    EXPECT_EQ (tremolo.waveform.load(), 4);
}
