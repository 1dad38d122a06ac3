// The Input, Pre and Post pages follow their order word when it changes from outside the page:
// a snapshot recalled after a randomise in another snapshot, an undo, a host state. Choosing a
// snapshot between a reorder and its undo takes no undo step of its own.
#include <gtest/gtest.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/pages/ReorderablePage.h"
#include "gui/panels/test_audio/SnapshotSelector.h"
#include "processor/PackedOrder.h"
#include "processor/ProcessorTestRig.h"
#include "support/FindSlider.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

#include <array>
#include <vector>

namespace
{
using Editor = QsEffectAudioProcessorEditor;
using qs::gui::ReorderablePage;
using qs::gui::RoutingOverlay;

struct OrderedEditor
{
    qs::test::ProcessorRig rig;
    std::unique_ptr<Editor> editor;

    OrderedEditor()
    {
        editor = std::make_unique<Editor> (*rig);
        editor->setUiScale (1.0f);
        for (const int tab : {Editor::inputTab, Editor::preTab, Editor::postTab})
        {
            editor->selectTab (tab);
            EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return editor->isPagePopulated (tab); }));
        }
        tick();
    }
    ~OrderedEditor()
    {
        editor.reset();
        qs::test::pumpMessagesFor (20);
    }

    void tick() { editor->getUpdateJob().timerCallback(); }

    ReorderablePage& page (int tab) const
    {
        return *dynamic_cast<ReorderablePage*> (editor->getPage (tab)->getPageRow());
    }

    std::uint64_t word (int tab) const { return *page (tab).currentOrder(); }

    bool switchTo (int slot)
    {
        auto& snapshots = rig->snapshotManager;
        if (!snapshots.requestSlot (slot))
            return false;
        return qs::test::pumpMessagesUntil (
            [&]
            {
                return snapshots.getCurrentSlot() == slot &&
                       snapshots.getTransitionState() == qs::core::SnapshotManager::idle;
            });
    }
};

// The panels stand in the reading order of the word (rows top to bottom, each left to right) and
// no routing icon falls inside a panel.
void expectLaidOutInItsOrder (ReorderablePage& page, const juce::String& where)
{
    const auto word = *page.currentOrder();
    juce::String order;
    for (int p = 0; p < page.getShape().count; ++p)
        order << qs::core::packedOrderSlotAt (word, p) << " ";
    const auto bounds = page.orderedBounds();
    ASSERT_EQ ((int)bounds.size(), page.getShape().count) << where;
    for (size_t i = 1; i < bounds.size(); ++i)
    {
        const auto& before = bounds[i - 1];
        const auto& after = bounds[i];
        EXPECT_TRUE (after.getY() > before.getY() ||
                     (after.getY() == before.getY() && after.getX() > before.getRight()))
            << where << ": position " << i << " of " << order << "at " << after.toString() << " after "
            << before.toString();
    }
    auto* overlay = page.getRoutingOverlay();
    ASSERT_NE (overlay, nullptr) << where;
    const auto icons = overlay->currentPlacements();
    EXPECT_EQ ((int)icons.size() >= page.getShape().count + 1, true) << where;
    for (const auto& icon : icons)
        for (auto* panel : page.getAllPanels())
            EXPECT_FALSE (panel->getBounds().toFloat().contains (icon.centre))
                << where << ": icon " << icon.icon << " at " << icon.centre.toString() << " inside "
                << panel->getComponentID() << " " << panel->getBounds().toString();
}

// The Input and Post pages are taller than their view, so laying out their holder leaves their
// bounds; the Pre page is shorter and is resized, and so laid out, with its holder.
class EditorPageOrder : public ::testing::TestWithParam<int>
{
};

// The word changed by a snapshot recalled after the header's randomise reordered all three stages
// in another snapshot, by an undo and by a host state, with the page shown and with another shown.
TEST_P (EditorPageOrder, PanelsAndArrowsFollowTheWordChangedFromOutside)
{
    const int tab = GetParam();
    OrderedEditor open;
    auto& editor = *open.editor;
    auto& page = open.page (tab);

    const auto inA = open.word (tab);
    ASSERT_TRUE (open.switchTo (1));
    open.tick();
    editor.getHeaderStrip().randomizeClicked (1.0f);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return open.word (tab) != inA; }));
    open.tick();
    expectLaidOutInItsOrder (page, "in B");
    for (const int shown : {tab, (int)Editor::toneTab})
    {
        const auto where = ", shown " + Editor::labelTextOf (shown);
        editor.selectTab (shown);
        ASSERT_TRUE (open.switchTo (0));
        EXPECT_EQ (open.word (tab), inA);
        open.tick();
        editor.selectTab (tab);
        expectLaidOutInItsOrder (page, "back in A" + where);
        editor.selectTab (shown);
        ASSERT_TRUE (open.switchTo (1));
        open.tick();
        editor.selectTab (tab);
        expectLaidOutInItsOrder (page, "in B again" + where);
    }

    // An undo and a redo of the page's own reorder while another page is shown.
    const auto before = open.word (tab);
    page.reorderRandomly();
    ASSERT_NE (open.word (tab), before);
    open.tick();
    editor.selectTab (Editor::toneTab);
    ASSERT_TRUE (open.rig->undoManager.undo());
    EXPECT_EQ (open.word (tab), before);
    open.tick();
    editor.selectTab (tab);
    expectLaidOutInItsOrder (page, "after the undo");
    editor.selectTab (Editor::toneTab);
    ASSERT_TRUE (open.rig->undoManager.redo());
    open.tick();
    editor.selectTab (tab);
    expectLaidOutInItsOrder (page, "after the redo");

    // A host state restored while another page is shown.
    while (open.word (tab) == page.getShape().defaultOrder)
        page.reorderRandomly();
    const auto stored = open.word (tab);
    juce::MemoryBlock state;
    open.rig->getStateInformation (state);
    page.resetOrder();
    ASSERT_NE (open.word (tab), stored);
    open.tick();
    editor.selectTab (Editor::toneTab);
    open.rig->setStateInformation (state.getData(), (int)state.getSize());
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return open.word (tab) == stored; }));
    open.tick();
    editor.selectTab (tab);
    expectLaidOutInItsOrder (page, "after the host state");
}

INSTANTIATE_TEST_SUITE_P (
    , EditorPageOrder, ::testing::Values ((int)Editor::inputTab, (int)Editor::preTab, (int)Editor::postTab),
    [] (const auto& instance) { return Editor::labelTextOf (instance.param).toStdString(); });

// A script of the Pre page's drag ('d', the first panel dropped two places on), a drag of the pre
// compressor's threshold knob ('t', a different distance each time), the snapshot selector's
// buttons ('A' to 'F', '<' and '>' for its steps) or a host's switch of a slot parameter ('1' to
// '6') and the header's undo and redo ('u', 'r'), then the header's undo and redo. Choosing a
// snapshot is no edit: the undos reach the drag at once, neither undo nor redo changes the
// sounding snapshot, and the slot parameters show the sounding one. A step belongs to the snapshot
// it was made in: undo and redo stop at another's, which keeps it for its own snapshot.
TEST (EditorSnapshotUndo, SlotClicksTakeNoStepAndUndoNeverSwitchesTheSnapshot)
{
    struct Case
    {
        const char* script;
        int undos, redos;
        char sounding;
        bool dragShown; // the Pre page's order is the dragged one at the end
        // Per snapshot at the end, "A21": its threshold after its 2nd drag, its order after its 1st.
        const char* kept = nullptr;
        bool undoHere = false; // the header's undo button offers a step at the end
    };
    const Case cases[]{
        {"dBA", 1, 0, 'A', false},
        {"dBA", 2, 0, 'A', false},
        {"dBA", 3, 3, 'A', true},
        {"dBA", 3, 2, 'A', true},
        {"BA", 1, 1, 'A', false},
        {"BA", 3, 3, 'A', false},
        {"BdAB", 1, 0, 'B', false},
        {"BdAB", 1, 1, 'B', true},
        {"dBACA", 2, 1, 'A', true},
        {"d><", 1, 0, 'A', false},
        {"d><", 3, 3, 'A', true},
        {"<d", 1, 1, 'F', true},
        {"21", 1, 1, 'A', false},
        {"d21", 3, 3, 'A', true},
        {"d21", 1, 0, 'A', false},
        {"d2", 1, 0, 'B', false},
        {"d2", 1, 1, 'B', false},
        // Snapshots that differ: each keeps its own steps.
        {"tBtA", 2, 2, 'A', false, "A10 B10", false},
        {"t2t1", 2, 2, 'A', false, "A10 B10", false},
        {"t>t<", 1, 1, 'A', false, "A10 B10", false},
        {"dBddA", 2, 2, 'A', true, "A01 B02", false},
        {"tBtAB", 2, 0, 'B', false, "A10 B00", false},
        {"tBtuA", 1, 1, 'A', false, "A10 B00", true},
        {"tBtuAr", 0, 0, 'A', false, "A10 B00", true},
        {"tBtuAu", 0, 1, 'A', false, "A10 B00", true},
        {"ttBtABuAu", 0, 0, 'A', false, "A10 B00", true},
        {"tdBtdAuBuu", 0, 2, 'B', true, "A11 B11", true},
        {"tBt2uu1u", 0, 0, 'A', false, "A00 B00", false},
    };
    for (const auto& c : cases)
    {
        const auto where =
            juce::String (c.script) + " undo " + juce::String (c.undos) + " redo " + juce::String (c.redos);
        OrderedEditor open;
        auto& editor = *open.editor;
        auto& snapshots = open.rig->snapshotManager;
        auto& undo = open.rig->undoManager;
        auto* selector = dynamic_cast<qs::gui::SnapshotSelector*> (editor.getSnapshotSelector());
        ASSERT_NE (selector, nullptr);
        editor.selectTab (Editor::preTab);
        auto& page = open.page (Editor::preTab);
        // What the processor set up before (its instance seed) reaches the tree before the history starts.
        juce::ignoreUnused (open.rig->parameters.copyState());
        undo.clearUndoHistory();
        const auto original = open.word (Editor::preTab);
        const auto settled = [&]
        {
            return qs::test::pumpMessagesUntil (
                [&] { return snapshots.getTransitionState() == qs::core::SnapshotManager::idle; });
        };

        auto* threshold = qs::test::findSlider (page, "compMasterThreshold");
        ASSERT_NE (threshold, nullptr);
        // What each snapshot's threshold and order were after each of its drags, from its first.
        std::array<std::vector<double>, qs::gui::SnapshotSelector::numSlots> thresholds;
        std::array<std::vector<std::uint64_t>, qs::gui::SnapshotSelector::numSlots> orders;
        for (auto& t : thresholds)
            t.push_back (threshold->getValue());
        for (auto& o : orders)
            o.push_back (original);
        const auto pressUndo = [&] (bool redo)
        {
            auto& button = redo ? editor.getHeader().redoButton : editor.getHeader().undoButton;
            button.onClick();
            return settled();
        };

        for (const char* step = c.script; *step != 0; ++step)
        {
            const auto sounding = (size_t)snapshots.getCurrentSlot();
            if (*step == 'd')
            {
                page.moveEffect (0, 2);
                ASSERT_NE (open.word (Editor::preTab), orders[sounding].back()) << where;
                orders[sounding].push_back (open.word (Editor::preTab));
                open.tick();
                continue;
            }
            if (*step == 't')
            {
                const auto centre = threshold->getLocalBounds().getCentre().toFloat();
                const auto distance = 20.0f + 15.0f * (float)(step - c.script);
                qs::test::dragThrough (
                    *threshold, centre,
                    {centre.translated (0.0f, -distance * 0.5f), centre.translated (0.0f, -distance)});
                juce::ignoreUnused (open.rig->parameters.copyState());
                ASSERT_NE (threshold->getValue(), thresholds[sounding].back()) << where;
                thresholds[sounding].push_back (threshold->getValue());
                continue;
            }
            if (*step == 'u' || *step == 'r')
            {
                ASSERT_TRUE (pressUndo (*step == 'r')) << where;
                open.tick();
                continue;
            }
            const int current = snapshots.getCurrentSlot();
            int slot = *step == '<' ? (current + 5) % 6 : *step == '>' ? (current + 1) % 6 : *step - 'A';
            if (*step >= '1' && *step <= '6')
            {
                slot = *step - '1';
                open.rig->parameters.getParameter ("selectSlot" + qs::gui::SnapshotSelector::letterOf (slot))
                    ->setValueNotifyingHost (1.0f);
            }
            else
            {
                auto& button = *step == '<'   ? selector->previousButton
                               : *step == '>' ? selector->nextButton
                                              : selector->slotButtons[(size_t)slot];
                button.onClick();
            }
            ASSERT_TRUE (qs::test::pumpMessagesUntil (
                [&]
                {
                    return snapshots.getCurrentSlot() == slot &&
                           snapshots.getTransitionState() == qs::core::SnapshotManager::idle;
                }))
                << where;
            // The tree's own timer would write the switched values into its state about now.
            juce::ignoreUnused (open.rig->parameters.copyState());
            open.tick();
        }
        for (int i = 0; i < c.undos; ++i)
            ASSERT_TRUE (pressUndo (false)) << where;
        for (int i = 0; i < c.redos; ++i)
            ASSERT_TRUE (pressUndo (true)) << where;
        juce::ignoreUnused (open.rig->parameters.copyState());
        ASSERT_TRUE (settled()) << where;
        open.tick();

        EXPECT_EQ (qs::gui::SnapshotSelector::letterOf (snapshots.getCurrentSlot()),
                   juce::String::charToString (static_cast<juce::juce_wchar> (c.sounding)))
            << where;
        EXPECT_EQ (selector->getHighlightedSlot(), c.sounding - 'A') << where;
        const auto slotParametersShown = [&]
        {
            for (int k = 0; k < qs::gui::SnapshotSelector::numSlots; ++k)
            {
                const auto id = "selectSlot" + qs::gui::SnapshotSelector::letterOf (k);
                if ((open.rig->parameters.getParameter (id)->getValue() > 0.5f) != (k == c.sounding - 'A'))
                    return false;
            }
            return true;
        };
        EXPECT_TRUE (qs::test::pumpMessagesUntil (slotParametersShown, 2000)) << where;
        EXPECT_EQ (open.word (Editor::preTab) != original, c.dragShown) << where;
        expectLaidOutInItsOrder (page, where);
        if (c.kept == nullptr)
            continue;
        EXPECT_EQ (editor.getHeader().undoButton.isEnabled(), c.undoHere) << where;
        EXPECT_EQ (editor.getHeader().undoButton.getTooltip(),
                   c.undoHere ? "Undo last change" : "Nothing to undo in this snapshot")
            << where;
        // Each snapshot sounds with its own values, visited last to first.
        const auto kept = juce::StringArray::fromTokens (c.kept, " ", "");
        for (int k = kept.size(); --k >= 0;)
        {
            const auto& entry = kept[k];
            const auto slot = (size_t)(entry[0] - 'A');
            ASSERT_LT (slot, thresholds.size()) << where << " " << entry;
            if ((int)slot != snapshots.getCurrentSlot())
            {
                ASSERT_TRUE (open.switchTo ((int)slot)) << where;
                open.tick();
            }
            const auto thresholdsMade = (size_t)(entry[1] - '0');
            const auto ordersMade = (size_t)(entry[2] - '0');
            ASSERT_LT (thresholdsMade, thresholds[slot].size()) << where << " " << entry;
            ASSERT_LT (ordersMade, orders[slot].size()) << where << " " << entry;
            EXPECT_NEAR (threshold->getValue(), thresholds[slot][thresholdsMade], 1.0e-4)
                << where << " " << entry;
            const auto* sounding = open.rig->parameters.getParameter ("compMasterThreshold");
            EXPECT_NEAR (sounding->convertFrom0to1 (sounding->getValue()), thresholds[slot][thresholdsMade],
                         1.0e-3)
                << where << " " << entry;
            EXPECT_EQ (open.word (Editor::preTab), orders[slot][ordersMade]) << where << " " << entry;
        }
    }
}
} // namespace
