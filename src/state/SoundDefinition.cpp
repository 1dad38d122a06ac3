/*
 * Moves parameter values between stored trees and live parameters, and converts between stored
 * text, plain values and normalised values. Reading runs through forEachStoredParameter, which
 * uses readStoredValue to split entries into usable and unreadable ones; applyNonSoundParameters
 * then sets the nearest normalised value for the first kind and the default for the second.
 * Writing goes through getRestorablePlainValue, so that a saved value and the same value after a
 * restore agree. Without a parameter tree there is nothing to write or restore, and both
 * directions do nothing.
 */
#include "state/SoundDefinition.h"

#include <cmath>
#include <limits>

namespace qs::core
{
void SoundDefinition::forEachStoredParameter (
    const juce::ValueTree& tree, const std::function<void (const juce::String&, float)>& visit,
    const std::function<void (const juce::String&, const juce::String&)>& unreadable) const
{
    static const juce::StringArray reserved{"RandomizableStates", "RandomizeScopes", "Modulation",
                                            "ComparisonSlots"};
    // Fetched once before the loop, because the virtual call returns a fresh array by value.
    const auto nonParameters = getNonParameterChildNames();
    for (const auto& child : tree)
    {
        const auto type = child.getType().toString();
        if (reserved.contains (type) || nonParameters.contains (type))
            continue;
        const auto id = type == "PARAM" ? child["id"].toString() : type;
        if (id.isEmpty() || !child.hasProperty ("value"))
            continue;
        const auto& stored = child["value"];
        // fixLoadedValue sees finite numbers only. The value is still a plain one and may lie
        // outside the parameter's range, so a visitor has to bring it into range itself.
        if (const auto value = readStoredValue (stored))
            visit (id, fixLoadedValue (id, *value));
        else if (unreadable)
            unreadable (id, stored.toString());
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

juce::StringArray SoundDefinition::applyNonSoundParameters (const juce::ValueTree& tree) const
{
    juce::StringArray unread;
    if (parameterTree == nullptr)
        return unread;
    // Null for an id that belongs to the sound, is momentary or is unknown to the tree; both
    // callbacks below then skip the entry. A parameter with no entry in the tree is not visited
    // and keeps its current value.
    const auto restored = [this] (const juce::String& id)
    { return isSoundParameter (id) || isMomentary (id) ? nullptr : parameterTree->getParameter (id); };
    forEachStoredParameter (
        tree,
        [&restored] (const juce::String& id, float value)
        {
            if (auto* parameter = restored (id))
                parameter->setValueNotifyingHost (toNearestNormalisedValue (*parameter, value));
        },
        [&] (const juce::String& id, const juce::String& text)
        {
            if (auto* parameter = restored (id))
            {
                // The default is already normalised, so it needs no conversion, unlike the plain
                // value above.
                parameter->setValueNotifyingHost (getDefaultValue (*parameter));
                unread.addIfNotAlreadyThere (describeUnreadValue (id, text));
            }
        });
    return unread;
}

namespace
{
// Whether the framework's number reading finds a number at the start of the text: a digit after
// the spaces and an optional sign, or a point and a digit, or "inf" or "nan" in any case.
bool startsWithNumber (const juce::String& text)
{
    auto rest = text.trimStart();
    if (rest.startsWithChar ('-') || rest.startsWithChar ('+'))
        rest = rest.substring (1);
    // After a lone sign or empty text this is the null character, which matches none of the tests
    // below.
    const auto first = rest[0];
    return juce::CharacterFunctions::isDigit (first) ||
           (first == '.' && juce::CharacterFunctions::isDigit (rest[1])) ||
           rest.startsWithIgnoreCase ("inf") || rest.startsWithIgnoreCase ("nan");
}
} // namespace

juce::String describeUnreadValue (const juce::String& id, const juce::String& text)
{
    const auto shown = text.length() > 32 ? text.substring (0, 32) + "..." : text;
    return "its value \"" + shown + "\" for " + id + " is not a number, so " + id + " keeps its default";
}

std::optional<float> readStoredValue (const juce::var& stored)
{
    // Text such as "abc" would convert to 0 and pass for a stored zero, so it is turned away
    // before the conversion. "12abc" passes and yields 12.
    if (stored.isString() && !startsWithNumber (stored.toString()))
        return std::nullopt;
    // "nan", "inf" and "1e999" name no value either.
    const auto value = (double)stored;
    if (!std::isfinite (value))
        return std::nullopt;
    // Narrowing a double beyond the float range is undefined, so it is limited first: 1e300
    // becomes about 3.4e38.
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

    // The direct conversion is the starting point. Rounding in the two conversions can make it
    // miss the wanted plain value slightly, which the search below tries to mend.
    auto best = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    auto error = errorOf (best);
    auto lo = best;
    auto hi = best;
    // The error is measured against the unsnapped value. With an interval of 1, a plain 2.4 snaps
    // to 2 and leaves an error of about 0.4, so the loop runs all its steps without finding an
    // exact match.
    for (int step = 0; step < 8 && error > 0.0f; ++step)
    {
        // -1 and 2 only give the direction. Both walk outwards from the start, not from the best
        // value so far, and may step past 0 or 1, where the check below drops them.
        lo = std::nextafter (lo, -1.0f);
        hi = std::nextafter (hi, 2.0f);
        for (auto candidate : {lo, hi})
        {
            if (candidate < 0.0f || candidate > 1.0f)
                continue;
            const auto candidateError = errorOf (candidate);
            // Only a strictly smaller error wins, so on a tie the candidate nearer the start
            // stays.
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
