#include "gui/visualiser/VisualizerLayout.h"

namespace qs::gui
{
VisualizerLayout VisualizerLayout::compute (int width, int height, float scale)
{
    const auto t = [scale] (float v) { return juce::roundToInt (v * scale); };
    VisualizerLayout l;
    const int row = t (18), gap = t (4);
    l.display = {0, row + t (2), width, juce::jmax (0, height - row - t (2))};
    // The halves of the display split as the renderer splits them (a gap of 4 between).
    const int rightHalfX = width - (width - gap) / 2;
    int x = width;
    const auto take = [&] (int w)
    {
        x -= w;
        const juce::Rectangle<int> r (x, 0, w, row);
        x -= gap;
        return r;
    };
    l.maximise = take (row);
    l.pause = take (t (44));
    l.link = take (row);
    l.sync = take (t (44));
    l.fftLength = take (t (80));
    l.bufferLength = take (t (80));
    l.leftMode = {0, 0, t (96), row};
    // Over the right half, or left of the lengths where the display is narrow.
    l.rightMode = {juce::jmax (l.leftMode.getRight() + gap, juce::jmin (rightHalfX, x - t (96))), 0, t (96),
                   row};
    return l;
}
} // namespace qs::gui
