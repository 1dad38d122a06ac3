#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

class qsCustomLookAndFeel;

namespace qs::gui
{
// A layout's result: rectangles by name, in the order they were added.
class NamedBounds
{
public:
    NamedBounds& add (const juce::String& name, juce::Rectangle<int> bounds);
    // The rectangle of that name; an empty one when there is none.
    juce::Rectangle<int> operator[] (const juce::String& name) const;
    bool contains (const juce::String& name) const;
    const std::vector<std::pair<juce::String, juce::Rectangle<int>>>& items() const noexcept
    {
        return entries;
    }

private:
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> entries;
};

// Design lengths in the look and feel's units: a length times the UI scale, truncated toward zero.
class Scaled
{
public:
    explicit Scaled (float uiScale) : s (uiScale) {}
    explicit Scaled (const qsCustomLookAndFeel* lookAndFeel);

    int operator() (float designLength) const noexcept { return (int)(designLength * s); }
    juce::Rectangle<int> rect (float x, float y, float width, float height) const;
    float scale() const noexcept { return s; }

    // The look and feel's common sizes at this scale.
    int toggle() const { return (*this) (22.0f); }
    int knob() const { return (*this) (60.0f); }
    int rangeKnobWidth() const { return (*this) (100.0f); }
    int rangeKnobHeight() const { return (*this) (90.0f); }
    int fontHeight() const { return (*this) (14.0f); }

private:
    float s = 1.0f;
};

// The frame, enable switch, strip and meters that every effect panel places first: frame over the
// whole panel; switch at (4, 4) of the toggle size; strip right of it at its preferred size; the
// input and output meters 3 wide and a knob high at y 40, 5 from the left and right edges.
NamedBounds panelSchemeLayout (Scaled scaled, juce::Rectangle<int> panel, juce::Point<int> stripSize);
} // namespace qs::gui
