/*
 * Creates a single integer parameter and returns it instead of appending it, so the caller takes
 * ownership and decides its place in the list.
 */
#include "parameters/SeedParameter.h"

#include "parameters/ParameterFactory.h"

namespace qs::core
{
std::unique_ptr<juce::RangedAudioParameter> makeSeedParameter()
{
    return std::make_unique<juce::AudioParameterInt> (
        makeParameterId ("randomSeed"), "Seed", 0, 999999, 0,
        juce::AudioParameterIntAttributes().withAutomatable (false));
}
} // namespace qs::core
