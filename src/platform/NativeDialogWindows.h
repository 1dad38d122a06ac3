#pragma once

namespace qs::platform
{
// Top-level dialog windows of this process that belong to another thread (the native file
// dialogs): on Windows a visible window of class "#32770". On Linux the file choosers are no
// windows of this process: nothing is ever found.
using NativeWindow = void*;

NativeWindow findDialogOfAnotherThread();
void bringWindowToFront (NativeWindow window);

// Makes the root window of `editor` the owner of `popup` when both differ and the root belongs to
// this process and thread (Windows); true when it did. Elsewhere nothing is needed: false.
bool makeRootOwnerOf (NativeWindow popup, NativeWindow editor);
} // namespace qs::platform
