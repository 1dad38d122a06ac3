/*
 * Registers the main pitch correction settings in a fixed order. Identifiers follow the prefix
 * while display names are written out, so a second set under another prefix would show the same
 * names. Transpose is an integer with its own text conversion in both directions, for which the
 * local parser exists; the settings in cents share one local attribute helper.
 */
#include "parameters/PitchCorrectionParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
namespace
{
// Reads the shown "+7 st" back: a leading "+" is accepted before the whole number.
int parseSignedSemitoneSteps (const juce::String& text)
{
    // "  +7 st" becomes "+7 st", then "7 st", and getIntValue reads the leading 7 and ignores the
    // unit. "-5 st" keeps its sign and gives -5. Text without a leading number gives 0.
    auto trimmed = text.trimStart();
    if (trimmed.startsWithChar ('+'))
        trimmed = trimmed.substring (1);
    // The result is not limited to the parameter's -12 to 12 here.
    return trimmed.getIntValue();
}

// Sets the value-to-text direction only; typed text goes through JUCE's default conversion.
juce::AudioParameterFloatAttributes centAttributes()
{
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatCents);
}
} // namespace

void addPitchCorrectionParameters (ParameterList& list, const juce::String& prefix)
{
    appendBool (list, prefix + "Enabled", "Pitch Correction Enabled", false);
    // A choice is stored as an index into its list, so reordering or inserting names changes what
    // a saved value selects.
    appendChoice (list, prefix + "Engine", "Pitch Correction Engine",
                  {"Peaks", "PSOLA", "Resample", "Smooth"}, 0);
    appendChoice (list, prefix + "Midi", "Pitch Correction MIDI", {"Off", "Scale", "Melody"}, 0);
    // The skew of 0.4 favours short times: the middle position is near 71 ms, not 200 ms.
    appendFloat (list, prefix + "Speed", "Pitch Correction Speed", makeRange (0.0f, 400.0f, 0.1f, 0.4f),
                 20.0f, millisecondAttributes());
    appendFloat (list, prefix + "Amount", "Pitch Correction Amount", makeRange (0.0f, 1.0f), 1.0f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "Tolerance", "Pitch Correction Tolerance", makeRange (0.0f, 50.0f, 0.1f),
                 0.0f, centAttributes());
    appendFloat (list, prefix + "Hold", "Pitch Correction Hold", makeRange (0.0f, 1.0f), 0.0f,
                 twoDecimalAttributes());
    // The formatter and the parser belong together: text shown for a value has to read back as the
    // same number.
    appendInt (list, prefix + "Transpose", "Pitch Correction Transpose", -12, 12, 0,
               juce::AudioParameterIntAttributes()
                   .withStringFromValueFunction (formatSignedSemitoneSteps)
                   .withValueFromStringFunction (parseSignedSemitoneSteps));
    appendFloat (list, prefix + "Formant", "Pitch Correction Preserve Formants", makeRange (0.0f, 1.0f), 0.0f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "Natural", "Pitch Correction Natural Vibrato", makeRange (0.0f, 1.0f), 0.0f,
                 twoDecimalAttributes());
    appendFloat (list, prefix + "VibRate", "Pitch Correction Vibrato Rate", makeRange (0.5f, 10.0f, 0.01f),
                 5.5f, suffixAttributes (" Hz"));
    appendFloat (list, prefix + "VibDepth", "Pitch Correction Vibrato Depth", makeRange (0.0f, 100.0f, 0.1f),
                 0.0f, centAttributes());
    appendFloat (list, prefix + "VibOnset", "Pitch Correction Vibrato Onset Delay",
                 makeRange (0.0f, 1000.0f, 1.0f), 250.0f, millisecondAttributes());
}
} // namespace qs::core
