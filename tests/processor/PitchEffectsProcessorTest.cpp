// The pitch shifter, the formant shifter, the harmonizer and the other effects that shift by
// pitch-synchronous grains heard through the whole processor, each switched on by its "...Enabled"
// parameter.
#include "processor/ProcessorTestRig.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"
#include "support/VoiceSignals.h"

#include <gtest/gtest.h>

namespace
{
using qs::test::ProcessorRig;
constexpr double rate = 48000.0;

// The processor's latency with none of these effects on (the output limiter's look-ahead).
int baseLatency()
{
    ProcessorRig rig (rate, 512);
    rig.render (std::vector<float> (1024, 0.0f), 512);
    return rig->getLatencySamples();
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
    ProcessorRig rig (rate, 512);
    rig.set ("psEnabled", 1);
    rig->prepareToPlay (rate, 512);
    const int base = baseLatency();
    const auto in = qs::test::makeNoise (2048, 0.3f, 2);
    rig.render (in, 512);
    EXPECT_EQ (rig->getLatencySamples(), base + 960);
    rig.set ("psAlgorithm", 1);
    rig.render (in, 512);
    EXPECT_EQ (rig->getLatencySamples(), base + rig->dspChain.getLatencyOf ("pitchShifter"));
    EXPECT_NE (rig->getLatencySamples(), base + 960);
    rig.set ("psEnabled", 0);
    rig.render (in, 512);
    EXPECT_EQ (rig->getLatencySamples(), base);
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
        const auto out = rig.render (qs::test::makeVowel (220.0, rate, 48000), 512);
        const double wanted = 220.0 * c.ratio;
        const double found = qs::test::dominantFrequency (out.getReadPointer (0) + 24000, 24000, rate,
                                                          wanted * 0.85, wanted * 1.15);
        EXPECT_NEAR (qs::test::centsBetween (found, wanted), 0.0, 10.0) << c.name << ": " << found;
        EXPECT_GT (qs::test::rmsOf (out.getReadPointer (0) + 24000, 24000), 0.03) << c.name;
    }
}

// Every owner of the pitch-synchronous shifter on a tone whose period falls between two whole
// samples: the output lands within a cent of where the effect promises it. (A sine, which the
// voice analysis reads to a small fraction of a cent, so that what is measured is the shifting.)
TEST (PitchEffectsProcessor, PitchSynchronousShiftsLandWithinACentOnPeriodsBetweenWholeSamples)
{
    const double e4 = 440.0 * std::exp2 (-5.0 / 12.0);     // 145.62 samples
    const double sharpA4 = 440.0 * std::exp2 (0.3 / 12.0); // 107.22 samples
    using Settings = std::vector<std::pair<const char*, float>>;
    // Voice 1 alone, wet only, in Semitones mode without correction or humanize.
    const auto harmonyVoice = [] (float interval) -> Settings
    {
        return {{"harmEnabled", 1},     {"harmMode", 1},        {"harmVoice1Interval", interval},
                {"harmVoice1Level", 1}, {"harmVoice2Level", 0}, {"harmCorrection", 0},
                {"harmHumanize", 0},    {"harmDry", 0},         {"harmWet", 1}};
    };
    struct Case
    {
        const char* name;
        Settings settings;
        double input, wanted;
    };
    const std::vector<Case> cases = {
        {"pitch correction, PSOLA", {{"atuneEnabled", 1}, {"atuneEngine", 1}}, sharpA4, 440.0},
        // Voice 1 in unison keeps its 3 cents of detune at Humanize 0.
        {"harmonizer, unison", harmonyVoice (0), e4, e4 * std::exp2 (3.0 / 1200.0)},
        {"harmonizer, +7", harmonyVoice (7), e4, e4 * std::exp2 (7.0 / 12.0)},
        {"formant shifter, defaults", {{"throatEnabled", 1}}, e4, e4},
        {"robot on A3", {{"vocEnabled", 1}, {"vocMode", 2}, {"vocNote", 9}, {"vocOctave", 3}}, e4, 220.0},
    };
    for (const auto& c : cases)
    {
        ProcessorRig rig (rate, 512);
        ASSERT_TRUE (rig.set ("limiterEnabled", 0));
        for (auto& [id, value] : c.settings)
            ASSERT_TRUE (rig.set (id, value)) << id;
        rig->prepareToPlay (rate, 512);
        const auto out = rig.render (qs::test::makeSine (c.input, rate, 120000, 0.3f), 512);
        const double found = qs::test::dominantFrequency (out.getReadPointer (0) + 48000, 72000, rate,
                                                          0.97 * c.wanted, 1.03 * c.wanted);
        EXPECT_NEAR (qs::test::centsBetween (found, c.wanted), 0.0, 1.0) << c.name << ": " << found << " Hz";
    }
}
