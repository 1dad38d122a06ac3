#pragma once

#include <cstdint>
#include <vector>

namespace qs::platform
{
// An area of the screen as opaque ARGB values (0xAARRGGBB), row by row from the top left. x and y
// are where the area starts on the screen, after clipping.
struct ScreenPixels
{
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint32_t> argb;

    bool empty() const noexcept { return argb.empty(); }
    std::uint32_t at (int column, int row) const { return argb[(std::size_t) (row * width + column)]; }
};

// Reads an area of the screen in the desktop's physical pixels, clipped to the screen: X11's root
// window on Linux, the virtual screen on Windows. Empty when there is no screen to read or none of
// the area lies on it. Message thread.
ScreenPixels captureScreenArea (int x, int y, int width, int height);
} // namespace qs::platform
