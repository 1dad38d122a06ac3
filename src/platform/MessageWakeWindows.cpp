#include "platform/MessageWake.h"

#if defined(_WIN32)

#include <juce_events/juce_events.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace qs::platform
{
namespace
{
constexpr UINT wakeMessage = WM_APP + 0x51;

// What a window holds of its wake-up: the state it serves and a way in that does not name it.
struct WindowHold
{
    std::shared_ptr<void> state;
    void (*serve) (void*) noexcept;
};

// The windows of this module's class that exist, made on the message thread and destroyed there;
// one whose wake-up went on another thread no longer counts.
std::atomic<int> liveWindows{0};

HINSTANCE thisModule()
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR> (&liveWindows), &module);
    return module;
}

// One class name per loaded copy of the module, so a plug-in and a program never share one.
const std::wstring& className()
{
    static const std::wstring name =
        L"tormivex2MessageWake" + std::to_wstring (reinterpret_cast<std::uintptr_t> (thisModule()));
    return name;
}

LRESULT CALLBACK wakeWindowProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* hold = reinterpret_cast<WindowHold*> (::GetWindowLongPtrW (window, GWLP_USERDATA));
    switch (message)
    {
    case wakeMessage:
        if (hold != nullptr)
            hold->serve (hold->state.get());
        return 0;
    case WM_NCDESTROY:
        ::SetWindowLongPtrW (window, GWLP_USERDATA, 0);
        delete hold;
        break;
    default:
        break;
    }
    return ::DefWindowProcW (window, message, wParam, lParam);
}

HWND makeWindow (WindowHold* hold)
{
    if (liveWindows.fetch_add (1) == 0)
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof (windowClass);
        windowClass.lpfnWndProc = wakeWindowProc;
        windowClass.hInstance = thisModule();
        windowClass.lpszClassName = className().c_str();
        ::RegisterClassExW (&windowClass); // fails harmlessly when it is still registered
    }
    auto* window = ::CreateWindowExW (0, className().c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      thisModule(), nullptr);
    if (window == nullptr)
    {
        if (liveWindows.fetch_sub (1) == 1)
            ::UnregisterClassW (className().c_str(), thisModule());
        delete hold;
        return nullptr;
    }
    ::SetWindowLongPtrW (window, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (hold));
    return window;
}
} // namespace

MessageWake::Watched::Watched (std::function<void()> onWake) : callback (std::move (onWake)) {}

MessageWake::Watched::~Watched() = default;

bool MessageWake::Watched::isOpen() const noexcept
{
    return window != nullptr;
}

void MessageWake::Watched::serve() noexcept
{
    if (alive.load() && callback)
        callback();
}

MessageWake::MessageWake (std::function<void()> onWake)
    : watched (std::make_shared<Watched> (std::move (onWake)))
{
    // A message-only window receives its messages on the thread that made it: only the message
    // thread makes one; elsewhere the caller polls.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || !manager->isThisTheMessageThread())
        return;
    watched->window = makeWindow (
        new WindowHold{watched, [] (void* state) noexcept { static_cast<Watched*> (state)->serve(); }});
}

MessageWake::~MessageWake()
{
    watched->alive.store (false);
    auto* window = static_cast<HWND> (watched->window);
    if (window == nullptr)
        return;
    if (::GetWindowThreadProcessId (window, nullptr) != ::GetCurrentThreadId())
    {
        // Only its own thread can destroy the window, maybe after this module is gone: the window
        // is handed the system's procedure, which closes it on that thread whenever it looks. Its
        // hold stays with it, never served again.
        ::SetWindowLongPtrW (window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR> (&::DefWindowProcW));
        ::PostMessageW (window, WM_CLOSE, 0, 0);
        liveWindows.fetch_sub (1);
        return;
    }
    ::DestroyWindow (window);
    if (liveWindows.fetch_sub (1) == 1)
        ::UnregisterClassW (className().c_str(), thisModule());
}

void MessageWake::send() noexcept
{
    if (auto* window = static_cast<HWND> (watched->window))
        ::PostMessageW (window, wakeMessage, 0, 0);
}
} // namespace qs::platform
#endif
