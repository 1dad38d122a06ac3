/*
 * Appends the plug-in-wide settings under fixed identifiers. The defaults are neutral: both gains
 * at 0 dB, mix at 1, pan centred and the right channel neither inverted nor delayed.
 */
#include "parameters/GlobalParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addGlobalParameters (ParameterList& list)
{
    appendFloat (list, "inputGain", "Input Gain", makeRange (-48.0f, 48.0f), 0.0f, decibelAttributes());
    appendFloat (list, "mix", "Mix", makeRange (0.0f, 1.0f), 1.0f, twoDecimalAttributes());
    appendFloat (list, "outputGain", "Output Gain", makeRange (-24.0f, 24.0f), 0.0f, decibelAttributes());
    appendFloat (list, "outputPan", "Output Pan", makeRange (-1.0f, 1.0f), 0.0f, twoDecimalAttributes());
    appendBool (list, "invertRight", "Invert Right", false);
    // Both limits are inclusive, so the delay has 1000 whole-sample settings; formatSamples
    // replaces the framework's plain number text.
    appendInt (list, "delayRightSamples", "Delay Right Samples", 0, 999, 0,
               juce::AudioParameterIntAttributes().withStringFromValueFunction (formatSamples));
    appendBool (list, "tunerEnabled", "Tuner Enabled", false);
    appendBool (list, "learnNoise", "Learn Noise", false);
    // The interval of 1 restricts the reference to whole hertz.
    appendFloat (list, "tunerBaseFrequency", "Tuner Base Frequency", makeRange (400.0f, 500.0f, 1.0f), 440.0f,
                 labelledFrequencyAttributes());
}
} // namespace qs::core
