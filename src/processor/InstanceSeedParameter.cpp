/*
 * Links a seed parameter to a callback in both directions: setSeed writes the parameter, whose
 * listener call then brings the value back through parameterValueChanged to the callback.
 */
#include "processor/InstanceSeedParameter.h"

#include <cmath>

namespace qs::core
{
InstanceSeedParameter::~InstanceSeedParameter()
{
    if (parameter != nullptr)
        parameter->removeListener (this);
    parameter = nullptr;
    onSeedChanged = nullptr;
}

void InstanceSeedParameter::bind (juce::RangedAudioParameter* newParameter,
                                  std::function<void (int)> callback)
{
    if (parameter != nullptr)
        parameter->removeListener (this);

    parameter = newParameter;
    onSeedChanged = std::move (callback);

    // Registering does not report the current value; the callback first runs at the next change.
    if (parameter != nullptr)
        parameter->addListener (this);
}

void InstanceSeedParameter::setSeed (int seed)
{
    if (parameter == nullptr)
        return;

    // Limits the seed before it is normalised, so 1200000 becomes 999999.
    const auto value = (float)juce::jlimit (0, 999999, seed);
    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
}

void InstanceSeedParameter::parameterValueChanged (int, float newValue)
{
    if (!onSeedChanged || parameter == nullptr)
        return;

    // Rounds to nearest, because the trip through 0..1 can land just below a whole number, which a
    // plain cast would lower by one.
    const auto plain = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, newValue));
    onSeedChanged ((int)std::nearbyint (plain));
}
} // namespace qs::core
