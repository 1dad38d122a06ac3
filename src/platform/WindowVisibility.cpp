#include "platform/WindowVisibility.h"

#if !defined(_WIN32)

// JUCE loads libX11 at run time; its symbol table and display connection give the window's
// attributes without linking X11 here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::platform
{
bool isWindowViewable (void* nativeWindowHandle)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || nativeWindowHandle == nullptr)
        return false;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes{};
    // A window that does not exist (any more) fails the call: the error goes to JUCE's handler.
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (
            display, (::Window) (juce::pointer_sized_uint)nativeWindowHandle, &attributes) == 0)
        return false;
    return attributes.map_state == IsViewable;
}
} // namespace qs::platform
#endif
