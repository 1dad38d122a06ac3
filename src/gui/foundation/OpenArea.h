#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::gui
{
// A component that draws only within some parts of itself (an overlay of a few marks): only those
// parts cover what lies behind it. Its children cover as usual.
class PartlyDrawnComponent
{
public:
    virtual ~PartlyDrawnComponent() = default;
    // Where its paint and paintOverChildren can draw, and anything it drew before is still shown,
    // in its own coordinates.
    virtual juce::RectangleList<int> getDrawnArea() const = 0;
};

// Marks a component whose paint and paintOverChildren draw nothing (a plain holder of others), so
// that only its children cover what lies behind it.
void setDrawsNothingItself (juce::Component& component, bool drawsNothing = true);
bool drawsNothingItself (const juce::Component& component);

// The part of a component that nothing painted after it in its window covers, in its own
// coordinates: its bounds less the bounds of every shown component that paints over it (its
// children, and those after it and after each of its parents among their siblings), each within
// its parents. A component marked as drawing nothing itself covers only where its children do, and
// a partly drawn one only its drawn area and its children.
// Empty unless it and its parents draw as they are: at full opacity, untransformed, with no
// effect, and none of its parents from a picture of itself (which would keep what the component
// drew before). The parents' paintOverChildren must draw nothing over it. Whether any of it is on
// the screen is the caller's question.
juce::RectangleList<int> findOpenArea (const juce::Component& component);
} // namespace qs::gui
