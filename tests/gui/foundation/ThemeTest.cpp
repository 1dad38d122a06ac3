/*
 * Exercises Theme, a set of colours, numbers and image paths that is read from JSON and written
 * back as a single line. parseJson works on text. loadFromFile also records the current file, from
 * which stepThemeFile finds the next or previous one, and saveTo writes the text of toJsonString.
 * The tests pin down how missing, old, odd or out-of-range values are read, and that a failed load
 * or save leaves the earlier state in place. Listeners are tested last, with one that removes
 * another during the notification.
 */
#include <gtest/gtest.h>

#include "core/SettingsFolders.h"
#include "gui/foundation/Theme.h"

using qs::gui::Theme;

namespace
{
juce::File goldenFile()
{
    return juce::File (TORMIVEX2_TEST_DATA_DIR).getChildFile ("theme/built-in.thm");
}

// GoogleTest builds a new fixture for each test, so every test works in its own folder, which is
// removed with its contents afterwards.
class ThemeFiles : public ::testing::Test
{
protected:
    ThemeFiles() { folder.createDirectory(); }
    ~ThemeFiles() override { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::String& text) const
    {
        auto file = folder.getChildFile (name);
        // Written without a byte order mark and with line endings left as given, so the file holds
        // the text as passed.
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    // createTempFile just picks an unused name, and the constructor turns it into a folder.
    juce::File folder = juce::File::createTempFile ("theme-files");
};
} // namespace

TEST (Theme, BuiltInThemeWritesBackAsTheGoldenLine)
{
    Theme theme;
    ASSERT_TRUE (theme.parseJson (Theme::builtInThemeText()));
    const auto written = theme.toJsonString();

    // With this variable set the test writes the expected file instead of checking it. It fails on
    // purpose, so a run that rewrites the file cannot count as a pass.
    if (std::getenv ("TORMIVEX2_WRITE_GOLDEN") != nullptr)
    {
        goldenFile().replaceWithText (written, false, false, nullptr);
        FAIL() << "golden rewritten; run again without TORMIVEX2_WRITE_GOLDEN";
    }
    // Loaded as raw bytes, so that even an added line break at the end would show as a difference.
    juce::MemoryBlock golden;
    ASSERT_TRUE (goldenFile().loadFileAsData (golden));
    EXPECT_EQ (written, golden.toString());
    EXPECT_EQ (written, juce::String (Theme::builtInThemeText()))
        << "the built-in text is in the written format";
    EXPECT_FALSE (written.containsAnyOf ("\r\n"));
}

TEST (Theme, DefaultsAreTheDarkPaletteAndWriteReadRoundTrips)
{
    Theme theme;
    EXPECT_EQ (theme.backgroundColour, juce::Colour (0xFF444444));
    EXPECT_EQ (theme.fillColour, juce::Colour (0xFFE76942));
    EXPECT_EQ (theme.tabBackgroundColour, juce::Colour (0xFF333333));
    EXPECT_FLOAT_EQ (theme.graphGridAlpha, 0.1f);

    // The values differ from the defaults, so a field lost in writing or reading would be noticed.
    // The colour is partly transparent, which tests the alpha digits too.
    theme.fillColour = juce::Colour (0x12345678);
    theme.disabledOverlayAlpha = 0.37f;
    theme.cornerRadius = 4.5f;
    theme.cornerNesting = 3;
    theme.visualizerOutline = true;
    // The quotation marks in the path have to be escaped in the JSON text.
    theme.backgroundImagePath = "/images/a \"b\".png";
    theme.tabBackgroundImageOpacity = 0.25f;

    Theme readBack;
    ASSERT_TRUE (readBack.parseJson (theme.toJsonString()));
    // Comparing the whole text also covers the fields that are not checked one by one.
    EXPECT_EQ (readBack.toJsonString(), theme.toJsonString());
    EXPECT_EQ (readBack.fillColour, juce::Colour (0x12345678));
    EXPECT_EQ (readBack.disabledOverlayAlpha, 0.37f) << "floats pass through double unchanged";
    EXPECT_EQ (readBack.backgroundImagePath, "/images/a \"b\".png");
    EXPECT_EQ (readBack.getRoleColours(), theme.getRoleColours());
}

TEST (Theme, ColourTextShiftsHexDigitsInFromTheRight)
{
    struct Case
    {
        const char* json;
        juce::uint32 expected;
    };
    // Each hex digit moves the value four bits to the left and is added at the right, and other
    // characters are skipped. Of the nine digits in "123456789" the 1 is pushed out, as is the
    // leading 0 of "0xFF444444". The JSON number 12 is read as the digits 1 and 2, giving 0x12. An
    // empty text keeps the default, but "zz", which has no digit at all, gives 0.
    const Case cases[] = {
        {R"({"fillColour": "444444"})", 0x00444444},
        {R"({"fillColour": "#FF444444"})", 0xFF444444},
        {R"({"fillColour": "0xFF444444"})", 0xFF444444},
        {R"({"fillColour": 12})", 0x00000012},
        {R"({"fillColour": "ff-44-44-44"})", 0xFF444444},
        {R"({"fillColour": "123456789"})", 0x23456789},
        {R"({"fillColour": ""})", 0xFFE76942},
        {R"({"fillColour": "zz"})", 0x00000000},
    };
    for (const auto& c : cases)
    {
        Theme theme;
        ASSERT_TRUE (theme.parseJson (c.json)) << c.json;
        EXPECT_EQ (theme.fillColour.getARGB(), c.expected) << c.json;
    }
    // Leading zeros are written out, so the text has eight digits even when alpha is 0.
    EXPECT_EQ (Theme::colourToText (juce::Colour (0x0000ABCD)), "0000ABCD");
    EXPECT_EQ (Theme::colourToText (juce::Colour (0xFFBBBBBB)), "FFBBBBBB");
}

TEST (Theme, OlderKeysFillOnlyWhatTheCurrentKeysLeaveOut)
{
    struct Case
    {
        const char* json;
        juce::uint32 track, groupBackground, titleBar;
    };
    // Taken from a fresh Theme, so the table does not repeat the default colours.
    const auto dflt = Theme();
    const auto track = dflt.trackColour.getARGB(), group = dflt.groupBkgColour.getARGB(),
               title = dflt.groupTitleBarColour.getARGB();
    // Older keys are tried in a fixed order: meterBkgColour comes before graphBackgroundColour. In
    // the third case trackColour is present but empty, so the default stays and sliderTrackColour
    // is not consulted.
    const Case cases[] = {
        {R"({"meterBkgColour": "FF010101", "graphBackgroundColour": "FF020202"})", 0xFF010101, group, title},
        {R"({"trackColour": "FF030303", "sliderTrackColour": "FF040404"})", 0xFF030303, group, title},
        // the first present key is the one read, even when its text is empty
        {R"({"trackColour": "", "sliderTrackColour": "FF040404"})", track, group, title},
        {R"({"visualizerBackgroundColour": "FF050505"})", 0xFF050505, group, title},
        {R"({"disabledOverlayColour": "FF060606"})", track, 0xFF060606, title},
        {R"({"disabledOverlayColour": "FF060606", "groupBkgColour": "FF070707"})", track, 0xFF070707, title},
        {R"({"groupFillColour": "FF080808"})", track, group, 0xFF080808},
        {R"({"groupFillColour": "FF080808", "groupTitleBarColour": "FF090909"})", track, group, 0xFF090909},
    };
    for (const auto& c : cases)
    {
        Theme theme;
        ASSERT_TRUE (theme.parseJson (c.json));
        EXPECT_EQ (theme.trackColour.getARGB(), c.track) << c.json;
        EXPECT_EQ (theme.groupBkgColour.getARGB(), c.groupBackground) << c.json;
        EXPECT_EQ (theme.groupTitleBarColour.getARGB(), c.titleBar) << c.json;
    }
}

TEST (Theme, NumbersAreLimitedWhereTheFormatSaysSo)
{
    struct Case
    {
        const char* json;
        float radius;
        int nesting;
        float imageOpacity, overlayAlpha;
    };
    // The radius is held to 0..9 and the image opacity to 0..1. The nesting loses its fraction,
    // 2.7 becoming 2, and is held to 0..4. The overlay alpha has no limit and keeps 2.5.
    const Case cases[] = {
        {R"({"cornerRadius": 12, "cornerNesting": 2.7})", 9.0f, 2, 1.0f, 0.7f},
        {R"({"cornerRadius": -1, "cornerNesting": 7})", 0.0f, 4, 1.0f, 0.7f},
        {R"({"cornerRadius": 3.5, "cornerNesting": -2, "backgroundImageOpacity": 1.5})", 3.5f, 0, 1.0f, 0.7f},
        {R"({"backgroundImageOpacity": -0.5, "disabledOverlayAlpha": 2.5})", 0.0f, 0, 0.0f, 2.5f},
    };
    for (const auto& c : cases)
    {
        Theme theme;
        // Starting values other than 0, so the last case, which names no corner keys, shows that
        // parsing resets them.
        theme.cornerRadius = 5.0f;
        theme.cornerNesting = 1;
        ASSERT_TRUE (theme.parseJson (c.json));
        EXPECT_FLOAT_EQ (theme.cornerRadius, c.radius) << c.json;
        EXPECT_EQ (theme.cornerNesting, c.nesting) << c.json;
        EXPECT_FLOAT_EQ (theme.backgroundImageOpacity, c.imageOpacity) << c.json;
        EXPECT_FLOAT_EQ (theme.disabledOverlayAlpha, c.overlayAlpha) << c.json;
    }
}

TEST_F (ThemeFiles, LoadingKeepsAbsentColoursButResetsImagesAndCorners)
{
    Theme theme;
    // Four fields that the file does not mention: the colour has to survive loading, while the
    // image path, opacity and radius go back to "", 1 and 0.
    theme.fillColour = juce::Colour (0xFF0000AA);
    theme.backgroundImagePath = "/old.png";
    theme.backgroundImageOpacity = 0.5f;
    theme.cornerRadius = 6.0f;
    const auto file = write ("a.thm", R"({"textColour": "FF010203", "unknownKey": 1})");

    ASSERT_TRUE (theme.loadFromFile (file));
    EXPECT_EQ (theme.currentThemeFile, file);
    EXPECT_EQ (theme.textColour, juce::Colour (0xFF010203));
    EXPECT_EQ (theme.fillColour, juce::Colour (0xFF0000AA));
    EXPECT_EQ (theme.backgroundImagePath, "");
    EXPECT_FLOAT_EQ (theme.backgroundImageOpacity, 1.0f);
    EXPECT_FLOAT_EQ (theme.cornerRadius, 0.0f);

    const auto before = theme.toJsonString();
    // An array, plain text, a folder, a missing file and an empty File. Each has to fail before
    // anything is reset, so the written text and the current file stay as they were.
    for (const auto& bad : {write ("array.thm", "[1, 2]"), write ("text.thm", "plain text"), folder,
                            folder.getChildFile ("missing.thm"), juce::File()})
    {
        EXPECT_FALSE (theme.loadFromFile (bad)) << bad.getFullPathName();
        EXPECT_EQ (theme.currentThemeFile, file);
        EXPECT_EQ (theme.toJsonString(), before);
    }
}

TEST_F (ThemeFiles, SteppingWrapsAroundTheFolderInCaseInsensitiveOrder)
{
    // The last byte of each colour repeats the letter of the file name, so the colour tells which
    // file was loaded. The .txt file must not turn up among the steps.
    write ("b.thm", R"({"fillColour": "FF00000B"})");
    write ("A.thm", R"({"fillColour": "FF00000A"})");
    write ("c.thm", R"({"fillColour": "FF00000C"})");
    write ("ignored.txt", R"({"fillColour": "FF000099"})");

    Theme theme;
    ASSERT_TRUE (theme.loadFromFile (folder.getChildFile ("c.thm")));
    // Starting at c, the first step forwards wraps to A. After three steps the theme is at c
    // again, and the third step backwards wraps from A to c.
    const std::pair<int, juce::uint32> steps[] = {{+1, 0xFF00000A}, {+1, 0xFF00000B}, {+1, 0xFF00000C},
                                                  {-1, 0xFF00000B}, {-1, 0xFF00000A}, {-1, 0xFF00000C}};
    for (const auto& [direction, expected] : steps)
    {
        ASSERT_TRUE (theme.stepThemeFile (direction));
        EXPECT_EQ (theme.fillColour.getARGB(), expected);
    }

    // A current file that is not in the list: backwards loads the last, forwards the first.
    const auto current = write ("current.txt", "{}");
    theme.currentThemeFile = current;
    ASSERT_TRUE (theme.stepThemeFile (-1));
    EXPECT_EQ (theme.fillColour.getARGB(), 0xFF00000Cu);
    // Set again because the successful step before made c.thm the current file.
    theme.currentThemeFile = current;
    ASSERT_TRUE (theme.stepThemeFile (+1));
    EXPECT_EQ (theme.fillColour.getARGB(), 0xFF00000Au);

    // A file that does not load makes the step fail.
    folder.getChildFile ("b.thm").replaceWithText ("[]");
    // The next file after A is b, which now holds an array. The step neither skips on to c nor
    // changes the current file.
    theme.currentThemeFile = folder.getChildFile ("A.thm");
    EXPECT_FALSE (theme.stepThemeFile (+1));
    EXPECT_EQ (theme.currentThemeFile, folder.getChildFile ("A.thm"));
}

TEST_F (ThemeFiles, SavingReplacesTheFileOrReportsFailureAndLeavesTheOldOne)
{
    Theme theme;
    theme.fillColour = juce::Colour (0xFF123456);
    // The folder "sub" does not exist yet, so saving has to create it.
    const auto target = folder.getChildFile ("sub/theme.thm");
    ASSERT_TRUE (theme.saveTo (target));
    EXPECT_EQ (target.loadFileAsString(), theme.toJsonString());
    EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 1)
        << "no temporary file is left behind";

    // A folder standing where the file should be cannot be replaced.
    const auto blocked = folder.getChildFile ("blocked.thm");
    ASSERT_TRUE (blocked.createDirectory());
    // With a file inside, the check below can tell that the folder was neither emptied nor
    // replaced.
    blocked.getChildFile ("keep").replaceWithText ("x");
    EXPECT_FALSE (theme.saveTo (blocked));
    EXPECT_TRUE (blocked.getChildFile ("keep").existsAsFile());

    // A parent that is a plain file cannot hold the theme.
    const auto plain = write ("plain", "old");
    // The old content is compared afterwards, because a failed save must not have touched the file
    // in the parent's place.
    EXPECT_FALSE (theme.saveTo (plain.getChildFile ("theme.thm")));
    EXPECT_EQ (plain.loadFileAsString(), "old");
}

TEST (Theme, ListenersAreCalledInKeyOrderAndMayUnregisterWhileNotified)
{
    Theme theme;
    std::vector<int> calls;
    int a = 0, b = 0;
    // The keys are addresses, and the order of two locals in memory is not fixed, so they are
    // sorted before use.
    const void* first = std::min<const void*> (&a, &b);
    const void* second = std::max<const void*> (&a, &b);
    // Registered before the smaller key, so the order 1, 2 cannot come from the order of
    // registration.
    theme.setListener (second, [&] { calls.push_back (2); });
    theme.setListener (first,
                       [&]
                       {
                           calls.push_back (1);
                           // Removes the other listener before its turn. It is still called in
                           // this round and is missing from the next, which gives 1, 2 and then 1.
                           theme.removeListener (second);
                       });
    theme.notifyListeners();
    EXPECT_EQ (calls, (std::vector<int>{1, 2})) << "the notification runs on a copy";
    theme.notifyListeners();
    EXPECT_EQ (calls, (std::vector<int>{1, 2, 1}));
}
