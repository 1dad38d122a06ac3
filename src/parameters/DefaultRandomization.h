#pragma once

#include "modulation/RandomizationRule.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

class qsRandomizationManager;

namespace qs::core
{
// Parameters that Randomize leaves alone until the user allows them (31 identifiers).
juce::StringArray getDefaultExcludedIds();

// Choice parameters that Randomize draws in a pass of their own, before all others.
juce::StringArray getModeChoiceIds();

// One rule per curated parameter (310 entries), in the order they are handed to the manager.
std::vector<std::pair<juce::String, qs::RandomizationRule>> buildDefaultRandomizationRules();

// Hands every default rule to the manager's setRule, in table order.
void applyDefaultRandomizationRules (qsRandomizationManager& manager);
} // namespace qs::core
