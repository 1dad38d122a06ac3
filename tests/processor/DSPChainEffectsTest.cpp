// The dynamics and filter effects heard through the whole processor, each switched on by its
// "...Enabled" parameter.
#include "processor/ProcessorTestRig.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using qs::test::ProcessorRig;
constexpr double rate = 48000.0;

// A rig whose settings are applied before preparation, so that every switch starts settled.
struct Rig
{
    explicit Rig (std::initializer_list<std::pair<const char*, float>> settings)
    {
        // Each id must exist: a misspelt one fails here by name instead of leaving a test to run
        // on default settings.
        for (auto& [id, value] : settings)
            EXPECT_TRUE (rig.set (id, value)) << id;
        rig->prepareToPlay (rate, 512);
    }

    // Level of a sine through the processor, in dB relative to its input, measured after it settled.
    double gainDb (double frequency, float amplitude)
    {
        // One second goes in and only its second half is measured, so attacks, releases and filter
        // transients have half a second to end. The half second also holds whole cycles of each
        // frequency used below, for example 30 of 60 Hz. A second call on the same rig starts from
        // the state the first one left.
        const auto in = qs::test::makeSine (frequency, rate, 48000, amplitude);
        const auto out = rig.render (in, 512);
        return qs::test::toDb (
            qs::test::amplitudeAt (out.getReadPointer (0) + 24000, 24000, frequency, rate) / amplitude);
    }

    ProcessorRig rig{rate, 512};
};
} // namespace

TEST (DSPChainEffects, LimiterKeepsAFullScaleSpikeBelowItsThresholdAndReportsItsLookAhead)
{
    Rig on ({{"limiterEnabled", 1.0f}, {"limiterThreshold", -6.0f}});
    // The spike at 1000 leaves 3096 samples after it, so its delayed copy, 96 samples later, still
    // falls inside the render.
    std::vector<float> spike (4096, 0.0f);
    spike[1000] = 1.0f;
    const auto out = on.rig.render (spike, 512);
    // -6 dB is a linear 0.501. The two peak checks together allow no overshoot and at most 1e-5 of
    // extra reduction.
    const float threshold = std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_LE (qs::test::peakOf (out.getReadPointer (0), 4096), threshold);
    EXPECT_NEAR (qs::test::peakOf (out.getReadPointer (0), 4096), threshold, 1e-5f);
    // 96 samples at 48 kHz are 2 ms of look-ahead. With the limiter off the latency must fall to 0
    // and the spike must stay at index 1000 with its full height.
    EXPECT_EQ (on.rig->getLatencySamples(), 96);

    Rig off ({{"limiterEnabled", 0.0f}});
    const auto passed = off.rig.render (spike, 512);
    EXPECT_FLOAT_EQ (passed.getSample (0, 1000), 1.0f);
    EXPECT_EQ (off.rig->getLatencySamples(), 0);
}

TEST (DSPChainEffects, PreCompressorReducesALoudSignal)
{
    // Without makeup gain and knee, a level change can come only from the compression itself. A
    // sine of 0.5 peaks near -6 dB, some 24 dB above the threshold.
    const std::initializer_list<std::pair<const char*, float>> common = {{"limiterEnabled", 0.0f},
                                                                         {"compMasterThreshold", -30.0f},
                                                                         {"compMasterMakeup", 0.0f},
                                                                         {"compMasterKnee", 0.0f}};
    Rig off (common);
    EXPECT_NEAR (off.gainDb (1000.0, 0.5f), 0.0, 0.01);

    Rig on (common);
    on.rig.set ("compEnabled", 1.0f);
    // The switch was set after the constructor had prepared the processor, so preparing again
    // makes it start settled.
    on.rig->prepareToPlay (rate, 512);
    EXPECT_LT (on.gainDb (1000.0, 0.5f), -10.0);
}

TEST (DSPChainEffects, PostCompressorInThreeBandModeSolosItsMidBand)
{
    Rig on ({{"limiterEnabled", 0.0f}, {"comp2Enabled", 1.0f}, {"comp2Mode", 1.0f}, {"comp2MidSolo", 1.0f}});
    for (const char* band : {"Low", "Mid", "High", "Master"})
    {
        // A ratio of 1 compresses nothing in the bands or the master, which leaves the band splits
        // and the solo as the only things that shape the level.
        on.rig.set (juce::String ("comp2") + band + "Ratio", 1.0f);
        on.rig.set (juce::String ("comp2") + band + "Makeup", 0.0f);
    }
    EXPECT_NEAR (on.gainDb (1000.0, 0.25f), 0.0, 0.5);
    EXPECT_LT (on.gainDb (60.0, 0.25f), -30.0);
    EXPECT_LT (on.gainDb (12000.0, 0.25f), -30.0);
}

TEST (DSPChainEffects, NoiseGateExpandsAQuietSignalAndPassesALoudOne)
{
    Rig on ({{"limiterEnabled", 0.0f}, {"denoiseEnabled", 1.0f}});
    // An amplitude of 0.001 is -60 dB and 0.5 is about -6 dB, one for each side of the gate's
    // threshold.
    EXPECT_LT (on.gainDb (1000.0, 0.001f), -20.0);
    EXPECT_NEAR (on.gainDb (1000.0, 0.5f), 0.0, 0.5);
}

TEST (DSPChainEffects, EachFilterSlotHighPassesWhenEnabled)
{
    for (const char* prefix : {"flt0", "flt1", "flt2", "flt3", "flt4"})
    {
        const juce::String p (prefix);
        Rig on ({{"limiterEnabled", 0.0f}});
        on.rig.set (p + "Enabled", 1.0f);
        on.rig.set (p + "HPFFreq", 1000.0f);
        on.rig->prepareToPlay (rate, 512);
        // 100 Hz lies a decade below the cutoff: a first-order slope would take off only about 20
        // dB there, a second-order one about 40. 5 kHz must already be in the flat part.
        EXPECT_LT (on.gainDb (100.0, 0.5f), -35.0) << prefix;
        EXPECT_NEAR (on.gainDb (5000.0, 0.5f), 0.0, 0.3) << prefix;
    }
}

TEST (DSPChainEffects, EveryEffectIsPreparedForTheRateAndOneThousandTwentyFourSamples)
{
    // The host block is 256 samples, yet the effects must report 1024: their block size does not
    // follow the host's.
    ProcessorRig rig (96000.0, 256);
    auto& chain = rig->dspChain;
    auto check = [&chain]
    {
        for (const auto& place : qs::core::DSPChain::places())
        {
            // Places without an effect accessor have nothing to ask.
            if (place.effect == nullptr)
                continue;
            const auto* e = place.effect (chain);
            EXPECT_EQ (e->getSampleRate(), 96000.0) << place.name;
            EXPECT_EQ (e->getMaximumBlockSize(), 1024) << place.name;
        }
    };
    check();
    chain.resetState();
    check();
    // 192 samples at 96 kHz are the same 2 ms as 96 samples at 48 kHz, so the look-ahead follows
    // the sample rate.
    EXPECT_EQ (chain.limiter.getLookAheadSamples(), 192);
}

TEST (DSPChainEffects, SaturatorDistortsAndItsLatencyKeepsMixAndBypassAligned)
{
    Rig driven ({{"limiterEnabled", 0.0f}, {"ampEnabled", 1.0f}, {"ampMidSaturation", 24.0f}});
    const auto sine = qs::test::makeSine (440.0, rate, 48000, 0.5f);
    const auto out = driven.rig.render (sine, 512);
    const double fundamental = qs::test::amplitudeAt (out.getReadPointer (0) + 24000, 24000, 440.0, rate);
    const double third = qs::test::amplitudeAt (out.getReadPointer (0) + 24000, 24000, 1320.0, rate);
    // 1320 Hz is the third harmonic of 440 Hz and absent from the input. Above -30 dB means more
    // than about 3 % of the fundamental.
    EXPECT_GT (qs::test::toDb (third / fundamental), -30.0);

    // Clean bands only, splits at the ends of the range: the delay is the oversamplers' alone.
    Rig clean ({{"limiterEnabled", 0.0f},
                {"ampEnabled", 1.0f},
                {"ampLowMidSplit", 20.0f},
                {"ampMidHighSplit", 22000.0f},
                {"ampLowDry", 1.0f},
                {"ampMidDry", 1.0f},
                {"ampHighDry", 1.0f},
                {"ampLowWet", 0.0f},
                {"ampMidWet", 0.0f},
                {"ampHighWet", 0.0f}});
    auto noise = qs::test::makeNoise (16384, 0.3f, 5);
    // Each pass averages neighbouring samples, which takes out the top of the spectrum: four
    // passes leave a quarter of the amplitude at 12 kHz. Running downwards keeps noise[i - 1]
    // unfiltered until it has been used.
    for (int pass = 0; pass < 4; ++pass)
        for (size_t i = noise.size() - 1; i > 0; --i)
            noise[i] = 0.5f * (noise[i] + noise[i - 1]);
    const auto delayOf = [&] (const juce::AudioBuffer<float>& rendered)
    { return qs::test::delayByCrossCorrelation (noise.data(), rendered.getReadPointer (0), 16384, 64); };
    const auto wet = clean.rig.render (noise, 512);
    const int latency = clean.rig->getLatencySamples(); // polled while processing
    EXPECT_EQ (latency, clean.rig->dspChain.saturator.getLatencySamples());
    EXPECT_GT (latency, 0);
    // The processed path may be one sample off the reported latency. The bypassed and the fully
    // dry output must match it exactly, or a host that compensates for it would play them out of
    // line.
    EXPECT_NEAR (delayOf (wet), latency, 1);
    EXPECT_EQ (delayOf (clean.rig.render (noise, 512, nullptr, true)), latency);
    clean.rig.set ("mix", 0.0f);
    clean.rig->prepareToPlay (rate, 512);
    EXPECT_EQ (delayOf (clean.rig.render (noise, 512)), latency);
}
