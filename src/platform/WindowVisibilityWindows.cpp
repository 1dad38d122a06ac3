#include "platform/WindowVisibility.h"

#if defined(_WIN32)

#include <windows.h>

namespace qs::platform
{
bool isWindowViewable (void* nativeWindowHandle)
{
    auto* window = static_cast<HWND> (nativeWindowHandle);
    if (window == nullptr || !::IsWindow (window) || !::IsWindowVisible (window))
        return false;
    // A window inside a host's minimised window is still "visible": ask its top-level window.
    auto* root = ::GetAncestor (window, GA_ROOT);
    return !::IsIconic (root != nullptr ? root : window);
}

void rereadWindowRate (void*) {}

void sendWindowDrawing (bool) {}
} // namespace qs::platform
#endif
