/*
 * Checks the "cab" group's id order, ranges, defaults and texts. The expected id list is assembled
 * in code, with nine peaks between a fixed head and tail, and is then compared with the real
 * group. The spec table samples the peaks instead of listing all nine, so a peak value without a
 * row is not checked for range or default here.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterExpectations.h"

using namespace qs::test;

TEST (CabParameters, PeaksRunFromOneToNineInPeakOrder)
{
    juce::StringArray expected{"cabEnabled",      "cabHPFreq",       "cabHPQ",      "cabHPCascade",
                               "cabLowShelfFreq", "cabLowShelfGain", "cabLowShelfQ"};
    // The inner loop keeps the three parameters of one peak together: cabPeak1Freq, cabPeak1Gain,
    // cabPeak1Q, then cabPeak2Freq. Swapping the loops would produce the same ids in the wrong
    // order.
    for (int i = 1; i <= 9; ++i)
        for (const char* kind : {"Freq", "Gain", "Q"})
            expected.add ("cabPeak" + juce::String (i) + kind);
    expected.addArray ({"cabHighShelfFreq", "cabHighShelfGain", "cabHighShelfQ", "cabLPFreq", "cabLPQ",
                        "cabLPCascade", "cabVolume"});
    EXPECT_EQ (idsOfGroup ("cab"), expected);
    // Counts the list built above, 7 + 9 * 3 + 7 = 41, so a slip in the loop bounds shows up
    // separately from a change in the group.
    EXPECT_EQ (expected.size(), 41);
}

TEST (CabParameters, RangesAndDefaultsGiveTheInitialVoicing)
{
    // Neighbouring peaks may overlap: peak 8 reaches 3400 while peak 9 starts at 3000. The peak
    // number therefore gives the order of the ids, not a guaranteed order of frequencies.
    for (const auto& spec :
         {ParameterSpec{"cabEnabled", "Cab Enabled", Kind::toggle, 0, 1, 0},
          ParameterSpec{"cabHPFreq", "Cab HP Freq", Kind::floating, 20, 200, 60, 1, 0.3f, "Hz"},
          ParameterSpec{"cabHPQ", "Cab HP Q", Kind::floating, 0.4f, 2, 0.8f, 0.01f},
          ParameterSpec{"cabHPCascade", "Cab HP Cascade", Kind::choice, 0, 3, 1},
          ParameterSpec{"cabLowShelfFreq", "Cab Low Shelf Freq", Kind::floating, 40, 200, 120, 1, 0.3f, "Hz"},
          ParameterSpec{"cabLowShelfGain", "Cab Low Shelf Gain", Kind::floating, -6, 6, 3, 0.1f, 1, "dB"},
          ParameterSpec{"cabLowShelfQ", "Cab Low Shelf Q", Kind::floating, 0.3f, 2, 0.7f, 0.01f},
          ParameterSpec{"cabPeak1Freq", "Cab Peak 1 Freq", Kind::floating, 100, 300, 220, 1, 0.3f},
          ParameterSpec{"cabPeak3Freq", "Cab Peak 3 Freq", Kind::floating, 400, 1000, 500, 1, 0.3f},
          ParameterSpec{"cabPeak3Gain", "Cab Peak 3 Gain", Kind::floating, -12, 12, -3.4f, 0.1f, 1, "dB"},
          ParameterSpec{"cabPeak5Gain", "Cab Peak 5 Gain", Kind::floating, -12, 12, -6, 0.1f, 1, "dB"},
          ParameterSpec{"cabPeak6Q", "Cab Peak 6 Q", Kind::floating, 0.3f, 8, 6.6f, 0.01f},
          ParameterSpec{"cabPeak8Freq", "Cab Peak 8 Freq", Kind::floating, 2200, 3400, 2300, 1, 0.3f},
          ParameterSpec{"cabPeak8Gain", "Cab Peak 8 Gain", Kind::floating, -12, 12, 5, 0.1f, 1, "dB"},
          ParameterSpec{"cabPeak9Freq", "Cab Peak 9 Freq", Kind::floating, 3000, 4600, 3200, 1, 0.3f},
          ParameterSpec{"cabPeak9Q", "Cab Peak 9 Q", Kind::floating, 0.3f, 8, 3, 0.01f},
          ParameterSpec{"cabHighShelfFreq", "Cab High Shelf Freq", Kind::floating, 2000, 8000, 3600, 1, 0.3f,
                        "Hz"},
          ParameterSpec{"cabHighShelfGain", "Cab High Shelf Gain", Kind::floating, -12, 6, 3, 0.1f, 1, "dB"},
          // The 0.01 interval rounds the given default 0.707 to 0.71.
          ParameterSpec{"cabHighShelfQ", "Cab High Shelf Q", Kind::floating, 0.3f, 2, 0.71f, 0.01f},
          ParameterSpec{"cabLPFreq", "Cab LP Freq", Kind::floating, 3000, 8000, 5200, 1, 0.3f, "Hz"},
          ParameterSpec{"cabLPQ", "Cab LP Q", Kind::floating, 0.4f, 2, 0.8f, 0.01f},
          ParameterSpec{"cabLPCascade", "Cab LP Cascade", Kind::choice, 0, 3, 2},
          ParameterSpec{"cabVolume", "Cab Volume", Kind::floating, -24, 24, 0, 0.1f, 1, "dB"}})
        expectParameter (spec);

    // Both filters share the same four texts but start at different indexes: the high-pass default
    // 1 is "24dB" and the low-pass default 2 is "48dB".
    expectChoices ("cabHPCascade", {"12dB", "24dB", "48dB", "96dB"});
    expectChoices ("cabLPCascade", {"12dB", "24dB", "48dB", "96dB"});
}

TEST (CabParameters, ValueTexts)
{
    for (const auto& c : {TextCase{"cabPeak6Freq", 1500, "1.50 kHz"}, TextCase{"cabPeak5Gain", -6, "-6.0 dB"},
                          TextCase{"cabHighShelfFreq", 3600, "3.60 kHz"}, TextCase{"cabHPQ", 0.8f, "0.80"}})
        expectText (c);
    expectTyped ({"cabPeak3Freq", "700 Hz", 700});
    // "2k" is understood as 2000 and then limited to this peak's maximum of 1000.
    expectTyped ({"cabPeak3Freq", "2k", 1000});
}
