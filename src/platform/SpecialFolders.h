#pragma once

#include <juce_core/juce_core.h>

namespace qs::platform
{
// The user's roaming application-data folder: on Windows the known folder RoamingAppData, on Linux
// the per-user configuration folder ($XDG_CONFIG_HOME or ~/.config). An empty file when the system
// cannot name one.
juce::File getRoamingAppDataFolder();
} // namespace qs::platform
