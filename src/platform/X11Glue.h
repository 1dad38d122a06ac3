#pragma once

// What the Linux window-system glue shares: the framework's display connection and its windows.
// Include after <juce_gui_basics/juce_gui_basics.h> with JUCE_GUI_BASICS_INCLUDE_XHEADERS set.

namespace qs::platform::x11
{
// The framework's connection to the display, if it has one.
inline ::Display* frameworkDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

inline ::Window windowOf (void* nativeWindowHandle)
{
    return (::Window) (juce::pointer_sized_uint)nativeWindowHandle;
}
} // namespace qs::platform::x11
