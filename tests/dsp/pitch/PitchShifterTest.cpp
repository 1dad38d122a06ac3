/*
 * Tests the complete pitch shifter through its bound parameters, as a user's settings would reach
 * it. Each test creates the effect with some values, renders a signal and compares the result with
 * the latency the effect reports or the pitch the settings ask for. Parameters changed later must
 * update that latency and notify the listener.
 */
#include <gtest/gtest.h>

#include "dsp/pitch/PitchShifter.h"

#include "support/BoundEffect.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

using qs::dsp::PitchShifter;

namespace
{
constexpr double rate = 48000.0;

struct BoundShifter : qs::test::BoundEffect<PitchShifter>
{
    explicit BoundShifter (Settings settings) : BoundEffect ("ps", settings) {}
};

} // namespace

// Splice at 0 semitones with the base voice alone: the 20 Hz high-passed input, delayed by the
// reported latency.
TEST (PitchShifter, SpliceAtUnisonDelaysByItsReportedLatency)
{
    BoundShifter s ({{"psOctBase", 1.0f}});
    ASSERT_EQ (s.effect->getLatencySamples(), 960);
    const auto in = qs::test::makeNoise (16384, 0.5f, 11);
    const auto out = s.render (in);
    EXPECT_EQ (qs::test::delayByCrossCorrelation (in.data(), out.data(), 16384, 3000), 960);
    s.holder.setValue ("psEnabled", 0.0f);
    // A disabled effect must report no delay, or the host would go on compensating for one.
    EXPECT_EQ (s.effect->getLatencySamples(), 0);
}

// The dry path: delayed by the splice latency with the delay switch on (from the first block on),
// undelayed with it off.
TEST (PitchShifter, SpliceDryFollowsTheDelaySwitch)
{
    for (bool delayed : {true, false})
    {
        BoundShifter s ({{"psOctBase", 0.0f},
                         {"psSmoothDry", 1.0f},
                         {"psSmoothDelayDry", delayed ? 1.0f : 0.0f},
                         {"psSemitones", 12.0f}});
        const auto in = qs::test::makeNoise (8192, 0.5f, 5);
        // Blocks of 300 put the end of the 1440-sample delay inside the fifth block, so the delay
        // cannot depend on block borders. At 12 semitones up the latency is 1440, against 960 at
        // unison.
        const auto out = s.render (in, 300);
        const int expected = delayed ? 1440 : 0;
        for (int i = 0; i < 8192; ++i)
        {
            const float wanted = i >= expected ? in[(size_t)(i - expected)] : 0.0f;
            ASSERT_NEAR (out[(size_t)i], wanted, 1e-6f) << i << (delayed ? " delayed" : " direct");
        }
    }
}

TEST (PitchShifter, AlgorithmAndSemitoneChangesReportTheLatency)
{
    BoundShifter s ({});
    const int spliceLatency = s.effect->getLatencySamples();
    s.holder.setValue ("psAlgorithm", 1.0f);
    EXPECT_EQ (s.latencyCalls, 1);
    EXPECT_NE (s.effect->getLatencySamples(), spliceLatency);
    s.holder.setValue ("psSemitones", 12.0f);
    s.holder.setValue ("psResampleCrossfadeMs", 10.0f);
    EXPECT_EQ (s.latencyCalls, 3);
    s.holder.setValue ("psAlgorithm", 0.0f);
    // The 10 ms crossfade is 480 samples, and at 12 semitones up the latency is six of them, 2880.
    // Returning to this algorithm is the fourth notification, so the level change below adds none.
    EXPECT_EQ (s.effect->getLatencySamples(), 6 * 480);
    s.holder.setValue ("psOctPlus1", 0.5f);
    EXPECT_EQ (s.latencyCalls, 4) << "levels do not touch the latency";
}

// The octave voices of the Splice algorithm, each alone, land on their octaves.
TEST (PitchShifter, OctaveVoicesLandOnTheirOctaves)
{
    struct Case
    {
        const char* level;
        double ratio;
    };
    for (const auto& c : {Case{"psOctMinus2", 0.25}, Case{"psOctMinus1", 0.5}, Case{"psOctPlus1", 2.0},
                          Case{"psOctPlus2", 4.0}})
    {
        BoundShifter s ({{"psOctBase", 0.0f}, {c.level, 1.0f}, {"psSemitones", 3.0f}});
        const auto out = s.render (qs::test::makeSine (330.0, rate, 96000, 0.5f));
        // Semitones and octave multiply: 330 Hz up three semitones is about 392.4 Hz, and two
        // octaves below that is 98.1 Hz, still above the 50 Hz search limit.
        const double wanted = 330.0 * std::exp2 (3.0 / 12.0) * c.ratio;
        const double found = qs::test::dominantFrequency (out.data() + 48000, 48000, rate, 50.0, 12000.0);
        EXPECT_NEAR (qs::test::centsBetween (found, wanted), 0.0, 10.0) << c.level << ": " << found;
    }
}

TEST (PitchShifter, ANonFiniteOutputSampleIsZeroedAndTheEnginesRestart)
{
    BoundShifter s ({{"psOctBase", 1.0f}});
    auto in = qs::test::makeSine (440.0, rate, 4096, 0.5f);
    // Fills the engines with sound first, so that the silence demanded at the end shows the old
    // tone was cleared along with the infinity.
    s.render (in);
    std::vector<float> left (512, std::numeric_limits<float>::infinity()), right (512, 0.0f);
    s.effect->processStereo (left.data(), right.data(), 512);
    EXPECT_TRUE (qs::test::allFinite (left.data(), 512));
    // Infinity or NaN held in a delay line or recursive filter would keep coming back, so zeroing
    // the output alone is not enough; the engines have to start afresh.
    const auto after = s.render (std::vector<float> (2048, 0.0f));
    EXPECT_EQ (qs::test::peakOf (after.data(), 2048), 0.0f) << "nothing of the fault is repeated";
}
