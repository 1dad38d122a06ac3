#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace qs::gui
{
// The value of a small arithmetic expression typed into a value box (440*2, (3+4)/2); no value for
// a plain number, a lone leading minus, anything with letters or units, or a failed evaluation.
std::optional<double> evaluateTypedExpression (const juce::String& text);
} // namespace qs::gui
