#include "platform/WindowVisibility.h"

#if !defined(_WIN32)

// JUCE loads libX11 at run time; its symbol table and display connection give the window's
// attributes without linking X11 here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/X11Glue.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <cmath>
#include <unistd.h>

namespace qs::platform
{
using x11::frameworkDisplay;
using x11::windowOf;

bool isWindowViewable (void* nativeWindowHandle)
{
    auto* display = frameworkDisplay();
    if (display == nullptr || nativeWindowHandle == nullptr)
        return false;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes{};
    // A window that does not exist (any more) fails the call: the error goes to JUCE's handler.
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, windowOf (nativeWindowHandle),
                                                               &attributes) == 0)
        return false;
    return attributes.map_state == IsViewable;
}

void rereadWindowRate (void* nativeWindowHandle)
{
    auto* display = frameworkDisplay();
    if (display == nullptr || nativeWindowHandle == nullptr)
        return;
    const auto window = windowOf (nativeWindowHandle);
    // The framework reads the window's place and size from the display on such a report; the
    // event's own fields only name the window.
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.display = display;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    x11->xSendEvent (display, window, False, StructureNotifyMask, &event);
    x11->xFlush (display);
}

void sendWindowDrawing (bool waitForAnswers)
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return;
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    int copies = 0;
    for (int i = 0; waitForAnswers && i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            copies += windowSystem->getNumPaintsPendingForWindow (windowOf (peer->getNativeHandle()));
    auto* x11 = juce::X11Symbols::getInstance();
    int fd = -1;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        x11->xFlush (display);
        fd = x11->xConnectionNumber (display);
        // Answers the connection has already read wait in its queue, not on the socket.
        copies -= x11->xEventsQueued (display, QueuedAlready);
    }
    // The display answers each copy once it is done, in a few writes as it goes: each would wake
    // the message loop on its own, so the loop waits here, a few milliseconds at most, until about
    // as many bytes as the answers take (32 an event) are there: for the first of them on the
    // socket, then a step at a time.
    constexpr double mostMs = 4.0;
    constexpr int stepUs = 1000;
    constexpr int eventBytes = 32;
    const double until = juce::Time::getMillisecondCounterHiRes() + mostMs;
    while (copies > 0)
    {
        int waiting = 0;
        if (::ioctl (fd, FIONREAD, &waiting) != 0 || waiting >= copies * eventBytes)
            break;
        const double left = until - juce::Time::getMillisecondCounterHiRes();
        if (left <= 0.0)
            break;
        if (waiting == 0)
        {
            pollfd socket{fd, POLLIN, 0};
            if (::poll (&socket, 1, (int)std::ceil (left)) <= 0)
                break;
        }
        else
            ::usleep ((useconds_t)juce::jmin ((double)stepUs, left * 1000.0));
    }
}

} // namespace qs::platform
#endif
