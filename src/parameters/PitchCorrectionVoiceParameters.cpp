/*
 * Appends the mono or poly choice, the mix and the poly settings under the caller's prefix, with
 * fixed display names.
 */
#include "parameters/PitchCorrectionVoiceParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/RangeSkew.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addPitchCorrectionVoiceParameters (ParameterList& list, const juce::String& prefix)
{
    appendChoice (list, prefix + "Voice", "Pitch Correction Voice", {"Mono", "Poly"}, 0);
    appendFloat (list, prefix + "Mix", "Pitch Correction Mix", makeRange (0.0f, 1.0f), 1.0f,
                 twoDecimalAttributes());
    appendInt (list, prefix + "PolyHarmonics", "Pitch Correction Poly Harmonics", 1, 16, 8);
    // The computed skew puts 150 Hz at the middle position. The default of 50 Hz then sits at
    // about 0.30 of the travel, where a linear range would leave it at 0.03. The range ends appear
    // twice and must match, or the centre moves.
    appendFloat (list, prefix + "PolyLowLimit", "Pitch Correction Poly Low Limit",
                 makeRange (20.0f, 1000.0f, 1.0f, skewForCentre (20.0f, 1000.0f, 150.0f)), 50.0f,
                 frequencyAttributes());
}
} // namespace qs::core
