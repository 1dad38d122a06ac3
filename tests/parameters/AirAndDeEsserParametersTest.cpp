/*
 * Checks the ids, ranges, defaults and texts of two parameter groups, "air" and "deess". For each
 * group, one test compares the ordered id list, passes a table of specs to expectParameter and
 * checks the choice texts. The other test sends value-to-text cases through expectText and
 * text-to-value cases through expectTyped. The comparing is left to these helpers, so a deliberate
 * change to a parameter is mirrored by editing its table row here.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterExpectations.h"
#include "parameters/ParameterHost.h"

#include <cmath>

using namespace qs::test;

namespace
{
// Solves the juce::NormalisableRange mapping, value = start + (end - start) * p^(1 / skew), for
// the skew that puts p = 0.5 on the centre. For 700 to 12000 with centre 3000 the ratio is 2300 /
// 11300 = 0.204, which gives a skew of about 0.435. The centre must lie strictly between start and
// end, or the logarithm yields no usable skew.
float skewFor (double start, double end, double centre)
{
    return (float)(std::log (0.5) / std::log ((centre - start) / (end - start)));
}
} // namespace

TEST (AirParameters, ANewExciterIsOffWithTightShape)
{
    // The comparison covers order as well as content, so moving a parameter within its group fails
    // here. The extra parentheses keep the preprocessor from splitting the braced list at its
    // commas into several macro arguments.
    EXPECT_EQ (idsOfGroup ("air"),
               (juce::StringArray{"airEnabled", "airShape", "airListen", "airFrequency", "airQ", "airDrive",
                                  "airEvenOdd", "airDensity", "airHighCut", "airHarmonics", "airAirFreq",
                                  "airAirGain", "airDynamics", "airDynThreshold", "airDeEss"}));

    // After the kind, the numbers are minimum, maximum, default, interval and skew, followed by
    // the unit. Fields are filled by position, so a row with a unit has to spell out interval and
    // skew first, as airDrive does with 0.1 and 1.
    for (const auto& spec :
         {ParameterSpec{"airEnabled", "Air Enabled", Kind::toggle, 0, 1, 0},
          ParameterSpec{"airShape", "Air Shape", Kind::choice, 0, 1, 0},
          ParameterSpec{"airListen", "Air Listen", Kind::choice, 0, 1, 0},
          ParameterSpec{"airFrequency", "Air Exciter Frequency", Kind::floating, 700, 12000, 3500, 0,
                        skewFor (700, 12000, 3000)},
          ParameterSpec{"airQ", "Air Exciter Q", Kind::floating, 0.5f, 2.5f, 0.9f, 0.01f},
          ParameterSpec{"airDrive", "Air Exciter Drive", Kind::floating, 0, 24, 6, 0.1f, 1, "dB"},
          ParameterSpec{"airEvenOdd", "Air Even/Odd Harmonics", Kind::floating, -1, 1, -0.3f, 0.01f},
          ParameterSpec{"airDensity", "Air Exciter Density", Kind::floating, 0, 1, 0.6f},
          ParameterSpec{"airHighCut", "Air Exciter High Cut", Kind::floating, 8000, 20000, 16000, 0,
                        skewFor (8000, 20000, 13000)},
          ParameterSpec{"airHarmonics", "Air Harmonics Level", Kind::floating, -60, 0, -18, 0.1f},
          ParameterSpec{"airAirFreq", "Air Shelf Frequency", Kind::floating, 2000, 40000, 10000, 0,
                        skewFor (2000, 40000, 10000)},
          ParameterSpec{"airAirGain", "Air Shelf Gain", Kind::floating, 0, 15, 3, 0.1f, 1, "dB"},
          ParameterSpec{"airDynamics", "Air Dynamic Air", Kind::floating, 0, 1, 0.5f},
          ParameterSpec{"airDynThreshold", "Air Dynamic Threshold", Kind::floating, -30, 0, -12, 0.1f, 1,
                        "dB"},
          ParameterSpec{"airDeEss", "Air De-ess", Kind::floating, 0, 1, 0.7f}})
        expectParameter (spec);

    // A choice parameter's value is an index into these texts. The default 0 in the table
    // therefore means "Tight", and swapping the texts would change what a new exciter does without
    // changing any number.
    expectChoices ("airShape", {"Tight", "Diffuse"});
    expectChoices ("airListen", {"Off", "Added"});

    // Reads the middle of the travel back from the real parameter, which ties the skew to the
    // centre it was derived from. The null check is an ASSERT because it must leave the test
    // before the pointer is used.
    for (const auto* id : {"airFrequency", "airHighCut"})
    {
        const auto* parameter = findParameter (id);
        ASSERT_NE (parameter, nullptr);
        // Wrapping the id in juce::String compares characters, where two plain char pointers would
        // compare addresses. The tolerance of half a hertz leaves room for float rounding in the
        // skew.
        EXPECT_NEAR (parameter->convertFrom0to1 (0.5f), juce::String (id) == "airFrequency" ? 3000 : 13000,
                     0.5f);
    }
}

TEST (AirParameters, ValueTextsAndTheirOffPosition)
{
    // With an interval of 0.1, -59.9 is one step above the bottom of airHarmonics and still shows
    // "off", so the text is not tied to the exact end of the range.
    for (const auto& c :
         {TextCase{"airHarmonics", -60, "off"}, TextCase{"airHarmonics", -59.9f, "off"},
          TextCase{"airHarmonics", -18, "-18.0 dB"}, TextCase{"airDrive", 6, "6.0 dB"},
          TextCase{"airAirFreq", 10000, "10.00 kHz"}, TextCase{"airAirFreq", 40000, "40.00 kHz"},
          TextCase{"airFrequency", 3500, "3.50 kHz"}, TextCase{"airEvenOdd", -0.3f, "-0.30"}})
        expectText (c);

    // "off" reads back as the off end of the range, not as 0 dB.
    for (const auto& c : {TypedCase{"airHarmonics", "off", -60}, TypedCase{"airHarmonics", " OFF ", -60},
                          TypedCase{"airHarmonics", "-18.0 dB", -18}, TypedCase{"airAirFreq", "12k", 12000}})
        expectTyped (c);
}

TEST (DeEsserParameters, ANewDeEsserIsOffInRelativeSplitMode)
{
    EXPECT_EQ (idsOfGroup ("deess"),
               (juce::StringArray{"deessEnabled", "deessMode", "deessReduction", "deessListen",
                                  "deessFrequency", "deessHighCut", "deessThreshold", "deessRatio",
                                  "deessKnee", "deessRange", "deessAttack", "deessHold", "deessRelease",
                                  "deessLookahead", "deessSensitivity", "deessMix"}));

    for (const auto& spec :
         {ParameterSpec{"deessEnabled", "De-esser Enabled", Kind::toggle, 0, 1, 0},
          ParameterSpec{"deessMode", "De-esser Mode", Kind::choice, 0, 2, 0},
          ParameterSpec{"deessReduction", "De-esser Reduction", Kind::choice, 0, 3, 0},
          ParameterSpec{"deessListen", "De-esser Listen", Kind::choice, 0, 2, 0},
          ParameterSpec{"deessFrequency", "De-esser Frequency", Kind::floating, 2000, 16000, 5500, 1, 0.3f},
          ParameterSpec{"deessHighCut", "De-esser High Cut", Kind::floating, 4000, 20000, 20000, 1, 0.3f},
          ParameterSpec{"deessThreshold", "De-esser Threshold", Kind::floating, -60, 20, 0, 0, 1, "dB"},
          ParameterSpec{"deessRatio", "De-esser Ratio", Kind::floating, 1.5f, 20, 4},
          ParameterSpec{"deessKnee", "De-esser Knee", Kind::floating, 0, 12, 6, 0, 1, "dB"},
          ParameterSpec{"deessRange", "De-esser Range", Kind::floating, 0, 24, 6, 0, 1, "dB"},
          ParameterSpec{"deessAttack", "De-esser Attack", Kind::floating, 0.02f, 10, 0.5f, 0.01f, 0.4f, "ms"},
          ParameterSpec{"deessHold", "De-esser Hold", Kind::floating, 0, 50, 10, 0, 1, "ms"},
          ParameterSpec{"deessRelease", "De-esser Release", Kind::floating, 10, 300, 60, 0.1f, 0.5f, "ms"},
          ParameterSpec{"deessLookahead", "De-esser Lookahead", Kind::floating, 0, 10, 0, 0, 1, "ms"},
          ParameterSpec{"deessSensitivity", "De-esser Sensitivity", Kind::floating, 0, 1, 0.5f},
          ParameterSpec{"deessMix", "De-esser Mix", Kind::floating, 0, 1, 1}})
        expectParameter (spec);

    // The highest index is one less than the number of texts: four reductions go with the range 0
    // to 3 in the table. Index 0 gives Relative mode and Split reduction for a new de-esser.
    expectChoices ("deessMode", {"Relative", "Absolute", "Uniform"});
    expectChoices ("deessReduction", {"Split", "Wide", "Bell", "Shelf"});
    expectChoices ("deessListen", {"Off", "Sidechain", "Delta"});
}

TEST (DeEsserParameters, HighCutShowsOffAtItsTopAndReadsItsTextsBack)
{
    // 19899 sits just 101 below the top and must still show a number, which keeps "off" confined
    // to the last stretch of the range.
    for (const auto& c :
         {TextCase{"deessHighCut", 20000, "off"}, TextCase{"deessHighCut", 19899, "19.90 kHz"},
          TextCase{"deessHighCut", 4000, "4.00 kHz"}, TextCase{"deessRatio", 4, "4.00:1"},
          TextCase{"deessAttack", 0.5f, "0.50 ms"}, TextCase{"deessRelease", 60, "60 ms"},
          TextCase{"deessFrequency", 5500, "5.50 kHz"}})
        expectText (c);

    // Text keeps two decimals of a kilohertz, so "19.90 kHz" reads back as 19900 and not as the
    // 19899 that shows the same text. A "k" multiplies by 1000, while a bare "8000" is taken as it
    // stands.
    for (const auto& c :
         {TypedCase{"deessHighCut", "off", 20000}, TypedCase{"deessHighCut", "19.90 kHz", 19900},
          TypedCase{"deessHighCut", "12.5k", 12500}, TypedCase{"deessHighCut", "8000", 8000},
          TypedCase{"deessAttack", "2 ms", 2}})
        expectTyped (c);
}
