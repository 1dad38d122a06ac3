// The pitch correction heard through the whole processor, switched on by "atuneEnabled".
#include "processor/ProcessorTestRig.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

namespace
{
using qs::test::ProcessorRig;
constexpr double rate = 48000.0;
using Settings = std::vector<std::pair<const char*, float>>;

// Equal temperament with note 69 at 440 Hz. Fractions are cents: 63.7 is 30 cents below note 64,
// about 324 Hz.
double noteHz (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

struct Rig
{
    explicit Rig (const Settings& settings)
    {
        // The limiter's look-ahead would add to the latencies measured below.
        EXPECT_TRUE (rig.set ("limiterEnabled", 0.0f));
        EXPECT_TRUE (rig.set ("atuneEnabled", 1.0f));
        EXPECT_TRUE (rig.set ("pitchScale", 1.0f)); // C major
        // These come last, so a case can override the defaults above, as the "off" case does with
        // "atuneEnabled".
        for (auto& [id, value] : settings)
            EXPECT_TRUE (rig.set (id, value)) << id;
        rig->prepareToPlay (rate, 512);
    }

    // Renders through processBlock; the MIDI events go into the first block.
    std::vector<float> left (const std::vector<float>& in, const juce::MidiBuffer& firstMidi = {},
                             bool bypassed = false)
    {
        std::vector<float> out (in.size());
        juce::AudioBuffer<float> block (2, 512);
        for (size_t start = 0; start < in.size(); start += 512)
        {
            // The last block may be short: 24000 samples make 46 full blocks and one of 448.
            const int n = (int)std::min ((size_t)512, in.size() - start);
            block.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, in.data() + start, n);
            // Later blocks get an empty MIDI buffer, so a key pressed in the first one stays down
            // only if the processor remembers it.
            juce::MidiBuffer midi;
            if (start == 0)
                midi = firstMidi;
            if (bypassed)
                rig->processBlockBypassed (block, midi);
            else
                rig->processBlock (block, midi);
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + n,
                       out.begin() + (std::ptrdiff_t)start);
        }
        return out;
    }

    ProcessorRig rig{rate, 512};
};

// Needs at least 96000 samples: the first second is left to settle and the next one is measured.
// The search spans 10 % either way, more than a semitone, so a tone corrected to the neighbouring
// note shows up as an error of about 100 cents.
double pitchOf (const std::vector<float>& out, double expectedNote)
{
    const double hz = noteHz (expectedNote);
    return qs::test::centsBetween (
        qs::test::dominantFrequency (out.data() + 48000, 48000, rate, hz * 0.9, hz * 1.1), hz);
}
} // namespace

TEST (DSPChainPitchCorrection, ReportedLatencyIsTheMeasuredDelayAlsoWhenBypassed)
{
    struct Case
    {
        const char* name;
        Settings settings;
        int latency;
    };
    // With the mix at 0 the output is the delayed dry signal, so its delay can be measured
    // exactly: 480 samples are 10 ms and 1920 are 40 ms. The last case selects an engine but
    // leaves the effect off, which must cost no latency.
    const std::vector<Case> cases{{"peaks", {{"atuneMix", 0.0f}}, 480},
                                  {"psola", {{"atuneEngine", 1.0f}, {"atuneMix", 0.0f}}, 1920},
                                  {"poly", {{"atuneVoice", 1.0f}, {"atuneMix", 0.0f}}, 480},
                                  {"off", {{"atuneEnabled", 0.0f}, {"atuneEngine", 1.0f}}, 0}};
    const auto in = qs::test::makeNoise (24000, 0.3f, 3);
    for (const auto& c : cases)
    {
        Rig on (c.settings);
        // The same rig runs on into bypass, which must keep the delay so that the sound does not
        // shift in time.
        for (bool bypassed : {false, true})
        {
            const auto out = on.left (in, {}, bypassed);
            EXPECT_EQ (on.rig->getLatencySamples(), c.latency) << c.name;
            EXPECT_EQ (qs::test::delayByCrossCorrelation (in.data(), out.data(), 24000, 4000), c.latency)
                << c.name << (bypassed ? " bypassed" : "");
        }
    }
}

TEST (DSPChainPitchCorrection, AFlatToneComesOutOnItsNote)
{
    Rig on ({});
    // The tone is 30 cents flat of E, a note of C major. Left uncorrected it would miss the 2 cent
    // tolerance by far.
    const auto out = on.left (qs::test::makeSine (noteHz (64.0 - 0.3), rate, 96000, 0.3f));
    EXPECT_NEAR (pitchOf (out, 64.0), 0.0, 2.0);
}

TEST (DSPChainPitchCorrection, HeldMidiNotesSteerTheTarget)
{
    struct Case
    {
        const char* name;
        float midiMode;
        int held;
        double sung, expected;
    };
    // Melody: the newest held note in the voice's octave; Scale: the held notes are the scale.
    const std::vector<Case> cases{{"melody", 2.0f, 79, 64.3, 67.0},
                                  {"held notes as the scale", 1.0f, 61, 61.6, 61.0},
                                  {"off ignores the keys", 0.0f, 61, 61.6, 62.0}};
    for (const auto& c : cases)
    {
        Rig on ({{"atuneMidi", c.midiMode}});
        juce::MidiBuffer midi;
        // A key five semitones lower is pressed and released first, so from sample 20 on only
        // c.held is down. The two keys use different channels.
        midi.addEvent (juce::MidiMessage::noteOn (1, c.held - 5, (juce::uint8)90), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, c.held - 5), 10);
        midi.addEvent (juce::MidiMessage::noteOn (2, c.held, (juce::uint8)90), 20);
        const auto out = on.left (qs::test::makeSine (noteHz (c.sung), rate, 96000, 0.3f), midi);
        EXPECT_NEAR (pitchOf (out, c.expected), 0.0, 3.0) << c.name;
    }
}
