/*
 * Polls from a message-thread timer; each watcher is counted from construction to destruction.
 */
#include "app/DialogWatch.h"

#include "platform/NativeDialogWindows.h"

namespace qs::core
{
namespace
{
int numActive = 0; // message thread only
}

DialogWatch::DialogWatch()
{
    ++numActive;
    startTimer (intervalMs);
}

DialogWatch::~DialogWatch()
{
    stopTimer();
    --numActive;
}

int DialogWatch::getNumActive()
{
    return numActive;
}

void DialogWatch::timerCallback()
{
    if (auto* dialog = platform::findDialogOfAnotherThread())
    {
        platform::bringWindowToFront (dialog);
        // The object is gone after this, so the callback must return before touching elapsed.
        delete this;
        return;
    }

    elapsed += intervalMs;
    if (elapsed >= giveUpAfterMs)
        delete this;
}
} // namespace qs::core
