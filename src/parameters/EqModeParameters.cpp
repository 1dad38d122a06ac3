/*
 * Appends one EQ slot's switch and its two mode choices to the list.
 */
#include "parameters/EqModeParameters.h"

#include "parameters/ParameterFactory.h"

namespace qs::core
{
void addEqModeParameters (ParameterList& list, const juce::String& prefix)
{
    // The identifiers keep the lower-case prefix; the names show "EQ1" for "eq1".
    const auto head = prefix.toUpperCase();

    appendBool (list, prefix + "Enabled", head + " Enabled", false);
    appendChoice (list, prefix + "Mode", head + " Mode", {"Graphic EQ", "Parametric EQ"}, 0);
    appendChoice (list, prefix + "FFTMode", head + " FFT Mode", {"Off", "Pre", "Post", "Both"}, 0);
}
} // namespace qs::core
