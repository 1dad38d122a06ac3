#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// One phaser.
void addPhaserParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
