#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qs::gui
{
// One unglitched row of the finish: each pixel's red, green and blue coverage read from their
// mask rows (red and blue through column tables), faded by the vignette and tinted between the
// two art colours. Rows hold at least 16 readable bytes past any column the tables name.
struct FinishRow
{
    const juce::uint8* red = nullptr;
    const juce::uint8* green = nullptr;
    const juce::uint8* blue = nullptr;
    const int* redColumn = nullptr;
    const int* blueColumn = nullptr;
    const int* greenColumn = nullptr; // none: column x
    const float* vignette = nullptr;  // 1025 entries, over the squared distance * invD2
    float halfW = 0, dy = 0, invD2 = 0;
    int width = 0;
    juce::uint8 a[3] = {}, b[3] = {}; // red, green, blue of the two colours
};

// Pixel x of the row from its red, green and blue coverage (the row's own pointers unused).
void shadeFinishPixel (const FinishRow& row, juce::PixelARGB* line, int x, int R, int G, int B) noexcept;

// With vectorised set, eight pixels at a time where the machine allows it; the same pixels.
void shadeFinishRow (const FinishRow& row, juce::PixelARGB* line, bool vectorised) noexcept;
} // namespace qs::gui
