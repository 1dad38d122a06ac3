// The modulation, delay and reverb effects heard through the whole processor, each switched on by
// its "...Enabled" parameter.
#include "processor/ProcessorTestRig.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"
#include "support/SpectrumTools.h"

#include <gtest/gtest.h>

namespace
{
using qs::test::ProcessorRig;
constexpr double rate = 48000.0;
using Settings = std::vector<std::pair<juce::String, float>>;

// A processor with the limiter off and the given settings applied before preparation.
struct Rig
{
    // The rig member is already built when this body runs. Each set is checked, so a misspelt
    // parameter id fails the test instead of leaving an effect at its default.
    explicit Rig (const Settings& settings)
    {
        EXPECT_TRUE (rig.set ("limiterEnabled", 0.0f));
        for (auto& [id, value] : settings)
            EXPECT_TRUE (rig.set (id, value)) << id;
        // Prepares once more now that the settings are in place, so the effects are prepared with
        // them.
        rig->prepareToPlay (rate, 512);
    }

    std::vector<float> renderLeft (const std::vector<float>& in)
    {
        const auto out = rig.render (in, 512);
        return {out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples()};
    }

    // Level of a sine through the processor relative to its input, measured in the second half.
    double gainDb (double frequency, int length = 48000)
    {
        // The first half is left for filters and smoothers to settle. Dividing by the input
        // amplitude of 0.5 makes 0 dB mean unchanged: an output of 0.05 gives -20 dB.
        const auto out = renderLeft (qs::test::makeSine (frequency, rate, length, 0.5f));
        return qs::test::toDb (qs::test::amplitudeAt (out.data() + length / 2, length / 2, frequency, rate) /
                               0.5);
    }

    ProcessorRig rig{rate, 512};
};

// Noise resembles itself only at zero shift, so the correlation has one clear peak, where a sine
// would repeat each period. maxLag has to exceed the expected delay.
int measuredDelay (Rig& rig, int maxLag)
{
    const auto in = qs::test::makeNoise (48000);
    const auto out = rig.renderLeft (in);
    return qs::test::delayByCrossCorrelation (in.data(), out.data(), 48000, maxLag);
}
} // namespace

TEST (ModulationSpaceChain, BothWahsBandPassAroundTheirPedalPosition)
{
    for (const juce::String p : {"wah", "wah2"})
    {
        Rig on ({{p + "Enabled", 1.0f},
                 {p + "Position", 0.5f},
                 {p + "MinFreq", 500.0f},
                 {p + "MaxFreq", 1500.0f}});
        // Half way between 500 and 1500 Hz is 1000 Hz, the centre of the band. The other two
        // frequencies lie three octaves below and above it.
        EXPECT_NEAR (on.gainDb (1000.0), 0.0, 0.3) << p;
        EXPECT_LT (on.gainDb (125.0), -20.0) << p;
        EXPECT_LT (on.gainDb (8000.0), -20.0) << p;
        EXPECT_EQ (on.rig->getLatencySamples(), 0);
    }
}

TEST (ModulationSpaceChain, TremoloSquareGatesTheSignalEachHalfCycle)
{
    Rig on ({{"tremoloEnabled", 1.0f},
             {"tremoloDepth", 1.0f},
             {"tremoloWaveform", 2.0f},
             {"tremoloLeftRate", 2.0f}});
    // With a constant input the output is the tremolo's gain curve itself. A 2 Hz cycle is 24000
    // samples, and each window below keeps at least 1000 samples away from the switching edges.
    const auto out = on.renderLeft (std::vector<float> (48000, 0.5f));
    // 2 Hz: low in the first quarter second of each half second, high in the second.
    EXPECT_LT (qs::test::peakOf (out.data() + 1000, 10000), 1e-3f);
    EXPECT_NEAR (qs::test::rmsOf (out.data() + 13000, 10000), 0.5, 0.01);
    EXPECT_LT (qs::test::peakOf (out.data() + 25000, 10000), 1e-3f);
}

TEST (ModulationSpaceChain, SyncedTremoloLocksOntoTheHostsBeats)
{
    // A quarter note per cycle at 90 bpm: 32000 samples, the square low for the first half of each
    // beat. The host starts half a beat in, where a free-running LFO would begin low instead.
    Rig on ({{"tremoloEnabled", 1.0f},
             {"tremoloDepth", 1.0f},
             {"tremoloWaveform", 2.0f},
             {"tremoloTempoSync", 1.0f},
             {"tremoloLeftNoteValue", 7.0f}});
    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    } head;
    head.info.setBpm (90.0);
    head.info.setIsPlaying (true);
    on.rig->setPlayHead (&head);

    std::vector<float> out;
    juce::AudioBuffer<float> block (2, 500);
    juce::MidiBuffer midi;
    for (int start = 0; start < 64000; start += 500)
    {
        // The position is given for the start of each block: 0.5, then 0.515625 after 500 samples,
        // and so on over two beats. The block is processed in place, so it has to be refilled with
        // the input each time.
        head.info.setPpqPosition (0.5 + start / 32000.0);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), 0.5f, 500);
        on.rig->processBlock (block, midi);
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + 500);
    }
    // The play head is declared after the rig and destroyed before it, so the processor must let
    // go of it first.
    on.rig->setPlayHead (nullptr);
    for (int beat = 0; beat < 2; ++beat)
    {
        // Starting at half a beat, each stretch of 32000 samples opens with the high half of the
        // square and ends with the low half.
        EXPECT_NEAR (qs::test::rmsOf (out.data() + beat * 32000 + 1000, 14000), 0.5, 0.01) << beat;
        EXPECT_LT (qs::test::peakOf (out.data() + beat * 32000 + 17000, 14000), 1e-3f) << beat;
    }
}

TEST (ModulationSpaceChain, BothPhasersCutOneNotchPerTwoStages)
{
    for (const juce::String p : {"phaser", "phaser2"})
    {
        // Equal minimum and maximum frequencies hold the sweep still, so the notches do not smear.
        // At a mix of 0.5 dry and wet are equally strong and cancel where their phases oppose:
        // eight stages give four notches.
        Rig on ({{p + "Enabled", 1.0f},
                 {p + "Feedback", 0.0f},
                 {p + "Mix", 0.5f},
                 {p + "Stages", 8.0f},
                 {p + "MinFrequency", 800.0f},
                 {p + "MaxFrequency", 800.0f}});
        const auto in = qs::test::makeNoise (96000);
        const auto out = on.renderLeft (in);
        const auto response = qs::test::transferMagnitude (in.data(), out.data(), 96000, 12);
        EXPECT_EQ (qs::test::countNotches (response, 0.1, 0.5), 4) << p;
    }
}

TEST (ModulationSpaceChain, BothFlangersDelayTheWetSignalWithoutReportingLatency)
{
    for (const juce::String p : {"flanger", "flanger2"})
    {
        // Equal minimum and maximum delay stop the sweep, leaving a fixed 5 ms, which is 240
        // samples at 48 kHz.
        const Settings fixed{
            {p + "Enabled", 1.0f}, {p + "MinDelay", 5.0f}, {p + "MaxDelay", 5.0f}, {p + "Feedback", 0.0f}};
        Settings wet = fixed, dry = fixed;
        wet.push_back ({p + "Mix", 1.0f});
        dry.push_back ({p + "Mix", 0.0f});
        Rig wetRig (wet), dryRig (dry);
        EXPECT_EQ (measuredDelay (wetRig, 1000), 240) << p;
        // Mix 0 stays aligned with what the processor reports.
        EXPECT_EQ (measuredDelay (dryRig, 1000), dryRig.rig->getLatencySamples()) << p;
        EXPECT_EQ (dryRig.rig->getLatencySamples(), 0);
    }
}

TEST (ModulationSpaceChain, DelayEchoArrivesAfterItsTimeAndFollowsTheHostTempo)
{
    Rig on ({{"delayEnabled", 1.0f}, {"delayLeftTime", 125.0f}, {"delayFeedback", 0.0f}, {"delayMix", 1.0f}});
    // 125 ms are 6000 samples. At full mix only the echo is heard, so the correlation finds it and
    // not the dry signal.
    EXPECT_NEAR (measuredDelay (on, 30000), 6000, 1); // the tone filter may add a sample
    EXPECT_EQ (on.rig->getLatencySamples(), 0);

    // Synced to a quarter note at 150 bpm the echo comes 400 ms later.
    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    } head;
    head.info.setBpm (150.0);
    head.info.setIsPlaying (true);
    head.info.setPpqPosition (0.0);
    Rig synced ({{"delayEnabled", 1.0f},
                 {"delayTempoSync", 1.0f},
                 {"delayLeftNoteValue", 7.0f},
                 {"delayFeedback", 0.0f},
                 {"delayMix", 1.0f}});
    synced.rig->setPlayHead (&head);
    // A beat at 150 bpm lasts 60 / 150 = 0.4 s, or 19200 samples, still inside the search range of
    // 30000.
    EXPECT_NEAR (measuredDelay (synced, 30000), 19200, 1);
    synced.rig->setPlayHead (nullptr);
}

TEST (ModulationSpaceChain, ReverbMixesEqualPowerAndRingsOn)
{
    Rig on ({{"reverbEnabled", 1.0f}, {"reverbMix", 0.3f}});
    std::vector<float> impulse (96000, 0.0f);
    impulse[100] = 1.0f;
    const auto out = on.renderLeft (impulse);
    // Equal power gives the dry path the root of 1 - 0.3, about 0.837; a linear mix would give
    // 0.7.
    EXPECT_NEAR (out[100], std::sqrt (0.7f), 1e-3f); // the reverb's own output starts later
    EXPECT_GT (qs::test::rmsOf (out.data() + 24000, 24000), 1e-4);
    EXPECT_EQ (on.rig->getLatencySamples(), 0);
}

TEST (ModulationSpaceChain, TailsOfASnapshotThatWasLeftReachTheOutputThroughTheTailBus)
{
    for (const bool mono : {false, true})
    {
        for (const float spillover : {1.0f, 0.0f})
        {
            Rig on ({{"delayEnabled", 1.0f},
                     {"delaySpillover", spillover},
                     {"delayLeftTime", 100.0f},
                     {"delayRightTime", 100.0f},
                     {"delayFeedback", 0.7f},
                     {"delayMix", 0.5f}});
            if (mono)
            {
                // Stops the test if the mono layout is refused, since the mono pass would
                // otherwise repeat the stereo one.
                ASSERT_TRUE (on.rig.useMonoBuses());
            }
            // Noise for 24000 samples, five times the 100 ms delay, leaves the delay line full of
            // echoes when the snapshot changes.
            on.renderLeft (qs::test::makeNoise (24000));
            on.rig->dspChain.switchSnapshot (0, 1);
            // The new snapshot's voice starts silent; what sounds are the echoes of the old one.
            const auto after = on.renderLeft (std::vector<float> (24000, 0.0f));
            // The peak is taken from the first sample on, so without spillover the old echoes must
            // be gone at once, not fade out.
            const float level = qs::test::peakOf (after.data(), 24000);
            if (spillover > 0.5f)
                EXPECT_GT (level, 0.05f) << "mono " << mono;
            else
                EXPECT_LT (level, 1e-6f) << "mono " << mono;
        }
    }
}
