/*
 * Copies a rectangle of the X11 root window into opaque ARGB values over JUCE's display
 * connection. captureScreenArea clips the request to the root's size, fetches it with one
 * XGetImage and makes a Channel from each colour mask, which then brings that part of every pixel
 * to 8 bits. With no display, no overlap or no image the result is empty.
 */
#include "platform/ScreenCapture.h"

#if !defined(_WIN32)

// JUCE loads libX11 at run time; its symbol table and display connection give XGetImage without
// linking X11 here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xutil.h>

namespace qs::platform
{
namespace
{
// Where a channel sits in a pixel value and how many bits it has.
struct Channel
{
    int shift = 0, bits = 0;

    // Counts the zero bits below the mask, then its run of ones: 0x00FF00 gives shift 8 and bits
    // 8. An empty mask must return early, as the first loop would never meet a one.
    explicit Channel (unsigned long mask)
    {
        if (mask == 0)
            return;
        while ((mask & 1ul) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        while ((mask & 1ul) != 0)
        {
            mask >>= 1;
            ++bits;
        }
    }

    std::uint32_t read (unsigned long pixel) const
    {
        if (bits == 0)
            return 0;
        const unsigned long value = (pixel >> shift) & ((1ul << bits) - 1ul);
        // Wide channels drop their low bits (10-bit 1023 becomes 255); narrow ones are stretched
        // so that full stays full: 5-bit 31 gives 255 and 16 gives 131.
        return bits >= 8 ? (std::uint32_t) (value >> (bits - 8))
                         : (std::uint32_t) ((value * 255ul) / ((1ul << bits) - 1ul));
    }
};
} // namespace

ScreenPixels captureScreenArea (int x, int y, int width, int height)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || width <= 0 || height <= 0)
        return {};

    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto root = x11->xDefaultRootWindow (display);
    ::Window rootReturn{};
    int rootX = 0, rootY = 0;
    unsigned int rootWidth = 0, rootHeight = 0, border = 0, depth = 0;
    if (x11->xGetGeometry (display, root, &rootReturn, &rootX, &rootY, &rootWidth, &rootHeight, &border,
                           &depth) == 0)
        return {};

    // XGetImage fails on any part outside the root window.
    const int left = juce::jmax (0, x), top = juce::jmax (0, y);
    // The right edge comes from the unclipped x: x = -10 with width 100 gives left 0 and right 90,
    // so the result is 90 wide.
    const int right = juce::jmin ((int)rootWidth, x + width),
              bottom = juce::jmin ((int)rootHeight, y + height);
    if (right <= left || bottom <= top)
        return {};

    auto* image = x11->xGetImage (display, root, left, top, (unsigned int)(right - left),
                                  (unsigned int)(bottom - top), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    ScreenPixels result;
    result.x = left;
    result.y = top;
    result.width = right - left;
    result.height = bottom - top;
    result.argb.resize ((size_t)result.width * (size_t)result.height);
    const Channel red (image->red_mask), green (image->green_mask), blue (image->blue_mask);
    for (int row = 0; row < result.height; ++row)
        for (int column = 0; column < result.width; ++column)
        {
            // Coordinates count from the clipped corner, not from the screen's.
            const unsigned long pixel = XGetPixel (image, column, row);
            result.argb[(size_t)(row * result.width + column)] =
                0xFF000000u | (red.read (pixel) << 16) | (green.read (pixel) << 8) | blue.read (pixel);
        }
    XDestroyImage (image);
    return result;
}
} // namespace qs::platform

#endif
