#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace qs::gui
{
// What the visualiser shows in each half and how much signal it takes.
enum class VisualizerMode : int
{
    waveform = 0,
    spectrum,
    spectrogram,
    goniometer,
    correlation,
    midSide,
    polar,
    loudness
};
constexpr int numVisualizerModes = 8;

// "waveform", "spectrum", ... "loudness"; an index outside 0..7 gives an empty text.
juce::String visualizerModeName (int modeIndex);
// The index of a name (case and surrounding blanks ignored), or -1.
int visualizerModeFromName (const juce::String& name);

struct VisualizerSettings
{
    static constexpr int maxSamples = 16384;
    static constexpr std::array<int, 7> bufferLengths{256, 512, 1024, 2048, 4096, 8192, 16384};
    static constexpr std::array<int, 6> fftLengths{512, 1024, 2048, 4096, 8192, 16384};

    std::array<VisualizerMode, 2> modes{VisualizerMode::waveform, VisualizerMode::spectrum};
    bool linked = false;
    int bufferLength = 2048;
    int fftLength = 4096;
    bool waveformSync = false;

    // The mode the right half shows: the left half's while the halves are linked.
    VisualizerMode shownMode (int half) const
    {
        return linked ? modes[0] : modes[(size_t)juce::jlimit (0, 1, half)];
    }

    // Samples per channel a mode draws from: the buffer length (three times it for the waveform
    // while synced, to find a trigger in) or the FFT length, at most maxSamples.
    int samplesNeeded (VisualizerMode mode) const;
    // What both halves together need.
    int samplesNeeded() const;

    // The nearest allowed length (ties go to the shorter).
    static int nearestBufferLength (int length);
    static int nearestFftLength (int length);

    // The view as one line of JSON, and back; missing or unusable fields keep their defaults.
    juce::String toText() const;
    static VisualizerSettings fromText (const juce::String& text);

    bool operator== (const VisualizerSettings&) const = default;
};
} // namespace qs::gui
