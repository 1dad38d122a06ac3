/*
 * Keeps the list of effects the generic checks run through, and the harness that drives an effect
 * of the chain. The list starts with the chain's cases and grows by registerEffect(), and it holds
 * factories, so trees and chains are built only when a check asks for one.
 */
#include "support/EffectTestRegistry.h"

#include "parameters/ParameterLayout.h"

namespace qs::test
{
std::vector<RegisteredEffect>& effectRegistry()
{
    // Filled on first use, so registerEffect() can be called from static initialisers in any order
    // and the chain's cases still come first.
    static std::vector<RegisteredEffect> registry = []
    {
        std::vector<RegisteredEffect> chainEntries;
        for (const auto& c : chainEffectCases())
        {
            const auto* place = qs::core::DSPChain::findPlace (c.place);
            if (place == nullptr || place->effect == nullptr)
                continue; // reported by the test that every case names a place with an effect
            // Settings and setup are copied into the factory; the place is kept as a pointer and
            // must outlive it.
            chainEntries.push_back ({c.name,
                                     [place, settings = c.settings, setup = c.setup] {
                                         return std::make_unique<ChainPlaceHarness> (*place, settings, setup);
                                     },
                                     c.expectation});
        }
        return chainEntries;
    }();
    return registry;
}

bool registerEffect (std::string name, EffectFactory make)
{
    effectRegistry().push_back ({std::move (name), std::move (make), std::nullopt});
    return true;
}

juce::AudioProcessorValueTreeState::ParameterLayout productLayout()
{
    return qs::core::createParameterLayout();
}

ChainPlaceHarness::ChainPlaceHarness (const qs::core::ChainPlace& place,
                                      const std::vector<std::pair<juce::String, float>>& settings,
                                      const EffectSetup& setup)
    : holder (productLayout()), chain (std::make_unique<qs::core::DSPChain>()), effect (place.effect (*chain))
{
    qs::core::DSPChain::bind (place, *effect, &holder.tree());
    // A place may be switched by another prefix than its own; without one, its own is used.
    const juce::String switchPrefix (place.switchPrefix != nullptr ? place.switchPrefix : place.prefix);
    const auto enabledId = switchPrefix + "Enabled";
    // Some identifiers may not exist in the layout; then only enableFade below switches the effect
    // on.
    if (holder.tree().getParameter (enabledId) != nullptr)
        holder.setValue (enabledId, 1.0f);
    for (const auto& [id, value] : settings)
        holder.setValue (id, value);
    effect->enableFade.enabled = true;
    effect->meteringEnabled = true;
    // Runs last, so it sees the effect bound and set, but not yet prepared.
    if (setup)
        setup (*effect);
}

void ChainPlaceHarness::process (float* left, float* right, int numSamples)
{
    if (right == nullptr)
        effect->processMono (left, numSamples);
    else
        effect->processStereo (left, right, numSamples);
}
} // namespace qs::test
