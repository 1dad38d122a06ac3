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

// Sends the display what the framework's windows have drawn and not yet sent. On Linux the
// framework queues a paint's copies to the display and sends nothing until its next call that
// reads from the display (the next vertical blank's), so that the paint after it waits a blank
// more for the copies to be done. Where asked to wait (a message loop of the program's own), this
// then sleeps until about as many bytes as the display's answers to them take are waiting, or a
// few milliseconds have passed, so that the answers wake the message loop once. Elsewhere a paint
// is sent at once and this does nothing. Message thread.
void sendWindowDrawing (bool waitForAnswers);
} // namespace qs::platform
