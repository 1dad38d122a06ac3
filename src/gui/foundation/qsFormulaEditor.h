#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::gui
{
// Where a compile error sits, for the text next to its message: "at 7", or "line 2, at 1" in a
// text of several lines; positions count characters from 1; empty for 0 or less.
juce::String describeErrorPosition (const juce::String& text, int position);
} // namespace qs::gui

// A multi-line formula field: Return confirms (onReturnKey), Shift+Return starts a new line.
class qsFormulaEditor : public juce::TextEditor
{
public:
    qsFormulaEditor();

    bool keyPressed (const juce::KeyPress& key) override;
};
