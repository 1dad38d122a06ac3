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
    // Xlib's output buffer starts at its twelfth private field, and what waits in it ends at the
    // thirteenth.
    return display == nullptr || display->private13 == display->private12;
#endif
}
} // namespace qs::test
