#include "support/EffectTestRegistry.h"

#include "processor/QsEffectAudioProcessor.h"

namespace qs::test
{
std::vector<RegisteredEffect>& effectRegistry()
{
    static std::vector<RegisteredEffect> registry;
    return registry;
}

bool registerEffect (std::string name, EffectFactory make)
{
    effectRegistry().push_back ({ std::move (name), std::move (make) });
    return true;
}

juce::AudioProcessorValueTreeState::ParameterLayout productLayout()
{
    return QsEffectAudioProcessor::createParameterLayout();
}
} // namespace qs::test
