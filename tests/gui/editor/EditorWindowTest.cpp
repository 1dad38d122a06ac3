// The editor window: its rectangles at scale 1, the scale rules, tabs and the lazy page set-up.
#include <gtest/gtest.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "processor/ProcessorTestRig.h"
#include "support/MessageLoop.h"

#include <memory>
#include <ostream>

namespace juce
{
// GoogleTest finds this through the argument's namespace, so it has to live in juce; failed
// comparisons then print the rectangle's text.
inline void PrintTo (const Rectangle<int>& r, std::ostream* os)
{
    *os << r.toString();
}
} // namespace juce

namespace
{
using Editor = QsEffectAudioProcessorEditor;
using qs::test::ProcessorRig;

// A stand-in main display while it lives.
struct StandInDisplay
{
    explicit StandInDisplay (std::optional<juce::Rectangle<int>> area) : previous (Editor::mainDisplayArea)
    {
        Editor::mainDisplayArea = [area] { return area; };
    }
    ~StandInDisplay() { Editor::mainDisplayArea = previous; }
    std::function<std::optional<juce::Rectangle<int>>()> previous;
};
// The members' order carries the set-up: the display is in place before the editor opens and
// computes its scale, and the processor outlives the editor. Closing and opening again uses the
// same processor, so its stored settings carry over to the new editor.
struct OpenEditor
{
    // A large display unless a test gives its own: the editor opens at scale 1.
    StandInDisplay display{juce::Rectangle<int> (0, 0, 3840, 2160)};
    ProcessorRig rig;
    std::unique_ptr<Editor> editor;

    OpenEditor() { open(); }
    ~OpenEditor() { close(); }
    void open() { editor = std::make_unique<Editor> (*rig); }
    // Messages are pumped after the editor is gone, so calls it had posted run here, while the
    // processor still exists, and not in a later test.
    void close()
    {
        editor.reset();
        qs::test::pumpMessagesFor (20);
    }
};

// The user's UI scale choice as the tests need it, restored afterwards.
struct ScaleChoice
{
    explicit ScaleChoice (qs::SettingsManager::UIScaleFactor choice)
        : previous (qs::SettingsManager::getInstance().getUIScaleFactor())
    {
        qs::SettingsManager::getInstance().setUIScaleFactor (choice);
    }
    ~ScaleChoice() { qs::SettingsManager::getInstance().setUIScaleFactor (previous); }
    qs::SettingsManager::UIScaleFactor previous;
};

} // namespace

TEST (EditorWindow, LaysOutEveryChildAtScaleOne)
{
    OpenEditor open;
    auto& e = *open.editor;
    ASSERT_EQ (e.getWidth(), 1453);
    ASSERT_EQ (e.getHeight(), 946);
    EXPECT_FLOAT_EQ (e.getUiScale(), 1.0f);

    EXPECT_EQ (e.getContent().getBounds(), juce::Rectangle<int> (0, 0, 1453, 946));
    EXPECT_EQ (e.getHeader().getBounds(), juce::Rectangle<int> (0, 0, 1453, 70));
    // The labels are 100 wide but 99 apart, so neighbours share one pixel column. The last ends at
    // 407, and the tab strip follows 20 further on at 427.
    const int labelX[] = {10, 109, 208, 307};
    for (size_t i = 0; i < Editor::tabOrder.size(); ++i)
        EXPECT_EQ (e.getTabLabel (Editor::tabOrder[i])->getBounds(),
                   juce::Rectangle<int> (labelX[i], 77, 100, 24))
            << Editor::labelTextOf (Editor::tabOrder[i]);
    EXPECT_EQ (e.getTabStrip().getBounds(), juce::Rectangle<int> (427, 75, 129, 22));
    ASSERT_NE (e.getSnapshotSelector(), nullptr);
    // Written from its right edge: 1443 is the window's width less a margin of 10.
    EXPECT_EQ (e.getSnapshotSelector()->getBounds(), juce::Rectangle<int> (1443 - 244, 75, 244, 24));
    EXPECT_EQ (e.getBottomSection()->getBounds(), juce::Rectangle<int> (0, 696, 1453, 250));
    // The viewport ends at 690, six pixels above the bottom section at 696, which in turn reaches
    // the window's lower edge at 946.
    EXPECT_EQ (e.getViewport().getBounds(), juce::Rectangle<int> (0, 100, 1442, 590));
    EXPECT_EQ (e.getTabAreaBounds(), juce::Rectangle<int> (10, 100, 1433, 591));
    EXPECT_EQ (e.getSelectedTabBounds(), juce::Rectangle<int> (109, 77, 100, 24));
    for (int tab : Editor::tabOrder)
    {
        EXPECT_EQ (e.getPage (tab)->getWidth(), 1453) << tab;
        // A page may be taller than the viewport and scroll, but never shorter than its 590
        // pixels.
        EXPECT_GE (e.getPage (tab)->getHeight(), 590) << tab;
    }
}

TEST (EditorWindow, HeaderStripSitsInTheHeadersFreeSpaceAtEveryScale)
{
    OpenEditor open;
    auto& e = *open.editor;
    auto& header = e.getHeader();
    for (const float scale : {1.0f, 0.5f, 2.0f, 1.0f}) // laid out again and again: nothing drifts
    {
        e.setUiScale (scale);
        // Called directly because setting the size a component already has triggers no layout, as
        // in the first round, where the scale is already 1.
        e.resized();
        const auto strip = e.getHeaderStrip().getBounds();
        EXPECT_TRUE (header.getLocalBounds().contains (strip)) << scale;
        // Having its preferred width shows that the strip was placed in free space and not
        // squeezed into it.
        EXPECT_EQ (strip.getWidth(), e.getHeaderStrip().getPreferredWidth()) << scale;
        for (auto* neighbour : std::initializer_list<juce::Component*>{
                 &header.smoothSlider, &header.tunerButton, &header.vendorLink})
            EXPECT_FALSE (strip.intersects (neighbour->getBounds())) << scale << " " << neighbour->getName();
        // The link must keep some width, or it would pass the overlap check above simply by having
        // vanished.
        EXPECT_GT (header.vendorLink.getWidth(), 0) << scale;
        EXPECT_LE (header.vendorLink.getRight(), header.tunerButton.getX()) << scale;
    }
}

TEST (EditorWindow, OpensOnPreAndSetsUpPagesLazilyInOrder)
{
    OpenEditor open;
    auto& e = *open.editor;
    EXPECT_EQ (e.getCurrentTab(), Editor::preTab);
    EXPECT_EQ (e.getTabStrip().groupKeys, juce::StringArray ("pre"));
    EXPECT_TRUE (e.isBottomPopulated());
    // Construction sets up the bottom section at once but only posts the pages' set-up, so none is
    // ready until messages run.
    for (int tab : Editor::tabOrder)
        EXPECT_FALSE (e.isPagePopulated (tab)) << tab << " before any message";

    // Each check is posted behind what the editor has posted so far.
    std::vector<std::array<bool, 4>> seen;
    // Takes one row of the order check, with the columns as input, pre, tone, post.
    const auto record = [&]
    {
        seen.push_back ({e.isPagePopulated (Editor::inputTab), e.isPagePopulated (Editor::preTab),
                         e.isPagePopulated (Editor::toneTab), e.isPagePopulated (Editor::postTab)});
    };
    // Each step records and then posts itself again, landing behind the set-up posted meanwhile.
    // The rows gain one page at a time because each set-up posts the next: had all three been
    // posted by the constructor, the first row would already show all of them. The third record
    // posts nothing more.
    std::function<void()> step = [&]
    {
        record();
        if (seen.size() < 3)
            juce::MessageManager::callAsync (step);
    };
    juce::MessageManager::callAsync (step);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return seen.size() == 3; }));
    const std::vector<std::array<bool, 4>> expected{
        {false, true, false, false}, {false, true, true, false}, {false, true, true, true}};
    EXPECT_EQ (seen, expected);

    // Input only when its tab is shown.
    qs::test::pumpMessagesFor (50);
    EXPECT_FALSE (e.isPagePopulated (Editor::inputTab));
    e.selectTab (Editor::inputTab);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return e.isPagePopulated (Editor::inputTab); }));
}

TEST (EditorWindow, SelectTabSwitchesAndPersistsIntoTheProcessor)
{
    OpenEditor open;
    auto& e = *open.editor;
    auto& laf = e.getCustomLookAndFeel();
    // Tab numbers have a gap, so a number within their range can still be invalid; such a call
    // leaves the current tab alone.
    e.selectTab (3); // never a tab
    EXPECT_EQ (e.getCurrentTab(), Editor::preTab);

    e.selectTab (Editor::postTab);
    EXPECT_EQ (e.getCurrentTab(), Editor::postTab);
    // The choice is stored in the processor, which outlives the editor; the reopening below relies
    // on that.
    EXPECT_EQ (open.rig->instanceSettings.selectedTab, Editor::postTab);
    EXPECT_EQ (e.getTabStrip().groupKeys, juce::StringArray ("post"));
    EXPECT_EQ (e.getViewport().getViewedComponent(), e.getPage (Editor::postTab));
    EXPECT_TRUE (e.getPage (Editor::postTab)->isVisible());
    EXPECT_FALSE (e.getPage (Editor::preTab)->isVisible());
    for (int tab : Editor::tabOrder)
        EXPECT_EQ (e.getTabLabel (tab)->findColour (juce::Label::textColourId),
                   tab == Editor::postTab ? laf.fillColour : laf.textColour)
            << tab;

    // A press on a label selects its tab.
    auto* label = e.getTabLabel (Editor::toneTab);
    // A single left click without a drag, built by hand. The point (5, 5) lies inside every label,
    // so it is the event's component that tells which tab was pressed.
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
                                  juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, label,
                                  label, juce::Time::getCurrentTime(), {5.0f, 5.0f},
                                  juce::Time::getCurrentTime(), 1, false);
    e.mouseDown (press);
    EXPECT_EQ (open.rig->instanceSettings.selectedTab, Editor::toneTab);

    // A reopened editor comes back on the stored tab and scale.
    e.setUiScale (0.75f);
    open.close();
    open.open();
    EXPECT_EQ (open.editor->getCurrentTab(), Editor::toneTab);
    EXPECT_FLOAT_EQ (open.editor->getUiScale(), 0.75f);
    // The width is cut to a whole number, not rounded: 1453 * 0.75 = 1089.75 gives 1089.
    EXPECT_EQ (open.editor->getWidth(), (int)(1453 * 0.75f));
}

TEST (EditorWindow, SetUiScaleSizesTheWindowAndKeepsTheAskedScale)
{
    OpenEditor open;
    auto& e = *open.editor;
    struct Case
    {
        float asked;
        int width, height;
        float drawn, stored;
    };
    // Zero and negative scales count as 1. The window is sized from the scale asked for, while
    // drawing stops at 0.5: asking for 0.3 gives a width of 435 (1453 * 0.3 = 435.9), contents
    // drawn at 0.5 and 0.3 in the settings.
    for (const auto& c : {Case{0.0f, 1453, 946, 1.0f, 1.0f}, Case{-1.0f, 1453, 946, 1.0f, 1.0f},
                          Case{0.3f, 435, 283, 0.5f, 0.3f}, Case{2.0f, 2906, 1892, 2.0f, 2.0f},
                          Case{1.25f, 1816, 1182, 1.25f, 1.25f}})
    {
        e.setUiScale (c.asked);
        EXPECT_EQ (e.getWidth(), c.width) << c.asked;
        EXPECT_EQ (e.getHeight(), c.height) << c.asked;
        EXPECT_FLOAT_EQ (e.getUiScale(), c.drawn) << c.asked;
        EXPECT_FLOAT_EQ (open.rig->instanceSettings.uiScaleFactor, c.stored) << c.asked;
    }
    // At scale 2 each design size doubles (the labels' one-pixel overlaps do not).
    e.setUiScale (2.0f);
    // The labels are now 200 wide and 199 apart: 20 + 3 * 199 + 200 = 817, and the doubled gap of
    // 40 gives 857. Simply doubling 427 would give 854.
    EXPECT_EQ (e.getTabStrip().getBounds(), juce::Rectangle<int> (857, 150, 258, 44));
    // The space to the right is ten scaled pixels plus one unscaled: 11 at scale 1, 21 here, so
    // 2906 - 21 = 2885. The gap below follows the same pattern with five: 6 at scale 1, 11 here.
    EXPECT_EQ (e.getViewport().getBounds(), juce::Rectangle<int> (0, 200, 2885, 1181));
}

TEST (EditorWindow, InitialScaleFromStoredChoiceOrDisplay)
{
    // The display is consulted only when neither the processor nor the user has picked a scale, so
    // the user's choice must be automatic for the rows below.
    ScaleChoice automatic (qs::SettingsManager::scaleAutomatic);
    const juce::Rectangle<int> design (0, 0, 1453, 946);
    struct Case
    {
        float stored;
        std::optional<juce::Rectangle<int>> display;
        float expected;
    };
    // With nothing stored, the tighter side decides, rounded down to a step of 0.05 and kept
    // between 0.5 and 1. For 1280 x 720 the ratios are 0.881 and 0.761, giving 0.75; a display one
    // pixel too narrow gives 0.9993 and falls to 0.95. A stored scale wins over the display and
    // may reach 2.
    for (const auto& c :
         {Case{0.0f, juce::Rectangle<int> (0, 0, 1280, 720), 0.75f},
          Case{0.0f, juce::Rectangle<int> (0, 0, 3840, 2160), 1.0f},
          Case{0.0f, juce::Rectangle<int> (0, 0, 1453, 946), 1.0f},
          Case{0.0f, juce::Rectangle<int> (0, 0, 1452, 946), 0.95f},
          Case{0.0f, juce::Rectangle<int> (0, 0, 640, 400), 0.5f}, Case{0.0f, std::nullopt, 1.0f},
          Case{1.3f, std::nullopt, 1.3f}, Case{5.0f, std::nullopt, 2.0f}, Case{0.2f, std::nullopt, 0.5f}})
    {
        StandInDisplay display (c.display);
        EXPECT_FLOAT_EQ (Editor::computeInitialUiScale (c.stored, design), c.expected)
            << c.stored << " " << (c.display ? c.display->toString() : "no display");
    }
    {
        // A scale the user chose is not fitted to the display: 1.5 stands although the design
        // would not fit at 1280 x 720.
        ScaleChoice chosen (qs::SettingsManager::scale150);
        StandInDisplay display (juce::Rectangle<int> (0, 0, 1280, 720));
        EXPECT_FLOAT_EQ (Editor::computeInitialUiScale (0.0f, design), 1.5f);
    }
    // A fresh editor on a small display opens at the fitted scale.
    StandInDisplay display (juce::Rectangle<int> (0, 0, 1280, 720));
    ProcessorRig rig;
    {
        Editor editor (*rig);
        EXPECT_FLOAT_EQ (editor.getUiScale(), 0.75f);
        EXPECT_EQ (editor.getWidth(), 1089);
    }
    qs::test::pumpMessagesFor (20);
}

TEST (EditorWindow, UpdateJobWritesBackTheScaleItDraws)
{
    OpenEditor open;
    auto& e = *open.editor;
    // A reference into the processor's settings, so assigning to it is what the job sees on its
    // next call.
    auto& stored = open.rig->instanceSettings.uiScaleFactor;
    stored = 0.3f;
    e.getUpdateJob().followStoredScale();
    EXPECT_FLOAT_EQ (e.getUiScale(), 0.5f);
    EXPECT_FLOAT_EQ (stored, 0.5f);
    // The window keeps the size for 0.3 even though the scale was written back as 0.5. On the next
    // tick stored and drawn scales agree, so nothing is resized.
    EXPECT_EQ (e.getWidth(), 435);
    // The next ticks are quiet; a stored 0 is ignored.
    e.getUpdateJob().followStoredScale();
    EXPECT_FLOAT_EQ (stored, 0.5f);
    stored = 0.0f;
    e.getUpdateJob().followStoredScale();
    EXPECT_FLOAT_EQ (e.getUiScale(), 0.5f);
    // Another part of the system writing 1.5 moves the editor there.
    stored = 1.5f;
    e.getUpdateJob().followStoredScale();
    EXPECT_FLOAT_EQ (e.getUiScale(), 1.5f);
    EXPECT_EQ (e.getWidth(), 2179);
}

TEST (EditorWindow, SmallerParentShrinksLargerChangesNothing)
{
    OpenEditor open;
    auto& e = *open.editor;
    juce::Component parent;
    parent.setSize (3000, 2000);
    parent.addAndMakeVisible (e);
    EXPECT_FLOAT_EQ (e.getUiScale(), 1.0f);
    parent.setSize (1000, 900);
    // The narrower ratio wins, 1000 / 1453 = 0.688 against 900 / 946 = 0.951. Unlike the opening
    // scale it is not rounded to a step, which would have given 0.65.
    EXPECT_NEAR (e.getUiScale(), 1000.0f / 1453.0f, 1.0e-5f);
    EXPECT_LE (e.getWidth(), 1000);
    parent.removeChildComponent (&e);
}

TEST (EditorWindow, ResizesAfterTheFirstFitWriteTheScale)
{
    OpenEditor open;
    auto& e = *open.editor;
    EXPECT_FALSE (e.doesScaleFollowSize());
    e.setSize (1089, 709); // before the deferred fit: the stored scale stays
    EXPECT_FLOAT_EQ (open.rig->instanceSettings.uiScaleFactor, 1.0f);
    // The deferred fit needs the message loop to run; from then on a resize from outside is taken
    // as a wish for a new scale.
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return e.doesScaleFollowSize(); }));
    e.setSize (1453, 946);
    EXPECT_FLOAT_EQ (open.rig->instanceSettings.uiScaleFactor, 1.0f);
    e.setSize (1816, 1182);
    // The size holds whole pixels, so the scale comes back only nearly: 1816 / 1453 = 1.2498.
    EXPECT_NEAR (open.rig->instanceSettings.uiScaleFactor, 1.25f, 0.001f);
    EXPECT_NEAR (e.getUiScale(), 1.25f, 0.001f);
}

TEST (EditorWindow, ClosingWithDelayedCallsPendingIsClean)
{
    for (int i = 0; i < 3; ++i)
    {
        StandInDisplay display (juce::Rectangle<int> (0, 0, 3840, 2160));
        ProcessorRig rig;
        {
            Editor editor (*rig);
            // Selecting a page that is not set up yet leaves one more call pending when the editor
            // closes at the end of this block.
            editor.selectTab (Editor::inputTab);
        }
        // The posted page set-ups, the 200 ms fit and the update job's start find no editor.
        qs::test::pumpMessagesFor (300);
        EXPECT_EQ (rig->getActiveEditor(), nullptr);
        // A fit that still ran after the close could have written a scale here; the stored value
        // must be untouched.
        EXPECT_FLOAT_EQ (rig->instanceSettings.uiScaleFactor, 1.0f);
    }
}

TEST (EditorWindow, CreateEditorMakesTheProductEditor)
{
    ProcessorRig rig;
    std::unique_ptr<juce::AudioProcessorEditor> editor (rig->createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<Editor*> (editor.get()), nullptr);
    EXPECT_TRUE (rig->showPage (editor.get(), "input"));
    EXPECT_EQ (rig->instanceSettings.selectedTab, Editor::inputTab);
    // Page names are matched with their case, and a missing editor is refused instead of being
    // used.
    EXPECT_FALSE (rig->showPage (editor.get(), "Input"));
    EXPECT_FALSE (rig->showPage (nullptr, "pre"));
    auto* strip = rig->getRandomizationStrip (editor.get());
    ASSERT_NE (strip, nullptr);
    EXPECT_EQ (strip->groupKeys, juce::StringArray ("global"));
    auto& own = dynamic_cast<Editor&> (*editor);
    // No message has been pumped in this test, so these three pages were set up directly, unlike
    // in an editor constructed by hand. The input page was selected above but still waits for its
    // turn.
    EXPECT_TRUE (own.isPagePopulated (Editor::preTab));
    EXPECT_TRUE (own.isPagePopulated (Editor::toneTab));
    EXPECT_TRUE (own.isPagePopulated (Editor::postTab));
    EXPECT_FALSE (own.isPagePopulated (Editor::inputTab));
    // The processor remembers the editor it created as its active one, so it has to be told before
    // the editor is deleted, as a host would do.
    rig->editorBeingDeleted (editor.get());
    editor.reset();
    qs::test::pumpMessagesFor (20);
}
