#include "state/SoundDefinition.h"

#include <cmath>
#include <limits>

namespace qs::core
{
void SoundDefinition::forEachStoredParameter (
    const juce::ValueTree& tree, const std::function<void (const juce::String&, float)>& visit) const
{
    static const juce::StringArray reserved{"RandomizableStates", "RandomizeScopes", "Modulation",
                                            "ComparisonSlots"};
    const auto nonParameters = getNonParameterChildNames();
    for (const auto& child : tree)
    {
        const auto type = child.getType().toString();
        if (reserved.contains (type) || nonParameters.contains (type))
            continue;
        const auto id = type == "PARAM" ? child["id"].toString() : type;
        if (id.isEmpty() || !child.hasProperty ("value"))
            continue;
        if (const auto value = readStoredValue (child["value"]))
            visit (id, fixLoadedValue (id, *value));
    }
}

std::vector<juce::RangedAudioParameter*> SoundDefinition::getRangedParameters() const
{
    std::vector<juce::RangedAudioParameter*> result;
    if (parameterTree == nullptr)
        return result;
    for (auto* parameter : parameterTree->processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            result.push_back (ranged);
    return result;
}

void SoundDefinition::writeNonSoundParameters (juce::XmlElement& element) const
{
    for (auto* parameter : getRangedParameters())
    {
        if (isSoundParameter (parameter->getParameterID()))
            continue;
        auto* child = element.createNewChildElement ("PARAM");
        child->setAttribute ("id", parameter->getParameterID());
        child->setAttribute ("value", (double)getRestorablePlainValue (*parameter));
    }
}

void SoundDefinition::applyNonSoundParameters (const juce::ValueTree& tree) const
{
    if (parameterTree == nullptr)
        return;
    forEachStoredParameter (tree,
                            [this] (const juce::String& id, float value)
                            {
                                if (isSoundParameter (id) || isMomentary (id))
                                    return;
                                if (auto* parameter = parameterTree->getParameter (id))
                                    parameter->setValueNotifyingHost (
                                        toNearestNormalisedValue (*parameter, value));
                            });
}

std::optional<float> readStoredValue (const juce::var& stored)
{
    const auto value = (double)stored;
    if (std::isnan (value))
        return std::nullopt;
    constexpr auto largest = (double)std::numeric_limits<float>::max();
    return (float)juce::jlimit (-largest, largest, value);
}

float getPlainValue (const juce::RangedAudioParameter& parameter)
{
    if (auto* floating = dynamic_cast<const juce::AudioParameterFloat*> (&parameter))
        return floating->get();
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue())));
}

float toNearestNormalisedValue (const juce::RangedAudioParameter& parameter, float plainValue)
{
    const auto& range = parameter.getNormalisableRange();
    const auto errorOf = [&] (float candidate)
    { return std::abs (range.snapToLegalValue (range.convertFrom0to1 (candidate)) - plainValue); };

    auto best = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    auto error = errorOf (best);
    auto lo = best;
    auto hi = best;
    for (int step = 0; step < 8 && error > 0.0f; ++step)
    {
        lo = std::nextafter (lo, -1.0f);
        hi = std::nextafter (hi, 2.0f);
        for (auto candidate : {lo, hi})
        {
            if (candidate < 0.0f || candidate > 1.0f)
                continue;
            const auto candidateError = errorOf (candidate);
            if (candidateError < error)
            {
                error = candidateError;
                best = candidate;
            }
        }
    }
    return best;
}

float getRestorablePlainValue (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (
        range.convertFrom0to1 (toNearestNormalisedValue (parameter, getPlainValue (parameter))));
}
} // namespace qs::core
