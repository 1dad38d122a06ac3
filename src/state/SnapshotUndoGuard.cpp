#include "state/SnapshotUndoGuard.h"

#include <chrono>

namespace qs::core
{
namespace
{
// Shifts of the wall clock against the steady one smaller than this are taken for jitter.
constexpr juce::int64 clockToleranceMs = 2;

bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

juce::int64 steadyMs() noexcept
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}
} // namespace

juce::int64 SnapshotUndoGuard::clockLead() noexcept
{
    return juce::Time::currentTimeMillis() - steadyMs();
}

void SnapshotUndoGuard::bind (juce::UndoManager* newHistory, int sounding)
{
    const juce::ScopedLock sl (lock);
    history = newHistory;
    visits.assign (1, {std::numeric_limits<juce::int64>::min(), sounding});
    forgotten = boundaryDue = clearDue = false;
    lastLead = clockLead();
    lastSteady = steadyMs();
}

void SnapshotUndoGuard::enterSlot (int slot)
{
    const juce::ScopedLock sl (lock);
    if (history == nullptr || visits.back().slot == slot)
        return;
    const auto now = juce::Time::currentTimeMillis();
    const auto lead = clockLead(), steady = steadyMs();
    // A clock slewed slower loses at most a millisecond a second; one set back loses more.
    const auto allowance = clockToleranceMs + (steady - lastSteady) / 1000;
    const bool stepFromLater =
        (history->canUndo() && history->getTimeOfUndoTransaction().toMilliseconds() > now) ||
        (history->canRedo() && history->getTimeOfRedoTransaction().toMilliseconds() > now);
    if (now < visits.back().after || lead < lastLead - allowance || stepFromLater)
    {
        // The clock went back: the times of the steps can no longer tell their snapshots.
        visits.assign (1, {std::numeric_limits<juce::int64>::min(), slot});
        forgotten = false;
        clearDue = true;
    }
    else
    {
        visits.push_back ({now, slot});
        if (visits.size() > maxVisits)
        {
            visits.erase (visits.begin());
            forgotten = true;
        }
    }
    lastLead = lead;
    lastSteady = steady;
    boundaryDue = true;
    if (onMessageThread())
        settleHistory();
    else
        settle.trigger();
}

void SnapshotUndoGuard::settleHistory()
{
    if (history == nullptr || !(boundaryDue || clearDue))
        return;
    if (clearDue)
        history->clearUndoHistory();
    clearDue = boundaryDue = false;
    // The next edit begins a step of its own, in a later millisecond than the switch.
    history->beginNewTransaction();
    const auto after = visits.back().after;
    for (const auto start = steadyMs();
         juce::Time::currentTimeMillis() == after && steadyMs() - start < maxWaitMs;)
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

bool SnapshotUndoGuard::mayTake (juce::Time made) const
{
    // A step from a later time than now was made before the clock went back.
    return !clearDue && !boundaryDue && made.toMilliseconds() <= juce::Time::currentTimeMillis() &&
           slotAt (made) == visits.back().slot;
}

bool SnapshotUndoGuard::canUndo() const
{
    const juce::ScopedLock sl (lock);
    return history != nullptr && history->canUndo() && mayTake (history->getTimeOfUndoTransaction());
}

bool SnapshotUndoGuard::canRedo() const
{
    const juce::ScopedLock sl (lock);
    return history != nullptr && history->canRedo() && mayTake (history->getTimeOfRedoTransaction());
}

bool SnapshotUndoGuard::undo()
{
    const juce::ScopedLock sl (lock);
    settleHistory();
    return canUndo() && history->undo();
}

bool SnapshotUndoGuard::redo()
{
    const juce::ScopedLock sl (lock);
    settleHistory();
    return canRedo() && history->redo();
}
} // namespace qs::core
