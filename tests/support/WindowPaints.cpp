#include "support/WindowPaints.h"

#if !defined(_WIN32)
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::test
{
bool windowPaintsDone (juce::ComponentPeer& peer)
{
    peer.performAnyPendingRepaintsNow();
#if defined(_WIN32)
    // The window paints at once.
    return true;
#else
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem == nullptr || windowSystem->getNumPaintsPendingForWindow (
                                          (::Window) (juce::pointer_sized_uint)peer.getNativeHandle()) == 0;
#endif
}

bool windowDrawingSent()
{
#if defined(_WIN32)
    return true;
#else
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? (_XPrivDisplay)windowSystem->getDisplay() : nullptr;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    // The display's private12 and private13 are Xlib's buffer and bufptr: its output buffer and
    // the end of what waits in it.
    return display == nullptr || display->private13 == display->private12;
#endif
}
} // namespace qs::test
