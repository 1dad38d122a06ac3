/*
 * Pins the vocoder ("voc") and doubler ("dbl") groups: ids in order, definitions, choice lists and
 * texts. Both tests also check what a control gives at its halfway position, which ties the skew
 * in the table to an actual value. The note names come from the dsp code's own list, so parameter
 * and scale tables cannot drift apart unnoticed.
 */
#include <gtest/gtest.h>

#include "dsp/voice/ScaleTables.h"
#include "parameters/ParameterExpectations.h"
#include "parameters/ParameterHost.h"

#include <cmath>

using namespace qs::test;

TEST (VocoderParameters, ANewVocoderIsOffOnTheVoiceCarrier)
{
    EXPECT_EQ (idsOfGroup ("voc"),
               (juce::StringArray{"vocEnabled", "vocMode", "vocCarrier", "vocNote", "vocOctave", "vocChord",
                                  "vocBands", "vocRelease", "vocFormant", "vocUnvoiced", "vocSibilance",
                                  "vocDetune", "vocMix"}));

    // This skew puts 40 ms at the middle of the 5 to 200 ms range. 40 lies 35 above the minimum in
    // a span of 195, and JUCE maps position p to 5 + 195 * p^(1/skew). Solving for 40 at p = 0.5
    // gives log (0.5) / log (35/195), about 0.40.
    const auto releaseSkew = (float)(std::log (0.5) / std::log (35.0 / 195.0));
    // The 0 before releaseSkew is the step: the release is continuous and does not snap, but the
    // column must be filled to reach the skew and label.
    for (const auto& spec :
         {ParameterSpec{"vocEnabled", "Vocoder Enabled", Kind::toggle, 0, 1, 0},
          ParameterSpec{"vocMode", "Vocoder Mode", Kind::choice, 0, 2, 0},
          ParameterSpec{"vocCarrier", "Vocoder Carrier", Kind::choice, 0, 3, 0},
          ParameterSpec{"vocNote", "Vocoder Note", Kind::choice, 0, 11, 0},
          ParameterSpec{"vocOctave", "Vocoder Octave", Kind::integer, 1, 6, 3},
          ParameterSpec{"vocChord", "Vocoder Chord", Kind::choice, 0, 5, 0},
          ParameterSpec{"vocBands", "Vocoder Bands", Kind::integer, 8, 32, 16},
          ParameterSpec{"vocRelease", "Vocoder Release", Kind::floating, 5, 200, 25, 0, releaseSkew, "ms"},
          ParameterSpec{"vocFormant", "Vocoder Formant", Kind::floating, -1, 1, 0},
          ParameterSpec{"vocUnvoiced", "Vocoder Unvoiced", Kind::floating, 0, 1, 0.5f},
          ParameterSpec{"vocSibilance", "Vocoder Sibilance", Kind::floating, 0, 1, 0.5f},
          ParameterSpec{"vocDetune", "Vocoder Detune", Kind::floating, 0, 30, 8},
          ParameterSpec{"vocMix", "Vocoder Mix", Kind::floating, 0, 1, 1}})
        expectParameter (spec);

    expectChoices ("vocMode", {"Vocoder", "Talkbox", "Robot"});
    expectChoices ("vocCarrier", {"Voice", "Note", "Chord", "Noise"});
    // The vocNote range 0 to 11 requires this list to hold twelve names; a change to the list has
    // to be matched by the range.
    expectChoices ("vocNote", qs::dsp::getNoteChoices());
    expectChoices ("vocChord", {"Major", "Minor", "Sus4", "7", "Maj7", "Min7"});

    const auto* release = findParameter ("vocRelease");
    // The pointer is used on the next line, so a missing parameter has to end the test here.
    ASSERT_NE (release, nullptr);
    // Confirms the skew worked out above: 5 + 195 * (35/195) = 40.
    EXPECT_NEAR (release->convertFrom0to1 (0.5f), 40.0f, 0.01f);

    // 12.5 and 13.5 show the halves going to the even neighbour, "12 c" and "14 c". Positive
    // formant values carry no plus sign.
    for (const auto& c : {TextCase{"vocRelease", 25, "25 ms"}, TextCase{"vocFormant", 0, "0.00 oct"},
                          TextCase{"vocFormant", -1, "-1.00 oct"}, TextCase{"vocFormant", 0.5f, "0.50 oct"},
                          TextCase{"vocDetune", 8, "8 c"}, TextCase{"vocDetune", 12.5f, "12 c"},
                          TextCase{"vocDetune", 13.5f, "14 c"}})
        expectText (c);
}

TEST (DoublerParameters, ANewDoublerIsOffWithTwoTightVoices)
{
    // The list is compared in order, so inserting a doubler parameter anywhere but in its listed
    // place fails.
    EXPECT_EQ (idsOfGroup ("dbl"),
               (juce::StringArray{"dblEnabled", "dblStyle", "dblVoices", "dblDelay", "dblSpread", "dblDrift",
                                  "dblDetune", "dblWow", "dblFlutter", "dblLowCut", "dblHighCut", "dblDrive",
                                  "dblWidth", "dblMonoSafe", "dblMix"}));

    // Delay and spread give step 0 and skew 1, a continuous and linear range, only to reach the
    // label column. The cut frequencies need the skew of 0.3 but have no label; their unit appears
    // in the text instead.
    for (const auto& spec :
         {ParameterSpec{"dblEnabled", "Doubler Enabled", Kind::toggle, 0, 1, 0},
          ParameterSpec{"dblStyle", "Doubler Style", Kind::choice, 0, 2, 0},
          ParameterSpec{"dblVoices", "Doubler Voices", Kind::integer, 1, 4, 2},
          ParameterSpec{"dblDelay", "Doubler Delay", Kind::floating, 5, 60, 14, 0, 1, "ms"},
          ParameterSpec{"dblSpread", "Doubler Spread", Kind::floating, 0, 30, 9, 0, 1, "ms"},
          ParameterSpec{"dblDrift", "Doubler Drift", Kind::floating, 0, 1, 0.5f},
          ParameterSpec{"dblDetune", "Doubler Detune", Kind::floating, 0, 25, 7},
          ParameterSpec{"dblWow", "Doubler Wow", Kind::floating, 0, 1, 0.3f},
          ParameterSpec{"dblFlutter", "Doubler Flutter", Kind::floating, 0, 1, 0.2f},
          ParameterSpec{"dblLowCut", "Doubler Low Cut", Kind::floating, 20, 1000, 150, 0, 0.3f},
          ParameterSpec{"dblHighCut", "Doubler High Cut", Kind::floating, 2000, 20000, 9000, 0, 0.3f},
          ParameterSpec{"dblDrive", "Doubler Drive", Kind::floating, 0, 1, 0},
          ParameterSpec{"dblWidth", "Doubler Width", Kind::floating, 0, 1.5f, 1},
          ParameterSpec{"dblMonoSafe", "Doubler Mono Safe", Kind::toggle, 0, 1, 0},
          ParameterSpec{"dblMix", "Doubler Mix", Kind::floating, 0, 1, 0.5f}})
        expectParameter (spec);

    expectChoices ("dblStyle", {"Tight", "Loose", "Tape"});

    const auto* lowCut = findParameter ("dblLowCut");
    ASSERT_NE (lowCut, nullptr);
    // With skew 0.3 the middle position gives 0.5^(1/0.3), about 0.099 of the 980 Hz span, so
    // roughly 117 Hz rather than the linear middle of 510 Hz.
    EXPECT_NEAR (lowCut->convertFrom0to1 (0.5f), 20 + 980 * std::pow (0.5, 1 / 0.3), 0.05);

    // The two times show the switch at 10 ms: 14 has no decimals, 9 has two.
    for (const auto& c : {TextCase{"dblDelay", 14, "14 ms"}, TextCase{"dblSpread", 9, "9.00 ms"},
                          TextCase{"dblLowCut", 150, "150 Hz"}, TextCase{"dblHighCut", 9000, "9.00 kHz"},
                          TextCase{"dblMix", 0.5f, "0.50"}, TextCase{"dblDetune", 25, "25 c"}})
        expectText (c);
    // The typed unit is honoured, so 12.5 is scaled by 1000 before it meets the range of 2000 to
    // 20000.
    expectTyped ({"dblHighCut", "12.5 kHz", 12500});
}
