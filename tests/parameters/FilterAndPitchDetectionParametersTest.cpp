/*
 * Checks the five filter instances, which share one table of six parameters, and the pitch
 * detection group, whose key and scale choices must match the lists that the DSP code supplies.
 * Ranges, defaults, group order, display texts and typed input go through the shared expectation
 * helpers.
 */
#include <gtest/gtest.h>

#include "dsp/voice/ScaleTables.h"
#include "parameters/ParameterExpectations.h"

using namespace qs::test;

TEST (FilterParameters, EveryFilterInstanceHasItsSixParameters)
{
    const std::pair<const char*, const char*> filters[] = {
        {"flt0", "FLT0"}, {"flt1", "FLT1"}, {"flt2", "FLT2"}, {"flt3", "FLT3"}, {"flt4", "FLT4"}};
    for (const auto& [prefix, head] : filters)
    {
        // Copying the prefix and heading into juce::String lets the lambdas below join them with
        // plain literals; the results are new strings, not views into these two.
        const juce::String p (prefix), h (head);
        EXPECT_EQ (idsOfGroup (p), (juce::StringArray{p + "HPFFreq", p + "LPFFreq", p + "FilterQ",
                                                      p + "MidFreq", p + "MidGain", p + "Enabled"}));
        const auto id = [&] (const char* suffix) { return p + suffix; };
        const auto name = [&] (const char* label) { return h + label; };
        // Holds the built ids in the same order as the names and specs, which are matched by
        // index. Both arrays must outlive the specs, since those keep only raw pointers to the
        // text.
        const juce::String ids[] = {id ("HPFFreq"), id ("LPFFreq"), id ("FilterQ"),
                                    id ("MidFreq"), id ("MidGain"), id ("Enabled")};
        const juce::String names[] = {name (" HPF Freq"), name (" LPF Freq"), name (" Filter Q"),
                                      name (" Mid Freq"), name (" Mid Gain"), name (" Enabled")};
        const ParameterSpec specs[] = {
            {ids[0].toRawUTF8(), names[0].toRawUTF8(), Kind::floating, 20, 20000, 20, 1, 0.3f},
            {ids[1].toRawUTF8(), names[1].toRawUTF8(), Kind::floating, 20, 20000, 20000, 1, 0.3f},
            {ids[2].toRawUTF8(), names[2].toRawUTF8(), Kind::floating, 0.5f, 10, 0.707f},
            {ids[3].toRawUTF8(), names[3].toRawUTF8(), Kind::floating, 20, 20000, 1000, 1, 0.3f, "Hz"},
            {ids[4].toRawUTF8(), names[4].toRawUTF8(), Kind::floating, -18, 18, 0, 0, 1, "dB"},
            {ids[5].toRawUTF8(), names[5].toRawUTF8(), Kind::toggle, 0, 1, 0},
        };
        for (const auto& spec : specs)
            expectParameter (spec);
    }
}

TEST (FilterParameters, ValueTextsAndTypedTexts)
{
    // The frequency text changes form at 1000: 999 stays "999 Hz" while 1000 becomes "1.00 kHz".
    // The high-pass frequency has no unit in its spec and shows a bare "250".
    for (const auto& c :
         {TextCase{"flt3MidFreq", 999, "999 Hz"}, TextCase{"flt3MidFreq", 1000, "1.00 kHz"},
          TextCase{"flt0MidFreq", 12500, "12.50 kHz"}, TextCase{"flt3MidGain", -18, "-18.0 dB"},
          TextCase{"flt2FilterQ", 0.707f, "0.71"}, TextCase{"flt1HPFFreq", 250, "250"}})
        expectText (c);

    // An upper-case K counts as a factor of a thousand, so "1.2K" gives 1200, while a number
    // without a unit is taken as hertz.
    for (const auto& c : {TypedCase{"flt3MidFreq", "1.2K", 1200}, TypedCase{"flt3MidFreq", "800", 800},
                          TypedCase{"flt4MidGain", "-6.5 dB", -6.5f}})
        expectTyped (c);
}

TEST (PitchDetectionParameters, SharedDetectionChoices)
{
    auto expected = juce::StringArray{"pitchRange", "pitchDetector", "pitchKey", "pitchScale"};
    // Appends pitchNote0 to pitchNote11 after the four shared choices, the order in which the
    // group must list them. Note 1 is named C# and note 11 B, so the numbering goes up in
    // semitones from C.
    for (int n = 0; n < 12; ++n)
        expected.add ("pitchNote" + juce::String (n));
    EXPECT_EQ (idsOfGroup ("pitchDetection"), expected);

    for (const auto& spec :
         {ParameterSpec{"pitchRange", "Pitch Detection Range", Kind::choice, 0, 2, 0},
          ParameterSpec{"pitchDetector", "Pitch Detection Detector", Kind::choice, 0, 1, 0},
          ParameterSpec{"pitchKey", "Pitch Detection Key", Kind::choice, 0, 11, 0},
          ParameterSpec{"pitchScale", "Pitch Detection Scale", Kind::choice, 0, 14, 0},
          ParameterSpec{"pitchNote1", "Pitch Detection Note C#", Kind::choice, 0, 2, 0},
          ParameterSpec{"pitchNote11", "Pitch Detection Note B", Kind::choice, 0, 2, 0}})
        expectParameter (spec);

    expectChoices ("pitchRange", {"Wide", "Low", "High"});
    expectChoices ("pitchDetector", {"YIN", "MPM"});
    // Comparing with the DSP lists rather than copied literals makes a change to only one side
    // show up, where it would otherwise shift what a stored choice index selects.
    expectChoices ("pitchKey", qs::dsp::getKeyChoices());
    expectChoices ("pitchScale", qs::dsp::getScaleNames());
    expectChoices ("pitchNote0", {"Scale", "On", "Off"});
}
