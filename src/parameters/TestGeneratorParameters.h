#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The test signal generator: switch, signal type, frequency, gain, sweep and vinyl settings.
// The choices of "testGenType" (as the host and the panel's type box show them).
juce::StringArray testGeneratorTypeChoices();
void addTestGeneratorParameters (ParameterList& list);
} // namespace qs::core
