#if !defined(_WIN32)

// JUCE loads libX11 at run time; its symbol table opens and asks the connection without linking
// X11 here. The framework's X headers come in before anything else includes the module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/PointerPosition.h"

#include <cstdlib>

namespace qs::platform
{
struct PointerPosition::Connection
{
    ::Display* display = nullptr;

    ~Connection()
    {
        if (display != nullptr)
            juce::X11Symbols::getInstance()->xCloseDisplay (display);
    }
};

PointerPosition::PointerPosition() = default;
PointerPosition::~PointerPosition() = default;

bool PointerPosition::hasOwnConnection() const noexcept
{
    return connection != nullptr;
}

juce::Point<float> PointerPosition::get()
{
    auto& desktop = juce::Desktop::getInstance();
    if (!tried)
    {
        tried = true;
        // The display the framework opened: the one DISPLAY names.
        if (juce::XWindowSystem::getInstanceWithoutCreating() != nullptr)
        {
            const char* name = std::getenv ("DISPLAY");
            auto* display =
                juce::X11Symbols::getInstance()->xOpenDisplay (name != nullptr && *name != 0 ? name : ":0.0");
            if (display != nullptr)
            {
                connection = std::make_unique<Connection>();
                connection->display = display;
            }
        }
    }
    if (connection == nullptr)
        return desktop.getMainMouseSource().getScreenPosition();
    auto* x11 = juce::X11Symbols::getInstance();
    auto* display = connection->display;
    ::Window root = 0, child = 0;
    int x = -1, y = -1, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (x11->xQueryPointer (display, x11->xRootWindow (display, x11->xDefaultScreen (display)), &root, &child,
                            &x, &y, &windowX, &windowY, &mask) == False)
        x = y = -1;
    // As the framework turns its own answer into desktop coordinates.
    const auto logical = desktop.getDisplays().physicalToLogical (juce::Point<float> ((float)x, (float)y));
    const float scale = desktop.getGlobalScaleFactor();
    return scale != 1.0f ? logical / scale : logical;
}
} // namespace qs::platform
#endif
