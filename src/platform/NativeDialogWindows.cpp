#include "platform/NativeDialogWindows.h"

namespace qs::platform
{
NativeWindow findDialogOfAnotherThread()
{
    return nullptr;
}

void bringWindowToFront (NativeWindow) {}
} // namespace qs::platform
