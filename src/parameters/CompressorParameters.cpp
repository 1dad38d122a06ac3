/*
 * Appends one compressor's controls and derives both identifiers and shown names from the prefix,
 * so several compressors can share a list if their prefixes differ. The randomization rules join
 * ten prefixes to some of the suffixes used here, so renaming a suffix means checking those rules
 * as well. The compressor and its automatic options start switched off.
 */
#include "parameters/CompressorParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addCompressorParameters (ParameterList& list, const juce::String& prefix)
{
    const auto head = capitaliseFirst (prefix);

    appendFloat (list, prefix + "Threshold", head + " Threshold", makeRange (-64.0f, 0.0f), -12.0f,
                 decibelAttributes());
    appendFloat (list, prefix + "Ratio", head + " Ratio", makeRange (1.0f, 20.0f), 4.0f, ratioAttributes());
    appendFloat (list, prefix + "Attack", head + " Attack", makeRange (0.1f, 100.0f), 10.0f,
                 millisecondAttributes());
    appendFloat (list, prefix + "Release", head + " Release", makeRange (10.0f, 1000.0f), 100.0f,
                 millisecondAttributes());
    appendFloat (list, prefix + "Makeup", head + " Makeup", makeRange (-96.0f, 64.0f), 12.0f,
                 decibelAttributes());
    appendBool (list, prefix + "AutoMakeup", head + " Auto Makeup", false);
    // The default randomization rules cover this switch for "comp" and "comp2" but not for band
    // prefixes such as "compLow".
    appendBool (list, prefix + "Enabled", head + " Enabled", false);
    appendFloat (list, prefix + "Knee", head + " Knee", makeRange (0.0f, 12.0f), 6.0f, decibelAttributes());
    appendFloat (list, prefix + "Width", head + " Width", makeRange (0.0f, 2.0f, 0.01f), 1.0f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "FeedforwardBackward", head + " FF/FB", makeRange (0.0f, 1.0f), 0.5f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "PeakRms", head + " Peak/RMS", makeRange (0.0f, 1.0f), 0.5f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "ParallelMix", head + " Parallel Mix", makeRange (0.0f, 1.0f), 0.0f,
                 twoDecimalAttributes());
    // The 0.35 skew gives short holds more of the travel: halfway is about 83 ms out of 600.
    appendFloat (list, prefix + "Hold", head + " Hold", makeRange (0.0f, 600.0f, 0.1f, 0.35f), 0.0f,
                 millisecondAttributes());
    appendBool (list, prefix + "ProgramRelease", head + " Program Release", false);
    appendBool (list, prefix + "AutoAttack", head + " Auto Attack", false);
}
} // namespace qs::core
