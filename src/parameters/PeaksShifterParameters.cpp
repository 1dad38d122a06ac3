/*
 * Appends four float settings. They can share a prefix with addPitchShifterParameters because
 * their suffixes start with "Peaks", which keeps the two sets of identifiers apart.
 */
#include "parameters/PeaksShifterParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addPeaksShifterParameters (ParameterList& list, const juce::String& prefix)
{
    // Display names do not follow the prefix.
    const juce::String head = "PS";

    appendFloat (list, prefix + "PeaksLatencyMs", head + " Peaks Latency", makeRange (2.0f, 40.0f, 0.5f),
                 10.0f, millisecondAttributes());
    appendFloat (list, prefix + "PeaksTransientReset", head + " Peaks Tr Reset", makeRange (0.0f, 4.0f), 2.0f,
                 twoDecimalAttributes());

    // The skew is set before the range is passed on. It puts 6000 Hz at the middle position, where
    // a linear range would have 12500 Hz; the centre must lie strictly between the two ends.
    auto tonalityRange = makeRange (1000.0f, 24000.0f);
    tonalityRange.setSkewForCentre (6000.0f);
    appendFloat (list, prefix + "PeaksTonalityLimit", head + " Peaks Tonality", tonalityRange, 8000.0f,
                 frequencyAttributes());
    appendFloat (list, prefix + "PeaksTimbre", head + " Peaks Timbre", makeRange (0.0f, 1.0f), 0.0f,
                 twoDecimalAttributes());
}
} // namespace qs::core
