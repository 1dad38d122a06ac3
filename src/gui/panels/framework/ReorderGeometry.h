#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace qs::gui
{
// Whether a point of an item lies in its drag handle: the title strip of height handleHeight right
// of the clickable children that sit wholly inside the strip, after a third of its height as gap.
bool isInDragHandleArea (const juce::Component& item, juce::Point<int> point, int handleHeight);

// The position an item dropped at the point takes: the first item that lies below the point, or on
// its row with the point left of its middle; else one past the last non-empty item. 0..count.
int dropIndexAt (const std::vector<juce::Rectangle<int>>& itemBounds, juce::Point<int> point, int count);

// Sizes of the drop marker, in pixels.
struct DropIndicatorMetrics
{
    int thickness = 3;
    int inset = 4;
    int minimumLength = 6;
    int defaultLength = 20;
};

// Where the marker sits between the items before and after a drop position (either may be empty):
// in the gap of two items on one row, else left of the next or right of the previous item. None
// when neither exists or the result has no area.
std::optional<juce::Rectangle<int>> dropIndicatorBounds (juce::Rectangle<int> previous,
                                                         juce::Rectangle<int> next,
                                                         const DropIndicatorMetrics& metrics);
} // namespace qs::gui
