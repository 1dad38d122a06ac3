/*
 * Checks the colour selector panel, the colour rows and the theme editor that holds such rows, by
 * calling their callbacks and comparing colours, texts and files. A change to one of the editor's
 * rows goes into the palette that Theme::current() shares across the process, then to the editor's
 * callback and its contrast report. The editor tests therefore save the role colours first and put
 * them back at the end. File choosers and alerts are caught by ScriptedDialogs, where a test reads
 * the request and gives the answer itself.
 */
#include <gtest/gtest.h>

#include "core/SettingsFolders.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/header/ContrastRules.h"
#include "gui/header/ThemeEditorComponent.h"
#include "gui/header/qsSettingsPanel.h"
#include "support/ImageTools.h"
#include "support/ScriptedDialogs.h"

using namespace qs::gui;

TEST (ColourWidgets, HexEntryCommitsOnlyWholeColours)
{
    ColourSelectorPanel panel ("Text", juce::Colour (0xFF112233), nullptr);
    panel.setSize (300, 440);
    std::vector<juce::Colour> told;
    panel.onColourChanged = [&] (juce::Colour c) { told.push_back (c); };
    // The rows run in order on one panel, so a rejected text must leave the colour of the row
    // before. Six digits, with or without "#", become opaque, while eight digits start with the
    // alpha, as in "803366CC". Texts of 3 or 10 digits have the wrong length and keep 0x803366CC.
    const std::pair<const char*, juce::uint32> cases[] = {{"#3366CC", 0xFF3366CC},    {"3366CC", 0xFF3366CC},
                                                          {"803366CC", 0x803366CC},   {"abc", 0x803366CC},
                                                          {"0123456789", 0x803366CC}, {"GG0000", 0x00FF0000}};
    for (const auto& [text, expected] : cases)
    {
        panel.hexEditor.setText (text, false);
        panel.commitHexText();
        EXPECT_EQ (panel.getColour().getARGB(), expected) << text;
        // The text field is rewritten from the colour after each commit, so a rejected entry does
        // not stay on show.
        EXPECT_EQ (panel.hexEditor.getText(), Theme::colourToText (juce::Colour (expected))) << text;
    }
    EXPECT_EQ (told.size(), 3u); // "3366CC" again and the rejected lengths tell nothing
    // The selector's colour stays opaque, whatever alpha the hex text gave to the panel's own
    // colour.
    EXPECT_EQ (panel.selector->getCurrentColour().getAlpha(), 255);
}

TEST (ColourWidgets, SelectorPanelLayout)
{
    ColourSelectorPanel panel ("Text", juce::Colours::red, nullptr);
    // With a margin of 5 the content is 290 wide. The selector takes what the fixed rows leave: it
    // starts at 63, ends at 63 + 342 = 405, and the hex row follows 4 pixels later and ends at
    // 435, 5 above the bottom.
    panel.setSize (300, 440);
    EXPECT_EQ (panel.nameLabel.getBounds(), juce::Rectangle<int> (5, 0, 290, 24));
    EXPECT_EQ (panel.pickButton.getBounds(), juce::Rectangle<int> (5, 33, 290, 26));
    EXPECT_EQ (panel.selector->getBounds(), juce::Rectangle<int> (5, 63, 290, 342));
    EXPECT_EQ (panel.hexLabel.getBounds(), juce::Rectangle<int> (5, 409, 40, 26));
    EXPECT_EQ (panel.hexEditor.getBounds(), juce::Rectangle<int> (50, 409, 245, 26));
}

TEST (ColourWidgets, RowButtonsSwatchAndLayout)
{
    qsCustomLookAndFeel laf;
    ColourRow row ("Text", juce::Colour (0xFF808080), &laf);
    row.setSize (400, 20);
    EXPECT_EQ (row.randomButton.getBounds(), juce::Rectangle<int> (1, 1, 16, 18));
    EXPECT_EQ (row.initialButton.getBounds(), juce::Rectangle<int> (21, 1, 16, 18));
    EXPECT_EQ (row.invertButton.getBounds(), juce::Rectangle<int> (61, 1, 30, 18));
    EXPECT_EQ (row.nameLabel.getX(), 94 + 3); // after the marker bar and its gap
    // The swatch's text turns black or white to stay readable. Grey 0x80 still gets black, and the
    // 0x7F row further down gets white, so the switch lies between these two.
    EXPECT_EQ (row.swatch.findColour (juce::TextButton::textColourOffId), juce::Colour (0xFF000000));
    EXPECT_EQ (row.swatch.getButtonText(), "808080");

    std::vector<juce::Colour> told;
    row.onColourChanged = [&] (juce::Colour c) { told.push_back (c); };
    row.setColour (juce::Colour (0x80FF8000));
    row.invertButton.onClick();
    // Inverting takes each colour channel from 0xFF and keeps the alpha: FF8000 becomes 007FFF and
    // 0x80 stays. The swatch then shows the six colour digits without the alpha.
    EXPECT_EQ (row.getColour().getARGB(), 0x80007FFFu);
    EXPECT_EQ (row.swatch.findColour (juce::TextButton::textColourOffId), juce::Colour (0xFF000000));
    EXPECT_EQ (row.swatch.getButtonText(), "007FFF");
    row.randomButton.onClick();
    EXPECT_EQ (row.getColour().getAlpha(), 255);
    row.initialButton.onClick();
    // The initial colour is the one given to the constructor, not the one set later with
    // setColour.
    EXPECT_EQ (row.getColour().getARGB(), 0xFF808080u);
    // setColour and the three buttons have each reported once.
    EXPECT_EQ (told.size(), 4u);

    EXPECT_EQ (ColourRow::inverted (juce::Colours::white).getARGB(), 0xFF000000u);
    ColourRow dark ("Text", juce::Colour (0xFF7F7F7F), &laf);
    EXPECT_EQ (dark.swatch.findColour (juce::TextButton::textColourOffId), juce::Colour (0xFFFFFFFF));

    // Setting the field does not move anything by itself, so the layout is run by hand. Without
    // the marker bar the 3 pixels before the name are gone.
    row.randomizable = false;
    row.resized();
    EXPECT_EQ (row.nameLabel.getX(), 94);
}

TEST (ThemeEditor, ColourChangeRepaintsTheEditorAndStoreReportsFailure)
{
    qs::test::ScriptedDialogs dialogs;
    auto& theme = Theme::current();
    const auto saved = theme.getRoleColours();
    qsCustomLookAndFeel laf;
    laf.applyTheme();
    qsSettingsPanel open (&laf);
    open.setSize (300, 625);
    // Taken before the change, to show later that the new background was not already there.
    const auto before = qs::test::renderComponent (open);

    int changes = 0;
    // The editor changes the palette and then calls this. Applying the theme carries the palette
    // into the look and feel, and the repaint makes the open panel draw with it.
    ThemeEditorComponent editor (&laf,
                                 [&]
                                 {
                                     ++changes;
                                     laf.applyTheme();
                                     open.repaint();
                                 });
    editor.rows[0]->setColour (juce::Colour (0xFF2050A0));
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (theme.backgroundColour, juce::Colour (0xFF2050A0));
    const auto after = qs::test::renderComponent (open);
    // The point lies near the left edge, so it shows the panel's background and not a control. The
    // comparison is by likeness, not by exact equality.
    EXPECT_TRUE (qs::test::looksLike (after.getPixelAt (5, 300), juce::Colour (0xFF2050A0)));
    EXPECT_FALSE (qs::test::looksLike (before.getPixelAt (5, 300), juce::Colour (0xFF2050A0)));

    const auto file = qs::getSettingsFolder().getChildFile ("theme.thm");
    ASSERT_TRUE (editor.store());
    EXPECT_TRUE (file.loadFileAsString().containsIgnoreCase ("2050A0")) << file.loadFileAsString();
    EXPECT_TRUE (dialogs.alerts.empty());

    // A folder (not empty) where the file should be: it cannot be replaced, and the user is told.
    file.deleteFile();
    file.createDirectory();
    file.getChildFile ("keep").replaceWithText ("x");
    // The new colour makes the palette differ from the one stored before. The save must then fail
    // with an alert and leave the folder's content as it was.
    editor.rows[0]->setColour (juce::Colour (0xFF102030));
    EXPECT_FALSE (editor.store()) << file.isDirectory() << file.getChildFile ("keep").existsAsFile();
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Save Failed");
    EXPECT_EQ (file.getChildFile ("keep").loadFileAsString(), "x");
    file.deleteRecursively();

    theme.setRoleColours (saved);
    file.deleteFile();
}

// The rules report reads the palette as it stands after every change: a row's colour, "Rnd" (with
// and without the rules applied), "Fix" and "Reset".
TEST (ThemeEditor, RulesReportFollowsEveryChangeOfThePalette)
{
    auto& theme = Theme::current();
    const auto saved = theme.getRoleColours();
    qsCustomLookAndFeel laf;
    ThemeEditorComponent editor (&laf, [] {});
    // Works out the report afresh from the shared palette and compares it with the label, so a
    // label left over from an earlier palette is caught. The report is returned for the count at
    // the end.
    const auto expectReportOfPalette = [&] (const juce::String& after)
    {
        const auto report = contrastReport (findContrastViolations (theme.getRoleColours(), {}));
        EXPECT_EQ (editor.rulesLabel.getText(), report) << "after " << after;
        return report;
    };
    // The entries run in this order on one editor, each starting from the palette the last one
    // left. The entry that switches the rules on has to come last, because the toggle stays on and
    // would change what the plain "Rnd" does.
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"a row's colour", [&] { editor.rows[1]->setColour (editor.rows[0]->getColour()); }},
        {"Fix", [&] { editor.fixButton.onClick(); }},
        {"Rnd", [&] { editor.randomButton.onClick(); }},
        {"Reset", [&] { editor.resetButton.onClick(); }},
        {"Rnd with the rules",
         [&]
         {
             editor.rulesToggle.setToggleState (true, juce::dontSendNotification);
             editor.randomButton.onClick();
         }},
    };
    // Collects the distinct reports. Six rounds of each action give the random palettes several
    // chances, and more than one report shows that the label was not constant throughout.
    juce::StringArray reports;
    for (const auto& [name, action] : actions)
        for (int i = 0; i < 6; ++i)
        {
            action();
            reports.addIfNotAlreadyThere (expectReportOfPalette (name));
        }
    EXPECT_GT (reports.size(), 1) << "some palette broke a rule";
    theme.setRoleColours (saved);
}

// Theme files: a saved file loads back, a name without the extension gains it, the arrows step
// through the folder, a file that is no theme changes nothing and says so, and every file taken
// reports its folder.
TEST (ThemeEditor, ThemeFilesLoadSaveAndStepThroughTheirFolder)
{
    qs::test::ScriptedDialogs dialogs;
    auto& theme = Theme::current();
    const auto saved = theme.getRoleColours();
    // The current file is shared state like the palette, and it is put back at the end along with
    // the colours.
    const auto savedFile = theme.currentThemeFile;
    qsCustomLookAndFeel laf;
    ThemeEditorComponent editor (&laf, nullptr);
    juce::StringArray folders;
    editor.onFolderChanged = [&folders] (const juce::File& f) { folders.add (f.getFullPathName()); };
    // createTempFile only picks an unused name, so the folder itself is made on the next line.
    const auto folder = juce::File::createTempFile ("themes");
    ASSERT_TRUE (folder.createDirectory());

    editor.rows[0]->setColour (juce::Colour (0xFF112233));
    // The button opens a chooser and returns. The file is written when the chooser is answered,
    // here with "a", which must end up as "a.thm".
    editor.saveButton.onClick();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.patterns, "*.thm");
    dialogs.answerChooser (folder.getChildFile ("a"));
    ASSERT_TRUE (folder.getChildFile ("a.thm").existsAsFile());
    editor.rows[0]->setColour (juce::Colour (0xFF445566));
    ASSERT_TRUE (editor.saveThemeFile (folder.getChildFile ("b.thm")));

    // A corrected name that exists is asked about; Cancel leaves the file.
    const auto before = folder.getChildFile ("a.thm").loadFileAsString();
    editor.saveButton.onClick();
    // "a.txt" is corrected to "a.thm", a name the chooser never saw, so the question about
    // replacing it has to come from the editor.
    dialogs.answerChooser (folder.getChildFile ("a.txt"));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Replace?");
    dialogs.answerAlert (1);
    EXPECT_EQ (folder.getChildFile ("a.thm").loadFileAsString(), before);

    editor.loadButton.onClick();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    // The chooser opens in the folder of the files saved before.
    EXPECT_EQ (dialogs.choosers.front().request.initialFileOrFolder, folder);
    dialogs.answerChooser (folder.getChildFile ("a.thm"));
    EXPECT_EQ (theme.backgroundColour, juce::Colour (0xFF112233));
    // Loading must update the rows as well as the palette, or the editor would show colours that
    // are no longer in use.
    EXPECT_EQ (editor.rows[0]->getColour(), juce::Colour (0xFF112233));
    // The folder holds a.thm and b.thm. From a, the first step leads to b and the second comes
    // round to a again.
    editor.nextButton.onClick();
    EXPECT_EQ (theme.backgroundColour, juce::Colour (0xFF445566));
    editor.nextButton.onClick(); // wraps
    EXPECT_EQ (theme.backgroundColour, juce::Colour (0xFF112233));

    // This is valid JSON but an array, so it passes a parser and must be turned down for its
    // content.
    ASSERT_TRUE (folder.getChildFile ("broken.thm").replaceWithText ("[1, 2]"));
    EXPECT_FALSE (editor.loadThemeFile (folder.getChildFile ("broken.thm")));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Load Failed");
    EXPECT_EQ (theme.backgroundColour, juce::Colour (0xFF112233));

    // Five files were taken: a and b saved, a loaded, and two steps with the arrow. The cancelled
    // save and the broken file must not add an entry.
    EXPECT_EQ (folders.size(), 5);
    for (const auto& f : folders)
        EXPECT_EQ (f, folder.getFullPathName());

    theme.setRoleColours (saved);
    theme.currentThemeFile = savedFile;
    folder.deleteRecursively();
}
