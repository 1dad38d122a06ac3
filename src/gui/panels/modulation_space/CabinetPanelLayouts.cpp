/*
 * Turns a UI scale into named rectangles and overall sizes for the cabinet panel and its advanced
 * EQ panel, keeping no state. Callers find each rectangle by its string name, so a renamed entry
 * must be renamed there too. The size functions repeat margins and rows that the layout functions
 * use, so change both together.
 */
#include "gui/panels/modulation_space/CabinetPanelLayouts.h"

namespace qs::gui
{
NamedBounds layoutCabinet (Scaled u, juce::Rectangle<int> panel)
{
    // The half gap is u(2), not P / 2, so that scale 2 doubles scale 1 exactly.
    const int K = u.knob(), P = u (5.0f), H = u (2.0f), W = u (70.0f), B = u (24.0f), Y = u (35.0f);
    const int boxY = Y + (K - B) / 2;
    NamedBounds b;
    b.add ("HPFreq", {2 * P, Y, K, K});
    b.add ("HPQ", {2 * P + K + H, Y, K, K});
    b.add ("HPCascade", {2 * P + 2 * K + 2 * H, boxY, W, B});
    b.add ("LPFreq", {3 * P + 2 * K + 2 * H + W, Y, K, K});
    b.add ("LPQ", {3 * P + 3 * K + 3 * H + W, Y, K, K});
    b.add ("LPCascade", {3 * P + 4 * K + 4 * H + W, boxY, W, B});
    b.add ("Volume", {4 * P + 4 * K + 4 * H + 2 * W, Y, K, K});
    // The height is found by subtraction, so the meters end exactly on the dials' bottom edge, Y +
    // K, however the scale rounds.
    const int meterTop = u (40.0f), meterHeight = Y + K - meterTop, meterWidth = u (3.0f);
    b.add ("inputMeter", {P, meterTop, meterWidth, meterHeight});
    b.add ("outputMeter", {panel.getWidth() - P - meterWidth, meterTop, meterWidth, meterHeight});
    b.add ("gear", {panel.getWidth() - u (35.0f), panel.getHeight() - u (30.0f), u (20.0f), u (20.0f)});
    return b;
}

int cabinetHeight (Scaled u)
{
    // The dials start 35 units down, which leaves 10 units free under them.
    return u (10.0f) + u.knob() + u (35.0f);
}

juce::Point<int> cabinetAdvancedSize (Scaled u)
{
    const int P = u (5.0f), K = u (60.0f);
    return {11 * K + 12 * P, u.toggle() + 3 * K + 4 * P + 25};
}

NamedBounds layoutCabinetAdvanced (Scaled u, juce::Point<int> stripSize)
{
    const int P = u (5.0f), K = u (60.0f);
    NamedBounds b;
    b.add ("strip", {P, 5, stripSize.x, stripSize.y});
    // At scale 1 this leaves 25 pixels between strip and dials for the labels. The 25 is unscaled,
    // as in cabinetAdvancedSize.
    const int y0 = stripSize.y + P + 25;
    for (int c = 0; c < 11; ++c)
    {
        const int x = P + c * (K + P);
        b.add ("label" + juce::String (c), {x, y0 - u (15.0f), K, u (14.0f)});
        // Column 4, row 2 is "dial14", at x = 5 + 4 * 65 = 265 at scale 1.
        for (int r = 0; r < 3; ++r)
            b.add ("dial" + juce::String (3 * c + r), {x, y0 + r * (K + P), K, K});
    }
    return b;
}
} // namespace qs::gui
