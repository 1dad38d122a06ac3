// The tuner's mono and poly readings through the whole processor, and its settings.
#include "processor/ProcessorTestRig.h"
#include "processor/QsEffectAudioProcessor.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

namespace
{
// Plays half a second of a sine in five pieces of 0.1 s, with one analysis after each, and returns
// the reading left by the last. At 48000 Hz that is five renders of 4800 samples, so the tuner
// gets several passes over a steady tone. The reference and the tuner switch are set before any
// sound is played.
qs::dsp::TunerReading monoReadingOf (float frequency, float reference, double rate = 48000.0)
{
    qs::test::ProcessorRig rig (rate, 512);
    rig.set ("tunerBaseFrequency", reference);
    rig->setTunerEnabled (true);
    const auto signal = qs::test::makeSine (frequency, rate, (int)(rate * 0.5), 0.5f);
    for (int i = 0; i < 5; ++i)
    {
        rig.render (std::vector<float> (signal.begin() + i * (int)(rate * 0.1),
                                        signal.begin() + (i + 1) * (int)(rate * 0.1)),
                    512);
        rig->analyseTuner();
    }
    return rig->getTuner().getReading();
}
} // namespace

TEST (Tuner, ASineIsNamedWithItsDeviationFromTheReference)
{
    struct Case
    {
        float frequency, reference;
        const char* name;
        int octave;
        float cents;
        double rate;
    };
    // The second row follows from the reference: 1200 * log2 (440 / 442) = -7.85 cents, still
    // nearest to A. The C and E frequencies are rounded to two decimals, which the tolerance of
    // one cent below absorbs.
    const Case cases[] = {
        {440.0f, 440.0f, "A", 4, 0.0f, 48000.0},
        {440.0f, 442.0f, "A", 4, -7.85f, 48000.0},
        {261.63f, 440.0f, "C", 4, 0.0f, 96000.0},
        {82.41f, 440.0f, "E", 2, 0.0f, 44100.0},
    };
    for (const auto& c : cases)
    {
        const auto reading = monoReadingOf (c.frequency, c.reference, c.rate);
        ASSERT_TRUE (reading.valid) << c.frequency;
        EXPECT_EQ (reading.noteName, c.name);
        EXPECT_EQ (reading.octave, c.octave);
        EXPECT_NEAR (reading.cents, c.cents, 1.0f) << c.frequency;
    }
    EXPECT_FALSE (monoReadingOf (6000.0f, 440.0f).valid) << "above 5 kHz";
}

TEST (Tuner, SilenceClearsTheMonoReadingAndOutputIsSilentWhileOn)
{
    qs::test::ProcessorRig rig;
    rig->setTunerEnabled (true);
    // The peak must be exactly zero, not merely low: with the tuner on, the processor mutes the
    // tone it is measuring.
    const auto out = rig.render (qs::test::makeSine (440.0, 48000.0, 24000, 0.5f), 512);
    EXPECT_EQ (qs::test::peakOf (out.getReadPointer (0), 24000), 0.0f);
    rig->analyseTuner();
    rig->analyseTuner();
    EXPECT_TRUE (rig->getTuner().getReading().valid);
    // Half a second of silence followed by one analysis must take back the valid reading; the last
    // note may not linger.
    rig.render (std::vector<float> (24000, 0.0f), 512);
    rig->analyseTuner();
    EXPECT_FALSE (rig->getTuner().getReading().valid);
}

TEST (Tuner, PolyModeReadsEveryStringOfAChord)
{
    qs::test::ProcessorRig rig;
    rig->setTunerEnabled (true);
    rig->setTunerPolyphonic (true);
    // A standard six-string chord, each string a few cents off: +5, -5, +10, 0, -10, +3.
    const int notes[] = {40, 45, 50, 55, 59, 64};
    const float offsets[] = {5, -5, 10, 0, -10, 3};
    std::vector<float> chord (48000, 0.0f);
    for (int s = 0; s < 6; ++s)
    {
        // Equal temperament around note 69 = 440 Hz, with the offset added as hundredths of a
        // semitone. The second string is note 45 at -5 cents: 440 * 2^(-24.05 / 12) = 109.68 Hz.
        const auto f = 440.0 * std::pow (2.0, (notes[s] - 69 + offsets[s] / 100.0) / 12.0);
        // Six tones of amplitude 0.1 add up to 0.6 at most, so the chord stays below full scale.
        const auto tone = qs::test::makeSine (f, 48000.0, 48000, 0.1f);
        for (size_t i = 0; i < chord.size(); ++i)
            chord[i] += tone[i];
    }
    rig.render (chord, 512);
    rig->analyseTuner();
    const auto reading = rig->getTuner().getPolyReading();
    // No tuning was set, so the six notes expected here also pin the tuning a new processor starts
    // with.
    ASSERT_EQ (reading.stringCount, 6);
    EXPECT_TRUE (reading.anyDetected);
    for (int s = 0; s < 6; ++s)
    {
        EXPECT_EQ (reading.strings[(size_t)s].note, notes[s]);
        EXPECT_TRUE (reading.strings[(size_t)s].detected) << s;
        EXPECT_NEAR (reading.strings[(size_t)s].cents, offsets[s], 2.0f) << s;
    }
}

TEST (Tuner, StoredTuningIsLimitedWhenRead)
{
    qs::test::ProcessorRig rig;
    qs::dsp::TunerSettings settings;
    // Each value lies just or far outside its range, and the reads below show the limits: 999
    // becomes 20, capo 13 becomes 12, three strings become four and note 200 becomes 127.
    settings.tuning = 999;
    settings.capo = 13;
    settings.customStringCount = 3;
    settings.customNotes[0] = 200;
    rig->setTunerCustomNote (settings);
    auto read = rig->getTunerTuning();
    EXPECT_EQ (read.tuning, 20) << "the custom tuning";
    EXPECT_EQ (read.capo, 12);
    EXPECT_EQ (read.customStringCount, 4);
    EXPECT_EQ (read.customNotes[0], 127);
    // The other end of the string count: 9 is read as 8, and the note list built from the settings
    // has the same length.
    settings.customStringCount = 9;
    rig->setTunerCustomNote (settings);
    EXPECT_EQ (rig->getTunerTuning().customStringCount, 8);
    EXPECT_EQ (qs::dsp::getTuningNotes (rig->getTunerTuning()).size(), 8u);
    EXPECT_FALSE (rig->isTunerPolyphonic());
}

TEST (Tuner, AStoredTuningOfTheFirstTableReadsAsTheSameTuning)
{
    // Lets the callback fill one processor, saves it and loads the state into a second one, so
    // every expectation below sees a tuning that went through a save and a load.
    const auto restored = [] (const std::function<void (QsEffectAudioProcessor&)>& store)
    {
        QsEffectAudioProcessor source;
        store (source);
        juce::MemoryBlock state;
        source.getStateInformation (state);
        auto target = std::make_unique<QsEffectAudioProcessor>();
        target->setStateInformation (state.getData(), (int)state.getSize());
        return target;
    };
    // What a build with the eleven-row table stored: the index alone.
    const auto firstTable = [&restored] (int index)
    {
        return restored (
            [index] (QsEffectAudioProcessor& p)
            {
                // Written straight into the properties, not through setTunerCustomNote as in the
                // last case below. The two routes must stay distinguishable: index 6 stored here
                // reads as 16, index 6 stored there stays 6.
                p.editorViewProperties.set ("tunerTuning", index);
                p.editorViewProperties.set ("tunerCapo", 1);
            });
    };

    auto bass = firstTable (6); // "Bass 4 String"
    EXPECT_EQ (bass->getTunerTuning().tuning, 16);
    // The capo of 1 is already in these notes: the open strings 28, 33, 38, 43 each raised by a
    // semitone.
    EXPECT_EQ (qs::dsp::getTuningNotes (bass->getTunerTuning()), (std::vector<int>{29, 34, 39, 44}));
    // Stored again and read again, it stays where it is.
    auto again = restored (
        [&bass] (QsEffectAudioProcessor& p)
        {
            juce::MemoryBlock state;
            bass->getStateInformation (state);
            p.setStateInformation (state.getData(), (int)state.getSize());
        });
    EXPECT_EQ (again->getTunerTuning().tuning, 16);

    auto ukulele = firstTable (8);
    const auto read = ukulele->getTunerTuning();
    // Index 8 comes back as the custom tuning, 20, and its strings travel as custom notes: 67, 60,
    // 64, 69, raised by the capo to the values below.
    EXPECT_EQ (read.tuning, 20);
    EXPECT_EQ (read.capo, 1);
    EXPECT_EQ (qs::dsp::getTuningNotes (read), (std::vector<int>{68, 61, 65, 70}));
    // The eleven rows had the indices 0 to 10, so 11 is the entry after them.
    EXPECT_EQ (firstTable (11)->getTunerTuning().tuning, 20) << "the first table's custom";

    // A tuning set in this build keeps its index.
    auto drop = restored (
        [] (QsEffectAudioProcessor& p)
        {
            qs::dsp::TunerSettings settings;
            settings.tuning = 6; // "Guitar: Open D (DADF#AD)"
            p.setTunerCustomNote (settings);
        });
    EXPECT_EQ (drop->getTunerTuning().tuning, 6);
}
