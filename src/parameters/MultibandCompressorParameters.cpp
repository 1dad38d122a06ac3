/*
 * Appends a compressor stage's multiband parameters, reusing addCompressorParameters for each band
 * and for the master.
 */
#include "parameters/MultibandCompressorParameters.h"

#include "parameters/CompressorParameters.h"
#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addMultibandCompressorParameters (ParameterList& list, const juce::String& prefix)
{
    const auto head = capitaliseFirst (prefix);

    // The identifier ends in "Mode", but the parameter is a switch shown as "Multiband".
    appendBool (list, prefix + "Mode", head + " Multiband", false);
    // The crossovers show plain whole numbers.
    appendFloat (list, prefix + "LowMidSplit", head + " Low/Mid Split",
                 makeRange (20.0f, 22000.0f, 1.0f, 0.3f), 200.0f);
    appendFloat (list, prefix + "MidHighSplit", head + " Mid/High Split",
                 makeRange (20.0f, 22000.0f, 1.0f, 0.3f), 3000.0f);

    // Each band extends the prefix: "comp2" and "Low" give the compressor prefix "comp2Low", then
    // "comp2LowOutput" with the name "Comp2 Low Output". The master has no output or solo here.
    for (const juce::String band : {"Low", "Mid", "High"})
    {
        addCompressorParameters (list, prefix + band);
        appendFloat (list, prefix + band + "Output", head + " " + band + " Output", makeRange (-96.0f, 64.0f),
                     0.0f, decibelAttributes());
        appendBool (list, prefix + band + "Solo", head + " " + band + " Solo", false);
    }

    addCompressorParameters (list, prefix + "Master");
}
} // namespace qs::core
