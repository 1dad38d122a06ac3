/*
 * Appends the lower and upper limit of a window in cents, both with the same signed text.
 */
#include "parameters/PitchCorrectionCaptureParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addPitchCorrectionCaptureParameters (ParameterList& list, const juce::String& prefix)
{
    const auto signedCents = []
    { return juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatSignedCents); };
    // Flat stops at 0 and sharp starts there, so the window cannot exclude 0 itself. The defaults
    // open it fully: -50 to +50 cents spans one semitone.
    appendFloat (list, prefix + "CaptureFlat", "Pitch Correction Capture Flat",
                 makeRange (-50.0f, 0.0f, 0.1f), -50.0f, signedCents());
    appendFloat (list, prefix + "CaptureSharp", "Pitch Correction Capture Sharp",
                 makeRange (0.0f, 50.0f, 0.1f), 50.0f, signedCents());
}
} // namespace qs::core
