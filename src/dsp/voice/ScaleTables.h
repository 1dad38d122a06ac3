#pragma once

#include <juce_core/juce_core.h>

namespace qs::dsp
{
// The fifteen scale names; the index is the scale number.
juce::StringArray getScaleNames();

// 12-bit pitch-class mask of a scale relative to its key (bit n = n semitones above the key).
// Any index outside 1..14 gives the chromatic mask 0xFFF.
int getScaleMask (int scaleIndex);

// Absolute mask: bit p set when pitch class p lies in the scale on the given key (0..11).
int getScaleMaskInKey (int key, int scaleIndex);

// The twelve key names, C first; the index is the pitch class.
juce::StringArray getKeyChoices();

// The twelve note names in sharps from C; the index is the pitch class.
juce::StringArray getNoteChoices();

// The detection ranges "Wide", "Low", "High".
juce::StringArray getDetectionRangeChoices();

// "Note" followed by the pitch class, limited to 0..11.
juce::String getScaleNoteParameterName (int pitchClass);
} // namespace qs::dsp
