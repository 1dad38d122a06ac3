#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace qs::cli
{
// Opens the standalone program's properties file (its device set-up, window and saved state)
// without losing it to a read that fails. A file the framework's parser would overflow on (too
// large, nested too deeply, not plain XML) is moved aside before it is opened; one the framework
// opens but cannot read is copied aside before it is rewritten; a value the framework would parse
// as XML on saving (the device set-up among them) that is too deeply nested is copied aside and
// dropped. Aside is "<name>.bad" (core/BoundedRead.h). A file that cannot be kept aside is left
// untouched: the framework is pointed at a fresh file in the temporary folder for this run.
// Returns a line for the user for each file kept, empty when the file was read as it is.
juce::String openStandaloneProperties (juce::ApplicationProperties& properties);
} // namespace qs::cli
