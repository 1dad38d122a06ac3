#pragma once

#include "core/MessageThreadTrigger.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace qs::core
{
// Which snapshot made each step of the undo history: a step belongs to the snapshot that sounded
// when it was made, and only that snapshot undoes or redoes it. The steps of one snapshot wait
// under another's until that one's are undone; here undo and redo stop at the other's step.
// A step is known by the time its transaction began, against the times the snapshots took over.
// The history itself is touched on the message thread only; construct and destroy it there.
class SnapshotUndoGuard
{
public:
    // Message thread (or the processing thread offline); null stops every undo.
    void bind (juce::UndoManager* history, int sounding);
    // Any thread: `slot` sounds from now on; what was made before belongs to the one that sounded
    // then. Edits still pending must have reached the history before. Off the message thread the
    // history's boundary follows on the message thread.
    void enterSlot (int slot);

    // Message thread.
    bool canUndo() const;
    bool canRedo() const;
    // False, and nothing changes, when the step is another snapshot's or there is none.
    bool undo();
    bool redo();

private:
    // The snapshot that sounded at `made`; -1 when no longer known.
    int slotAt (juce::Time made) const;
    bool mayTake (juce::Time made) const;
    // Lock held, message thread: the boundary and the clearing asked for off it.
    void settleHistory();
    // The wall clock's lead over a steady one: it shrinks when the wall clock is set back.
    static juce::int64 clockLead() noexcept;

    struct Visit
    {
        juce::int64 after; // steps begun later than this millisecond belong to `slot`
        int slot;
    };
    static constexpr size_t maxVisits = 4096;
    // Steady milliseconds a boundary waits at most for the wall clock's next millisecond.
    static constexpr juce::int64 maxWaitMs = 5;

    juce::UndoManager* history = nullptr;
    mutable juce::CriticalSection lock;
    std::vector<Visit> visits;
    bool forgotten = false;                   // the oldest visits were dropped
    bool boundaryDue = false;                 // the history's next edit must begin a step of its own
    bool clearDue = false;                    // the clock went back: the history can no longer be told apart
    juce::int64 lastLead = 0, lastSteady = 0; // clockLead and the steady time at the last visit
    MessageThreadTrigger settle{[this]
                                {
                                    const juce::ScopedLock sl (lock);
                                    settleHistory();
                                }};
};
} // namespace qs::core
