#pragma once

namespace qs::gui
{
// The desktop's own timer, which runs while it has a global mouse listener (every text editor of
// the framework holds one): every 100 ms, and every 20 ms once the mouse has moved, it asks the
// window system where the mouse is, a round trip each, so as to send made-up moves to those
// listeners. The program's windows hear the mouse through their own events, which reach the
// listeners as well; a menu or dialog, which may follow the mouse outside them, keeps the poll.
// Stops the poll unless a modal component is up or a mouse button is held; every mouse event
// starts it again. Message thread.
void stopDesktopMousePollAtRest();

// Whether the desktop's poll runs.
bool isDesktopMousePollRunning();
} // namespace qs::gui
