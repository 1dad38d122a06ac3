/*
 * Answers questions about a processor's parameters and buses for the command line, and converts
 * parameter values between typed text, real units and the normalised 0 to 1 scale. Going in, text
 * is matched, range-checked and snapped before it is normalised; going out, a normalised value is
 * clamped, converted and snapped. The functions keep no state and change nothing in the processor.
 */
#include "app/ParameterFacts.h"

#include "app/ReportTexts.h"

#include <cmath>
#include <limits>

namespace qs::cli
{
juce::String parameterTypeName (const juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
        return "choice";
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "bool";
    if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr)
        return "int";
    // Also the answer for a ranged parameter of any class not tested above.
    return "float";
}

juce::String parameterGroupPath (const juce::AudioProcessor& processor,
                                 const juce::AudioProcessorParameter& parameter)
{
    // The groups below the top one, top down; the look-up only compares pointers.
    const auto chain = processor.getParameterTree().getGroupsForParameter (
        const_cast<juce::AudioProcessorParameter*> (&parameter));

    juce::StringArray names;
    for (const auto* group : chain)
        if (group->getName().isNotEmpty())
            names.add (group->getName());
    return names.joinIntoString (" / ");
}

int mainBusChannelCount (const juce::AudioProcessor& processor, bool isInput)
{
    const auto* bus = processor.getBus (isInput, 0);
    // A missing main bus and a disabled one both count as 0 channels.
    if (bus == nullptr || !bus->isEnabled())
        return 0;
    return bus->getNumberOfChannels();
}

std::vector<int> mainBusChannels (const juce::AudioProcessor& processor, bool isInput)
{
    std::vector<int> channels;
    const auto* bus = processor.getBus (isInput, 0);
    if (bus == nullptr || !bus->isEnabled())
        return channels;

    // Maps the bus's channel i to its index in the buffer given to processBlock, where the
    // channels of several buses lie side by side.
    for (int i = 0; i < bus->getNumberOfChannels(); ++i)
        channels.push_back (bus->getChannelIndexInProcessBlockBuffer (i));
    return channels;
}

std::optional<float> parseParameterValue (const juce::RangedAudioParameter& parameter,
                                          const juce::String& text, const juce::String& name,
                                          juce::String& error)
{
    const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter);
    if (choice != nullptr)
    {
        // Names come before numbers, so a choice called "2" is found by its name even if it stands
        // at another index. Text that matches no name can still be an index below.
        for (int i = 0; i < choice->choices.size(); ++i)
            if (choice->choices[i].equalsIgnoreCase (text))
                return parameter.convertTo0to1 (static_cast<float> (i));
    }

    const auto number = numberValue (text);
    const auto numeric = isNumber (text);
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr && !numeric)
    {
        const auto lower = text.toLowerCase();
        if (lower == "on" || lower == "true" || lower == "yes")
            return 1.0f;
        if (lower == "off" || lower == "false" || lower == "no")
            return 0.0f;
        error = name + " is on or off, not " + quoted (text);
        return std::nullopt;
    }

    const auto& range = parameter.getNormalisableRange();
    if (numeric)
    {
        // Text that counts as a number but yields no value becomes infinity, which the finite
        // check refuses with the range message.
        const auto value = static_cast<float> (number.value_or (std::numeric_limits<double>::infinity()));
        if (!(std::isfinite (value) && value >= range.start && value <= range.end))
        {
            error = name + " goes from " + plainNumberText (range.start) + " to " +
                    plainNumberText (range.end) + ", not " + text;
            return std::nullopt;
        }
        // Snapping comes first, so the result stands for a value the parameter can take. For three
        // choices, "2" becomes 1.0.
        return parameter.convertTo0to1 (range.snapToLegalValue (value));
    }

    error = name + " takes a number";
    if (choice != nullptr)
        error << " or one of: " << choice->choices.joinIntoString (", ");
    error << ", not " << quoted (text);
    return std::nullopt;
}

double parameterValueInUnits (const juce::RangedAudioParameter& parameter, float normalised)
{
    const auto& range = parameter.getNormalisableRange();
    // With a linear range of 0 to 10 in steps of 1, 0.37 becomes 3.7 and snaps to 4.
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}
} // namespace qs::cli
