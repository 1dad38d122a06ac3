#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace qs::test
{
struct CorruptState
{
    std::string name;
    juce::MemoryBlock blob;
};

// Host states that must change nothing when restored: damaged copies of a good state (an
// envelope as getStateInformation writes it) and hand-made blobs that try the reader's limits.
// Every XML among them would set "compThreshold" to -3 if it were accepted.
std::vector<CorruptState> corruptHostStates (const juce::MemoryBlock& good);
} // namespace qs::test
