/*
 * Runs the peaks shifter over noise and sines and checks its delay, the pitch of each octave
 * level, the dry path and latency changes. Levels and semitones are set before prepare, then the
 * signal passes through in blocks. Delay is measured by cross-correlation and compared with the
 * latency the shifter reports.
 */
#include "dsp/pitch/PeaksShifter.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

using qs::dsp::pitchshift::PeaksShifter;
using namespace qs::test;

namespace
{
constexpr double rate = 48000.0;

std::vector<float> render (PeaksShifter& s, const std::vector<float>& in, int block = 512)
{
    auto left = in, right = in;
    for (size_t start = 0; start < in.size(); start += (size_t)block)
        s.process (left.data() + start, right.data() + start,
                   (int)std::min ((size_t)block, in.size() - start));
    // Equal inputs must give bit-identical channels, so returning the left one is enough.
    EXPECT_EQ (left, right);
    return left;
}
} // namespace

TEST (PeaksShifter, DefaultsResynthesiseTheInputDelayedByTenMilliseconds)
{
    PeaksShifter s;
    s.prepare (rate, 512);
    EXPECT_EQ (s.latencySamples.load(), 480);
    const auto in = makeNoise (24000, 0.3f, 2);
    const auto out = render (s, in);
    EXPECT_EQ (delayByCrossCorrelation (in.data(), out.data(), 24000, 2000), 480);
}

TEST (PeaksShifter, OctaveLevelsAndSemitonesPlaceTheTone)
{
    struct Case
    {
        const char* name;
        std::array<float, 5> levels;
        float semitones;
        double expectedHz;
    };
    // The middle index is the untransposed level, with one octave per step to either side. A fifth
    // up puts 440 Hz at about 659.3 Hz.
    const std::vector<Case> cases{
        {"base up a fifth", {0, 0, 1, 0, 0}, 7.0f, 440.0 * std::pow (2.0, 7.0 / 12.0)},
        {"octave up only", {0, 0, 0, 1, 0}, 0.0f, 880.0},
        {"octave down only", {0, 1, 0, 0, 0}, 0.0f, 220.0}};
    for (const auto& c : cases)
    {
        PeaksShifter s;
        for (int i = 0; i < 5; ++i)
            s.levels[(size_t)i] = c.levels[(size_t)i];
        s.semitones = c.semitones;
        s.prepare (rate, 512);
        const auto out = render (s, makeSine (440.0, rate, 48000, 0.3f));
        EXPECT_NEAR (
            centsBetween (dominantFrequency (out.data() + 24000, 24000, rate, 50.0, 4000.0), c.expectedHz),
            0.0, 5.0)
            << c.name;
        // A sine of amplitude 0.3 has an RMS of 0.212, so about half the level has to survive.
        EXPECT_GT (rmsOf (out.data() + 24000, 24000), 0.1) << c.name;
    }
}

TEST (PeaksShifter, DryIsMixedUndelayedOrAlignedWithTheWet)
{
    for (bool delayed : {false, true})
    {
        PeaksShifter s;
        s.levels[2] = 0.0f; // dry alone
        s.dryLevel = 1.0f;
        s.delayDry = delayed;
        s.prepare (rate, 256);
        const auto in = makeNoise (9600, 0.3f, 5);
        // Blocks of 100 after a prepare for 256: shorter blocks than announced must work, also
        // when they do not divide the 480-sample delay.
        const auto out = render (s, in, 100);
        const int d = delayed ? 480 : 0;
        for (int i = 2000; i < 9600; ++i)
            ASSERT_FLOAT_EQ (out[(size_t)i], in[(size_t)(i - d)]) << i;
    }
}

TEST (PeaksShifter, ALatencyChangeRebuildsAndNotifiesOnlyWhenItChanged)
{
    PeaksShifter s;
    int calls = 0;
    s.onLatencyChanged = [&calls] { ++calls; };
    s.setLatencyMs (20.0f); // before prepare: stored, nothing built
    EXPECT_EQ (calls, 0);
    s.prepare (rate, 512);
    // 20 ms at 48 kHz is 960 samples, so the value stored before prepare was taken up.
    EXPECT_EQ (s.latencySamples.load(), 960);
    EXPECT_EQ (calls, 0) << "prepare does not notify";
    s.setLatencyMs (20.0f);
    EXPECT_EQ (calls, 0);
    s.setLatencyMs (5.0f); // no message manager on this thread: rebuilt at once
    EXPECT_EQ (s.latencySamples.load(), 240);
    EXPECT_EQ (calls, 1);
    // Measures the delay as well, so that the rebuilt engine and not just the reported number has
    // moved to 240.
    const auto in = makeNoise (12000, 0.3f, 8);
    const auto out = render (s, in);
    EXPECT_EQ (delayByCrossCorrelation (in.data(), out.data(), 12000, 1000), 240);
}
