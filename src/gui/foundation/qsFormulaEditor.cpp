/*
 * Formats the position of an error for display and provides a text field in which Shift+Return
 * inserts a line break while other keys go to JUCE's editor.
 */
#include "gui/foundation/qsFormulaEditor.h"

namespace qs::gui
{
juce::String describeErrorPosition (const juce::String& text, int position)
{
    if (position <= 0)
        return {};
    int lineBreaks = 0, lineStart = 0;
    const int limit = juce::jmin (position - 1, text.length());
    for (int i = 0; i < limit; ++i)
        if (text[i] == '\n')
        {
            ++lineBreaks;
            lineStart = i + 1;
        }
    if (!text.containsChar ('\n'))
        return "at " + juce::String (position);
    return "line " + juce::String (lineBreaks + 1) + ", at " + juce::String (position - lineStart);
}
} // namespace qs::gui

qsFormulaEditor::qsFormulaEditor() : juce::TextEditor (juce::String(), 0)
{
    setMultiLine (true, true);
    setReturnKeyStartsNewLine (false);
    setScrollbarsShown (true);
}

bool qsFormulaEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isShiftDown())
    {
        insertTextAtCaret ("\n");
        return true;
    }
    return juce::TextEditor::keyPressed (key);
}
