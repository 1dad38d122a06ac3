#include "dsp/voice/ScaleTables.h"

#include "core/ScaleMasks.h"

#include <array>

namespace qs::dsp
{
namespace
{
juce::StringArray sharpNoteNames()
{
    return {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
}
} // namespace

juce::StringArray getScaleNames()
{
    return {"Chromatic", "Major",     "Minor",     "Harm Min", "Dorian", "Phrygian", "Lydian", "Mixolydian",
            "Locrian",   "Penta Maj", "Penta Min", "Blues",    "Whole",  "Octave",   "5ths"};
}

int getScaleMask (int scaleIndex)
{
    return qs::core::scaleMask (scaleIndex);
}

int getScaleMaskInKey (int key, int scaleIndex)
{
    const auto relative = getScaleMask (scaleIndex);
    int mask = 0;
    for (int p = 0; p < 12; ++p)
    {
        const auto step = (((p - key) % 12) + 12) % 12;
        if ((relative >> step) & 1)
            mask |= 1 << p;
    }
    return mask;
}

juce::StringArray getKeyChoices()
{
    return sharpNoteNames();
}

juce::StringArray getNoteChoices()
{
    return sharpNoteNames();
}

juce::StringArray getDetectionRangeChoices()
{
    return {"Wide", "Low", "High"};
}

juce::String getScaleNoteParameterName (int pitchClass)
{
    return "Note" + juce::String (juce::jlimit (0, 11, pitchClass));
}
} // namespace qs::dsp
