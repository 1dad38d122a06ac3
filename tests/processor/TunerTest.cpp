// The tuner's mono and poly readings through the whole processor, and its settings.
#include "processor/ProcessorTestRig.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

namespace
{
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
    const auto out = rig.render (qs::test::makeSine (440.0, 48000.0, 24000, 0.5f), 512);
    EXPECT_EQ (qs::test::peakOf (out.getReadPointer (0), 24000), 0.0f);
    rig->analyseTuner();
    rig->analyseTuner();
    EXPECT_TRUE (rig->getTuner().getReading().valid);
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
        const auto f = 440.0 * std::pow (2.0, (notes[s] - 69 + offsets[s] / 100.0) / 12.0);
        const auto tone = qs::test::makeSine (f, 48000.0, 48000, 0.1f);
        for (size_t i = 0; i < chord.size(); ++i)
            chord[i] += tone[i];
    }
    rig.render (chord, 512);
    rig->analyseTuner();
    const auto reading = rig->getTuner().getPolyReading();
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
    settings.tuning = 999;
    settings.capo = 13;
    settings.customStringCount = 3;
    settings.customNotes[0] = 200;
    rig->setTunerCustomNote (settings);
    auto read = rig->getTunerTuning();
    EXPECT_EQ (read.tuning, (int)qs::dsp::getTuningTable().size()) << "the custom tuning";
    EXPECT_EQ (read.capo, 12);
    EXPECT_EQ (read.customStringCount, 4);
    EXPECT_EQ (read.customNotes[0], 127);
    settings.customStringCount = 9;
    rig->setTunerCustomNote (settings);
    EXPECT_EQ (rig->getTunerTuning().customStringCount, 8);
    EXPECT_EQ (qs::dsp::getTuningNotes (rig->getTunerTuning()).size(), 8u);
    EXPECT_FALSE (rig->isTunerPolyphonic());
}
