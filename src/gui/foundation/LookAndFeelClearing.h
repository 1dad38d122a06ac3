#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::gui
{
// Drops the look and feel set explicitly on the component and on every component inside it, each
// with the framework's look-and-feel change notice, so that none keeps a pointer to a look and
// feel that is about to go. Nothing for null.
void clearLookAndFeelRecursively (juce::Component* component);
} // namespace qs::gui
