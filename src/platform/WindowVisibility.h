#pragma once

namespace qs::platform
{
// Whether the native window can be seen on the screen: it and all its parents are mapped (X11) or
// it is visible and not minimised (Windows). A window that has gone away counts as not viewable.
// Message thread; on X11 one round trip to the display.
bool isWindowViewable (void* nativeWindowHandle);

// Has the framework's window take its display's refresh rate again: on Linux the rate of the
// window's vertical-blank timer, which it reads when the window system reports a move, so the
// window is sent such a report (as window managers send one); elsewhere nothing. Message thread.
void rereadWindowRate (void* nativeWindowHandle);
} // namespace qs::platform
