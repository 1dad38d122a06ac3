/*
 * Checks how a formula error position is put into words, and that the editor separates
 * Shift+Return, which edits the text, from Return, which confirms it.
 */
#include <gtest/gtest.h>

#include "gui/foundation/qsFormulaEditor.h"
#include "support/MessageLoop.h"

TEST (FormulaEditor, ErrorPositionsReadAsColumnOrLineAndColumn)
{
    const juce::String twoLines = "a\nbc";
    struct Case
    {
        juce::String text;
        int position;
        const char* expected;
    };
    const Case cases[] = {
        {"sin(t) + x", 7, "at 7"},
        {"sin(t) + x", 1, "at 1"},
        {twoLines, 3, "line 2, at 1"},
        {twoLines, 2, "line 1, at 2"},
        {twoLines, 4, "line 2, at 2"},
        {twoLines, 0, ""},
        {"x", -3, ""},
        {"a\n\nb", 4, "line 3, at 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (qs::gui::describeErrorPosition (c.text, c.position), juce::String (c.expected))
            << c.text.replace ("\n", "|") << " @ " << c.position;
}

TEST (FormulaEditor, ShiftReturnBreaksTheLineAndReturnConfirms)
{
    qsFormulaEditor editor;
    editor.setSize (200, 80);
    editor.setText ("x+1", false);
    editor.moveCaretToEnd();
    int confirmed = 0;
    editor.onReturnKey = [&] { ++confirmed; };
    EXPECT_TRUE (
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (editor.getText(), "x+1\n");
    EXPECT_EQ (confirmed, 0);
    // Return leaves the text alone, and its callback is awaited through the message loop.
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (editor.getText(), "x+1\n");
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return confirmed == 1; }));
}
