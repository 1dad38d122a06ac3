#pragma once

namespace qs::platform
{
// Whether the native window can be seen on the screen: it and all its parents are mapped (X11) or
// it is visible and not minimised (Windows). A window that has gone away counts as not viewable.
// Message thread; on X11 one round trip to the display.
bool isWindowViewable (void* nativeWindowHandle);
} // namespace qs::platform
