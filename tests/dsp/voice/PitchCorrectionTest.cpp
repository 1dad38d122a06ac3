/*
 * Checks the pitch corrector's latency, its choice of target note, the resulting shift and the
 * rendered pitch for the different engines and for mono and poly modes. makeCorrection builds an
 * enabled effect in C major, render sends the same signal through both channels block by block,
 * and the tests then read either the audio or the getters, which show the state after the last
 * block. The effect keeps its state between render calls, and some tests use that to follow one
 * signal with another. Notes are fractional MIDI numbers, so 60.3 is C4 sung 30 cents sharp.
 */
#include "dsp/voice/PitchCorrection.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using qs::dsp::PitchCorrection;
using namespace qs::test;

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

// Fractions are cents: 60.3 is 30 cents above the 261.6 Hz of note 60.
double noteHz (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

// The given settings are applied after the defaults, so a case can override them, for example with
// {"Enabled", 0.0f}. prepare comes last and sees the final values.
std::unique_ptr<PitchCorrection> makeCorrection (const Settings& settings, double rate = 44100.0)
{
    auto p = std::make_unique<PitchCorrection>();
    p->parameterChanged ("atuneEnabled", 1.0f);
    p->parameterChanged ("atuneScale", 1.0f); // C major
    for (const auto& [suffix, value] : settings)
        p->parameterChanged (juce::String ("atune") + suffix, value);
    p->prepare (rate, 1024);
    return p;
}

// Works on copies and returns the left channel only. The last block is shortened to what remains,
// so any length can be passed.
std::vector<float> render (PitchCorrection& p, const std::vector<float>& in, int block = 512)
{
    auto left = in, right = in;
    for (size_t start = 0; start < in.size(); start += (size_t)block)
        p.processStereo (left.data() + start, right.data() + start,
                         (int)std::min ((size_t)block, in.size() - start));
    return left;
}

std::vector<float> sung (double note, double rate, int n)
{
    return makeSine (noteHz (note), rate, n, 0.3f);
}
} // namespace

TEST (PitchCorrection, LatencyFollowsEngineModeAndSwitch)
{
    struct Case
    {
        const char* name;
        Settings settings;
        double rate;
        int expected;
    };
    // Latency depends on engine, range and rate: the 480 and 441 samples are both 10 ms, 1764 is
    // 40 ms at 44.1 kHz and 960 is 20 ms at 48 kHz. Poly mode ignores the engine setting, and a
    // disabled effect reports 0.
    const std::vector<Case> cases{
        {"Peaks", {}, 48000.0, 480},
        {"Peaks 44.1 kHz", {}, 44100.0, 441},
        {"PSOLA Wide", {{"Engine", 1.0f}}, 44100.0, 1764},
        {"Resample Wide", {{"Engine", 2.0f}}, 44100.0, 1001},
        {"PSOLA High", {{"Engine", 1.0f}, {"Range", 2.0f}}, 48000.0, 960},
        {"Poly", {{"Voice", 1.0f}, {"Engine", 1.0f}}, 48000.0, 480},
        {"off", {{"Enabled", 0.0f}, {"Engine", 1.0f}}, 44100.0, 0},
    };
    for (const auto& c : cases)
    {
        auto p = makeCorrection (c.settings, c.rate);
        EXPECT_EQ (p->getLatencySamples(), c.expected) << c.name;
        EXPECT_EQ (p->latencySamples.load(), c.expected) << c.name;
    }

    // A change that moves the latency reaches the processor once.
    auto p = makeCorrection ({}, 44100.0);
    int calls = 0;
    p->onLatencyChanged = [&calls] { ++calls; };
    // This moves the latency from 441 to 1764 samples. Sending the same value again changes
    // nothing, so the listener is not called a second time.
    p->parameterChanged ("atuneEngine", 1.0f);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (p->latencySamples.load(), 1764);
    p->parameterChanged ("atuneEngine", 1.0f);
    EXPECT_EQ (calls, 1);
    p->parameterChanged ("atuneEnabled", 0.0f);
    EXPECT_EQ (p->latencySamples.load(), 0);
}

TEST (PitchCorrection, TargetingDecidesTheCorrection)
{
    struct Case
    {
        const char* name;
        Settings settings;
        double note;
        int heldNote; // -1: none
        int expectedTarget;
        float expectedCorrection;
    };
    // The correction is target minus sung note, in semitones. A tolerance of 20 cents gives none
    // up to 20, all of it from 40, and a linear share between: 30 cents sharp gets (30 - 20) / 20
    // = half of -0.3. With Midi at 2 the held note attracts in its nearest octave: 51.6 goes to
    // 52, while 58.1 is 5.9 from 64 but 6.1 from 52. With Midi at 1 the held notes replace the
    // scale. Setting the seven scale notes to 2 leaves no target, reported as -1.
    const std::vector<Case> cases{
        {"slightly sharp C", {}, 60.3, -1, 60, -0.3f},
        {"flat E", {}, 63.8, -1, 64, 0.2f},
        {"outside the sharp capture", {{"CaptureSharp", 20.0f}}, 60.3, -1, 60, 0.0f},
        {"inside the tolerance", {{"Tolerance", 20.0f}}, 60.15, -1, 60, 0.0f},
        {"half way through the tolerance", {{"Tolerance", 20.0f}}, 60.3, -1, 60, -0.15f},
        {"beyond twice the tolerance", {{"Tolerance", 20.0f}}, 60.45, -1, 60, -0.45f},
        {"half the amount", {{"Amount", 0.5f}}, 60.3, -1, 60, -0.15f},
        {"melody an octave below the held note", {{"Midi", 2.0f}}, 51.6, 64, 52, 0.4f},
        {"melody in the held note's octave", {{"Midi", 2.0f}}, 58.1, 64, 64, 5.9f},
        {"held notes form the scale", {{"Midi", 1.0f}}, 61.7, 61, 61, -0.7f},
        {"all notes off",
         {{"Note0", 2.0f},
          {"Note2", 2.0f},
          {"Note4", 2.0f},
          {"Note5", 2.0f},
          {"Note7", 2.0f},
          {"Note9", 2.0f},
          {"Note11", 2.0f}},
         60.3,
         -1,
         -1,
         0.0f},
    };
    for (const auto& c : cases)
    {
        auto p = makeCorrection (c.settings);
        if (c.heldNote >= 0)
        {
            // The note-on has to be tracked before the audio, since targets are chosen while
            // rendering. No release follows, so the note stays held to the end.
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, c.heldNote, (juce::uint8)100), 0);
            p->trackMidiNotes (midi);
        }
        // Half a second of steady tone lets detection and retune settle before the getters are
        // read.
        render (*p, sung (c.note, 44100.0, 22050));
        EXPECT_EQ (p->getTargetNote(), c.expectedTarget) << c.name;
        EXPECT_NEAR (p->getCorrection(), c.expectedCorrection, 0.02f) << c.name;
        if (c.expectedTarget >= 0)
        {
            EXPECT_NEAR (p->detectedNoteDisplay.load(), c.note, 0.03) << c.name;
        }
    }
}

TEST (PitchCorrection, TransposeIsTheWholeShiftWithNothingSung)
{
    auto p = makeCorrection ({{"Transpose", 5.0f}});
    // Before any audio there is no correction, so the shift is the transpose alone. Singing 60.3
    // then adds -0.3 and gives 4.7.
    EXPECT_FLOAT_EQ (p->getShiftSemitones(), 5.0f);
    render (*p, sung (60.3, 44100.0, 22050));
    EXPECT_NEAR (p->getShiftSemitones(), 5.0f - 0.3f, 0.02f);
    // Same instance as before: silence must clear the target and let the correction fade, while
    // the transpose stays.
    render (*p, std::vector<float> (22050, 0.0f));
    EXPECT_EQ (p->getTargetNote(), -1) << "five unvoiced hops clear the target";
    EXPECT_NEAR (p->getShiftSemitones(), 5.0f, 0.01f) << "the correction has decayed";
}

TEST (PitchCorrection, AFlatToneComesOutOnItsNoteWithEveryEngine)
{
    for (float engine : {0.0f, 1.0f, 2.0f, 3.0f})
    {
        auto p = makeCorrection ({{"Engine", engine}});
        const auto out = render (*p, sung (64.0 - 0.3, 44100.0, 88200));
        // The search range of 250 to 400 Hz holds both the sung 324 Hz and the wanted 329.6 Hz. An
        // uncorrected tone would thus be found and fail by 30 cents. The first second is skipped.
        const double f = dominantFrequency (out.data() + 44100, 44100, 44100.0, 250.0, 400.0);
        EXPECT_NEAR (centsBetween (f, noteHz (64.0)), 0.0, 2.0) << "engine " << engine;
    }
}

TEST (PitchCorrection, MixZeroIsTheInputAlignedWithTheEngine)
{
    for (float engine : {0.0f, 1.0f})
    {
        auto p = makeCorrection ({{"Engine", engine}, {"Mix", 0.0f}});
        const auto in = makeNoise (22050, 0.3f, 4);
        const auto out = render (*p, in);
        // The dry path must be delayed by the latency of the engine in use, or wet and dry would
        // not line up. The start is left out of the comparison for 2000 samples beyond the
        // latency.
        const int latency = p->getLatencySamples();
        for (int i = latency + 2000; i < 22050; ++i)
            ASSERT_FLOAT_EQ (out[(size_t)i], in[(size_t)(i - latency)]) << "engine " << engine << " at " << i;
    }
}

TEST (PitchCorrection, PolyNotesAreEmptyInMonoAndFollowTheChordInPoly)
{
    auto mono = makeCorrection ({});
    qs::dsp::PolyNoteSnapshot snapshot;
    // The count is preset to 5 so that the zero below can only come from readPolyNotes clearing
    // it.
    snapshot.count = 5;
    EXPECT_TRUE (mono->readPolyNotes (snapshot));
    EXPECT_EQ (snapshot.count, 0);
    EXPECT_EQ (snapshot.notes[0].targetNote, -1);

    auto poly = makeCorrection ({{"Voice", 1.0f}}, 48000.0);
    // One note is 30 cents sharp and the other 30 cents flat, so they need opposite corrections
    // and no single shift could fix both.
    auto in = makeSine (noteHz (60.3), 48000.0, 48000, 0.2f);
    const auto fifth = makeSine (noteHz (66.7), 48000.0, 48000, 0.2f);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] += fifth[i];
    const auto out = render (*poly, in);
    ASSERT_TRUE (poly->readPolyNotes (snapshot));
    // The snapshot lists the notes from low to high here, and the indexing below relies on there
    // being two of them.
    ASSERT_EQ (snapshot.count, 2);
    EXPECT_EQ (snapshot.notes[0].targetNote, 60);
    EXPECT_EQ (snapshot.notes[1].targetNote, 67);
    // Each search window spans about 50 cents to either side, wide enough to find a note left
    // uncorrected at 30 cents.
    for (double note : {60.0, 67.0})
        EXPECT_NEAR (centsBetween (dominantFrequency (out.data() + 24000, 24000, 48000.0,
                                                      noteHz (note) * 0.97, noteHz (note) * 1.03),
                                   noteHz (note)),
                     0.0, 3.0)
            << note;
}

TEST (PitchCorrection, SwitchingToPolyKeepsTheMonoOutputForThePolyLatencyThenFades)
{
    // Both modes have a latency of 480 samples at 48 kHz, so the switch at sample 4800 should
    // leave no trace. A gap, a jump in delay or a fade that does not sum to one would break the
    // comparison.
    auto p = makeCorrection ({{"Mix", 0.0f}}, 48000.0); // both modes then give the delayed input
    const auto in = makeNoise (24000, 0.3f, 9);
    auto left = in, right = in;
    p->processStereo (left.data(), right.data(), 4800);
    p->parameterChanged ("atuneVoice", 1.0f);
    for (int start = 4800; start < 24000; start += 480)
        p->processStereo (left.data() + start, right.data() + start, 480);
    for (int i = 1000; i < 24000; ++i)
        ASSERT_NEAR (left[(size_t)i], in[(size_t)(i - 480)], 1e-4f) << i;
}

namespace
{
// A sine that holds one note and then steps to another without a phase jump.
std::vector<float> stepped (double firstNote, int firstSamples, double secondNote, int secondSamples)
{
    std::vector<float> out;
    double phase = 0.0;
    for (int i = 0; i < firstSamples + secondSamples; ++i)
    {
        out.push_back (0.3f * (float)std::sin (phase));
        // Only the phase increment depends on the note, so the waveform stays continuous when the
        // frequency changes.
        phase += 2.0 * juce::MathConstants<double>::pi * noteHz (i < firstSamples ? firstNote : secondNote) /
                 44100.0;
    }
    return out;
}
} // namespace

TEST (PitchCorrection, HoldSlowsTheRetuneOnALongNote)
{
    // 0.5 s on C4, then 120 ms 30 cents sharp of it: the same target, so the note time runs on.
    float reached[2] = {};
    for (int hold : {0, 1})
    {
        auto p = makeCorrection ({{"Hold", (float)hold}, {"Speed", 20.0f}});
        // The second part lasts 5292 / 44100 = 120 ms, six times the 20 ms retune but little more
        // than half of the 200 ms that hold makes of it.
        render (*p, stepped (60.0, 22050, 60.3, 5292), 256);
        EXPECT_EQ (p->getTargetNote(), 60);
        // Dividing by the full correction of -0.3 turns the result into the share already reached,
        // where 1 is complete.
        reached[hold] = p->getCorrection() / -0.3f;
    }
    EXPECT_GT (reached[0], 0.85f) << "20 ms retune";
    EXPECT_LT (reached[1], 0.5f) << "held: ten times slower";
    // The lower bound shows that a held note is still corrected, just slowly.
    EXPECT_GT (reached[1], 0.05f);
}

TEST (PitchCorrection, AddedVibratoSwingsTheShiftByItsDepthAfterTheOnset)
{
    // A depth of 50 cents swings the shift by 0.5 semitones each way. The input sits exactly on
    // C4, so no correction shifts the centre of the swing.
    auto p = makeCorrection ({{"VibDepth", 50.0f}, {"VibOnset", 0.0f}, {"VibRate", 5.0f}});
    const auto in = sung (60.0, 44100.0, 44100);
    auto left = in, right = in;
    float low = 0.0f, high = 0.0f;
    for (int start = 0; start < 44100; start += 256)
    {
        p->processStereo (left.data() + start, right.data() + start, std::min (256, 44100 - start));
        // The second half of the signal holds 2.5 cycles at 5 Hz, so both extremes occur. One
        // reading every 256 samples gives about 34 per cycle, close enough to catch the peaks.
        if (start > 22050)
        {
            low = std::min (low, p->getShiftSemitones());
            high = std::max (high, p->getShiftSemitones());
        }
    }
    EXPECT_NEAR (high, 0.5f, 0.05f);
    EXPECT_NEAR (low, -0.5f, 0.05f);
}
