/*
 * Appends a switch, three choices and twelve float values for a de-esser. The prefix forms the
 * identifiers, and the shown names take a fixed heading instead. The high cut has its own text
 * handling because its top position stands for "off".
 */
#include "parameters/DeEsserParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
namespace
{
// Three uses depend on this value: the top of the high cut range, its default and the result of
// typing "off". formatKilohertzOrOff does not receive it, so a new value has to be checked against
// that function.
constexpr float highCutOff = 20000.0f;

// The high cut shows "off" at its top and kilohertz below; both read back.
juce::AudioParameterFloatAttributes highCutAttributes()
{
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction (formatKilohertzOrOff)
        .withValueFromStringFunction (
            [] (const juce::String& text)
            { return text.trim().equalsIgnoreCase ("off") ? highCutOff : parseFrequency (text); });
}
} // namespace

void addDeEsserParameters (ParameterList& list, const juce::String& prefix)
{
    const juce::String head ("De-esser ");
    const GroupFloatAppender addFloat{list, prefix, head};

    appendBool (list, prefix + "Enabled", "De-esser Enabled", false);
    appendChoice (list, prefix + "Mode", "De-esser Mode", {"Relative", "Absolute", "Uniform"}, 0);
    appendChoice (list, prefix + "Reduction", "De-esser Reduction", {"Split", "Wide", "Bell", "Shelf"}, 0);
    appendChoice (list, prefix + "Listen", "De-esser Listen", {"Off", "Sidechain", "Delta"}, 0);

    // With the 0.3 skew, halfway is about 3390 Hz, well below the middle of the range at 9000.
    addFloat ("Frequency", "Frequency", makeRange (2000.0f, 16000.0f, 1.0f, 0.3f), 5500.0f,
              frequencyAttributes());
    addFloat ("HighCut", "High Cut", makeRange (4000.0f, highCutOff, 1.0f, 0.3f), highCutOff,
              highCutAttributes());
    addFloat ("Threshold", "Threshold", makeRange (-60.0f, 20.0f), 0.0f, decibelAttributes());
    // The low end is 1.5, so a ratio of 1, which would leave the level alone, cannot be set.
    addFloat ("Ratio", "Ratio", makeRange (1.5f, 20.0f), 4.0f, ratioAttributes());
    addFloat ("Knee", "Knee", makeRange (0.0f, 12.0f), 6.0f, decibelAttributes());
    addFloat ("Range", "Range", makeRange (0.0f, 24.0f), 6.0f, decibelAttributes());
    // The fine 0.01 step suits a range that begins at 0.02, and the skew puts halfway near 1.8 ms.
    addFloat ("Attack", "Attack", makeRange (0.02f, 10.0f, 0.01f, 0.4f), 0.5f, millisecondAttributes());
    addFloat ("Hold", "Hold", makeRange (0.0f, 50.0f), 10.0f, millisecondAttributes());
    addFloat ("Release", "Release", makeRange (10.0f, 300.0f, 0.1f, 0.5f), 60.0f, millisecondAttributes());
    addFloat ("Lookahead", "Lookahead", makeRange (0.0f, 10.0f), 0.0f, millisecondAttributes());
    addFloat ("Sensitivity", "Sensitivity", makeRange (0.0f, 1.0f), 0.5f, twoDecimalAttributes());
    addFloat ("Mix", "Mix", makeRange (0.0f, 1.0f), 1.0f, twoDecimalAttributes());
}
} // namespace qs::core
