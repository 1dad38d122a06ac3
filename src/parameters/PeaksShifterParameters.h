#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The four settings of the pitch shifter's Peaks engine (identifiers prefix + "Peaks...").
void addPeaksShifterParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
