// The seams, crossfades and reads both loopers share.
#include "dsp/modulation_space/LoopPlayback.h"
#include "dsp/core/CubicInterpolation.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace qs::dsp;
using qs::test::makeNoise;
using qs::test::makeSine;

TEST (LoopSeams, CrossfadeIsLinearForIdenticalSignalsAndEqualPowerForUncorrelatedOnes)
{
    constexpr int n = 400;
    const auto a = makeNoise (n, 0.5f, 3);
    const auto b = makeNoise (n, 0.5f, 4);
    std::vector<float> out ((size_t)n);

    // Identical: out + in = 1, so the output is the signal itself.
    crossfadeLoopSeam (a.data(), a.data(), out.data(), n);
    for (int j = 0; j < n; ++j)
        ASSERT_NEAR (out[(size_t)j], a[(size_t)j], 1.0e-5f) << j;

    // Uncorrelated: the gains of a unit impulse pair keep out² + in² at 1 through the middle.
    std::vector<float> ones ((size_t)n, 1.0f), zeros ((size_t)n, 0.0f), outGain ((size_t)n),
        inGain ((size_t)n);
    crossfadeLoopSeam (ones.data(), zeros.data(), outGain.data(), n); // r = 0: gains seen separately
    crossfadeLoopSeam (zeros.data(), ones.data(), inGain.data(), n);
    for (int j = 0; j < n - 1; ++j)
        ASSERT_NEAR (outGain[(size_t)j] * outGain[(size_t)j] + inGain[(size_t)j] * inGain[(size_t)j], 1.0f,
                     1.0e-4f)
            << j;
    EXPECT_EQ (outGain[(size_t)n - 1], 0.0f);
    EXPECT_EQ (inGain[(size_t)n - 1], 1.0f);
    // Noise pairs have r near 0: the blend keeps the power of the two.
    crossfadeLoopSeam (a.data(), b.data(), out.data(), n);
    EXPECT_NEAR (qs::test::toDb (qs::test::rmsOf (out.data(), n)),
                 qs::test::toDb (qs::test::rmsOf (a.data(), n)), 1.5);
}

TEST (LoopSeams, BakingNeedsEnoughPreRoll)
{
    struct Case
    {
        int recorded, preRoll, baked;
    };
    // Half the loop when the pre-roll covers it; the pre-roll's length when shorter but 48 or more.
    for (const auto& c :
         {Case{100, 60, 50}, Case{100, 30, 0}, Case{100, 0, 0}, Case{2000, 100, 100}, Case{2000, 3456, 432}})
    {
        juce::AudioBuffer<float> buffer (2, 4000);
        buffer.clear();
        PreRollRing ring;
        ring.reset (432);
        for (int i = 0; i < c.preRoll; ++i)
            ring.write (0.1f, 0.1f);
        PreRollSnapshot snapshot;
        capturePreRoll (ring, snapshot);
        EXPECT_EQ (bakeLoopSeam (buffer, c.recorded, snapshot, 432), c.baked)
            << c.recorded << " recorded, " << c.preRoll << " pre-roll";
    }
}

// A block lands where its single samples would: content, position and fill, across the wrap, longer
// than the ring, and with the left channel standing in for a missing right one. Every start and
// length for small rings, and a few for the largest.
TEST (LoopSeams, PreRollBlockWriteMatchesSingleWrites)
{
    const auto left = makeNoise (9000, 0.5f, 5);
    const auto right = makeNoise (9000, 0.5f, 6);
    const auto check = [&] (int capacity, int before, int n, bool mono)
    {
        PreRollRing single, block;
        single.reset (capacity);
        block.reset (capacity);
        for (auto* ring : {&single, &block})
            for (auto& row : ring->data)
                std::fill (std::begin (row), std::end (row), -1.0f);
        for (int i = 0; i < before; ++i)
        {
            single.write (right[(size_t)i], left[(size_t)i]);
            block.write (right[(size_t)i], left[(size_t)i]);
        }
        for (int i = 0; i < n; ++i)
            single.write (left[(size_t)i], mono ? left[(size_t)i] : right[(size_t)i]);
        block.write (left.data(), mono ? nullptr : right.data(), n);
        return block.writePosition == single.writePosition && block.fill == single.fill &&
               std::memcmp (block.data, single.data, sizeof (single.data)) == 0;
    };
    for (int capacity = 1; capacity <= 5; ++capacity)
        for (int before = 0; before < 2 * capacity; ++before)
            for (int n = 0; n <= 3 * capacity; ++n)
                for (const bool mono : {false, true})
                    ASSERT_TRUE (check (capacity, before, n, mono))
                        << capacity << " / " << before << " / " << n << (mono ? " mono" : "");

    struct Case
    {
        int capacity, before, n;
    };
    for (const auto& c :
         {Case{432, 400, 100}, Case{432, 7, 1000}, Case{432, 431, 865}, Case{3456, 3000, 8000}})
        EXPECT_TRUE (check (c.capacity, c.before, c.n, false))
            << c.capacity << " / " << c.before << " / " << c.n;
}

TEST (LoopSeams, BakedLoopRunsFromItsEndIntoItsStart)
{
    // The input before the recording continues into the recording's start; after baking, the
    // loop's end reaches the last pre-roll sample, so the jump back to 0 is smooth.
    constexpr double rate = 48000.0;
    const auto signal = makeSine (233.0, rate, 20000, 0.5f);
    PreRollRing ring;
    ring.reset (432);
    for (int i = 0; i < 1000; ++i)
        ring.write (signal[(size_t)i], signal[(size_t)i]);
    PreRollSnapshot snapshot;
    capturePreRoll (ring, snapshot);
    juce::AudioBuffer<float> buffer (2, 12000);
    for (int i = 0; i < 12000; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, signal[(size_t)(1000 + i)]);
    EXPECT_TRUE (isSeamDiscontinuous (buffer.getReadPointer (0), 0, 12000));
    ASSERT_EQ (bakeLoopSeam (buffer, 12000, snapshot, 432), 432);
    EXPECT_NEAR (buffer.getSample (0, 11999), signal[999], 1.0e-4f);
    // The jump back to the start is no bigger than one step of the sine.
    EXPECT_LT (std::abs (buffer.getSample (0, 0) - buffer.getSample (0, 11999)), 0.016f);
}

TEST (LoopSeams, DiscontinuityTestSeesJumpsAndPassesWholePeriods)
{
    const auto sine = makeSine (100.0, 48000.0, 4800, 0.5f); // 10 whole periods
    EXPECT_FALSE (isSeamDiscontinuous (sine.data(), 0, 4800));
    EXPECT_TRUE (isSeamDiscontinuous (sine.data(), 0, 4700));
    EXPECT_TRUE (isSeamDiscontinuous (sine.data(), 0, 7)) << "too short to judge";
}

TEST (LoopTrack, LoadedLoopWhoseEndsDoNotMeetFadesAtItsEdges)
{
    const auto ramp = [] (int n)
    {
        juce::AudioBuffer<float> b (1, n);
        for (int i = 0; i < n; ++i)
            b.setSample (0, i, (float)i / n);
        return b;
    };
    const auto buffer = ramp (1000);
    PreRollSnapshot none;
    LoopTrack track;
    track.configure (buffer, 1000, 0, 1000, 1000, 0, none, 432, false, 1);
    ASSERT_EQ (track.getMode(), LoopTrack::edgeFades);
    EXPECT_EQ (track.getFade(), 48);
    EXPECT_FLOAT_EQ (track.getEdgeFadeGain (0.0, false), 1.0f) << "no fade-in before the first wrap";
    EXPECT_NEAR (track.getEdgeFadeGain (0.0, true), 0.5f / 48.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (track.getEdgeFadeGain (500.0, true), 1.0f);
    EXPECT_NEAR (track.getEdgeFadeGain (999.0, false), 0.5f / 48.0f, 1.0e-6f);

    // Ends that meet play plainly.
    juce::AudioBuffer<float> sine (1, 4800);
    const auto s = makeSine (100.0, 48000.0, 4800, 0.5f);
    sine.copyFrom (0, 0, s.data(), 4800);
    track.configure (sine, 4800, 0, 4800, 4800, 0, none, 432, false, 2);
    EXPECT_EQ (track.getMode(), LoopTrack::plain);
}

TEST (LoopTrack, TrimmedRegionReadsASeamMadeFromTheMaterialBeforeIt)
{
    const auto s = makeSine (77.0, 48000.0, 20000, 0.5f);
    juce::AudioBuffer<float> buffer (2, 20000);
    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, 0, s.data(), 20000);
    PreRollSnapshot none;
    LoopTrack track;
    track.configure (buffer, 20000, 5000, 15000, 20000, 100, none, 432, true, 1);
    ASSERT_EQ (track.getMode(), LoopTrack::seamBuffer);
    EXPECT_EQ (track.getSeamStart(), 15000 - 432);
    // The seam's last sample is the one just before the region's start: the wrap is smooth.
    EXPECT_NEAR (track.readSample (0, buffer.getReadPointer (0), 14999), s[4999], 1.0e-5f);
    EXPECT_FLOAT_EQ (track.readSample (0, buffer.getReadPointer (0), 15000 + 7), s[5007])
        << "wraps into the region";
}

TEST (CubicInterpolation, EdgesAndIntegerPositions)
{
    const float x[] = {1.0f, 2.0f, 4.0f, 8.0f};
    EXPECT_FLOAT_EQ (interpolateCubic (x, 4, 0.0), 1.0f);
    EXPECT_FLOAT_EQ (interpolateCubic (x, 4, 2.0), 4.0f);
    EXPECT_FLOAT_EQ (interpolateCubic (x, 4, 3.0), 8.0f);
    // At 0.5 the sample before the first is the first: y = (1, 1, 2, 4).
    EXPECT_FLOAT_EQ (interpolateCubic (x, 4, 0.5), 1.375f);
    // Past the last index the last sample repeats: y = (4, 8, 8, 8).
    EXPECT_FLOAT_EQ (interpolateCubic (x, 4, 3.5), 8.25f);
    EXPECT_EQ (interpolateCubic (nullptr, 4, 1.0), 0.0f);
    EXPECT_EQ (interpolateCubic (x, 0, 1.0), 0.0f);
}

TEST (CubicInterpolation, LoopCrossfadeBlendsTowardsTheLoopStart)
{
    std::vector<float> x (100);
    for (int i = 0; i < 100; ++i)
        x[(size_t)i] = (float)i;
    // Region [0, 100), fade 10: at 95 the weight is 0.5 towards the sample at 5.
    EXPECT_FLOAT_EQ (applyLoopCrossfade (95.0f, x.data(), 100, 95.0, 0, 100, 100, 10, false),
                     0.5f * 95.0f + 0.5f * 5.0f);
    EXPECT_FLOAT_EQ (applyLoopCrossfade (50.0f, x.data(), 100, 50.0, 0, 100, 100, 10, false), 50.0f);
    // Backwards the partner is mirrored: 99 − 5 = 94.
    EXPECT_FLOAT_EQ (applyLoopCrossfade (95.0f, x.data(), 100, 95.0, 0, 100, 100, 10, true),
                     0.5f * 95.0f + 0.5f * 94.0f);
    for (int fade : {0, 100, 150})
        EXPECT_EQ (applyLoopCrossfade (7.0f, x.data(), 100, 95.0, 0, 100, 100, fade, false), 7.0f) << fade;
}

namespace
{
// A loop on its own, driven as an owner drives it: recordings of a constant level.
struct LoopRig
{
    LoopRig()
    {
        loop.buffer.setSize (2, 48000);
        loop.buffer.clear();
        ring.reset (432);
        for (int i = 0; i < 432; ++i)
            ring.write (0.0f, 0.0f);
    }

    void to (int state) { loop.changeState (state, ring, 432, rules); }

    void record (float level, int samples)
    {
        loop.beginBlock();
        for (int i = 0; i < samples; ++i)
            loop.record (level, &level, loop.buffer.getNumSamples());
        loop.endBlock();
    }

    Loop loop;
    PreRollRing ring;
    Loop::Rules rules;
};
} // namespace

TEST (LoopOverview, AScanWhoseSamplesWereRewrittenIsDroppedAndLeavesThePeaksOutdated)
{
    struct Case
    {
        const char* what;
        bool recordingWhenScanned;
        std::function<void (LoopRig&)> meanwhile;
        bool kept;
    };
    const Case cases[] = {
        {"a new recording over the played loop", false,
         [] (LoopRig& r)
         {
             r.to (Loop::recording);
             r.record (-0.9f, 6000);
         },
         false},
        {"the recording ends and its seam is baked into its end", true,
         [] (LoopRig& r) { r.to (Loop::playing); }, false},
        {"the loop is emptied", false, [] (LoopRig& r) { r.loop.empty(); }, false},
        {"the recording goes on past the scanned samples", true, [] (LoopRig& r) { r.record (0.5f, 6000); },
         true},
        {"playback moves on", false,
         [] (LoopRig& r)
         {
             r.loop.beginBlock();
             float left = 0.0f, right = 0.0f;
             for (int i = 0; i < 6000; ++i)
                 r.loop.nextSample (left, right, 1.0f, true, 432);
             r.loop.endBlock();
         },
         true},
    };
    for (const auto& c : cases)
    {
        LoopRig rig;
        auto& loop = rig.loop;
        rig.to (Loop::recording);
        rig.record (0.5f, 24000);
        if (!c.recordingWhenScanned)
            rig.to (Loop::playing);
        loop.buildOverview (100);
        ASSERT_EQ (loop.overviewColumns, 100) << c.what;
        const auto before = loop.overviewMax;

        Loop::OverviewScan scan;
        loop.scanOverview (100, scan);
        c.meanwhile (rig);
        EXPECT_EQ (loop.keepOverview (scan), c.kept) << c.what;
        if (c.kept)
            continue;
        EXPECT_TRUE (loop.overviewOutdated.load()) << c.what;
        EXPECT_EQ (loop.overviewMax, before) << c.what << ": the previous peaks stay";

        // The next scan shows only what the loop now holds.
        loop.buildOverview (100);
        EXPECT_FALSE (loop.overviewOutdated.load()) << c.what;
        const auto length = loop.loopLength.load();
        for (int i = 0; i < loop.overviewColumns; ++i)
        {
            const auto hi = loop.overviewMax[(size_t)i];
            const auto lo = loop.overviewMin[(size_t)i];
            EXPECT_TRUE (length == 6000 ? hi < -0.8f && lo > -1.0f : hi <= 0.5001f && lo >= -0.0001f)
                << c.what << ", column " << i << ": " << lo << " .. " << hi;
        }
    }
}
