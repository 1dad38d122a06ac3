#pragma once

#include "gui/panels/framework/PanelLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace qs::gui::eqgraph
{
// The graph's axes: 20 Hz to 20 kHz on a logarithmic x axis; -range dB at the bottom to +range
// dB at the top.
constexpr float minFrequency = 20.0f, maxFrequency = 20000.0f;

float xForFrequency (float frequency, juce::Rectangle<int> area);
float frequencyAtX (float x, juce::Rectangle<int> area);
float yForDb (float db, juce::Rectangle<int> area, float range);
float dbAtY (float y, juce::Rectangle<int> area, float range);

// A magnitude in dB, with 0 and below at 1e-40, limited to -1024 .. 1024.
float magnitudeDb (double magnitude);
// The display range that holds a largest excursion of this many dB: 6, 12, 24, ... 512, else 1024.
float rangeForExcursion (float largestDb);
// The grid's dB step for a display range.
float gridStep (float range);

// The response curve's frequencies: 200 points, logarithmically spaced from 20 Hz to 20 kHz.
constexpr int responsePoints = 200;
const std::array<double, responsePoints>& responseFrequencies();

// The graph with its axis labels (28 left, 10 right, 10 above, 14 below, times the UI scale).
juce::Rectangle<int> repaintArea (juce::Rectangle<int> graph, Scaled scaled = Scaled (1.0f));

// One step of a spectrum trace's fall while the EQ is off.
float decayedDb (float db);

// The panel at width w: "strip", "Strength", "Q", "bandSelector", "delete", "Output", "fftMode",
// "graph". Knob and row sizes are the look and feel's design sizes.
NamedBounds layoutPanel (Scaled scaled, int width, juce::Point<int> stripSize, float knobSize = 60.0f,
                         float rowHeight = 22.0f);

// The band editor's size, and its layout at height h: "strip", "type", "Freq", "Qx", "Gx".
juce::Point<int> bandEditorSize (Scaled scaled);
NamedBounds layoutBandEditor (Scaled scaled, int height, juce::Point<int> stripSize);
} // namespace qs::gui::eqgraph
