#pragma once

#include <juce_core/juce_core.h>

namespace qs::core
{
// The note values of the tempo-synced effects, longest first ("D" dotted, "T" triplet).
juce::StringArray getNoteValueNames();
} // namespace qs::core
