/*
 * Formats numbers and levels for the reports and reads typed numbers back, each function working
 * from its arguments alone.
 */
#include "app/ReportTexts.h"

#include <cmath>
#include <limits>

namespace qs::cli
{
juce::String channelsText (int count)
{
    if (count == 1)
        return "mono";
    if (count == 2)
        return "stereo";
    return juce::String (count) + " channels";
}

juce::String decibelText (double levelDb)
{
    // The minus infinity that gainToDecibels gives for silence ends here, as do NaN and plus
    // infinity.
    if (!std::isfinite (levelDb))
        return "-inf dBFS";
    return fixedNumberText (levelDb, 1) + " dBFS";
}

double gainToDecibels (double gain)
{
    // A gain of 0.5 gives about -6.02, which decibelText shows as "-6.0 dBFS". Zero, negative
    // gains and NaN fail this test.
    if (gain > 0.0)
        return 20.0 * std::log10 (gain);
    return -std::numeric_limits<double>::infinity();
}

juce::String plainNumberText (double value)
{
    return juce::String (value);
}

juce::String fixedNumberText (double value, int decimals)
{
    return juce::String (value, decimals);
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

juce::String unquoted (juce::String text)
{
    if (text.startsWithChar ('"') || text.startsWithChar ('\''))
    {
        // The two quotes need not be the same kind, and a trailing one without a leading one
        // stays.
        text = text.substring (1);
        if (text.endsWithChar ('"') || text.endsWithChar ('\''))
            text = text.dropLastCharacters (1);
    }
    return text;
}

bool isNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Words such as "inf" and "nan" fail here, before getDoubleValue sees them.
    return trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789.-+eE") &&
           trimmed.containsAnyOf ("0123456789");
}

std::optional<double> numberValue (const juce::String& text)
{
    if (!isNumber (text))
        return std::nullopt;
    const auto value = text.getDoubleValue();
    if (!std::isfinite (value))
        return std::nullopt;
    return value;
}
} // namespace qs::cli
