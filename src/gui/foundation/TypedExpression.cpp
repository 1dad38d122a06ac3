/*
 * Works out arithmetic typed as text: a character check screens it, then JUCE's expression parser
 * calculates, and failure at either stage gives no value.
 */
#include "gui/foundation/TypedExpression.h"

#include <cmath>

namespace qs::gui
{
std::optional<double> evaluateTypedExpression (const juce::String& text)
{
    const auto t = text.trim();
    // The minus is searched from the second character on, so 5-3 counts and -5 does not.
    const bool isExpression = t.containsAnyOf ("+*/(") || t.substring (1).containsChar ('-');
    if (!isExpression || !t.containsOnly ("0123456789.+-*/() "))
        return std::nullopt;

    juce::String parseError;
    const juce::Expression expression (t, parseError);
    if (parseError.isNotEmpty())
        return std::nullopt;

    juce::String evaluationError;
    const double value = expression.evaluate (juce::Expression::Scope(), evaluationError);
    if (evaluationError.isNotEmpty() || !std::isfinite (value))
        return std::nullopt;
    return value;
}
} // namespace qs::gui
