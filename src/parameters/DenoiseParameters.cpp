/*
 * Appends the denoiser's switch, threshold, ratio and timing to the list, with a unit text for
 * each number.
 */
#include "parameters/DenoiseParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addDenoiseParameters (ParameterList& list)
{
    appendBool (list, "denoiseEnabled", "Denoise Enabled", false);
    // An interval of 0 makes the threshold continuous; 24 is the middle of its range.
    appendFloat (list, "denoiseFilterBandThreshold", "Denoise Threshold", makeRange (0.0f, 48.0f), 24.0f,
                 decibelAttributes());
    appendFloat (list, "denoiseRatio", "Denoise Ratio", makeRange (1.0f, 100.0f), 3.0f, ratioAttributes());
    appendFloat (list, "denoiseAttack", "Denoise Attack", makeRange (0.1f, 100.0f), 1.0f,
                 millisecondAttributes());
    // The default release equals the lower limit, so it can only be lengthened.
    appendFloat (list, "denoiseRelease", "Denoise Release", makeRange (10.0f, 1000.0f), 10.0f,
                 millisecondAttributes());
}
} // namespace qs::core
