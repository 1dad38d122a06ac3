/*
 * Finds a dialog that another thread of this process shows, brings windows to the front and gives
 * a popup its owner. The search passes EnumWindows a Search holding the caller's process and
 * thread ids; checkWindow compares each window with them and leaves its match in found, which
 * stays null when nothing matches.
 */
#include "platform/NativeDialogWindows.h"

#if defined(_WIN32)

#include <windows.h>

namespace qs::platform
{
namespace
{
struct Search
{
    DWORD process = 0;
    DWORD thread = 0;
    HWND found = nullptr;
};

BOOL CALLBACK checkWindow (HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<Search*> (context);
    DWORD process = 0;
    const auto thread = ::GetWindowThreadProcessId (window, &process);
    if (process != search.process || thread == search.thread || !::IsWindowVisible (window))
        return TRUE;

    // A longer class name is cut to 15 characters, still too long to equal the six of "#32770".
    wchar_t className[16] = {};
    if (::GetClassNameW (window, className, 16) > 0 && ::lstrcmpW (className, L"#32770") == 0)
    {
        search.found = window;
        // FALSE ends the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}
} // namespace

NativeWindow findDialogOfAnotherThread()
{
    Search search;
    search.process = ::GetCurrentProcessId();
    search.thread = ::GetCurrentThreadId();
    ::EnumWindows (checkWindow, reinterpret_cast<LPARAM> (&search));
    return search.found;
}

void bringWindowToFront (NativeWindow window)
{
    if (window == nullptr)
        return;
    auto* handle = static_cast<HWND> (window);
    if (::IsIconic (handle))
        ::ShowWindow (handle, SW_RESTORE);
    ::SetForegroundWindow (handle);
}
bool makeRootOwnerOf (NativeWindow popup, NativeWindow editor)
{
    const auto child = static_cast<HWND> (popup);
    const auto window = static_cast<HWND> (editor);
    if (child == nullptr || window == nullptr || child == window)
        return false;
    // The editor may be a child window, but an owner must be a top-level one.
    const auto root = ::GetAncestor (window, GA_ROOT);
    if (root == nullptr || root == child)
        return false;
    DWORD process = 0;
    const auto thread = ::GetWindowThreadProcessId (root, &process);
    if (process != ::GetCurrentProcessId() || thread != ::GetCurrentThreadId())
        return false;
    ::SetWindowLongPtrW (child, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR> (root));
    return true;
}

} // namespace qs::platform
#endif
