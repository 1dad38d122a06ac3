#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace qs::core
{
// Which snapshot made each step of the undo history: a step belongs to the snapshot that sounded
// when it was made, and only that snapshot undoes or redoes it. The steps of one snapshot wait
// under another's until that one's are undone; here undo and redo stop at the other's step.
// A step is known by the time its transaction began, against the times the snapshots took over.
class SnapshotUndoGuard
{
public:
    // Message thread (or the processing thread offline); null stops every undo.
    void bind (juce::UndoManager* history, int sounding);
    // `slot` sounds from now on; what was made before belongs to the one that sounded then. Edits
    // still pending must have reached the history before.
    void enterSlot (int slot);

    bool canUndo() const;
    bool canRedo() const;
    // False, and nothing changes, when the step is another snapshot's or there is none.
    bool undo();
    bool redo();

private:
    // The snapshot that sounded at `made`; -1 when no longer known.
    int slotAt (juce::Time made) const;

    struct Visit
    {
        juce::int64 after; // steps begun later than this millisecond belong to `slot`
        int slot;
    };
    static constexpr size_t maxVisits = 4096;

    juce::UndoManager* history = nullptr;
    mutable juce::CriticalSection lock;
    std::vector<Visit> visits;
    bool forgotten = false; // the oldest visits were dropped
};
} // namespace qs::core
