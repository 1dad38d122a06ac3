#include "processor/ProcessorTestRig.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using qs::test::ProbeCall;
using qs::test::ProbeSlot;
using qs::test::ProcessorRig;

std::vector<float> impulseAt (int length, int position, float value = 0.5f)
{
    std::vector<float> signal ((size_t)length, 0.0f);
    signal[(size_t)position] = value;
    return signal;
}

int firstNonZero (const juce::AudioBuffer<float>& buffer, int channel)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample (channel, i) != 0.0f)
            return i;
    return -1;
}

std::vector<float> noise (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> signal ((size_t)length);
    for (auto& x : signal)
        x = random.nextFloat() - 0.5f;
    return signal;
}

// A processor whose chain is one silent slot with 96 samples of latency: all that is heard is the
// dry signal, prepared with the mix already at its value.
struct SilentWetChain
{
    explicit SilentWetChain (float mix)
    {
        EXPECT_TRUE (rig.set ("mix", mix));
        slot.latency = 96;
        slot.action = [] (float* const* ch, int c, int n)
        {
            for (int k = 0; k < c; ++k)
                juce::FloatVectorOperations::clear (ch[k], n);
        };
        rig->dspChain.limiterSlot = &slot;
        rig->prepareToPlay (48000.0, 512); // the mix reader starts at its parameter's value
    }

    ProcessorRig rig;
    std::vector<ProbeCall> calls;
    ProbeSlot slot{"limiter", calls};
};
} // namespace

TEST (OutputStage, LimitsToPlusSixDecibelsAndZeroesNonFiniteSamples)
{
    ProcessorRig rig;
    rig->dspChain.limiterSlot = nullptr; // the output stage alone, without the look-ahead limiter
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const std::vector<float> left{3.0f, -3.0f, nan, inf, 0.25f, 1.9952623f};
    const std::vector<float> right{-inf, nan, 3.0f, 0.5f, -10.0f, -0.1f};
    const auto out = rig.render (left, 6, &right);

    const float expectedLeft[]{1.9952623f, -1.9952623f, 0.0f, 0.0f, 0.25f, 1.9952623f};
    const float expectedRight[]{0.0f, 0.0f, 1.9952623f, 0.5f, -1.9952623f, -0.1f};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (out.getSample (0, i), expectedLeft[i]) << i;
        EXPECT_EQ (out.getSample (1, i), expectedRight[i]) << i;
    }
    std::uint32_t bits;
    const auto ceiling = out.getSample (0, 0);
    std::memcpy (&bits, &ceiling, sizeof (bits));
    EXPECT_EQ (bits, 0x3FFF64C1u);
}

TEST (OutputStage, EmptyChainWithDefaultSettingsPassesAudioUnchanged)
{
    ProcessorRig rig;
    rig->dspChain.limiterSlot = nullptr; // the output stage alone, without the look-ahead limiter
    const auto signal = noise (2000, 1);
    const auto out = rig.render (signal, 100);
    for (int i = 0; i < 2000; ++i)
        ASSERT_FLOAT_EQ (out.getSample (0, i), signal[(size_t)i]) << i;
}

TEST (OutputStage, ReportedLatencyIsTheSumOfTheLatencySources)
{
    ProcessorRig rig;
    std::vector<ProbeCall> calls;
    ProbeSlot limiter ("limiter", calls), saturator ("saturator", calls), deEsser ("deEsser", calls);
    limiter.latency = 96;
    saturator.latency = 7;
    deEsser.latency = 110;
    rig->dspChain.limiterSlot = &limiter;
    rig->dspChain.toneSlots[qs::core::DSPChain::saturatorValue] = &saturator;
    rig->dspChain.inputSlots[7] = &deEsser;

    // A processor created outside a plug-in wrapper computes its latency in its first block.
    EXPECT_EQ (rig->getLatencySamples(), 0);
    rig.render (std::vector<float> (64, 0.0f), 64);
    EXPECT_EQ (rig->getLatencySamples(), 213);

    // The limiter and the saturator are polled every block; the others report through callbacks.
    limiter.latency = 0;
    rig.render (std::vector<float> (64, 0.0f), 64);
    EXPECT_EQ (rig->getLatencySamples(), 117);
    deEsser.latency = 0;
    rig.render (std::vector<float> (64, 0.0f), 64);
    EXPECT_EQ (rig->getLatencySamples(), 117);
    rig->updateLatency();
    EXPECT_EQ (rig->getLatencySamples(), 7);
}

TEST (OutputStage, BypassDelaysTheInputByTheReportedLatency)
{
    struct Case
    {
        int latency;
        int expectedDelay;
    };
    for (const auto c : {Case{0, 0}, Case{96, 96}, Case{512, 512}, Case{30000, 24000}})
    {
        ProcessorRig rig;
        std::vector<ProbeCall> calls;
        ProbeSlot limiter ("limiter", calls);
        limiter.latency = c.latency;
        rig->dspChain.limiterSlot = &limiter;
        rig.render (std::vector<float> (512, 0.0f), 512);
        ASSERT_EQ (rig->getLatencySamples(), c.latency);

        const auto out = rig.render (impulseAt (30000, 10), 512, nullptr, true);
        EXPECT_EQ (firstNonZero (out, 0), 10 + c.expectedDelay) << c.latency;
        EXPECT_EQ (firstNonZero (out, 1), 10 + c.expectedDelay) << c.latency;
        EXPECT_FLOAT_EQ (out.getSample (0, 10 + c.expectedDelay), 0.5f);
    }
}

TEST (OutputStage, BypassContinuesFromTheInputThatSubBlocksFed)
{
    ProcessorRig rig;
    std::vector<ProbeCall> calls;
    ProbeSlot limiter ("limiter", calls);
    limiter.latency = 96;
    rig->dspChain.limiterSlot = &limiter;
    rig.render (std::vector<float> (512, 0.0f), 512);

    // An impulse near the end of a processed block leaves the bypass path in the next block.
    rig.render (impulseAt (512, 500), 512);
    const auto out = rig.render (std::vector<float> (512, 0.0f), 512, nullptr, true);
    EXPECT_EQ (firstNonZero (out, 0), 500 + 96 - 512);
}

TEST (OutputStage, DryMixIsTheInputDelayedByTheReportedLatency)
{
    SilentWetChain chain (0.0f);
    auto& rig = chain.rig;
    const auto signal = noise (4096, 2);
    const auto out = rig.render (signal, 256);
    EXPECT_EQ (rig->getLatencySamples(), 96);
    for (int i = 0; i < 4096; ++i)
        ASSERT_FLOAT_EQ (out.getSample (0, i), i >= 96 ? signal[(size_t)(i - 96)] : 0.0f) << i;
}

// While the mix is all wet the dry line is still fed: once the mix turns dry, what is heard is the
// input of those blocks, delayed by the latency.
TEST (OutputStage, DryLineStaysCurrentWhileTheMixIsAllWet)
{
    SilentWetChain chain (1.0f);
    auto& rig = chain.rig;
    const auto signal = noise (16384, 4);
    const std::vector<float> first (signal.begin(), signal.begin() + 8192);
    const std::vector<float> second (signal.begin() + 8192, signal.end());
    const auto wet = rig.render (first, 256);
    EXPECT_EQ (wet.getMagnitude (0, 8192), 0.0f);

    ASSERT_TRUE (rig.set ("mix", 0.0f));
    const auto dry = rig.render (second, 256);
    for (int i = 4096; i < 8192; ++i) // past the mix's ramp
        ASSERT_FLOAT_EQ (dry.getSample (0, i), signal[(size_t)(8192 + i - 96)]) << i;
    // The first samples after the switch already come from the line: the ramp mixes in the input
    // of 96 samples before, which the all-wet blocks wrote.
    EXPECT_NE (dry.getSample (0, 50), 0.0f);
}

TEST (OutputStage, SilenceSuspendsTheChainAfterTwoSecondsAndTheFirstAudibleSampleResumesIt)
{
    ProcessorRig rig (48000.0, 512);
    std::vector<ProbeCall> calls;
    ProbeSlot probe ("filter", calls);
    rig->dspChain.inputSlots[0] = &probe;

    int chainSamples = 0;
    probe.action = [&] (float* const*, int, int n) { chainSamples += n; };

    rig.render (std::vector<float> (96000, 0.0f), 512);
    EXPECT_EQ (chainSamples, 96000);
    rig.render (std::vector<float> (4096, 0.0f), 512);
    EXPECT_EQ (chainSamples, 96000) << "suspended after 96000 silent samples";

    // Just below the threshold stays suspended.
    rig.render (impulseAt (512, 300, 0.99e-5f), 512);
    EXPECT_EQ (chainSamples, 96000);

    // A sample of 1e-5 wakes the chain in its own sub-block.
    calls.clear();
    rig.render (impulseAt (512, 300, 1.0e-5f), 512);
    ASSERT_FALSE (calls.empty());
    EXPECT_EQ (chainSamples, 96000 + 256);
}

TEST (OutputStage, OutputHighPassCrossfadesInOverTenMilliseconds)
{
    ProcessorRig rig (48000.0, 480);
    rig->dspChain.limiterSlot = nullptr; // the output stage alone, without the look-ahead limiter
    ASSERT_TRUE (rig.has ("outputHP"));

    // A constant input: off since preparation it passes untouched, while the filter (running all
    // along) has settled to 0; switching on then fades from dry to 0 in a straight line.
    const std::vector<float> dc (48000, 0.5f);
    auto out = rig.render (dc, 480);
    EXPECT_EQ (out.getSample (0, 47999), 0.5f);

    rig.set ("outputHP", 1.0f);
    out = rig.render (std::vector<float> (960, 0.5f), 480);
    for (int k = 0; k < 480; ++k)
        ASSERT_NEAR (out.getSample (0, k), 0.5f * (1.0f - (float)(k + 1) / 480.0f), 1.0e-4f) << k;
    for (int k = 480; k < 960; ++k)
        ASSERT_NEAR (out.getSample (0, k), 0.0f, 1.0e-4f) << k;
}

TEST (OutputStage, RightDelayCrossfadesOverSixtyFourSamples)
{
    ProcessorRig rig (48000.0, 1024);
    rig->dspChain.limiterSlot = nullptr; // the output stage alone, without the look-ahead limiter
    ASSERT_TRUE (rig.has ("delayRightSamples"));

    const std::vector<float> silence (1024, 0.0f);
    rig.render (silence, 1024);

    // From 0 to 500 samples on a right channel that turns on: the undelayed 1 fades out as a
    // cosine while the delayed history (still 0) fades in; then the step arrives 500 samples late.
    rig.set ("delayRightSamples", 500.0f);
    const std::vector<float> ones (1024, 1.0f);
    const auto out = rig.render (silence, 1024, &ones);
    for (int i = 0; i < 64; ++i)
    {
        const auto angle = (float)i / 64.0f * juce::MathConstants<float>::halfPi;
        ASSERT_NEAR (out.getSample (1, i), std::cos (angle), 1.0e-6f) << i;
    }
    for (int i = 64; i < 500; ++i)
        ASSERT_EQ (out.getSample (1, i), 0.0f) << i;
    for (int i = 500; i < 1024; ++i)
        ASSERT_EQ (out.getSample (1, i), 1.0f) << i;
    EXPECT_EQ (rig->getOutputStage().getRightDelayCurrent(), 500);
    EXPECT_EQ (firstNonZero (out, 0), -1);
}

TEST (OutputStage, GlobalParametersShapeTheSignal)
{
    struct Case
    {
        const char* id;
        float value;
        float expectedLeft, expectedRight;
    };
    // Constant input of 0.25 left and 0.5 right, read after every ramp has settled.
    const Case cases[] = {
        {"inputGain", 6.0f, 0.25f * 1.9952623f, 0.5f * 1.9952623f},
        {"outputGain", -6.0f, 0.25f * 0.50118723f, 0.5f * 0.50118723f},
        {"outputPan", 0.5f, 0.125f, 0.5f},
        {"outputPan", -1.0f, 0.25f, 0.0f},
        {"invertRight", 1.0f, 0.25f, -0.5f},
        {"tunerEnabled", 1.0f, 0.0f, 0.0f},
        {"mix", 0.0f, 0.25f, 0.5f},
    };
    for (const auto& c : cases)
    {
        ProcessorRig rig;
        rig->dspChain.limiterSlot = nullptr; // the output stage alone, without the look-ahead limiter
        ASSERT_TRUE (rig.set (c.id, c.value)) << c.id;
        const std::vector<float> left (4096, 0.25f), right (4096, 0.5f);
        const auto out = rig.render (left, 512, &right);
        EXPECT_NEAR (out.getSample (0, 4095), c.expectedLeft, 1.0e-5f) << c.id << " " << c.value;
        EXPECT_NEAR (out.getSample (1, 4095), c.expectedRight, 1.0e-5f) << c.id << " " << c.value;
        EXPECT_NEAR (rig->getInputLevel(), 0.5f, 1.0e-6f)
            << "the input meter shows the input before its gain";
    }
}

TEST (OutputStage, MonoStreamIgnoresPanAndRightChannelSettings)
{
    ProcessorRig rig;
    ASSERT_TRUE (rig.useMonoBuses());
    rig.set ("outputPan", 1.0f);
    rig.set ("invertRight", 1.0f);
    rig.set ("delayRightSamples", 100.0f);

    juce::AudioBuffer<float> buffer (1, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.25f, 512);
        rig->processBlock (buffer, midi);
    }
    EXPECT_FLOAT_EQ (buffer.getSample (0, 511), 0.25f);
}

TEST (OutputStage, StageLevelsFollowTheLastEffectThatIsOn)
{
    ProcessorRig rig;
    rig.set ("limiterEnabled", 0.0f);
    rig.set ("inputGain", 6.0f);
    const auto sine = qs::test::makeSine (1000.0, 48000.0, 9600, 0.5f);

    // Every stage effect off: each page shows the input level before the input gain.
    rig.render (sine, 480);
    EXPECT_NEAR (rig->getInputChainLevelDb(), -6.02f, 0.2f);
    EXPECT_NEAR (rig->getToneChainLevelDb(), -6.02f, 0.2f);

    // A tone filter that is on reports what it put out: the gained signal, 6 dB up.
    rig.set ("flt1Enabled", 1.0f);
    rig->getToneChainLevelDb(); // asks the effects to measure
    rig.render (sine, 480);
    EXPECT_NEAR (rig->getInputChainLevelDb(), -6.02f, 0.2f);
    EXPECT_NEAR (rig->getPreChainLevelDb(), -6.02f, 0.2f);
    EXPECT_NEAR (rig->getToneChainLevelDb(), 0.0f, 0.5f);
}

TEST (OutputStage, BlocksLongerThanAnnouncedStillMixTheDrySignal)
{
    // The host announced 32 samples and sends 4096: the dry copy still holds every sub-block.
    ProcessorRig rig (48000.0, 32);
    rig.set ("limiterEnabled", 0.0f);
    rig.set ("mix", 0.5f);
    rig->prepareToPlay (48000.0, 32);
    const auto signal = noise (8192, 3);
    const auto out = rig.render (signal, 4096);
    EXPECT_EQ (rig->getLatencySamples(), 0);
    for (int i = 0; i < 8192; ++i)
        ASSERT_NEAR (out.getSample (0, i), signal[(size_t)i], 1.0e-6f) << i;
}
