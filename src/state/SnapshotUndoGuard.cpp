#include "state/SnapshotUndoGuard.h"

namespace qs::core
{
void SnapshotUndoGuard::bind (juce::UndoManager* newHistory, int sounding)
{
    const juce::ScopedLock sl (lock);
    history = newHistory;
    visits.assign (1, {std::numeric_limits<juce::int64>::min(), sounding});
    forgotten = false;
}

void SnapshotUndoGuard::enterSlot (int slot)
{
    const juce::ScopedLock sl (lock);
    if (history == nullptr || visits.back().slot == slot)
        return;
    const auto now = juce::Time::currentTimeMillis();
    if (now < visits.back().after)
    {
        // The clock went back: the times of the steps can no longer tell their snapshots.
        history->clearUndoHistory();
        bind (history, slot);
        return;
    }
    visits.push_back ({now, slot});
    if (visits.size() > maxVisits)
    {
        visits.erase (visits.begin());
        forgotten = true;
    }
    // The next edit begins a step of its own, in a later millisecond than every step made before.
    history->beginNewTransaction();
    while (juce::Time::currentTimeMillis() <= now)
        juce::Thread::yield();
}

int SnapshotUndoGuard::slotAt (juce::Time made) const
{
    const auto ms = made.toMilliseconds();
    for (auto visit = visits.rbegin(); visit != visits.rend(); ++visit)
        if (ms > visit->after)
            return visit->slot;
    return forgotten ? -1 : visits.front().slot;
}

bool SnapshotUndoGuard::canUndo() const
{
    const juce::ScopedLock sl (lock);
    return history != nullptr && history->canUndo() &&
           slotAt (history->getTimeOfUndoTransaction()) == visits.back().slot;
}

bool SnapshotUndoGuard::canRedo() const
{
    const juce::ScopedLock sl (lock);
    return history != nullptr && history->canRedo() &&
           slotAt (history->getTimeOfRedoTransaction()) == visits.back().slot;
}

bool SnapshotUndoGuard::undo()
{
    const juce::ScopedLock sl (lock);
    return canUndo() && history->undo();
}

bool SnapshotUndoGuard::redo()
{
    const juce::ScopedLock sl (lock);
    return canRedo() && history->redo();
}
} // namespace qs::core
