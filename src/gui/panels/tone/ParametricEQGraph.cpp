/*
 * Converts between frequencies, decibels and pixels for an EQ graph, and works out the bounds of
 * the panel and the band editor around it. Apart from constants and one cached frequency table no
 * state is kept; area, range and scale come from the caller. The x pair and the y pair of
 * conversions are inverses inside the graph, so a change to one formula needs the matching change
 * in its partner.
 */
#include "gui/panels/tone/ParametricEQGraph.h"

#include <cmath>

namespace qs::gui::eqgraph
{
namespace
{
const float logMin = std::log10 (minFrequency);
const float logSpan = std::log10 (maxFrequency) - std::log10 (minFrequency);
} // namespace

// Each decade takes a third of the width: in an area at x 0 and 300 wide, 200 Hz lands at 100.
// Clamping first keeps zero and negative input away from the logarithm.
float xForFrequency (float frequency, juce::Rectangle<int> area)
{
    const float f = juce::jlimit (minFrequency, maxFrequency, frequency);
    return (float)area.getX() + (float)area.getWidth() * (std::log10 (f) - logMin) / logSpan;
}

float frequencyAtX (float x, juce::Rectangle<int> area)
{
    // An area without width would divide by zero, so it reads as the left edge, 20 Hz.
    const float p = area.getWidth() > 0
                        ? juce::jlimit (0.0f, 1.0f, (x - (float)area.getX()) / (float)area.getWidth())
                        : 0.0f;
    return std::pow (10.0f, logMin + p * logSpan);
}

float yForDb (float db, juce::Rectangle<int> area, float range)
{
    const float h = (float)area.getHeight();
    // Not clamped, so a value beyond the range lands outside the area. With range 12, y 0 and
    // height 120, +6 dB gives 120 - 120 * 18 / 24 = 30. The range must not be zero.
    return (float)area.getY() + h - h * (range + db) / (2.0f * range);
}

float dbAtY (float y, juce::Rectangle<int> area, float range)
{
    if (area.getHeight() <= 0)
        return 0.0f;
    return ((float)area.getBottom() - y) / (float)area.getHeight() * 2.0f * range - range;
}

float magnitudeDb (double magnitude)
{
    // The floor turns silence into 20 * -40 = -800 dB, a finite number.
    const double db = 20.0 * std::log10 (std::max (magnitude, 1.0e-40));
    return (float)juce::jlimit (-1024.0, 1024.0, db);
}

float rangeForExcursion (float largestDb)
{
    // A thousandth of a dB of rounding does not push a +6 dB curve to the next range.
    for (const float r : {6.0f, 12.0f, 24.0f, 48.0f, 96.0f, 192.0f, 384.0f, 512.0f})
        if (largestDb <= r + 1.0e-3f)
            return r;
    return 1024.0f;
}

float gridStep (float range)
{
    if (range <= 6.0f)
        return 2.0f;
    if (range <= 12.0f)
        return 3.0f;
    if (range <= 24.0f)
        return 6.0f;
    if (range <= 48.0f)
        return 12.0f;
    if (range <= 96.0f)
        return 24.0f;
    if (range <= 192.0f)
        return 48.0f;
    if (range <= 384.0f)
        return 96.0f;
    return 192.0f;
}

const std::array<double, responsePoints>& responseFrequencies()
{
    // Built once, on the first call; later calls return the same table.
    static const auto table = []
    {
        std::array<double, responsePoints> f{};
        for (int k = 0; k < responsePoints; ++k)
            f[(size_t)k] = 20.0 * std::pow (1000.0, (double)k / (double)(responsePoints - 1));
        return f;
    }();
    return table;
}

juce::Rectangle<int> repaintArea (juce::Rectangle<int> graph, Scaled u)
{
    if (graph.getWidth() <= 0 || graph.getHeight() <= 0)
        return graph;
    return {graph.getX() - u (28.0f), graph.getY() - u (10.0f), graph.getWidth() + u (38.0f),
            graph.getHeight() + u (24.0f)};
}

float decayedDb (float db)
{
    // A step covers 15 % of the distance left to -100 dB: 0 falls to -15, then to -27.75.
    return db > -100.0f ? db * 0.85f - 15.0f : -100.0f;
}

NamedBounds layoutPanel (Scaled u, int width, juce::Point<int> stripSize, float knobSize, float rowHeight)
{
    const int m = u (5.0f), K = u (knobSize), C = u (rowHeight);
    const int R = width - (u (10.0f) + m);
    const int top = u (40.0f);
    const int gx = 3 * m + 2 * K + u (28.0f) - u (10.0f);
    NamedBounds b;
    b.add ("strip", {u (4.0f) + u (30.0f), u (4.0f), stripSize.x, stripSize.y});
    b.add ("Strength", {2 * m, top, K, K});
    b.add ("Q", {K + 3 * m, top, K, K});
    b.add ("bandSelector", {2 * m, K + top, u (80.0f), C});
    b.add ("delete", {2 * m + u (80.0f) + u (5.0f), K + top, C + u (2.0f), C});
    b.add ("Output", {R - K, top, K, K});
    b.add ("fftMode", {R - u (70.0f), K + top, u (70.0f), C});
    // At scale 1, gx is 153 and the width is the panel's minus 238; a narrower panel gets an empty
    // graph instead of a negative width.
    b.add ("graph", {gx, top, std::max (0, R - K - 2 * m - gx), u (100.0f) - u (14.0f)});
    return b;
}

juce::Point<int> bandEditorSize (Scaled u)
{
    const int w = std::max (u (75.0f) + 3 * u (52.0f) + 7 * u (4.0f) + u (80.0f), u (330.0f));
    const int h = std::max (u (52.0f) + 2 * u (4.0f) + u (6.0f), u (70.0f));
    return {w, h};
}

NamedBounds layoutBandEditor (Scaled u, int height, juce::Point<int> stripSize)
{
    const int usable = std::max (0, height - 2 * u (3.0f));
    const int x = 5 * u (4.0f) + u (6.0f) + u (75.0f);
    const int step = u (52.0f) + u (4.0f);
    NamedBounds b;
    b.add ("strip", {u (6.0f), u (4.0f), stripSize.x, stripSize.y});
    // At scale 1 and height 70, usable is 64 and y is 2 * (32 - 4 + 3) - 18 = 44. Halving before
    // doubling drops an odd pixel.
    b.add ("type", {u (6.0f), 2 * (usable / 2 - u (4.0f) + u (3.0f)) - u (18.0f), u (75.0f), u (18.0f)});
    b.add ("Freq", {x, u (3.0f), u (52.0f), usable});
    b.add ("Qx", {x + step, u (3.0f), u (52.0f), usable});
    b.add ("Gx", {x + 2 * step, u (3.0f), u (52.0f), usable});
    return b;
}
} // namespace qs::gui::eqgraph
