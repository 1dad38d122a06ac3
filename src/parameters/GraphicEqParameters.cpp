/*
 * Appends one graphic EQ's settings to the list, naming them with the prefix in upper case.
 */
#include "parameters/GraphicEqParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addGraphicEqParameters (ParameterList& list, const juce::String& prefix)
{
    const auto head = prefix.toUpperCase();

    appendFloat (list, prefix + "Strength", head + " Strength", makeRange (0.0f, 48.0f), 12.0f,
                 decibelAttributes());
    // Skew 0.5 puts the default 8 at the square root of 7.5 / 23.5, about 0.56 of the travel.
    appendFloat (list, prefix + "Q", head + " Q", makeRange (0.5f, 24.0f, 0.1f, 0.5f), 8.0f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "Output", head + " Output", makeRange (-48.0f, 48.0f), 0.0f,
                 decibelAttributes());
    // The parameter's value is the index, not the count: the default 2 means 31 bands.
    appendChoice (list, prefix + "Bands", head + " Bands", {"10", "15", "31", "61", "121"}, 2);
}
} // namespace qs::core
