#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::gui
{
// A status text whose leading check mark is drawn as a stroke: the interface typeface has no such
// glyph. The mark and the rest of the text sit together where the label's justification puts them.
class StatusLabel : public juce::Label
{
public:
    void paint (juce::Graphics&) override;
};
} // namespace qs::gui
