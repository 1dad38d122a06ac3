#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The de-esser.
void addDeEsserParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
