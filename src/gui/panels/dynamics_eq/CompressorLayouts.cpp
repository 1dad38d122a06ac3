/*
 * Computes pixel rectangles for the compressor panel and its advanced panel and returns them under
 * string names for the caller to place. Nothing is kept between calls, and every measure comes
 * from the given scale and sizes, so a resize just needs a new call. The advanced size and the
 * advanced layout repeat the same spacing and must be changed together.
 */
#include "gui/panels/dynamics_eq/CompressorLayouts.h"

namespace qs::gui
{
NamedBounds layoutCompressor (Scaled u, juce::Rectangle<int> panel, int bandStripHeight)
{
    const int T = u.toggle(), K = u.knob(), P = u (5.0f);
    const int E = u.rangeKnobWidth() + 3 * P;
    // Taking u (x) as x, the dials start 120 past E, exactly where the solo button (E + 90, 30
    // wide) ends.
    const int X = E + u (90.0f) + u (30.0f);
    const int Y = u (40.0f) + K + u (4.0f);
    const int top = u (40.0f), gap = u (2.0f), switchWidth = u (82.0f), labelWidth = u (40.0f);
    const int space = u (4.0f);

    // The auto switches are 82 wide, not 75: "makeup" beside its box needs 49 of them.
    NamedBounds b;
    b.add ("crossover", {2 * P, top, u.rangeKnobWidth(), u.rangeKnobHeight()});
    b.add ("multiband", {E, top, u (90.0f), T});
    b.add ("band", {E, top + T + gap, u (90.0f), T});
    b.add ("solo", {E + u (90.0f), top + T + gap, u (30.0f), T});
    b.add ("bandStrip", {E, top + 2 * T + 2 * gap, u (90.0f), bandStripHeight});
    int i = 0;
    for (const auto* name : {"Threshold", "Ratio", "Attack", "Release", "Makeup"})
        b.add (name, {X + i++ * (K + P), top, K, K});
    b.add ("autoLabel", {X, Y, labelWidth, T});
    b.add ("autoAttack", {X + labelWidth + space, Y, switchWidth, T});
    b.add ("autoRelease", {X + labelWidth + switchWidth + 2 * space, Y, switchWidth, T});
    b.add ("autoMakeup", {X + labelWidth + 2 * switchWidth + 3 * space, Y, switchWidth, T});
    b.add ("gear", {panel.getWidth() - u (30.0f), panel.getHeight() - u (30.0f), u (20.0f), u (20.0f)});
    return b;
}

juce::Point<int> compressorAdvancedSize (Scaled u)
{
    const int P = u (5.0f), K = u (60.0f);
    // Taking u (x) as x, the width is 6 * 60 + 7 * 5 = 395: six dials with a gap on both sides of
    // each.
    return {6 * K + 7 * P, u.toggle() + u (10.0f) + 2 * P + K};
}

NamedBounds layoutCompressorAdvanced (Scaled u, juce::Point<int> stripSize)
{
    const int P = u (5.0f), K = u (60.0f);
    NamedBounds b;
    b.add ("strip", {P, 0, stripSize.x, stripSize.y});
    // The bottom gap equals P only when the strip is u.toggle() high, as compressorAdvancedSize
    // assumes.
    const int y = u (10.0f) + P + stripSize.y;
    for (int i = 0; i < 6; ++i)
        b.add ("dial" + juce::String (i), {P + i * (P + K), y, K, K});
    return b;
}
} // namespace qs::gui
