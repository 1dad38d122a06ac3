/*
 * Runs modulation through the whole processor and checks it from two sides: the level of the
 * rendered audio and the offsets held by the engine. The modulate helper connects a parameter to
 * the engine and posts its settings; blocks processed afterwards apply them. The first test
 * compares an LFO on the input gain with an unmodulated run, and the second checks that notes and
 * stale sidechain audio move nothing.
 */
#include "modulation/ModulationEngine.h"
#include "processor/ProcessorTestRig.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

using qs::modulation::ModulationSettings;

namespace
{
// Registers a parameter of the rig's tree with the engine, as the modulation manager does.
void modulate (qs::test::ProcessorRig& rig, const juce::String& id, const ModulationSettings& settings)
{
    auto& engine = rig->modulationManager.getEngine();
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (rig->parameters.getParameter (id));
    // A failed ASSERT leaves only this helper, so the calling test carries on without the
    // parameter registered.
    ASSERT_NE (parameter, nullptr) << id;
    // The engine receives pointers to the companions' live values, not numbers read once, so it
    // can follow later changes to them.
    engine.registerParameter (
        id, parameter->getNormalisableRange(), false,
        rig->parameters.getRawParameterValue (qs::modulation::modRateParameterId (id)),
        rig->parameters.getRawParameterValue (qs::modulation::modDepthParameterId (id)));
    engine.postSettings (id, settings);
}

// Level in dB of consecutive windows of the left channel.
std::vector<double> envelopeDb (const juce::AudioBuffer<float>& audio, int window)
{
    std::vector<double> levels;
    // A remainder shorter than one window is dropped, so the levels all cover the same length.
    for (int start = 0; start + window <= audio.getNumSamples(); start += window)
        levels.push_back (qs::test::toDb (qs::test::rmsOf (audio.getReadPointer (0) + start, window)));
    return levels;
}
} // namespace

TEST (ProcessorModulation, LfoOnInputGainMovesTheOutputLevelAtTheLfoRate)
{
    const double rate = 48000.0;
    const auto tone = qs::test::makeSine (1000.0, rate, (int)rate * 3, 0.1f);

    qs::test::ProcessorRig plain (rate, 512);
    const auto flat = envelopeDb (plain.render (tone, 512), 480);
    // Windows of 480 samples last 10 ms, so skipping 50 drops the first half second and leaves 250
    // windows, or 2.5 seconds.
    const std::vector<double> settledFlat (flat.begin() + 50, flat.end());
    const auto [flatLow, flatHigh] = std::minmax_element (settledFlat.begin(), settledFlat.end());
    EXPECT_LT (*flatHigh - *flatLow, 0.5);

    // The companions scale the LFO's rate and depth.
    struct Case
    {
        float modRate;
        float modDepth;
        int rises; // in the 2.5 settled seconds
        double swingDb;
    };
    // A depth of 0.1 over 96 dB gives 9.6 dB each way, a swing of 19.2 dB, and half the modDepth
    // halves it. Five rises in 2.5 seconds mean 2 Hz; a modRate of 0.5 gives 1 Hz, hence 2.5
    // cycles and an expected 2.
    for (const auto& c : {Case{1.0f, 1.0f, 5, 19.2}, Case{0.5f, 1.0f, 2, 19.2}, Case{1.0f, 0.5f, 5, 9.6}})
    {
        qs::test::ProcessorRig rig (rate, 512);
        rig.set ("inputGain_modRate", c.modRate);
        rig.set ("inputGain_modDepth", c.modDepth);
        ModulationSettings lfo;
        lfo.lfoEnabled = true;
        lfo.lfoDepth = 0.1f; // a tenth of the 96 dB range each way
        lfo.rate = 2.0f / 7.83f;
        modulate (rig, "inputGain", lfo);
        const auto moving = envelopeDb (rig.render (tone, 512), 480);

        // Skip the first half second while the chain settles.
        const std::vector<double> settled (moving.begin() + 50, moving.end());
        const auto [low, high] = std::minmax_element (settled.begin(), settled.end());
        EXPECT_NEAR (*high - *low, c.swingDb, 1.5) << c.modRate << " " << c.modDepth;

        double mean = 0.0;
        for (const auto v : settled)
            mean += v / (double)settled.size();
        int rises = 0;
        // Counts upward crossings of the mean, one per LFO cycle. Where the settled stretch starts
        // within a cycle can add or lose one, which the tolerance of 1 allows for.
        for (size_t i = 1; i < settled.size(); ++i)
            rises += settled[i - 1] < mean && settled[i] >= mean;
        EXPECT_NEAR (rises, c.rises, 1) << c.modRate << " " << c.modDepth;
    }
}

TEST (ProcessorModulation, PreparedProcessorSilencesKeySourcesAndFeedsSidechainZeros)
{
    qs::test::ProcessorRig rig (48000.0, 256);
    auto& engine = rig->modulationManager.getEngine();
    EXPECT_FALSE (engine.keySourcesEnabled);

    ModulationSettings key;
    key.keyEnvEnabled = true;
    key.inputEnabled = true;
    key.inputVelocityAmount = 0.5f;
    modulate (rig, "outputGain", key);

    ModulationSettings follower;
    follower.envEnabled = true;
    follower.envSource = 2;
    modulate (rig, "outputPan", follower);
    // Were these ones left in place, the follower would hear a loud signal and push the outputPan
    // offset away from 0.
    engine.sidechainRing.fill (1.0f); // stale audio from a sidechain that was switched off

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        // Refilled for each block because processBlock writes its output into the same buffer.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.3f, 256);
        // Clearing keeps the note-on to block 2 alone; the remaining 37 blocks would give a key
        // envelope time to show in the offset.
        midi.clear();
        if (block == 2)
            midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)127), 0);
        rig->processBlock (buffer, midi);
    }
    EXPECT_EQ (engine.getMapping ("outputGain").offset, 0.0f) << "notes reach no key source";
    EXPECT_NEAR (engine.getMapping ("outputPan").offset, 0.0f, 1e-4f) << "the follower hears silence";
    EXPECT_EQ (engine.sidechainRing[0], 0.0f);
}
