/*
 * Formats the readouts of the vocoder, harmonizer and formant shifter and works out the vocoder's
 * band bars and usable controls. Each function depends on its arguments alone. Pitches arrive as
 * fractional note numbers; they pass hasNote first, are then rounded or compared with a given
 * whole note, and noteName supplies the text.
 */
#include "gui/panels/voice/VoiceReadouts.h"

#include "gui/panels/voice/NoteName.h"

#include <cmath>

namespace qs::gui::voice
{
namespace
{
juce::String centsText (int cents)
{
    return (cents > 0 ? "+" : "") + juce::String (cents) + "c";
}

bool hasNote (float note) noexcept
{
    // A negative or non-finite value means that there is no note, which the callers show as "-" or
    // "noise".
    return std::isfinite (note) && note >= 0.0f;
}

// The note and its deviation from the whole note it is shown as: "A3 +12c".
juce::String noteWithCents (float pitch, int shownNote)
{
    // One whole note is 100 cents, so a pitch of 57.12 shown as note 57 gives 12.
    const int cents = (int)std::nearbyint ((pitch - (float)shownNote) * 100.0f);
    return noteName (shownNote) + " " + centsText (cents);
}
} // namespace

int nearestNote (float note) noexcept
{
    // Notes stay far inside int; the default rounding mode sends halves to even.
    return (int)std::nearbyint (juce::jlimit (-1000.0f, 1000.0f, note));
}

juce::String vocoderReadout (bool effectOn, float voiceNote, float carrierNote)
{
    if (!effectOn)
        return "-";
    const juce::String sung = hasNote (voiceNote) ? noteName (nearestNote (voiceNote)) : juce::String ("-");
    const juce::String played =
        hasNote (carrierNote) ? noteName (nearestNote (carrierNote)) : juce::String ("noise");
    return sung + "  > " + played;
}

VocoderUse vocoderUse (int modeItem, int carrierItem) noexcept
{
    const bool vocoder = modeItem == 1, robot = modeItem == 3, noise = carrierItem == 4;
    // The values follow the field order of VocoderUse. Talkbox with the Noise carrier (2, 4)
    // leaves just carrierControls on; Robot leaves just noteAndOctave on, whatever the carrier.
    return {vocoder, !robot, !robot && !noise, !robot && carrierItem == 3, robot || !noise};
}

float bandBarValue (float level) noexcept
{
    // Zero, negative and non-finite levels take the -60 dB floor, so log10 never sees them. A
    // level of 0.1 is -20 dB and fills two thirds of the bar.
    const float db =
        level > 0.0f && std::isfinite (level) ? std::max (20.0f * std::log10 (level), -60.0f) : -60.0f;
    return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
}

std::vector<std::pair<int, juce::Rectangle<float>>> bandBars (float width, float height, float scale,
                                                              const float* values, int count)
{
    std::vector<std::pair<int, juce::Rectangle<float>>> bars;
    if (count <= 0 || values == nullptr)
        return bars;
    const float f = std::max (scale, 1.0f);
    const float innerWidth = std::max (width - 2.0f * f, 0.0f),
                innerHeight = std::max (height - 2.0f * f, 0.0f);
    const float gap = scale;
    // The gaps are taken off before the width is shared out: 10 bars in an inner width of 100 with
    // a gap of 1 are 9.1 wide.
    const float b = (innerWidth - (float)(count - 1) * gap) / (float)count;
    for (int i = 0; i < count; ++i)
    {
        const float h = innerHeight * values[i];
        // Bands without height, NaN included, are left out, so each bar carries its band index and
        // a position in the list is not a band number.
        if (!(h > 0.0f))
            continue;
        bars.emplace_back (
            i, juce::Rectangle<float> (f + (float)i * (b + gap), f + innerHeight - h, std::max (b, 1.0f), h));
    }
    return bars;
}

juce::String harmonizerReadout (bool effectOn, float pitch, int scaleNote,
                                const std::array<int, 4>& voiceNotes, const std::array<float, 4>& voiceLevels)
{
    juce::String text = "In ";
    // The cents are measured from the scale note and not from the nearest note, so they can pass
    // 50: 57.8 against note 57 reads +80c.
    text +=
        effectOn && hasNote (pitch) && scaleNote >= 0 ? noteWithCents (pitch, scaleNote) : juce::String ("-");
    for (int n = 1; n <= 4; ++n)
    {
        const auto i = (size_t)(n - 1);
        const bool sings = effectOn && voiceLevels[i] > 0.0f && voiceNotes[i] >= 0;
        // Odd voices start a new line and even ones follow on the same line, which gives two
        // voices per line.
        text << (n % 2 == 1 ? "\n" : "  ") << n << " "
             << (sings ? noteName (voiceNotes[i]) : juce::String ("-"));
    }
    return text;
}

juce::String throatNoteLine (bool effectOn, float pitch)
{
    if (!effectOn || !hasNote (pitch))
        return "-";
    return noteWithCents (pitch, nearestNote (pitch));
}

juce::String throatFactorLine (bool effectOn, float factor)
{
    if (!effectOn)
        return "-";
    return "x" + juce::String (std::isfinite (factor) ? factor : 1.0f, 2);
}
} // namespace qs::gui::voice
