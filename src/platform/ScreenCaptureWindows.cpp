/*
 * Copies a rectangle of the virtual screen into opaque ARGB values with GDI. The clipped area is
 * blitted into a memory bitmap, and GetDIBits then reads that bitmap into the vector. Once the
 * screen's device context is held, failures only clear ok, so every path passes the same clean-up
 * before the result is returned or dropped.
 */
#include "platform/ScreenCapture.h"

#if defined(_WIN32)

#include <windows.h>

#include <algorithm>

namespace qs::platform
{
ScreenPixels captureScreenArea (int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    // The origin is negative when a monitor lies left of or above the primary one. With screenX
    // -1920, a request at x = -2000 that is 200 wide gives left -1920, right -1800 and width 120.
    const int screenX = ::GetSystemMetrics (SM_XVIRTUALSCREEN),
              screenY = ::GetSystemMetrics (SM_YVIRTUALSCREEN);
    const int screenRight = screenX + ::GetSystemMetrics (SM_CXVIRTUALSCREEN);
    const int screenBottom = screenY + ::GetSystemMetrics (SM_CYVIRTUALSCREEN);
    const int left = std::max (screenX, x), top = std::max (screenY, y);
    const int right = std::min (screenRight, x + width), bottom = std::min (screenBottom, y + height);
    if (right <= left || bottom <= top)
        return {};

    ScreenPixels result;
    result.x = left;
    result.y = top;
    result.width = right - left;
    result.height = bottom - top;

    HDC screen = ::GetDC (nullptr);
    if (screen == nullptr)
        return {};
    HDC memory = ::CreateCompatibleDC (screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap (screen, result.width, result.height);
    bool ok = memory != nullptr && bitmap != nullptr;
    if (ok)
    {
        // The old object is selected back after the copy, because GetDIBits needs a bitmap that no
        // device context has selected.
        HGDIOBJ previous = ::SelectObject (memory, bitmap);
        ok = ::BitBlt (memory, 0, 0, result.width, result.height, screen, left, top, SRCCOPY | CAPTUREBLT) !=
             0;
        ::SelectObject (memory, previous);
    }
    if (ok)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
        info.bmiHeader.biWidth = result.width;
        info.bmiHeader.biHeight = -result.height; // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // At 32 bits a pixel the rows have no padding, so they fill the vector exactly.
        result.argb.resize ((size_t)result.width * (size_t)result.height);
        ok = ::GetDIBits (memory, bitmap, 0, (UINT)result.height, result.argb.data(), &info,
                          DIB_RGB_COLORS) == result.height;
    }
    if (bitmap != nullptr)
        ::DeleteObject (bitmap);
    if (memory != nullptr)
        ::DeleteDC (memory);
    ::ReleaseDC (nullptr, screen);
    if (!ok)
        return {};
    // 32-bit BI_RGB rows are 0x00RRGGBB values with an undefined top byte.
    for (auto& pixel : result.argb)
        pixel = 0xFF000000u | (pixel & 0x00FFFFFFu);
    return result;
}
} // namespace qs::platform

#endif
