#pragma once

namespace qs::platform
{
// Top-level dialog windows of this process that belong to another thread (the native file
// dialogs): on Windows a visible window of class "#32770". On Linux the file choosers are no
// windows of this process: nothing is ever found.
using NativeWindow = void*;

NativeWindow findDialogOfAnotherThread();
void bringWindowToFront (NativeWindow window);
} // namespace qs::platform
