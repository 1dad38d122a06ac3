// The art page in the editor window: where it sits, what it gets from the processor, the areas the
// pages cover, the flow settings window and the worker's end with the editor.
#include <gtest/gtest.h>

#include "gui/art/ArtModulationWatch.h"
#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/foundation/OpenArea.h"
#include "gui/pages/ReorderablePage.h"
#include "processor/ProcessorTestRig.h"
#include "support/LargeDisplay.h"
#include "support/LogCapture.h"
#include "support/MessageLoop.h"
#include "support/SignalTools.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace
{
using qs::test::LargeDisplay;
using Editor = QsEffectAudioProcessorEditor;
using qs::test::ProcessorRig;

#if JUCE_LINUX
// Threads of this process with the given name (the kernel keeps the first 15 characters).
int threadsNamed (const juce::String& name)
{
    int count = 0;
    for (const auto& task :
         juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name.substring (0, 15))
            ++count;
    return count;
}
#endif
} // namespace

TEST (EditorArtPage, SitsBehindThePagesFromTheTabRowToTheBottomSection)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    auto* art = editor.getArtPage();
    ASSERT_NE (art, nullptr);
    EXPECT_EQ (art->getBounds(), juce::Rectangle<int> (0, 77, 1453, 619));
    EXPECT_EQ (editor.getContent().getIndexOfChildComponent (art), 0);
    EXPECT_TRUE (art->isVisible());
    for (const float scale : {2.0f, 0.5f})
    {
        editor.setUiScale (scale);
        const auto t = [scale] (float v) { return (int)(v * scale); };
        const auto y = t (70.0f) + t (30.0f) + 1 - t (24.0f); // the tab labels' top
        EXPECT_EQ (art->getBounds(),
                   juce::Rectangle<int> (0, y, editor.getWidth(), editor.getHeight() - t (250.0f) - y))
            << scale;
        EXPECT_EQ (editor.getContent().getIndexOfChildComponent (art), 0) << scale;
        // The frame carries the scale its strokes widen with.
        art->timerCallback();
        EXPECT_EQ (art->getFrameInput().uiScale, scale);
    }

    // The "Parameter Art" setting shows and hides it, and the instance keeps the choice.
    auto& header = editor.getHeader();
    header.showSettings();
    ASSERT_NE (header.settingsPanel, nullptr);
    for (const bool on : {false, true})
    {
        header.settingsPanel->parameterArtToggle.setToggleState (on, juce::sendNotificationSync);
        EXPECT_EQ (art->isVisible(), on);
        EXPECT_EQ (rig->instanceSettings.parameterArtEnabled, on);
    }
}

TEST (EditorArtPage, FrameInputCarriesTheProcessorsLevelAndParameters)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    auto* art = editor.getArtPage();
    ASSERT_NE (art, nullptr);

    editor.getUpdateJob().feedArtPage();
    art->timerCallback();
    const auto quiet = art->getFrameInput();
    EXPECT_LT (quiet.level, 0.01f);

    rig.render (qs::test::makeSine (220.0, 48000.0, 24000, 0.5f), 512);
    editor.getUpdateJob().feedArtPage();
    art->timerCallback();
    const auto loud = art->getFrameInput();
    EXPECT_GT (loud.level, 0.1f);
    EXPECT_NEAR (loud.level, juce::jlimit (0.0f, 1.0f, rig->getChainOutputLevel()), 0.001f);
    EXPECT_EQ (loud.frameCounter, quiet.frameCounter + 1);

    // A parameter moved to its far end moves the mean of the parameter values.
    auto* gain = rig->parameters.getParameter ("inputGain");
    ASSERT_NE (gain, nullptr);
    gain->setValueNotifyingHost (1.0f);
    art->timerCallback();
    EXPECT_GT (art->getFrameInput().rawSignature[6], loud.rawSignature[6]);

    // The page's size and what the pages leave free of it.
    EXPECT_GT (loud.width, 1400.0f);
    EXPECT_TRUE (loud.coverageKnown);
    EXPECT_FALSE (loud.freeRectangles.isEmpty());
}

TEST (EditorArtPage, ModulationMovesTheFrameInputWhileTheParameterStaysStill)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    auto* art = editor.getArtPage();
    ASSERT_NE (art, nullptr);
    ASSERT_NE (art->getModulationWatch(), nullptr);
    auto* gain = rig->parameters.getParameter ("inputGain");
    ASSERT_NE (gain, nullptr);
    const float still = gain->getValue();
    const auto tone = qs::test::makeSine (220.0, 48000.0, 4800, 0.3f);
    const auto signatureAfterSound = [&]
    {
        rig.render (tone, 512);
        art->timerCallback();
        const auto input = art->getFrameInput();
        return std::vector<float> (std::begin (input.rawSignature), std::end (input.rawSignature));
    };
    const auto largestChange = [] (const std::vector<std::vector<float>>& signatures)
    {
        float largest = 0.0f;
        for (size_t i = 1; i < signatures.size(); ++i)
            for (size_t k = 0; k < signatures[i].size(); ++k)
                largest = juce::jmax (largest, std::abs (signatures[i][k] - signatures[0][k]));
        return largest;
    };

    const auto unmodulated = signatureAfterSound();
    EXPECT_EQ (signatureAfterSound(), unmodulated);

    // An LFO on the parameter, set up after the watch was made: the targets move from tick to tick.
    qs::modulation::ModulationSettings lfo;
    lfo.lfoEnabled = true;
    lfo.lfoDepth = 1.0f;
    rig->modulationManager.setSettings ("inputGain", lfo);
    std::vector<std::vector<float>> moving;
    for (int tick = 0; tick < 8; ++tick)
        moving.push_back (signatureAfterSound());
    EXPECT_GT (largestChange (moving), 0.001f);
    EXPECT_EQ (art->getModulationWatch()->getNumModulated(), 1);
    EXPECT_EQ (gain->getValue(), still);

    // Without the modulation the targets come back to those of the still parameters.
    rig->modulationManager.removeSettings ("inputGain");
    const auto after = signatureAfterSound();
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_NEAR (after[k], unmodulated[k], 1.0e-6f) << k;
}

TEST (EditorArtPage, PanelsAndTheTabRowAreHolesAndTheRestIsFree)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    qs::test::pumpMessagesFor (100); // the Pre page is set up by a posted message
    ASSERT_TRUE (editor.isPagePopulated (Editor::preTab));
    auto* art = editor.getArtPage();
    const auto& holes = editor.getPageHoles();
    ASSERT_FALSE (holes.isEmpty());

    // The tab row (art y 0 to 23) is covered except under the selected tab's label.
    const auto selected = editor.getSelectedTabBounds().translated (0, -art->getY());
    bool rowCovered = false;
    for (const auto& hole : holes)
    {
        EXPECT_FALSE (hole.intersects (selected)) << hole.toString();
        rowCovered = rowCovered || (hole.getY() == 0 && hole.getBottom() == 23);
    }
    EXPECT_TRUE (rowCovered);
    // Panels lie inside the viewport's part of the page.
    int panelHoles = 0;
    for (const auto& hole : holes)
        if (hole.getY() >= 23)
        {
            ++panelHoles;
            EXPECT_LE (hole.getBottom(), 23 + editor.getViewport().getHeight()) << hole.toString();
        }
    EXPECT_GT (panelHoles, 0);

    // Free areas and holes never overlap, and together they cover the page.
    art->timerCallback();
    const auto input = art->getFrameInput();
    juce::RectangleList<int> covered;
    for (const auto& r : input.freeRectangles)
    {
        for (const auto& hole : holes)
            EXPECT_FALSE (r.intersects (hole)) << r.toString() << " " << hole.toString();
        covered.add (r);
    }
    for (const auto& hole : holes)
        covered.add (hole);
    EXPECT_TRUE (covered.containsRectangle (art->getLocalBounds()));

    // Another tab: other holes.
    const auto preHoles = holes;
    editor.selectTab (Editor::postTab);
    qs::test::pumpMessagesFor (100);
    EXPECT_NE (editor.getPageHoles(), preHoles);
}

TEST (EditorArtPage, InsideRoundedOutlineAndFreeAreas)
{
    struct Case
    {
        juce::Rectangle<int> in;
        float radius;
        juce::Rectangle<int> out;
    };
    for (const auto& c : {Case{{10, 20, 100, 50}, 0.0f, {10, 20, 100, 50}}, // square corners
                          Case{{10, 20, 100, 50}, 6.0f, {13, 23, 94, 44}},  // ceil(1.76) + 1 = 3
                          Case{{0, 0, 4, 4}, 20.0f, {7, 7, 0, 0}}})         // shrinks to nothing
        EXPECT_EQ (qs::gui::insideRoundedOutline (c.in, c.radius), c.out) << c.in.toString();

    const juce::Rectangle<int> area (0, 0, 100, 100);
    EXPECT_EQ (qs::gui::freeAreasOf (area, {}), juce::Array<juce::Rectangle<int>> ({area}));
    EXPECT_TRUE (qs::gui::freeAreasOf (area, juce::Array<juce::Rectangle<int>> ({area})).isEmpty());
    juce::RectangleList<int> free;
    for (const auto& r : qs::gui::freeAreasOf (
             area, juce::Array<juce::Rectangle<int>> (juce::Rectangle<int> (10, 10, 20, 20),
                                                      juce::Rectangle<int> (50, 0, 50, 100))))
        free.add (r);
    EXPECT_EQ (free.getBounds(), juce::Rectangle<int> (0, 0, 50, 100));
    EXPECT_FALSE (free.intersectsRectangle ({10, 10, 20, 20}));
    EXPECT_TRUE (free.containsRectangle ({0, 0, 10, 100}));
}

TEST (EditorArtPage, FlowSettingsWindowEditsTheArtAndClosesWithTheEditor)
{
    LargeDisplay display;
    ProcessorRig rig;
    auto editor = std::make_unique<Editor> (*rig);
    editor->openFlowSettings();
    auto* window = editor->getFlowSettingsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Flow Settings");
    EXPECT_TRUE (window->isVisible());
    editor->openFlowSettings(); // brought to the front, not a second one
    EXPECT_EQ (editor->getFlowSettingsWindow(), window);

    auto* panel = window->getPanel();
    ASSERT_NE (panel, nullptr);
    auto& modes = panel->getModeList();
    ASSERT_GT (modes.getNumItems(), 2);
    modes.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (editor->getArtPage()->getSettings().mode, 2);

    juce::Component::SafePointer<juce::Component> watched (window);
    editor.reset();
    EXPECT_EQ (watched.getComponent(), nullptr);
    qs::test::pumpMessagesFor (20);
}

TEST (EditorArtPage, ClosingTheEditorStopsAndJoinsTheWorker)
{
    LargeDisplay display;
    ProcessorRig rig;
#if JUCE_LINUX
    const auto before = threadsNamed ("Art worker");
#endif
    for (int round = 0; round < 3; ++round)
    {
        auto editor = std::make_unique<Editor> (*rig);
        editor->getArtPage()->requestRender();
        qs::test::pumpMessagesFor (50);
#if JUCE_LINUX
        EXPECT_EQ (threadsNamed ("Art worker"), before + 1) << round;
#endif
        // The worker stops when asked: a close that ran into its stop timeout would kill it.
        const qs::test::LogCapture log;
        editor.reset();
        EXPECT_FALSE (log.contains (qs::test::threadKilledLine)) << round;
#if JUCE_LINUX
        EXPECT_EQ (threadsNamed ("Art worker"), before) << round;
#endif
    }
    qs::test::pumpMessagesFor (20);
}

TEST (EditorArtPage, TypedWordOpensTheFlowSettings)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    ASSERT_NE (editor.getTypedWords(), nullptr);
    editor.addToDesktop (0);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto type = [peer] (const juce::String& text, juce::ModifierKeys mods = {})
    {
        for (auto c : text)
            peer->handleKeyPress (juce::KeyPress ((int)c, mods, c));
    };

    struct Case
    {
        const char* typed;
        bool opens;
    };
    // A typo, a held Ctrl or a digit in between breaks the word; spaces and capitals do not.
    for (const auto& c :
         {Case{"openflowpanek", false}, Case{"openflow1panel", false}, Case{"xxOpenFlow panel", true}})
    {
        delete editor.getFlowSettingsWindow();
        type (c.typed);
        qs::test::pumpMessagesFor (20);
        EXPECT_EQ (editor.getFlowSettingsWindow() != nullptr, c.opens) << c.typed;
    }
    delete editor.getFlowSettingsWindow();
    type ("openflowpanel", juce::ModifierKeys::ctrlModifier);
    qs::test::pumpMessagesFor (20);
    EXPECT_EQ (editor.getFlowSettingsWindow(), nullptr);
    EXPECT_EQ (qs::gui::TypedWords::hash ("openflowpanel"), 0xbc0a50d5faa0b309ull);
    editor.removeFromDesktop();
}

TEST (EditorArtPage, NoFreeAreaUnderAnyPanelOrOrderButtonOfTheShownPage)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    auto* art = editor.getArtPage();
    int buttonsChecked = 0;
    for (int tab : {Editor::inputTab, Editor::preTab, Editor::postTab, Editor::toneTab})
    {
        editor.selectTab (tab);
        ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (tab); }));
        qs::test::pumpMessagesFor (50);
        art->timerCallback();
        const auto free = art->getFrameInput().freeRectangles;
        auto* page = editor.getPage (tab);
        // Each covering component with how far in from its edges no art may show (a panel's
        // rounded corners are wider than a button's).
        std::vector<std::pair<juce::Component*, int>> covering;
        auto* real = dynamic_cast<qs::gui::ReorderablePage*> (page->getPageRow());
        if (real != nullptr)
        {
            for (auto* panel : real->getAllPanels())
                covering.emplace_back (panel, 12);
            covering.emplace_back (&real->getReorderButton(), 4);
            covering.emplace_back (&real->getInitButton(), 4);
        }
        else
            for (auto* panel : page->getPanels())
                covering.emplace_back (panel, 12);
        ASSERT_FALSE (covering.empty()) << tab;
        for (const auto& [component, inset] : covering)
        {
            if (component == nullptr || !component->isVisible())
                continue;
            const auto area = art->getLocalArea (component, component->getLocalBounds()).reduced (inset);
            if (area.isEmpty() || !art->getLocalBounds().contains (area.getCentre()))
                continue;
            buttonsChecked += inset == 4 ? 1 : 0;
            for (const auto& r : free)
                EXPECT_FALSE (r.intersects (area))
                    << tab << " " << component->getName() << " " << r.toString();
        }
    }
    // The "reorder effects" and "i" buttons of the Pre and Post pages lie over the art's view.
    EXPECT_GE (buttonsChecked, 4);
}

// The worker draws each frame with the area the shown page's opaque panels cover, once the
// page has held still: on a tab switch the editor's requestRender hands it none at once (the
// next frame is drawn whole, what the old page's panels left included), then the new page's.
TEST (EditorArtPage, EachTabsCoveredAreaReachesTheArtWorkerOnceTheTabHoldsStill)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    editor.setVisible (true);
    auto* art = editor.getArtPage();
    const auto same = [] (const juce::RectangleList<int>& a, const juce::RectangleList<int>& b)
    { return a.getNumRectangles() == b.getNumRectangles() && std::equal (a.begin(), a.end(), b.begin()); };
    const auto settled = [&]
    {
        return qs::test::pumpMessagesUntil (
            [&] { return same (art->getCoveredArea(), editor.computeCoveredArtArea()); });
    };
    // The Pre page is set up by a posted message; its panels are opaque.
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return !editor.computeCoveredArtArea().isEmpty(); }));
    ASSERT_TRUE (settled());
    const int tabs[] = {Editor::toneTab, Editor::postTab, Editor::inputTab, Editor::preTab};
    for (const int tab : tabs) // each page set up once
    {
        editor.selectTab (tab);
        EXPECT_TRUE (settled()) << tab;
    }
    int switches = 0;
    for (const int tab : tabs)
    {
        const auto before = editor.computeCoveredArtArea();
        editor.selectTab (tab);
        if (!same (before, editor.computeCoveredArtArea()))
        {
            ++switches;
            EXPECT_TRUE (art->getCoveredArea().isEmpty()) << tab << ": handed over by the switch";
        }
        EXPECT_TRUE (settled()) << tab;
    }
    EXPECT_GE (switches, 2);
}

// Where the display copies the art straight into the window, it draws over whatever a component
// said it leaves alone: a component marked as drawing nothing itself must draw nothing, and a
// partly drawn one nothing outside its drawn area, on every page (the looper's large icons on).
TEST (EditorArtPage, WhatLeavesTheArtOpenDrawsNothingThere)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    if (auto* icons = rig->parameters.getParameter ("looperDisplayLargeIcons"))
        icons->setValueNotifyingHost (1.0f);
    int marked = 0, partly = 0;
    const auto check = [&] (juce::Component& c, const juce::String& where)
    {
        const auto* part = dynamic_cast<const qs::gui::PartlyDrawnComponent*> (&c);
        if (part == nullptr && !qs::gui::drawsNothingItself (c))
            return;
        if (c.getWidth() <= 0 || c.getHeight() <= 0)
            return;
        (part != nullptr ? partly : marked) += 1;
        juce::Image drawn (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        {
            juce::Graphics g (drawn);
            c.paint (g);
            c.paintOverChildren (g);
        }
        juce::RectangleList<int> allowed;
        if (part != nullptr)
            allowed = part->getDrawnArea();
        int outside = 0;
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                if (drawn.getPixelAt (x, y).getAlpha() != 0 && !allowed.containsPoint ({x, y}))
                    ++outside;
        EXPECT_EQ (outside, 0) << where << ": " << typeid (c).name() << " drew outside what it leaves open";
    };
    std::function<void (juce::Component&, const juce::String&)> walk =
        [&] (juce::Component& c, const juce::String& where)
    {
        check (c, where);
        for (auto* child : c.getChildren())
            walk (*child, where);
    };
    for (int tab : Editor::tabOrder)
    {
        editor.selectTab (tab);
        ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (tab); }));
        qs::test::pumpMessagesFor (100); // the looper overlay's clock takes the icons' switch
        walk (editor, "tab " + juce::String (tab));
    }
    // The viewport and its holder, the pages, their rows and the bottom section; the looper's and
    // the routing's overlays.
    EXPECT_GE (marked, 4 * 4);
    EXPECT_GE (partly, 2);
}
