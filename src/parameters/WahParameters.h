#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// One wah.
void addWahParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
