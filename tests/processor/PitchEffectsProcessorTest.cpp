// The pitch shifter, the formant shifter and the harmonizer heard through the whole processor,
// each switched on by its "...Enabled" parameter.
#include "processor/ProcessorTestRig.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

namespace
{
using qs::test::ProcessorRig;
constexpr double rate = 48000.0;

struct Rig
{
    explicit Rig (std::initializer_list<std::pair<const char*, float>> settings)
    {
        for (auto& [id, value] : settings)
            EXPECT_TRUE (rig.set (id, value)) << id;
        rig->prepareToPlay (rate, 512);
    }

    ProcessorRig rig{rate, 512};
};

// The processor's latency with none of these effects on (the output limiter's look-ahead).
int baseLatency()
{
    ProcessorRig rig (rate, 512);
    rig.render (std::vector<float> (1024, 0.0f), 512);
    return rig->getLatencySamples();
}

std::vector<float> voiceTone (double frequency, int numSamples)
{
    std::vector<float> x ((size_t)numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const double phase = qs::test::twoPi * frequency * i / rate;
        x[(size_t)i] =
            (float)(0.3 * std::sin (phase) + 0.15 * std::sin (2 * phase) + 0.08 * std::sin (3 * phase));
    }
    return x;
}
} // namespace

// Each latency-adding effect in a setting that only delays: the measured delay is the reported one.
TEST (PitchEffectsProcessor, ReportedLatencyEqualsTheMeasuredDelay)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        int latency;
    };
    const std::vector<Case> cases = {
        {"splice", {{"psEnabled", 1}, {"psOctBase", 1}}, 960},
        {"splice, crossfade 10 ms",
         {{"psEnabled", 1}, {"psOctBase", 1}, {"psResampleCrossfadeMs", 10}},
         1920},
        {"formant shifter, mix 0", {{"throatEnabled", 1}, {"throatMix", 0}}, 1920},
        {"formant shifter, high range, mix 0",
         {{"throatEnabled", 1}, {"throatMix", 0}, {"pitchRange", 2}},
         960},
    };
    const int base = baseLatency();
    for (const auto& c : cases)
    {
        ProcessorRig rig (rate, 512);
        for (auto& [id, value] : c.settings)
            ASSERT_TRUE (rig.set (id, value)) << id;
        rig->prepareToPlay (rate, 512);
        const auto in = qs::test::makeNoise (24000, 0.3f, 21);
        const auto out = rig.render (in, 512);
        EXPECT_EQ (rig->getLatencySamples(), base + c.latency) << c.name;
        EXPECT_EQ (qs::test::delayByCrossCorrelation (in.data(), out.getReadPointer (0), 24000, 4000),
                   rig->getLatencySamples())
            << c.name;
    }
}

// A change of the algorithm while audio runs reaches the host's latency at the next block.
TEST (PitchEffectsProcessor, AlgorithmChangeUpdatesTheReportedLatency)
{
    Rig r ({{"psEnabled", 1}});
    const int base = baseLatency();
    const auto in = qs::test::makeNoise (2048, 0.3f, 2);
    r.rig.render (in, 512);
    EXPECT_EQ (r.rig->getLatencySamples(), base + 960);
    r.rig.set ("psAlgorithm", 1);
    r.rig.render (in, 512);
    EXPECT_EQ (r.rig->getLatencySamples(), base + r.rig->dspChain.getLatencyOf ("pitchShifter"));
    EXPECT_NE (r.rig->getLatencySamples(), base + 960);
    r.rig.set ("psEnabled", 0);
    r.rig.render (in, 512);
    EXPECT_EQ (r.rig->getLatencySamples(), base);
}

TEST (PitchEffectsProcessor, EachEffectMovesThePitch)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        double ratio;
    };
    const std::vector<Case> cases = {
        {"pitch shifter", {{"psEnabled", 1}, {"psOctBase", 1}, {"psSemitones", 7}}, std::exp2 (7.0 / 12.0)},
        {"formant shifter", {{"throatEnabled", 1}, {"throatPitch", -5}}, std::exp2 (-5.0 / 12.0)},
        {"harmonizer",
         {{"harmEnabled", 1},
          {"harmMode", 1},
          {"harmVoice1Interval", 4},
          {"harmVoice1Level", 1},
          {"harmVoice2Level", 0},
          {"harmHumanize", 0},
          {"harmDry", 0},
          {"harmWet", 1}},
         std::exp2 (4.0 / 12.0)},
    };
    for (const auto& c : cases)
    {
        ProcessorRig rig (rate, 512);
        for (auto& [id, value] : c.settings)
            ASSERT_TRUE (rig.set (id, value)) << id;
        rig->prepareToPlay (rate, 512);
        const auto out = rig.render (voiceTone (220.0, 48000), 512);
        const double wanted = 220.0 * c.ratio;
        const double found = qs::test::dominantFrequency (out.getReadPointer (0) + 24000, 24000, rate,
                                                          wanted * 0.85, wanted * 1.15);
        EXPECT_NEAR (qs::test::centsBetween (found, wanted), 0.0, 10.0) << c.name << ": " << found;
        EXPECT_GT (qs::test::rmsOf (out.getReadPointer (0) + 24000, 24000), 0.03) << c.name;
    }
}
