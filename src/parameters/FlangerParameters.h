#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// One flanger.
void addFlangerParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
