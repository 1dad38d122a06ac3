/*
 * Registers one pitch shifter in blocks: algorithm, shift and switch, then the octave mixes, the
 * Smooth settings and the resampler crossfade. Identifiers follow the prefix, while display names
 * keep a fixed head. The Peaks settings are added by addPeaksShifterParameters, which the layout
 * calls with the same prefix in a later row, so a new suffix here must not clash with the ones
 * there.
 */
#include "parameters/PitchShifterParameters.h"

#include "parameters/ParameterFactory.h"
#include "parameters/ValueTexts.h"

namespace qs::core
{
void addPitchShifterParameters (ParameterList& list, const juce::String& prefix)
{
    // Display names do not follow the prefix.
    const juce::String head = "PS";
    // Tells the host not to offer the parameter for automation; it remains an ordinary parameter
    // that can be set and saved.
    const auto notAutomatableInt = juce::AudioParameterIntAttributes().withAutomatable (false);
    // Shared by the octave mixes and both dry levels, so a change here reaches them together.
    const auto unit = makeRange (0.0f, 1.0f);

    // The list order is the stored index, so a further algorithm belongs at the end.
    appendChoice (list, prefix + "Algorithm", head + " Algorithm", {"Splice", "Smooth", "Peaks"}, 0);
    // 24 semitones are two octaves in each direction.
    appendFloat (list, prefix + "Semitones", head + " Semitones", makeRange (-24.0f, 24.0f), 0.0f,
                 semitoneAttributes());
    appendBool (list, prefix + "Enabled", head + " Enabled", false);
    // Five levels, from two octaves down to two octaves up. By default the base octave alone is
    // above zero, at 0.5, and the octaver's dry level is 0 as well.
    appendFloat (list, prefix + "OctMinus2", head + " Oct-2 Mix", unit, 0.0f, twoDecimalAttributes());
    appendFloat (list, prefix + "OctMinus1", head + " Oct-1 Mix", unit, 0.0f, twoDecimalAttributes());
    appendFloat (list, prefix + "OctBase", head + " Oct0 Mix", unit, 0.5f, twoDecimalAttributes());
    appendFloat (list, prefix + "OctPlus1", head + " Oct+1 Mix", unit, 0.0f, twoDecimalAttributes());
    appendFloat (list, prefix + "OctPlus2", head + " Oct+2 Mix", unit, 0.0f, twoDecimalAttributes());
    appendFloat (list, prefix + "OctaverDry", head + " Oct Dry", unit, 0.0f, twoDecimalAttributes());
    appendBool (list, prefix + "OctaverDelayDry", head + " Oct Delay Dry", false);
    appendInt (list, prefix + "SmoothBlockSamples", head + " Smooth Block", 0, 10000, 0, notAutomatableInt);
    appendInt (list, prefix + "SmoothIntervalSamples", head + " Smooth Interval", 0, 5000, 0,
               notAutomatableInt);
    // Boolean parameters take their own attributes type, so the integer attributes above cannot be
    // reused.
    appendBool (list, prefix + "SmoothSplitComputation", head + " Smooth Split", false,
                juce::AudioParameterBoolAttributes().withAutomatable (false));
    appendFloat (list, prefix + "SmoothTonalityLimit", head + " Smooth Tonality", makeRange (0.0f, 20000.0f),
                 8000.0f, twoDecimalAttributes());
    appendFloat (list, prefix + "SmoothFormantFactor", head + " Smooth Formant", makeRange (0.5f, 2.0f), 1.0f,
                 twoDecimalAttributes());
    appendBool (list, prefix + "SmoothFormantCompensate", head + " Smooth Formant Comp", false);
    appendFloat (list, prefix + "SmoothFormantBase", head + " Smooth Formant Base", makeRange (0.0f, 500.0f),
                 100.0f, twoDecimalAttributes());
    // Separate from OctaverDry and OctaverDelayDry: the octaver and the Smooth settings each have
    // their own dry level and delay switch.
    appendFloat (list, prefix + "SmoothDry", head + " Smooth Dry", unit, 0.0f, twoDecimalAttributes());
    appendBool (list, prefix + "SmoothDelayDry", head + " Smooth Delay Dry", false);
    appendFloat (list, prefix + "ResampleCrossfadeMs", head + " Resample Crossfade", makeRange (2.0f, 20.0f),
                 5.0f, twoDecimalAttributes());
}
} // namespace qs::core
