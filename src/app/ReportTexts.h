#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace qs::cli
{
// Number and level texts of the command-line reports.
juce::String channelsText (int count);
juce::String decibelText (double levelDb);
double gainToDecibels (double gain);

// The framework's default text of a double: general form, at most six significant digits.
juce::String plainNumberText (double value);
juce::String fixedNumberText (double value, int decimals);

// The text between double quotes, as the messages show values.
juce::String quoted (const juce::String& text);
// Without one leading double or single quote and one trailing quote, as paths and values are typed.
juce::String unquoted (juce::String text);

// Trimmed, not empty, only "0123456789.-+eE" and at least one digit.
bool isNumber (const juce::String& text);
// The value of a text that passes isNumber, when it is finite ("1e309" is not).
std::optional<double> numberValue (const juce::String& text);
} // namespace qs::cli
