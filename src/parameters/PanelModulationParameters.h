#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// Appends the "_modRate" and "_modDepth" companions of every float parameter already in the list,
// except snapshot parameters, companions themselves and the excluded identifiers.
void addPanelModulationParameters (ParameterList& list, const juce::StringArray& excludedIds);
} // namespace qs::core
