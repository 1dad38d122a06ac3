/*
 * Appends the shifter's switch, two shift amounts, link and mix. The prefix changes the
 * identifiers only; the names are fixed.
 */
#include "parameters/FormantShifterParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addFormantShifterParameters (ParameterList& list, const juce::String& prefix)
{
    appendBool (list, prefix + "Enabled", "Formant Shifter Enabled", false);
    // Formant and pitch share one range, an octave each way in hundredths of a semitone, and both
    // start at no shift.
    appendFloat (list, prefix + "Formant", "Formant Shifter Formant", makeRange (-12.0f, 12.0f, 0.01f), 0.0f,
                 signedSemitoneAttributes());
    appendFloat (list, prefix + "Pitch", "Formant Shifter Pitch", makeRange (-12.0f, 12.0f, 0.01f), 0.0f,
                 signedSemitoneAttributes());
    appendBool (list, prefix + "Link", "Formant Shifter Link", false);
    appendFloat (list, prefix + "Mix", "Formant Shifter Mix", makeRange (0.0f, 1.0f), 1.0f,
                 twoDecimalAttributes());
}
} // namespace qs::core
