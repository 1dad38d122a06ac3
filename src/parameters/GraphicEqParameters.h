#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// A graphic EQ's strength, band Q, output gain and band count (prefix "geq1", "geq2").
void addGraphicEqParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
