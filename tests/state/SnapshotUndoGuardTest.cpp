// Undo and redo through the guard take only the sounding snapshot's steps: a script of switches
// ('A' to 'F'), edits ('x', one more on the sounding snapshot's count), undos ('u') and redos
// ('r'), with a count per snapshot that a switch stores and loads as the snapshot manager does.
#include <gtest/gtest.h>

#include "state/SnapshotUndoGuard.h"
#include "support/MessageLoop.h"

#include <array>
#include <thread>

namespace
{
struct Sounds
{
    std::array<int, 6> stored{};
    int live = 0, sounding = 0;

    void switchTo (int slot)
    {
        stored[(size_t)sounding] = live;
        live = stored[(size_t)slot];
        sounding = slot;
    }
    int valueOf (int slot) const { return slot == sounding ? live : stored[(size_t)slot]; }
};

// An edit acts on whatever sounds, as a parameter's step does.
struct AddOne : juce::UndoableAction
{
    explicit AddOne (int& value) : target (value) {}
    bool perform() override { return ++target, true; }
    bool undo() override { return --target, true; }
    int& target;
};
} // namespace

TEST (SnapshotUndoGuard, UndoAndRedoTakeOnlyTheSoundingSnapshotsSteps)
{
    struct Case
    {
        const char* script;
        const char* counts; // per snapshot A to F at the end
        int refused;        // undos and redos that found no step of the sounding snapshot
    };
    const Case cases[]{
        {"xBxAuurr", "110000", 4},   {"xBxuAu", "000000", 0},     {"xBxuAr", "100000", 1},
        {"xxBAu", "100000", 0},      {"xBxABuu", "100000", 1},    {"xBxuuAuBr", "000000", 2},
        {"xCxDxCuDuu", "101000", 2}, {"BxAxBuAuBu", "000000", 1}, {"xuBrAr", "100000", 1},
        {"xBAxuuBu", "000000", 1},   {"x", "100000", 0},          {"Fxxu", "000001", 0},
    };
    for (const auto& c : cases)
    {
        juce::UndoManager history;
        qs::core::SnapshotUndoGuard guard;
        Sounds sounds;
        guard.bind (&history, 0);
        int refused = 0;
        for (const char* step = c.script; *step != 0; ++step)
        {
            if (*step >= 'A' && *step <= 'F')
            {
                sounds.switchTo (*step - 'A');
                guard.enterSlot (*step - 'A');
            }
            else if (*step == 'x')
            {
                history.beginNewTransaction();
                history.perform (new AddOne (sounds.live));
            }
            else
            {
                const bool can = *step == 'u' ? guard.canUndo() : guard.canRedo();
                const bool took = *step == 'u' ? guard.undo() : guard.redo();
                EXPECT_EQ (can, took) << c.script << " at " << (step - c.script);
                refused += took ? 0 : 1;
            }
        }
        juce::String counts;
        for (int slot = 0; slot < 6; ++slot)
            counts << sounds.valueOf (slot);
        EXPECT_EQ (counts, c.counts) << c.script;
        EXPECT_EQ (refused, c.refused) << c.script;
    }
}

// A host loading a state switches on its own thread: the history is left alone there (it is not
// safe off the message thread), no step is taken meanwhile, and the message thread then begins a
// new step, so that an edit in the new snapshot does not join the open step of the old one.
TEST (SnapshotUndoGuard, ASwitchOffTheMessageThreadLeavesTheHistoryToIt)
{
    juce::UndoManager history;
    qs::core::SnapshotUndoGuard guard;
    Sounds sounds;
    guard.bind (&history, 0);
    history.beginNewTransaction();
    history.perform (new AddOne (sounds.live));

    std::thread host (
        [&]
        {
            sounds.switchTo (1);
            guard.enterSlot (1);
        });
    host.join();
    EXPECT_EQ (history.getNumActionsInCurrentTransaction(), 1) << "the host's thread began a step";
    EXPECT_FALSE (guard.canUndo());
    ASSERT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return history.getNumActionsInCurrentTransaction() == 0; }));

    history.perform (new AddOne (sounds.live)); // no new step asked for: the edit's own step is B's
    EXPECT_TRUE (guard.undo());
    EXPECT_EQ (sounds.live, 0);
    EXPECT_FALSE (guard.undo()) << "A's step is not B's to undo";
    sounds.switchTo (0);
    guard.enterSlot (0);
    EXPECT_TRUE (guard.undo());
    EXPECT_EQ (sounds.live, 0);
}

TEST (SnapshotUndoGuard, WithoutAHistoryNothingIsUndone)
{
    qs::core::SnapshotUndoGuard guard;
    EXPECT_FALSE (guard.canUndo());
    EXPECT_FALSE (guard.undo());
    guard.bind (nullptr, 0);
    guard.enterSlot (2);
    EXPECT_FALSE (guard.redo());
}
