/*
 * Stands in where there is no Win32: finds no dialog, raises nothing, sets no owner.
 */
#include "platform/NativeDialogWindows.h"

#if !defined(_WIN32)

namespace qs::platform
{
NativeWindow findDialogOfAnotherThread()
{
    return nullptr;
}

void bringWindowToFront (NativeWindow) {}

bool makeRootOwnerOf (NativeWindow, NativeWindow)
{
    return false;
}
} // namespace qs::platform
#endif
