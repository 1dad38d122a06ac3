/*
 * Appends one filter instance's parameters, with the prefix unchanged in the identifiers and in
 * upper case in the names.
 */
#include "parameters/FilterParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addFilterParameters (ParameterList& list, const juce::String& prefix)
{
    const auto head = prefix.toUpperCase();
    // With skew 0.3, 1000 Hz sits at (980 / 19980)^0.3, about 0.40 of the travel, instead of 0.05
    // on a linear range.
    const auto frequencyRange = makeRange (20.0f, 20000.0f, 1.0f, 0.3f);

    appendFloat (list, prefix + "HPFFreq", head + " HPF Freq", frequencyRange, 20.0f);
    appendFloat (list, prefix + "LPFFreq", head + " LPF Freq", frequencyRange, 20000.0f);
    appendFloat (list, prefix + "FilterQ", head + " Filter Q", makeRange (0.5f, 10.0f), 0.707f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "MidFreq", head + " Mid Freq", frequencyRange, 1000.0f,
                 labelledFrequencyAttributes());
    // The default 0 dB is the centre of the range, so the mid peak starts flat.
    appendFloat (list, prefix + "MidGain", head + " Mid Gain", makeRange (-18.0f, 18.0f), 0.0f,
                 decibelAttributes());
    appendBool (list, prefix + "Enabled", head + " Enabled", false);
}
} // namespace qs::core
