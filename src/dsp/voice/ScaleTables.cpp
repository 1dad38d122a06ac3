#include "dsp/voice/ScaleTables.h"

#include <array>

namespace qs::dsp
{
namespace
{
constexpr std::array<int, 15> scaleMasks{0xFFF, 0xAB5, 0x5AD, 0x9AD, 0x6AD, 0x5AB, 0xAD5, 0x6B5,
                                         0x56B, 0x295, 0x4A9, 0x4E9, 0x555, 0x001, 0x081};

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
    if (scaleIndex < 1 || scaleIndex >= (int)scaleMasks.size())
        return 0xFFF;
    return scaleMasks[(size_t)scaleIndex];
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
