#include "processor/TreeFlushPause.h"

namespace qs::core
{
void TreeFlushPause::stop()
{
    // The framework's timer may not be stopped while its callback runs on the message thread: a
    // flush under way is waited for through the tree's own lock (which copying the state takes),
    // and its callback ends long before the copy does. Twice, for a flush that was due meanwhile.
    for (int round = 0; round < 2; ++round)
    {
        juce::ignoreUnused (tree.copyState());
        timer().stopTimer();
    }
}
} // namespace qs::core
