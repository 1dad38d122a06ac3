/*
 * Maps and unmaps a native window and drives a fake mouse through the X server, using the Xlib
 * functions that JUCE loads at run time. Window changes go over JUCE's own display connection
 * under its lock, while the mouse has a second connection that it owns and closes. A sync follows
 * each request, so the call returns once the server has processed it. On Windows the window
 * functions do nothing and opening a mouse gives null.
 */
#include "XWindowActions.h"

#if !defined(_WIN32)
// Must come before the JUCE include, which only then exposes the X11 types and JUCE's X wrappers
// used below.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace qs::bench
{
namespace
{
void setMapped (void* nativeHandle, bool mapped)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || nativeHandle == nullptr)
        return;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    const auto window = (::Window) (juce::pointer_sized_uint)nativeHandle;
    if (mapped)
        x11->xMapWindow (display, window);
    else
        x11->xUnmapWindow (display, window);
    // False keeps the events already queued, so JUCE's message loop still receives them.
    x11->xSync (display, False);
}

class XTestMouse : public XMouse
{
public:
    using FakeButton = int (*) (::Display*, unsigned int, int, unsigned long);
    using FakeMotion = int (*) (::Display*, int, int, int, unsigned long);

    XTestMouse (::Display* d, FakeButton b, FakeMotion m) : display (d), fakeButton (b), fakeMotion (m) {}
    ~XTestMouse() override { juce::X11Symbols::getInstance()->xCloseDisplay (display); }

    void moveTo (int x, int y) override
    {
        // Screen -1 is the one the pointer is on; the final 0 asks for no delay.
        fakeMotion (display, -1, x, y, 0);
        juce::X11Symbols::getInstance()->xSync (display, False);
    }
    void press (bool down) override
    {
        fakeButton (display, 1, down ? True : False, 0);
        juce::X11Symbols::getInstance()->xSync (display, False);
    }

private:
    ::Display* display;
    FakeButton fakeButton;
    FakeMotion fakeMotion;
};
} // namespace

void unmapWindow (void* nativeHandle)
{
    setMapped (nativeHandle, false);
}

void mapWindow (void* nativeHandle)
{
    setMapped (nativeHandle, true);
}

std::unique_ptr<XMouse> XMouse::open()
{
    // Loaded at run time, so a machine without the library gets null here. The handle stays open
    // because the mouse keeps function pointers into it.
    void* xtest = dlopen ("libXtst.so.6", RTLD_LAZY);
    if (xtest == nullptr)
        return nullptr;
    auto button = reinterpret_cast<XTestMouse::FakeButton> (dlsym (xtest, "XTestFakeButtonEvent"));
    auto motion = reinterpret_cast<XTestMouse::FakeMotion> (dlsym (xtest, "XTestFakeMotionEvent"));
    auto* display = juce::X11Symbols::getInstance()->xOpenDisplay (nullptr);
    if (button == nullptr || motion == nullptr || display == nullptr)
        return nullptr;
    return std::make_unique<XTestMouse> (display, button, motion);
}
} // namespace qs::bench
#else
namespace qs::bench
{
void unmapWindow (void*) {}
void mapWindow (void*) {}
std::unique_ptr<XMouse> XMouse::open()
{
    return nullptr;
}
} // namespace qs::bench
#endif
