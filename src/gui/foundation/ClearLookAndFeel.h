#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::gui
{
// Drops the look and feel set explicitly on the component and on every component inside it, each
// with a look-and-feel change notice, so that nothing keeps pointing at a look and feel that may die
// before it.
void clearLookAndFeelRecursively (juce::Component& component);
} // namespace qs::gui
