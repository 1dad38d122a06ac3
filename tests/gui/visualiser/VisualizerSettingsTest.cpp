/*
 * Checks the visualiser's mode names, the number of samples its settings ask for, their saved text
 * form and the placing of its controls. The tests share no state: each builds its own settings or
 * layout and compares plain values, so neither a window nor audio is needed. Settings are turned
 * into one line of text and read back, and the layout is computed from a width, a height and a
 * scale alone. The expected numbers are written out by hand, so a changed mode, length rule or
 * control size has to be changed here too.
 */
#include <gtest/gtest.h>

#include "gui/visualiser/VisualizerLayout.h"
#include "gui/visualiser/VisualizerSettings.h"

using qs::gui::VisualizerLayout;
using qs::gui::VisualizerMode;
using qs::gui::VisualizerSettings;

TEST (VisualizerSettings, ModeNamesRoundTripAndUnknownNamesAreRejected)
{
    const char* names[] = {"waveform",    "spectrum", "spectrogram", "goniometer",
                           "correlation", "mid/side", "polar",       "loudness"};
    // A name's place in the table is its mode number, so the table needs an entry for each index
    // below numVisualizerModes. A ninth mode needs a ninth name, and the first rejected index
    // checked below then moves from 8 to 9.
    for (int i = 0; i < qs::gui::numVisualizerModes; ++i)
    {
        EXPECT_EQ (qs::gui::visualizerModeName (i), names[i]);
        EXPECT_EQ (qs::gui::visualizerModeFromName (names[i]), i);
    }
    // Lookup ignores case and outer spaces, so this still finds names[5].
    EXPECT_EQ (qs::gui::visualizerModeFromName ("  Mid/Side "), 5);
    EXPECT_EQ (qs::gui::visualizerModeFromName ("oscilloscope"), -1);
    EXPECT_EQ (qs::gui::visualizerModeName (8), "");
    EXPECT_EQ (qs::gui::visualizerModeName (-1), "");
}

// The larger need of the halves in use wins. A waveform needs the buffer length, or three times
// that with sync, and a spectrum needs the fft length. The second row gives 3 * 2048 = 6144; the
// third would give 24576 and is capped at 16384; the last gives 3 * 4096 = 12288.
TEST (VisualizerSettings, SamplesNeededFollowTheFeedRules)
{
    struct Case
    {
        VisualizerMode left, right;
        bool linked, sync;
        int buffer, fft, expected;
    };
    const Case cases[] = {
        {VisualizerMode::waveform, VisualizerMode::waveform, true, false, 2048, 4096, 2048},
        {VisualizerMode::waveform, VisualizerMode::waveform, true, true, 2048, 4096, 6144},
        {VisualizerMode::waveform, VisualizerMode::waveform, true, true, 8192, 4096, 16384}, // limited
        {VisualizerMode::spectrum, VisualizerMode::spectrum, true, false, 1024, 8192, 8192},
        // Linked: only the left half counts, whatever the right was set to.
        {VisualizerMode::goniometer, VisualizerMode::spectrum, true, false, 1024, 8192, 1024},
        {VisualizerMode::goniometer, VisualizerMode::spectrum, false, false, 1024, 8192, 8192},
        {VisualizerMode::correlation, VisualizerMode::loudness, false, false, 512, 4096, 512},
        {VisualizerMode::midSide, VisualizerMode::polar, false, false, 512, 2048, 2048},
        {VisualizerMode::spectrogram, VisualizerMode::waveform, false, true, 4096, 2048, 12288},
    };
    for (const auto& c : cases)
    {
        VisualizerSettings s;
        s.modes = {c.left, c.right};
        s.linked = c.linked;
        s.waveformSync = c.sync;
        s.bufferLength = c.buffer;
        s.fftLength = c.fft;
        EXPECT_EQ (s.samplesNeeded(), c.expected)
            << (int)c.left << " " << (int)c.right << " linked " << c.linked;
    }
}

TEST (VisualizerSettings, TextRoundTripsAndBadTextKeepsDefaults)
{
    VisualizerSettings s;
    s.modes = {VisualizerMode::loudness, VisualizerMode::midSide};
    s.linked = true;
    s.bufferLength = 512;
    s.fftLength = 16384;
    s.waveformSync = true;
    EXPECT_EQ (VisualizerSettings::fromText (s.toText()), s);
    EXPECT_FALSE (s.toText().containsChar ('\n'));

    const VisualizerSettings defaults;
    for (const char* text :
         {"", "not json", "[1, 2]", "{\"left\": 3, \"linked\": \"yes\", \"fftLength\": -5}",
          "{\"bufferLength\": \"2048\", \"right\": \"sonogram\"}"})
        EXPECT_EQ (VisualizerSettings::fromText (text), defaults) << text;

    // Lengths snap to the nearest offered one; other fields stay readable.
    const auto snapped = VisualizerSettings::fromText (
        "{\"bufferLength\": 3000, \"fftLength\": 100000, \"right\": \"polar\"}");
    // 3000 is 952 away from 2048 but 1096 away from 4096.
    EXPECT_EQ (snapped.bufferLength, 2048);
    EXPECT_EQ (snapped.fftLength, 16384);
    EXPECT_EQ (snapped.modes[1], VisualizerMode::polar);
    EXPECT_EQ (snapped.modes[0], defaults.modes[0]);
}

TEST (VisualizerLayout, ControlsSitInOneRowOverTheDisplayAndScaleTogether)
{
    for (const float scale : {1.0f, 2.0f})
    {
        const int w = juce::roundToInt (1000 * scale), h = juce::roundToInt (115 * scale);
        const auto l = VisualizerLayout::compute (w, h, scale);
        const auto t = [scale] (int v) { return juce::roundToInt ((float)v * scale); };
        EXPECT_EQ (l.leftMode, juce::Rectangle<int> (0, 0, t (96), t (18)));
        EXPECT_EQ (l.rightMode.getX(), w - (w - t (4)) / 2); // over the right half
        // Six controls and five gaps of 4, counted from the right edge: 304 units in all, so x is
        // 696 at width 1000 and scale 1.
        EXPECT_EQ (l.bufferLength.getX(), w - t (18 + 4 + 44 + 4 + 18 + 4 + 44 + 4 + 80 + 4 + 80));
        EXPECT_EQ (l.maximise, juce::Rectangle<int> (w - t (18), 0, t (18), t (18)));
        EXPECT_EQ (l.display, juce::Rectangle<int> (0, t (20), w, h - t (20)));
        const juce::Rectangle<int> row[] = {l.leftMode, l.rightMode, l.bufferLength, l.fftLength,
                                            l.sync,     l.link,      l.pause,        l.maximise};
        for (size_t i = 0; i < std::size (row); ++i)
            EXPECT_FALSE (row[i].intersects (l.display)) << i;
    }
    // At any width from the editor's narrowest bottom section up, no two controls overlap.
    for (const float scale : {1.0f, 2.0f})
        for (const int width : {560, 700, 760, 1000, 1433})
        {
            // At width 560 the positions checked above would start the buffer control at 256, left
            // of the right mode selector at 282, so narrow rows need their own check. The odd 1433
            // brings in rounding.
            const auto l = VisualizerLayout::compute (juce::roundToInt ((float)width * scale),
                                                      juce::roundToInt (115 * scale), scale);
            const juce::Rectangle<int> row[] = {l.leftMode, l.rightMode, l.bufferLength, l.fftLength,
                                                l.sync,     l.link,      l.pause,        l.maximise};
            for (size_t i = 0; i < std::size (row); ++i)
                for (size_t j = i + 1; j < std::size (row); ++j)
                    EXPECT_FALSE (row[i].intersects (row[j]))
                        << i << " " << j << " at " << width << " x" << scale;
        }
}
