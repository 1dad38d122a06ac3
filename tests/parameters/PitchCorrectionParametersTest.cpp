/*
 * Checks pitch correction, whose parameters are split over two groups, from their order through
 * ranges and choices to the texts in both directions. The range table covers all 19 identifiers of
 * the two groups. One skewed range is also checked at its midpoint, and the text tests cover unit
 * changes, signs and rounding, where showing a value and typing it back may differ.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterExpectations.h"
#include "parameters/ParameterHost.h"

#include <cmath>

using namespace qs::test;

TEST (PitchCorrectionParameters, TwoGroupsInTableOrder)
{
    EXPECT_EQ (idsOfGroup ("atune"),
               (juce::StringArray{"atuneEnabled", "atuneEngine", "atuneMidi", "atuneSpeed", "atuneAmount",
                                  "atuneTolerance", "atuneHold", "atuneTranspose", "atuneFormant",
                                  "atuneNatural", "atuneVibRate", "atuneVibDepth", "atuneVibOnset"}));
    // "atuneVoice" is the identifier of this group and also of its first parameter; idsOfGroup
    // matches the group and findParameter the parameter.
    EXPECT_EQ (idsOfGroup ("atuneVoice"),
               (juce::StringArray{"atuneVoice", "atuneMix", "atunePolyHarmonics", "atunePolyLowLimit",
                                  "atuneCaptureFlat", "atuneCaptureSharp"}));
}

TEST (PitchCorrectionParameters, RangesAndDefaults)
{
    // JUCE maps a value to its share of the range raised to the skew. To put 150 in the middle of
    // 20 to 1000, its share (150 - 20) / (1000 - 20) = 130 / 980 must become 0.5, so the skew is
    // log(0.5) / log(130 / 980), about 0.343.
    const auto lowLimitSkew = (float)(std::log (0.5) / std::log (130.0 / 980.0));
    // The capture limits meet at 0: flat runs from -50 to 0 and sharp from 0 to 50, and each
    // defaults to its outer end, so the widest capture is the starting point.
    for (const auto& spec :
         {ParameterSpec{"atuneEnabled", "Pitch Correction Enabled", Kind::toggle, 0, 1, 0},
          ParameterSpec{"atuneEngine", "Pitch Correction Engine", Kind::choice, 0, 3, 0},
          ParameterSpec{"atuneMidi", "Pitch Correction MIDI", Kind::choice, 0, 2, 0},
          ParameterSpec{"atuneSpeed", "Pitch Correction Speed", Kind::floating, 0, 400, 20, 0.1f, 0.4f, "ms"},
          ParameterSpec{"atuneAmount", "Pitch Correction Amount", Kind::floating, 0, 1, 1},
          ParameterSpec{"atuneTolerance", "Pitch Correction Tolerance", Kind::floating, 0, 50, 0, 0.1f},
          ParameterSpec{"atuneHold", "Pitch Correction Hold", Kind::floating, 0, 1, 0},
          ParameterSpec{"atuneTranspose", "Pitch Correction Transpose", Kind::integer, -12, 12, 0},
          ParameterSpec{"atuneFormant", "Pitch Correction Preserve Formants", Kind::floating, 0, 1, 0},
          ParameterSpec{"atuneNatural", "Pitch Correction Natural Vibrato", Kind::floating, 0, 1, 0},
          ParameterSpec{"atuneVibRate", "Pitch Correction Vibrato Rate", Kind::floating, 0.5f, 10, 5.5f,
                        0.01f},
          ParameterSpec{"atuneVibDepth", "Pitch Correction Vibrato Depth", Kind::floating, 0, 100, 0, 0.1f},
          ParameterSpec{"atuneVibOnset", "Pitch Correction Vibrato Onset Delay", Kind::floating, 0, 1000, 250,
                        1, 1, "ms"},
          ParameterSpec{"atuneVoice", "Pitch Correction Voice", Kind::choice, 0, 1, 0},
          ParameterSpec{"atuneMix", "Pitch Correction Mix", Kind::floating, 0, 1, 1},
          ParameterSpec{"atunePolyHarmonics", "Pitch Correction Poly Harmonics", Kind::integer, 1, 16, 8},
          ParameterSpec{"atunePolyLowLimit", "Pitch Correction Poly Low Limit", Kind::floating, 20, 1000, 50,
                        1, lowLimitSkew},
          ParameterSpec{"atuneCaptureFlat", "Pitch Correction Capture Flat", Kind::floating, -50, 0, -50,
                        0.1f},
          ParameterSpec{"atuneCaptureSharp", "Pitch Correction Capture Sharp", Kind::floating, 0, 50, 50,
                        0.1f}})
        expectParameter (spec);

    // The index ranges in the table follow from these lists: four engines give 0 to 3, three MIDI
    // modes 0 to 2 and two voices 0 to 1.
    expectChoices ("atuneEngine", {"Peaks", "PSOLA", "Resample", "Smooth"});
    expectChoices ("atuneMidi", {"Off", "Scale", "Melody"});
    expectChoices ("atuneVoice", {"Mono", "Poly"});

    const auto* lowLimit = findParameter ("atunePolyLowLimit");
    ASSERT_NE (lowLimit, nullptr);
    // Confirms the skew by its effect: half of the travel lands on 150. The margin of 0.5 is half
    // of the parameter's step of 1.
    EXPECT_NEAR (lowLimit->convertFrom0to1 (0.5f), 150.0f, 0.5f);
}

TEST (PitchCorrectionParameters, ValueTexts)
{
    // Whole times drop their decimals while 5.3 keeps two, and 1000 ms moves up to "1.00 s". Cents
    // are rounded, so 12.3 shows "12 c" and -0.4 shows "0 c" without a minus sign. Positive
    // capture and transpose values carry a plus, but zero does not.
    for (const auto& c :
         {TextCase{"atuneSpeed", 20, "20 ms"}, TextCase{"atuneSpeed", 5.3f, "5.30 ms"},
          TextCase{"atuneAmount", 1, "1.00"}, TextCase{"atuneVibRate", 5.5f, "5.50 Hz"},
          TextCase{"atuneVibOnset", 250, "250 ms"}, TextCase{"atuneVibOnset", 1000, "1.00 s"},
          TextCase{"atuneMix", 1, "1.00"}, TextCase{"atunePolyLowLimit", 50, "50 Hz"},
          TextCase{"atunePolyLowLimit", 1000, "1.00 kHz"}, TextCase{"atuneCaptureFlat", -50, "-50 c"},
          TextCase{"atuneCaptureSharp", 50, "+50 c"}, TextCase{"atuneCaptureFlat", -0.4f, "0 c"},
          TextCase{"atuneTolerance", 12.3f, "12 c"}, TextCase{"atuneVibDepth", 12.3f, "12 c"},
          TextCase{"atuneTranspose", -12, "-12 st"}, TextCase{"atuneTranspose", 0, "0 st"},
          TextCase{"atuneTranspose", 12, "+12 st"}})
        expectText (c);
}

TEST (PitchCorrectionParameters, TypedTextsReadBackWhatIsShown)
{
    // A unit in the text scales the number, so "0.2 s" gives 200 ms and "1k" gives 1000, while a
    // bare number is taken in the parameter's own unit. A leading plus, even after a space, must
    // be accepted because transpose shows one. Rounded texts read back rounded: a tolerance of
    // 12.3 shows "12 c", which returns 12.
    for (const auto& c :
         {TypedCase{"atuneSpeed", "0.2 s", 200}, TypedCase{"atuneSpeed", "200 ms", 200},
          TypedCase{"atuneSpeed", "200", 200}, TypedCase{"atunePolyLowLimit", "1k", 1000},
          TypedCase{"atuneTranspose", "+7 st", 7}, TypedCase{"atuneTranspose", " +12", 12},
          TypedCase{"atuneTranspose", "-5 st", -5}, TypedCase{"atuneTranspose", "0 st", 0},
          TypedCase{"atuneCaptureSharp", "+20 c", 20}, TypedCase{"atuneTolerance", "12 c", 12}})
        expectTyped (c);
}
