#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::core
{
// Gives a desktop window that size, centred on the main display. With no display at all (a
// host or test without one) it only takes the size: the framework's own centring reads a main
// display that is not there.
inline void centreOnMainDisplay (juce::Component& window, int width, int height)
{
    if (window.getParentComponent() != nullptr ||
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        window.centreWithSize (width, height);
    else
        window.setSize (width, height);
}
} // namespace qs::core
