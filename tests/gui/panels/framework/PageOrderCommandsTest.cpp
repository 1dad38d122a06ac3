/*
 * Checks the order of a page's effects, packed into one 64-bit word with four bits per position,
 * and the commands that change it. The first tests call the pure word functions directly: moving
 * an entry, validating a permutation and drawing a different one. The later tests run the commands
 * on a rig that stores the word itself and hands out a getter and a setter, and they watch the
 * word together with the undo history. They show that a change is one named undo step, that a
 * refused change leaves no step, and that the group hooks join a transaction already open.
 */
#include <gtest/gtest.h>

#include "dsp/core/PackedOrderAction.h"
#include "gui/panels/framework/PageOrderCommands.h"
#include "gui/panels/framework/PerformWithUndo.h"
#include "support/ParameterTreeHolder.h"

#include <optional>
#include <set>

using qs::gui::PackedOrderWords;
using qs::gui::PageOrderCommands;

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    l.add (qs::test::makeFloatParameter ("mix", 0.0f, 1.0f, 0.5f));
    return l;
}

// A pre page of six positions whose word lives here, over a tree tied to a real undo manager.
struct PageRig
{
    // The undo manager exists in both modes, but without undo the tree is given null, so rig.undo
    // stays empty and can prove that nothing was recorded.
    explicit PageRig (bool withUndo = true) : holder (layout(), withUndo ? &undo : nullptr) {}

    PageOrderCommands::Page page()
    {
        // The lowest hex digit is position 0, so 0x543210 places slot 0 first and slot 5 last. The
        // lambdas capture this, so the rig must stay where it was built.
        return {6, 0x543210ull,
                [this]() -> std::optional<std::uint64_t>
                {
                    // No value means there is no order to work on, and the commands then return
                    // false.
                    if (!attached)
                        return std::nullopt;
                    return word;
                },
                [this] (std::uint64_t w)
                {
                    word = w;
                    // Counts the writes, so a test can tell a refused command from one that wrote
                    // the same word again.
                    ++applied;
                }};
    }

    juce::UndoManager undo;
    qs::test::ParameterTreeHolder holder;
    std::uint64_t word = 0x543210ull;
    bool attached = true;
    int applied = 0;
    // Declared after the tree and the word because its initialiser uses the tree and its page
    // reads and writes the word.
    PageOrderCommands commands{holder.tree(), page()};

    int steps() { return undo.getUndoDescriptions().size(); }
    float mix() { return holder.tree().getRawParameterValue ("mix")->load(); }
};
} // namespace

TEST (PackedOrderWords, MovesShiftTheEntriesBetweenAndStayInsideThePage)
{
    struct Case
    {
        std::uint64_t word;
        int count, from, to;
        std::optional<std::uint64_t> result;
    };
    // Moving 0 to 2 turns the order 0 1 2 3 4 5 into 1 2 0 3 4 5, which reads 0x543021 with
    // position 0 as the last digit. A move to its own position, a negative index or an index equal
    // to the count gives no result.
    const Case cases[] = {
        {0x543210, 6, 0, 2, 0x543021},          {0x543210, 6, 2, 0, 0x543102},
        {0x543210, 6, 5, 0, 0x432105},          {0x543210, 6, 0, 5, 0x054321},
        {0x9658432170, 10, 9, 0, 0x6584321709}, {0x9658432170, 10, 0, 9, 0x0965843217},
        {0x76543210, 8, 3, 4, 0x76534210},      {0x543210, 6, 2, 2, std::nullopt},
        {0x543210, 6, 0, 6, std::nullopt},      {0x543210, 6, -1, 2, std::nullopt},
        {0x543210, 6, 6, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ (PackedOrderWords::moved (c.word, c.count, c.from, c.to), c.result)
            << std::hex << c.word << " " << std::dec << c.from << " -> " << c.to;
}

TEST (PackedOrderWords, APermutationHoldsEachSlotOnceAndNothingAbove)
{
    struct Case
    {
        std::uint64_t word;
        int count;
        bool valid;
    };
    // 0x543211 repeats 1 and lacks 0, 0x643210 holds a slot outside 0 to 5, and 0x1543210 has a
    // digit above the sixth position. An empty page is not a permutation, while a page of one slot
    // is.
    const Case cases[] = {
        {0x543210, 6, true},  {0x9658432170, 10, true}, {0x76543210, 8, true},  {0x543211, 6, false},
        {0x643210, 6, false}, {0x1543210, 6, false},    {0x76543210, 6, false}, {0x0, 1, true},
        {0x0, 0, false},      {0x543210, 11, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (PackedOrderWords::isPermutation (c.word, c.count), c.valid) << std::hex << c.word;
}

TEST (PackedOrderWords, ReorderingAlwaysGivesAnotherPermutation)
{
    // The fixed seed makes the draws the same on each run.
    juce::Random random (7);
    for (const int count : {6, 8, 10, 2})
    {
        std::set<std::uint64_t> seen;
        const std::uint64_t current = PackedOrderWords::randomPermutation (count, random);
        ASSERT_TRUE (PackedOrderWords::isPermutation (current, count));
        for (int i = 0; i < 300; ++i)
        {
            const auto word = PackedOrderWords::reordered (current, count, random);
            ASSERT_TRUE (word.has_value());
            EXPECT_NE (*word, current);
            EXPECT_TRUE (PackedOrderWords::isPermutation (*word, count)) << std::hex << *word;
            seen.insert (*word);
        }
        // Six positions have 719 other orders, so 300 draws should give well over 100. Two
        // positions have a single alternative, so one distinct word is enough there.
        EXPECT_GT ((int)seen.size(), count == 2 ? 0 : 100) << count << " positions draw many orders";
    }
    EXPECT_FALSE (PackedOrderWords::reordered (0x0, 1, random).has_value())
        << "one position has no other order";
}

TEST (PackedOrderAction, MoveEffectIsOneStepThatUndoRestoresExactly)
{
    PageRig rig;
    ASSERT_TRUE (rig.commands.moveEffect (0, 2));
    EXPECT_EQ (rig.word, 0x543021u);
    EXPECT_EQ (rig.undo.getUndoDescription(), "Move effect");
    EXPECT_EQ (rig.steps(), 1);
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_EQ (rig.word, 0x543210u);
    ASSERT_TRUE (rig.undo.redo());
    EXPECT_EQ (rig.word, 0x543021u);

    // Nothing moves: no step.
    const int applied = rig.applied;
    // One move stays in place and the other targets position 6 of a page whose last is 5. Neither
    // may write the word or leave an empty step in the history.
    EXPECT_FALSE (rig.commands.moveEffect (3, 3));
    EXPECT_FALSE (rig.commands.moveEffect (0, 6));
    EXPECT_EQ (rig.steps(), 1);
    EXPECT_EQ (rig.applied, applied);

    qs::dsp::PackedOrderAction same ([] (std::uint64_t) {}, 0x543210, 0x543210);
    // UndoManager does not keep an action whose perform returns false, so an unchanged word adds
    // nothing to undo.
    EXPECT_FALSE (same.perform());
    // With no function to apply the word, perform and undo both report failure instead of calling
    // it.
    qs::dsp::PackedOrderAction empty ({}, 0x543210, 0x543021);
    EXPECT_FALSE (empty.perform());
    EXPECT_FALSE (empty.undo());
    EXPECT_EQ (empty.getSizeInUnits(), 88);
}

TEST (PackedOrderAction, ReorderAndInitializeAreNamedStepsOnlyWhenTheWordChanges)
{
    PageRig rig;
    EXPECT_FALSE (rig.commands.initializeOrder()) << "already the default";
    EXPECT_EQ (rig.steps(), 0);

    for (int i = 0; i < 20; ++i)
    {
        const auto before = rig.word;
        // Succeeds on all 20 passes because a draw never repeats the current order; each pass is a
        // separate step, which gives the count of 20 below.
        ASSERT_TRUE (rig.commands.reorderEffects());
        EXPECT_NE (rig.word, before);
        EXPECT_TRUE (PackedOrderWords::isPermutation (rig.word, 6));
        EXPECT_EQ (rig.undo.getUndoDescription(), "Reorder effects");
    }
    EXPECT_EQ (rig.steps(), 20);
    // A shuffle may land on the default order by chance (1 in 720); then there is nothing to initialise.
    while (rig.word == 0x543210u)
        ASSERT_TRUE (rig.commands.reorderEffects());
    const auto shuffled = rig.word;
    ASSERT_TRUE (rig.commands.initializeOrder());
    EXPECT_EQ (rig.word, 0x543210u);
    EXPECT_EQ (rig.undo.getUndoDescription(), "Initialize order");
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_EQ (rig.word, shuffled);

    // With the getter returning no value, all three commands refuse.
    rig.attached = false;
    EXPECT_FALSE (rig.commands.reorderEffects());
    EXPECT_FALSE (rig.commands.moveEffect (0, 1));
    EXPECT_FALSE (rig.commands.initializeOrder());
}

TEST (PackedOrderAction, AStepHoldsNeitherEarlierNorLaterParameterChanges)
{
    PageRig rig;
    auto* mix = rig.holder.tree().getParameter ("mix");
    // The test does not flush this change, so the move has to keep it out of its own step;
    // otherwise undoing the move would also take back the 0.9.
    mix->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (rig.commands.moveEffect (1, 4));
    mix->setValueNotifyingHost (0.1f);
    // copyState writes pending parameter values into the tree, which is what puts the 0.1 change
    // into the undo history before the steps are counted.
    juce::ignoreUnused (rig.holder.tree().copyState());

    ASSERT_EQ (rig.steps(), 3) << rig.undo.getUndoDescriptions().joinIntoString (", ");
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_NEAR (rig.mix(), 0.9f, 1e-6f);
    // Moving position 1 to 4 gives the order 0 2 3 4 1 5, or 0x514320. The first undo touches only
    // mix and leaves this order in place.
    EXPECT_EQ (rig.word, 0x514320u) << "the later change was its own step";
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_EQ (rig.word, 0x543210u);
    EXPECT_NEAR (rig.mix(), 0.9f, 1e-6f) << "the earlier change was its own step";
}

TEST (PackedOrderAction, GroupHooksJoinTheOpenTransactionAndWithoutUndoTheWordIsSetAtOnce)
{
    PageRig rig;
    rig.undo.beginNewTransaction ("Randomize");
    rig.holder.tree().getParameter ("mix")->setValueNotifyingHost (0.2f);
    // Flushes the value change into the open "Randomize" transaction, so that it shares a step
    // with the order changes below.
    juce::ignoreUnused (rig.holder.tree().copyState());
    // Set directly, outside the undo history, as the starting order that the single undo must
    // bring back through both hooks.
    rig.word = 0x012345;
    rig.commands.initialiseWithinTransaction();
    EXPECT_EQ (rig.word, 0x543210u);
    rig.commands.randomiseWithinTransaction();
    EXPECT_TRUE (PackedOrderWords::isPermutation (rig.word, 6));
    EXPECT_EQ (rig.steps(), 1);
    EXPECT_EQ (rig.undo.getUndoDescription(), "Randomize");
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_EQ (rig.word, 0x012345u) << "one undo takes back the hook's orders with the values";

    // With no undo manager on the tree, the command and the hook still write the word straight
    // through the setter.
    PageRig bare (false);
    ASSERT_TRUE (bare.commands.moveEffect (0, 2));
    EXPECT_EQ (bare.word, 0x543021u);
    bare.commands.initialiseWithinTransaction();
    EXPECT_EQ (bare.word, 0x543210u);
    EXPECT_FALSE (bare.undo.canUndo());
}
