/*
 * Builds twelve-bit sets of allowed pitch classes and picks the nearest permitted note from them.
 * A mask relative to its key is rotated to absolute pitch classes and can then be edited by
 * per-note overrides; chooseScaleNote expects that absolute form. No state is kept here, so the
 * caller must hand back the previous target for the hysteresis to work.
 */
#include "dsp/voice/ScaleTables.h"

#include "core/ScaleMasks.h"

#include <array>
#include <cmath>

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
        // The second modulo keeps the step in 0..11 when p lies below the key: for key 2 and p 1
        // the remainder -1 becomes 11.
        const auto step = (((p - key) % 12) + 12) % 12;
        if ((relative >> step) & 1)
            mask |= 1 << p;
    }
    return mask;
}

int applyNoteOverrides (int mask, const int (&overrides)[12])
{
    for (int p = 0; p < 12; ++p)
    {
        if (overrides[p] == 1)
            mask |= 1 << p;
        else if (overrides[p] == 2)
            mask &= ~(1 << p);
    }
    return mask;
}

int chooseScaleNote (float x, int mask, int previousTarget)
{
    if ((mask & 0xFFF) == 0)
        return -1;
    auto allowed = [mask] (int note) { return ((mask >> pitchClassOf (note)) & 1) != 0; };

    const int n = (int)std::floor (x + 0.5f);
    int candidate = n;
    if (!allowed (n))
    {
        // the side where x lies first, then the other
        const int towards = x >= (float)n ? 1 : -1;
        // Six steps each way reach all twelve pitch classes, so a non-empty mask is certain to
        // yield a candidate.
        for (int k = 1; k <= 6; ++k)
        {
            if (allowed (n + towards * k))
            {
                candidate = n + towards * k;
                break;
            }
            if (allowed (n - towards * k))
            {
                candidate = n - towards * k;
                break;
            }
        }
    }
    // With only C and D allowed and 60 held, x = 61.05 finds 62 at distance 0.95, but 1.10 is not
    // below 1.05, so 60 stays; at 61.2, 0.95 is below 1.2 and 62 wins.
    if (previousTarget >= 0 && previousTarget != candidate && allowed (previousTarget) &&
        std::abs (x - (float)candidate) + 0.15f >= std::abs (x - (float)previousTarget))
        return previousTarget;
    return candidate;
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
