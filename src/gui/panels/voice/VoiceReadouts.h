#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace qs::gui::voice
{
// A fractional MIDI note to the nearest whole note, an exact half to the even one.
int nearestNote (float note) noexcept;

// The vocoder's line: "-" while off; else the sung note ("-" for none), "  > " and the carrier's
// note ("noise" for none).
juce::String vocoderReadout (bool effectOn, float voiceNote, float carrierNote);

// Which of the vocoder's controls its Mode (1 Vocoder, 2 Talkbox, 3 Robot) and Carrier (1 Voice,
// 2 Note, 3 Chord, 4 Noise) items use.
struct VocoderUse
{
    bool bandControls;    // "Bands", "Release", "Formant" and the band display
    bool carrierControls; // the Carrier box, "Unvoiced" and "Sibilant"
    bool detune;
    bool chord;
    bool noteAndOctave;
};
VocoderUse vocoderUse (int modeItem, int carrierItem) noexcept;

// A band's envelope level shown as 0..1 over -60..0 dB.
float bandBarValue (float level) noexcept;

// The band bars inside a display of this size: bar i (0 the lowest) for each band of the count
// whose value gives it a height; the gap is the scale, the inset max (scale, 1).
std::vector<std::pair<int, juce::Rectangle<float>>> bandBars (float width, float height, float scale,
                                                              const float* values, int count);

// The harmonizer's three lines: "In A3 +12c", then "1 C4  2 E4" and "3 G4  4 -". A voice reads
// "-" unless the effect is on, its level is above 0 and it has a note.
juce::String harmonizerReadout (bool effectOn, float pitch, int scaleNote,
                                const std::array<int, 4>& voiceNotes,
                                const std::array<float, 4>& voiceLevels);

// The formant shifter's lines: the nearest note and its cents ("A#3 -30c"), or "-"; the factor
// ("x1.26"), or "-" while off.
juce::String throatNoteLine (bool effectOn, float pitch);
juce::String throatFactorLine (bool effectOn, float factor);
} // namespace qs::gui::voice
