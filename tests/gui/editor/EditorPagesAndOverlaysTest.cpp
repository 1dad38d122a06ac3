// What the editor window makes of the Tone page, the bottom section, the looper icons and the
// typed words: the real components in their places, wired to the processor.
#include <gtest/gtest.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/foundation/PerformanceMonitor.h"
#include "gui/pages/ReorderablePage.h"
#include "gui/pages/ToneTabContent.h"
#include "processor/ProcessorTestRig.h"
#include "support/MessageLoop.h"
#include "support/WavFiles.h"

#include <typeinfo>
#include <vector>

namespace
{
using Editor = QsEffectAudioProcessorEditor;

struct OpenEditor
{
    qs::test::ProcessorRig rig;
    std::unique_ptr<Editor> editor;

    explicit OpenEditor (qs::test::Preparation preparation) : rig (preparation)
    {
        editor = std::make_unique<Editor> (*rig);
        editor->setUiScale (1.0f);
    }
    ~OpenEditor()
    {
        editor.reset();
        qs::test::pumpMessagesFor (20);
    }
};

// On a prepared processor and on one that was never prepared (the editor of a host whose engine
// is stopped, or of the standalone program without a sound device).
class EditorPages : public ::testing::TestWithParam<qs::test::Preparation>
{
};

TEST_P (EditorPages, TheToneTabAndTheBottomSectionAreTheRealOnes)
{
    OpenEditor open (GetParam());
    auto& editor = *open.editor;
    editor.populateTonePage();
    auto* tone = dynamic_cast<qs::gui::ToneTabContent*> (editor.getPage (Editor::toneTab)->getPageRow());
    ASSERT_NE (tone, nullptr);
    EXPECT_TRUE (tone->arePanelsBuilt());
    EXPECT_EQ (tone->getAllPanels().size(), 7u);

    auto* section = editor.getBottomSection()->getSection();
    ASSERT_NE (section, nullptr);
    EXPECT_TRUE (section->arePanelsBuilt());
    EXPECT_EQ (section->getBounds(), editor.getBottomSection()->getLocalBounds());
    EXPECT_EQ (editor.getBottomSection()->getVisualiser(), section->getVisualiser());

    // The large looper icons lie over the page area (between the tab row and the bottom section),
    // above the pages and the bottom section, and read the bottom section's loopers.
    auto& overlay = editor.getLooperOverlay();
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 100, 1453, 596));
    EXPECT_EQ (overlay.simplePanel, section->getLooperPanel());
    EXPECT_EQ (overlay.advancedPanel, section->getAdvancedLooperPanel());
    auto& children = editor.getContent().getChildren();
    EXPECT_GT (children.indexOf (&overlay), children.indexOf (editor.getBottomSection()));
    EXPECT_GT (children.indexOf (&overlay), children.indexOf (&editor.getViewport()));
}

TEST_P (EditorPages, TheToneTabsInitializeAndRandomizeReachTheParametricBands)
{
    OpenEditor open (GetParam());
    auto& editor = *open.editor;
    auto& undo = open.rig->undoManager;
    // Slot 1 parametric with two bands, one moved off its default; slot 2 graphic.
    open.rig.set ("eq1Mode", 1.0f);
    open.rig.set ("peq1NumBands", 2.0f);
    open.rig.set ("peq1Freq0", 3000.0f);
    editor.selectTab (Editor::toneTab);
    editor.populateTonePage();
    qs::test::pumpMessagesFor (20);
    undo.clearUndoHistory();

    // The hooks the tab strip runs after its own pass (that pass resets the band count itself).
    editor.onTabRandomised (1.0f);
    EXPECT_EQ (undo.getUndoDescription(), "Randomize EQ Bands");
    open.rig.set ("peq1NumBands", 2.0f);
    open.rig.set ("peq1Freq0", 3000.0f);
    editor.onTabInitialised();
    EXPECT_EQ (undo.getUndoDescription(), "Init EQ Bands");
    EXPECT_EQ (open.rig->parameters.getParameter ("peq1NumBands")->getValue(), 0.0f);

    // On another tab the Tone page's bands are left alone.
    editor.selectTab (Editor::preTab);
    undo.clearUndoHistory();
    editor.onTabRandomised (1.0f);
    EXPECT_FALSE (undo.getUndoDescriptions().contains ("Randomize EQ Bands"));
}

TEST_P (EditorPages, RandomizeFromTheHeaderOrTheInputTabPicksAnotherTestFile)
{
    OpenEditor open (GetParam());
    auto& editor = *open.editor;
    editor.selectTab (Editor::inputTab);
    editor.populateInputPage();
    qs::test::ScratchFolder scratch;
    juce::AudioBuffer<float> tone (1, 2000);
    tone.clear();
    tone.setSample (0, 10, 0.5f);
    for (const auto* name : {"a.wav", "b.wav", "c.wav"})
        ASSERT_TRUE (qs::test::writeWav (scratch.file (name), tone, 48000.0));
    auto& player = open.rig->dspChain.testPlayer;
    player.loadFile (scratch.file ("a.wav"));
    ASSERT_EQ (player.getFolderList().size(), 3);

    editor.onGlobalRandomised (1.0f);
    const auto afterHeader = player.getCurrentFile();
    EXPECT_NE (afterHeader, scratch.file ("a.wav")) << "the header's randomize";
    editor.onTabRandomised (1.0f);
    const auto afterTab = player.getCurrentFile();
    EXPECT_NE (afterTab, afterHeader) << "the Input tab's randomize";
    editor.onTabRandomised (0.0f);
    EXPECT_EQ (player.getCurrentFile(), afterTab) << "an amount of 0";

    editor.selectTab (Editor::preTab);
    editor.onTabRandomised (1.0f);
    EXPECT_EQ (player.getCurrentFile(), afterTab) << "another tab's randomize";
}

// The order buttons of the Input, Pre and Post pages stand in the part of the page the viewport
// shows or scrolls to, at both scales.
TEST_P (EditorPages, EveryPagesOrderButtonsCanBeScrolledTo)
{
    OpenEditor open (GetParam());
    auto& editor = *open.editor;
    for (const float scale : {1.0f, 2.0f})
    {
        editor.setUiScale (scale);
        for (const int tab : {Editor::inputTab, Editor::preTab, Editor::postTab})
        {
            editor.selectTab (tab);
            ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (tab); }));
            auto* page = dynamic_cast<qs::gui::ReorderablePage*> (editor.getPage (tab)->getPageRow());
            ASSERT_NE (page, nullptr);
            auto* viewed = editor.getViewport().getViewedComponent();
            ASSERT_EQ (viewed, editor.getPage (tab));
            for (juce::Component* button : {static_cast<juce::Component*> (&page->getReorderButton()),
                                            static_cast<juce::Component*> (&page->getInitButton())})
            {
                ASSERT_TRUE (button->isShowing() || button->isVisible());
                const auto within = viewed->getLocalArea (button->getParentComponent(), button->getBounds());
                EXPECT_TRUE (viewed->getLocalBounds().contains (within))
                    << Editor::labelTextOf (tab) << " at scale " << scale << ": " << within.toString()
                    << " in " << viewed->getLocalBounds().toString();
            }
        }
    }
}

TEST_P (EditorPages, TypedWordsOpenThePerformanceMonitorAndTheThemeEditor)
{
    OpenEditor open (GetParam());
    auto& editor = *open.editor;
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    auto& monitor = qs::perf::PerformanceMonitor::instance();
    ASSERT_FALSE (monitor.isWindowOpen());
    const auto type = [peer] (const juce::String& text)
    {
        for (const auto c : text)
            peer->handleKeyPress (juce::KeyPress ((int)c, 0, c));
    };
    type ("how fast are we now");
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return monitor.isWindowOpen(); }));
    monitor.closeWindow();
    ASSERT_EQ (editor.getThemeEditorWindow(), nullptr);
    type ("Paint me a new theme");
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return editor.getThemeEditorWindow() != nullptr; }));
    editor.removeFromDesktop();
}
INSTANTIATE_TEST_SUITE_P (
    , EditorPages, ::testing::Values (qs::test::Preparation::prepared, qs::test::Preparation::neverPrepared),
    [] (const auto& instance) { return std::string (qs::test::preparationName (instance.param)); });
} // namespace

namespace
{
// Every visible component without children of the tree, in the root's coordinates.
void collectShownLeaves (juce::Component& root, juce::Component& c,
                         std::vector<std::pair<juce::Component*, juce::Rectangle<int>>>& into)
{
    if (!c.isVisible())
        return;
    if (c.getNumChildComponents() == 0)
    {
        into.emplace_back (&c, root.getLocalArea (&c, c.getLocalBounds()));
        return;
    }
    for (auto* child : c.getChildren())
        collectShownLeaves (root, *child, into);
}
} // namespace

// With "Tooltip Area" chosen the tooltip's label lies within the window and over no control of the
// bottom section: the simple and the advanced looper (its "0:00 / 0:00" and its knobs), swapped
// with the limiter or not, with the visualiser expanded or not, at scales 1 and 2.
TEST (EditorTooltipArea, TheLabelLiesWhereNoControlIs)
{
    struct Case
    {
        float scale;
        int looperMode;
        bool swapped, expanded;
    };
    std::vector<Case> cases;
    for (const float scale : {1.0f, 2.0f})
        for (const int mode : {0, 1})
            for (const bool swapped : {false, true})
                for (const bool expanded : {false, true})
                    cases.push_back ({scale, mode, swapped, expanded});
    for (const auto& c : cases)
    {
        const auto where = "scale " + juce::String (c.scale) + ", looper mode " +
                           juce::String (c.looperMode) + (c.swapped ? ", swapped" : "") +
                           (c.expanded ? ", expanded" : "");
        OpenEditor open (qs::test::Preparation::prepared);
        auto& editor = *open.editor;
        open.rig->setLooperMode (c.looperMode);
        open.rig.set ("looperLimiterSwapped", c.swapped ? 1.0f : 0.0f);
        editor.populateBottomSection();
        editor.setUiScale (c.scale);
        editor.setTooltipMode (1);
        auto* section = editor.getBottomSection()->getSection();
        ASSERT_NE (section, nullptr) << where;
        qs::test::pumpMessagesFor (20);
        section->updateLooperVisibility();
        if (c.expanded)
            section->toggleVisualizerExpanded();
        section->resized();

        const auto& label = editor.getTooltipAreaLabel();
        ASSERT_TRUE (label.isVisible()) << where;
        const auto area = editor.getLocalArea (&label, label.getLocalBounds());
        EXPECT_TRUE (editor.getLocalBounds().contains (area)) << where << ": " << area.toString();
        EXPECT_GE (area.getWidth(), (int)(500 * c.scale)) << where;
        EXPECT_GE (area.getHeight(), (int)(80 * c.scale)) << where;
        std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> leaves;
        collectShownLeaves (editor, *editor.getBottomSection(), leaves);
        EXPECT_GE (leaves.size(), 8u) << where;
        for (const auto& [leaf, bounds] : leaves)
            EXPECT_FALSE (bounds.intersects (area)) << where << ": over " << leaf->getName() << " "
                                                    << typeid (*leaf).name() << " at " << bounds.toString();
    }
}
