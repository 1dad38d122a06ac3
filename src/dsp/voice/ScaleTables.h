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

// Per pitch class (C first): 1 ("On") sets the bit, 2 ("Off") clears it, 0 ("Scale") leaves it.
int applyNoteOverrides (int mask, const int (&overrides)[12]);

// The target note (MIDI numbering) for a detected note x in semitones under an absolute mask,
// with hysteresis against the previous target (-1 = none): a new target must be at least 0.15
// semitone nearer than the old one. -1 when the mask allows no pitch class.
int chooseScaleNote (float note, int mask, int previousTarget);

// The pitch class of a note, also for negative notes.
inline int pitchClassOf (int note)
{
    return ((note % 12) + 12) % 12;
}

// The twelve key names, C first; the index is the pitch class.
juce::StringArray getKeyChoices();

// The twelve note names in sharps from C; the index is the pitch class.
juce::StringArray getNoteChoices();

// The detection ranges "Wide", "Low", "High".
juce::StringArray getDetectionRangeChoices();

// "Note" followed by the pitch class, limited to 0..11.
juce::String getScaleNoteParameterName (int pitchClass);
} // namespace qs::dsp
