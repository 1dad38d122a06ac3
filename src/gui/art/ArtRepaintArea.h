#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qs::gui
{
// The rectangles a frame repaints: the changed area's parts within the repaint area's rectangles.
// Each is one copy to the display and one event back, which can wake the message thread (the
// standalone waits for a frame's answers together; a plug-in's host loop takes each), and many
// small ones cost more than the pixels they save. Parts within one rectangle of the area are
// joined into their bounding box, the join that adds the fewest pixels first, while more than
// mostRectangles remain or a join adds at most freePixels. The result covers every changed part
// within the area, lies within it, and does not overlap itself where the area does not.
juce::RectangleList<int> fitRepaintArea (const juce::RectangleList<int>& changed,
                                         const juce::RectangleList<int>& area, int mostRectangles,
                                         int freePixels);
} // namespace qs::gui
