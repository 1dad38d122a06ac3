#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The doubler.
void addDoublerParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
