/*
 * Checks the harmonizer from its scale arithmetic up to the pitch of the rendered audio. The
 * static stepScaleDegrees is tested on its own first, then the per-voice humanize constants, and
 * last a sung vowel whose harmony must land on the notes the same stepping rule predicts. Notes
 * are MIDI numbers and scales are masks of twelve bits, one per semitone above C.
 */
#include <gtest/gtest.h>

#include "dsp/voice/Harmonizer.h"
#include "dsp/voice/ScaleTables.h"

#include "support/BoundEffect.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"
#include "support/VoiceSignals.h"

using qs::dsp::Harmonizer;

namespace
{
constexpr double rate = 48000.0;

// Settings carry full identifiers here, because the effect takes the key and scale under "pitch"
// and its own values under "harm".
struct BoundHarmonizer : qs::test::BoundEffect<Harmonizer>
{
    explicit BoundHarmonizer (Settings settings) : BoundEffect ("harm", settings) {}
};

// Equal temperament around A4: note 69 is 440 Hz and note 60 about 261.6 Hz.
double midiToHz (double note)
{
    return 440.0 * std::exp2 ((note - 69.0) / 12.0);
}

} // namespace

TEST (Harmonizer, ScaleStepsFollowTheKey)
{
    // Bits 0, 2, 4, 5, 7, 9 and 11 are set, the notes C D E F G A B.
    const int cMajor = 0xAB5;
    struct Case
    {
        int note, steps, expected;
    };
    // Steps count scale notes, so their size varies: two steps from C (60) are 4 semitones, from E
    // (64) only 3. Seven steps make an octave. Note 61 lies outside the scale and moves to 63.
    for (const auto& c : {Case{60, 2, 64}, Case{60, 4, 67}, Case{60, -3, 55}, Case{60, 7, 72},
                          Case{64, 2, 67}, Case{65, 2, 69}, Case{61, 2, 63}, Case{59, -1, 57}})
        EXPECT_EQ (Harmonizer::stepScaleDegrees (c.note, c.steps, cMajor), c.expected)
            << c.note << " " << c.steps;
    EXPECT_EQ (Harmonizer::stepScaleDegrees (60, 5, 0), 65) << "an empty scale counts semitones";
    EXPECT_EQ (qs::dsp::getScaleMaskInKey (0, 1), cMajor);
}

TEST (Harmonizer, SeedingGivesTheSameHumanizeConstantsAtEveryReset)
{
    BoundHarmonizer h ({});
    const float depths[] = {0.7266f, 0.7633f, 0.7906f, 0.9697f};
    const float offsets[] = {0.7514f, 0.2617f, -0.9268f, -0.1353f};
    const float driftRates[] = {0.2980f, 0.3526f, 0.3476f, 0.2645f};
    // The first pass reads the state after construction, the second after another prepare. The
    // constants must restart there instead of drawing on, so a changed seeding means new tables.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int v = 0; v < Harmonizer::numVoices; ++v)
        {
            const auto& voice = h.effect->getVoice (v);
            EXPECT_NEAR (voice.detuneDepth, depths[v], 1e-4) << v;
            EXPECT_NEAR (voice.formantOffset, offsets[v], 1e-4) << v;
            EXPECT_NEAR (voice.drift.rate, driftRates[v], 1e-4) << v;
        }
        h.effect->prepare (rate, 1024);
    }
}

// A held note in C major: each voice lands on the scale note its interval names, in pitch.
TEST (Harmonizer, VoicesLandOnTheirScaleNotesForAHeldNote)
{
    struct Case
    {
        int interval;
        int expectedNote;
    };
    // Sung C4 (60): 2 steps up is E4, 4 is G4, -3 is G3, 7 is C5.
    for (const auto& c : {Case{2, 64}, Case{4, 67}, Case{-3, 55}, Case{7, 72}})
    {
        // Voice 1 is isolated: the dry signal and voice 2 are silent, humanize is off so that
        // nothing detunes it, and full correction pulls it onto the note.
        BoundHarmonizer h ({{"pitchKey", 0.0f},
                            {"pitchScale", 1.0f},
                            {"harmMode", 0.0f},
                            {"harmVoice1Interval", (float)c.interval},
                            {"harmVoice1Level", 1.0f},
                            {"harmVoice2Level", 0.0f},
                            {"harmHumanize", 0.0f},
                            {"harmCorrection", 1.0f},
                            {"harmFormant", 0.0f},
                            {"harmDry", 0.0f},
                            {"harmWet", 1.0f}});
        const int length = (int)rate;
        const auto out = h.render (qs::test::makeVowel (midiToHz (60), rate, length));
        EXPECT_EQ (h.effect->referenceNote, 60) << c.interval;
        EXPECT_EQ (h.effect->voiceTargetNotes[0], c.expectedNote) << c.interval;
        const double wanted = midiToHz (c.expectedNote);
        // The search spans 0.8 to 1.2 times the wanted pitch, which leaves out the sung C4: for E4
        // it starts at about 264 Hz, above 261.6. The level check below keeps a pitch found in
        // near silence from passing.
        const double found = qs::test::dominantFrequency (out.data() + length / 2, length / 2, rate,
                                                          wanted * 0.8, wanted * 1.2);
        EXPECT_NEAR (qs::test::centsBetween (found, wanted), 0.0, 10.0)
            << c.interval << ": " << found << " Hz";
        EXPECT_GT (qs::test::rmsOf (out.data() + length / 2, length / 2), 0.05) << c.interval;
    }
}
