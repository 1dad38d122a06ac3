/*
 * Checks the text forms of channel counts, levels, numbers and numbered output paths, and the
 * reading of numbers from text. Each test walks a table of inputs and expected results and shares
 * no state with the others, so a new case is usually one more row.
 */
#include "app/ReportTexts.h"
#include "app/Command.h"

#include <gtest/gtest.h>

#include <limits>

TEST (ReportTexts, NumbersChannelsAndLevelsReadAsSpecified)
{
    const auto inf = std::numeric_limits<double>::infinity();
    // NaN and minus infinity share one text, so a level that cannot be computed reads as silence.
    // Levels keep one decimal (-17.44 gives -17.4), while plain numbers keep six significant
    // digits, which turns 1234567 into 1.23457e+06.
    const std::vector<std::pair<juce::String, juce::String>> cases = {
        {qs::cli::channelsText (0), "0 channels"},
        {qs::cli::channelsText (1), "mono"},
        {qs::cli::channelsText (2), "stereo"},
        {qs::cli::channelsText (6), "6 channels"},
        {qs::cli::decibelText (-inf), "-inf dBFS"},
        {qs::cli::decibelText (std::numeric_limits<double>::quiet_NaN()), "-inf dBFS"},
        {qs::cli::decibelText (-3.0), "-3.0 dBFS"},
        {qs::cli::decibelText (0.0), "0.0 dBFS"},
        {qs::cli::decibelText (-17.44), "-17.4 dBFS"},
        {qs::cli::plainNumberText (48000.0), "48000"},
        {qs::cli::plainNumberText (0.5), "0.5"},
        {qs::cli::plainNumberText (-60.0), "-60"},
        {qs::cli::plainNumberText (1234567.0), "1.23457e+06"},
        {qs::cli::plainNumberText (0.001), "0.001"},
        {qs::cli::plainNumberText (4294967295.0), "4.29497e+09"},
        {qs::cli::fixedNumberText (3.0, 3), "3.000"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ (actual, expected);

    EXPECT_EQ (qs::cli::gainToDecibels (1.0), 0.0);
    EXPECT_NEAR (qs::cli::gainToDecibels (0.5), -6.0206, 1.0e-4);
    EXPECT_EQ (qs::cli::gainToDecibels (0.0), -inf);
    // A negative gain counts as silence, since its logarithm would be NaN.
    EXPECT_EQ (qs::cli::gainToDecibels (-1.0), -inf);
}

TEST (ReportTexts, NumberTextsNeedADigitAndNumberCharactersOnly)
{
    // The test is on characters, not grammar: "1e" and "--5" pass because they hold a digit and
    // nothing foreign, "e" and "-" lack the digit, and "0x10" fails on its x.
    const std::vector<std::pair<juce::String, bool>> cases = {
        {"12", true},   {" 1.5 ", true}, {"-3", true},   {"1e3", true}, {"1e", true},
        {"--5", true},  {"", false},     {" ", false},   {"e", false},  {"-", false},
        {"12a", false}, {"0x10", false}, {"inf", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (qs::cli::isNumber (text), expected) << text;
}

TEST (ReportTexts, NumberValuesAreFiniteAndReadLeniently)
{
    // 1e309 is beyond the largest double and gives no value instead of infinity. Reading stops
    // where the number ends, so "1.2.3" is 1.2.
    const std::vector<std::pair<juce::String, std::optional<double>>> cases = {
        {"1e309", std::nullopt}, {"-1e309", std::nullopt}, {"1e308", 1e308}, {"1.2.3", 1.2}, {"2e", 2.0},
        {"abc", std::nullopt},   {"-0.5", -0.5},
    };
    for (const auto& [text, expected] : cases)
    {
#if JUCE_MINGW
        // JUCE's MinGW build reads numbers with its own conversion, which can miss the nearest
        // double by a few units in the last place.
        const auto value = qs::cli::numberValue (text);
        // This has to stop the test on a mismatch, because the comparison below dereferences both
        // optionals.
        ASSERT_EQ (value.has_value(), expected.has_value()) << text;
        if (value.has_value())
        {
            EXPECT_DOUBLE_EQ (*value, *expected) << text;
        }
#else
        EXPECT_EQ (qs::cli::numberValue (text), expected) << text;
#endif
    }
}

TEST (ReportTexts, NumberedPathsCountFromOneWithAtLeastThreeDigits)
{
    struct Case
    {
        int count;
        int runIndex;
        juce::String path;
        juce::String expected;
    };
    // The width is that of the count, but at least three: 1000 runs give four digits, so index 0
    // becomes 0001. A single run keeps its path, and a dot in a folder name is not taken for an
    // extension.
    const std::vector<Case> cases = {
        {1, 0, "/r/take.wav", "/r/take.wav"},         {3, 0, "/r/take.wav", "/r/take_001.wav"},
        {3, 2, "/r/take.wav", "/r/take_003.wav"},     {12, 11, "/r/x.wav", "/r/x_012.wav"},
        {1000, 0, "/r/x.wav", "/r/x_0001.wav"},       {1000, 999, "/r/x.wav", "/r/x_1000.wav"},
        {10000, 4, "/r/x.wav", "/r/x_00005.wav"},     {2, 0, "/r/take", "/r/take_001"},
        {2, 1, "/r/my.dir/out", "/r/my.dir/out_002"}, {2, 0, "/r/a.b.wav", "/r/a.b_001.wav"},
    };
    for (const auto& c : cases)
    {
        qs::cli::Command command (
            {}, {}, "tool", "1", [] (const juce::String&) {}, [] (const juce::String&) {});
        command.getOptions().count = c.count;
        command.getOptions().runIndex = c.runIndex;
        EXPECT_EQ (command.numberedPath (juce::File (c.path)).getFullPathName(),
                   juce::File (c.expected).getFullPathName());
    }
}
