/*
 * Adds one wah's controls to the caller's list, deriving both ids and display names from the
 * prefix, so each wah needs a prefix of its own.
 */
#include "parameters/WahParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addWahParameters (ParameterList& list, const juce::String& prefix)
{
    const auto head = capitaliseFirst (prefix);
    // Both sweep ends share this range; the skew below 1 gives low frequencies more of the travel.
    const auto sweepRange = makeRange (20.0f, 22000.0f, 1.0f, 0.3f);

    appendFloat (list, prefix + "Position", head + " Position", makeRange (0.0f, 1.0f), 0.5f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "Q", head + " Q", makeRange (1.0f, 20.0f), 5.0f, twoDecimalAttributes());
    appendFloat (list, prefix + "MinFreq", head + " Min Freq", sweepRange, 400.0f);
    appendFloat (list, prefix + "MaxFreq", head + " Max Freq", sweepRange, 2500.0f);
    appendFloat (list, prefix + "Mix", head + " Mix", makeRange (0.0f, 1.0f), 1.0f, twoDecimalAttributes());
    appendBool (list, prefix + "Enabled", head + " Enabled", false);
}
} // namespace qs::core
