#pragma once

#include "modulation/ModulationSettings.h"

#include <juce_data_structures/juce_data_structures.h>

namespace qs::modulation
{
// A "ModulationSettings" tree holding every setting as an attribute.
juce::ValueTree writeModulationSettings (const ModulationSettings& settings);

// A complete record for any tree: missing attributes take defaults, values are clamped, and the two
// older layouts are converted. The tree's type is not checked.
ModulationSettings readModulationSettings (const juce::ValueTree& tree);

// The four-decimal list form of a value ("-0.0000" for small negatives).
juce::String formatFixed4 (float value);
} // namespace qs::modulation
