/*
 * Checks the denoise group by running tables of expected rows, display texts and typed inputs
 * through the shared expectation helpers, and by comparing the group's ids in order.
 */
#include "parameters/ParameterExpectations.h"

#include <gtest/gtest.h>

using namespace qs::test;

TEST (DenoiseParameters, RowsTextsAndTypedTexts)
{
    const ParameterSpec specs[] = {
        {"denoiseEnabled", "Denoise Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f},
        {"denoiseFilterBandThreshold", "Denoise Threshold", Kind::floating, 0.0f, 48.0f, 24.0f, 0.0f, 1.0f,
         "dB"},
        {"denoiseRatio", "Denoise Ratio", Kind::floating, 1.0f, 100.0f, 3.0f},
        {"denoiseAttack", "Denoise Attack", Kind::floating, 0.1f, 100.0f, 1.0f, 0.0f, 1.0f, "ms"},
        {"denoiseRelease", "Denoise Release", Kind::floating, 10.0f, 1000.0f, 10.0f, 0.0f, 1.0f, "ms"},
    };
    for (const auto& spec : specs)
        expectParameter (spec);
    EXPECT_EQ (idsOfGroup ("denoise"),
               juce::StringArray ({"denoiseEnabled", "denoiseFilterBandThreshold", "denoiseRatio",
                                   "denoiseAttack", "denoiseRelease"}));

    // The release time shows whole milliseconds at 10 but switches to seconds at 1000, and the
    // ratio carries a ":1" ending.
    const TextCase texts[] = {
        {"denoiseFilterBandThreshold", 24.0f, "24.0 dB"},
        {"denoiseRatio", 3.0f, "3.00:1"},
        {"denoiseAttack", 1.0f, "1.00 ms"},
        {"denoiseRelease", 10.0f, "10 ms"},
        {"denoiseRelease", 1000.0f, "1.00 s"},
    };
    for (const auto& c : texts)
        expectText (c);

    // Typed units are converted before the range applies: 0.5 s becomes 500 ms, while a ratio of
    // 150 is cut to the maximum of 100.
    const TypedCase typed[] = {
        {"denoiseRelease", "0.5 s", 500.0f},
        {"denoiseRatio", "150", 100.0f},
        {"denoiseAttack", "1.00 ms", 1.0f},
    };
    for (const auto& c : typed)
        expectTyped (c);
}
