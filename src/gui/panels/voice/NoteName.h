#pragma once

#include <juce_core/juce_core.h>

namespace qs::gui
{
// "C4" for 60, "A3" for 57; the empty string for a negative note number.
juce::String noteName (int midiNote);
} // namespace qs::gui
