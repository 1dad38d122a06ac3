/*
 * Fills a parameter tree on a bare processor from the real layout and keeps one shared instance
 * for lookups by identifier.
 */
#include "parameters/ParameterHost.h"

#include "processor/QsEffectAudioProcessor.h"

namespace qs::test
{
ParameterHost::ParameterHost()
    : tree (*this, nullptr, "Parameters", QsEffectAudioProcessor::createParameterLayout())
{
}

const ParameterHost& sharedParameterHost()
{
    static ParameterHost host;
    return host;
}

juce::RangedAudioParameter* findParameter (const juce::String& identifier)
{
    return sharedParameterHost().tree.getParameter (identifier);
}
} // namespace qs::test
