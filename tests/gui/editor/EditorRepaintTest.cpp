// What the open editor draws again, and when: an art frame draws none of the panels in front of
// the art, a level that moves repaints its meters and routing icons only, a hidden editor asks
// for no drawing at all, and a page laid out anew leaves no routing icon drawn where it was.
#include <gtest/gtest.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/foundation/LevelMeter.h"
#include "gui/foundation/Theme.h"
#include "gui/foundation/UiClock.h"
#include "gui/panels/framework/RoutingOverlay.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowPicture.h"
#include "processor/ProcessorTestRig.h"
#include "support/ImageTools.h"
#include "support/LargeDisplay.h"
#include "support/MessageLoop.h"
#include "support/RepaintRecorder.h"
#include "support/SignalTools.h"
#include "support/WindowPaints.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <typeinfo>
#include <vector>

namespace
{
using qs::test::LargeDisplay;
using Editor = QsEffectAudioProcessorEditor;
using qs::test::ProcessorRig;
using qs::test::RepaintRecorder;

template <typename T> void collect (juce::Component& root, std::vector<T*>& found)
{
    for (auto* child : root.getChildren())
    {
        if (auto* match = dynamic_cast<T*> (child))
            found.push_back (match);
        collect (*child, found);
    }
}

juce::String textOf (juce::Component& control)
{
    if (auto* button = dynamic_cast<juce::Button*> (&control))
        return button->getButtonText();
    if (auto* label = dynamic_cast<juce::Label*> (&control))
        return label->getText();
    return control.getName();
}

bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// The editor on the desktop with its shown page set up and its art drawing.
struct ShownEditor
{
    ShownEditor()
    {
        editor.addToDesktop (0);
        editor.setVisible (true);
        EXPECT_TRUE (
            qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (editor.getCurrentTab()); }));
        settle();
    }
    ~ShownEditor() { editor.removeFromDesktop(); }

    void settle()
    {
        auto* art = editor.getArtPage();
        const auto before = art->getRenderedFrameCount();
        EXPECT_TRUE (
            qs::test::pumpMessagesUntil ([&] { return art->getRenderedFrameCount() >= before + 3; }));
        qs::test::pumpMessagesFor (150);
    }

    LargeDisplay display;
    ProcessorRig rig;
    Editor editor{*rig};
};
} // namespace

// The art behind the panels moves on every frame; the panels, their veils and meters do not, so
// a frame draws none of them again: opaque panels are left out of the frame's repaint, panels the
// art shows through, and the buttons and labels standing on the art, are drawn from a picture of
// themselves.
TEST (EditorRepaint, AnArtFrameDrawsNoPanelVeilOrMeterAgain)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs a display";
    struct Case
    {
        const char* what;
        float cornerRadius;
    };
    for (const auto& c :
         {Case{"square opaque panels", 0.0f}, Case{"rounded panels the art shows through", 6.0f}})
    {
        auto& theme = qs::gui::Theme::current();
        theme.cornerRadius = c.cornerRadius;
        theme.notifyListeners();
        {
            ShownEditor shown;
            auto& editor = shown.editor;
            auto* art = editor.getArtPage();
            ASSERT_TRUE (art->isVisible()) << "the art is on by default";

            std::vector<juce::Component*> watched;
            for (auto* panel : editor.getShownPanels())
            {
                std::vector<juce::GroupComponent*> frames;
                std::vector<qs::qsLevelMeter*> meters;
                collect (*panel, frames);
                collect (*panel, meters);
                watched.insert (watched.end(), frames.begin(), frames.end());
                watched.insert (watched.end(), meters.begin(), meters.end());
            }
            // The buttons and labels on the art outside the panels (the tab strip's, the tab
            // labels, the snapshots', the page's) too; one drawn from a picture of itself must not
            // ask to be drawn again.
            std::vector<juce::Button*> buttons;
            std::vector<juce::Label*> labels;
            std::vector<juce::Component*> controls, buffered;
            collect (editor, buttons);
            collect (editor, labels);
            controls.insert (controls.end(), buttons.begin(), buttons.end());
            controls.insert (controls.end(), labels.begin(), labels.end());
            for (auto* control : controls)
                if (control->getCachedComponentImage() != nullptr)
                    buffered.push_back (control);
                else if (std::find (watched.begin(), watched.end(), control) == watched.end())
                    watched.push_back (control);
            ASSERT_GT (watched.size(), 10u) << c.what;
            std::vector<RepaintRecorder*> recorders, bufferedRecorders;
            for (auto* component : watched)
                recorders.push_back (&RepaintRecorder::attach (*component));
            for (auto* button : buffered)
                bufferedRecorders.push_back (&RepaintRecorder::attach (*button));
            auto& artRecorder = RepaintRecorder::attach (*art);
            shown.settle();
            for (auto* r : recorders)
                r->clear();
            for (auto* r : bufferedRecorders)
                r->clear();
            artRecorder.clear();
            const int shownBefore = art->getFramesShownInWindow();

            shown.settle();
            // Painted, or where the window can take it, sent to the display straight from its picture.
            EXPECT_GE (artRecorder.paints + art->getFramesShownInWindow() - shownBefore, 2)
                << c.what << ": the art went on drawing";
            int drawn = 0;
            for (auto* r : recorders)
                drawn += r->paints;
            EXPECT_EQ (drawn, 0) << c.what
                                 << ": panel frames, meters, buttons or labels drawn during the art frames";
            for (auto* r : bufferedRecorders)
                EXPECT_TRUE (r->areas.empty()) << c.what << ": '" << textOf (r->owner)
                                               << "' asked to be drawn again during the art frames";
        }
        theme.resetToDefaults();
        theme.notifyListeners();
    }
}

// Sound through the processor moves the levels: what is repainted lies in the meters and routing
// icons, never a whole panel or the page.
TEST (EditorRepaint, ALevelChangeRepaintsOnlyItsMetersAndIcons)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    editor.setVisible (true);
    ASSERT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (editor.getCurrentTab()); }));
    auto* page = editor.getPage (editor.getCurrentTab());
    ASSERT_NE (page, nullptr);
    auto& clock = qs::core::UiClock::instance();
    clock.tick();
    auto& recorder = RepaintRecorder::attach (*page);

    std::vector<qs::qsLevelMeter*> meters;
    std::vector<qs::gui::RoutingOverlay*> overlays;
    collect (*page, meters);
    collect (*page, overlays);
    ASSERT_EQ (overlays.size(), 1u);
    std::vector<juce::Rectangle<int>> allowed;
    for (auto* meter : meters)
        allowed.push_back (page->getLocalArea (meter, meter->getLocalBounds()));
    for (const auto& icon : overlays[0]->currentPlacements())
        allowed.push_back (page->getLocalArea (overlays[0], overlays[0]->iconArea (icon)));

    for (float amplitude : {0.5f, 0.05f, 0.0f})
    {
        recorder.clear();
        rig.render (qs::test::makeSine (220.0, 48000.0, 4096, amplitude), 512);
        clock.tick();
        EXPECT_FALSE (recorder.areas.empty()) << amplitude << ": the levels moved";
        for (const auto& area : recorder.areas)
        {
            const bool inside =
                std::any_of (allowed.begin(), allowed.end(),
                             [&] (const juce::Rectangle<int>& a) { return a.contains (area); });
            EXPECT_TRUE (inside) << amplitude << ": repainted " << area.toString() << " of the page "
                                 << page->getLocalBounds().toString();
        }
    }
}

// With the editor hidden (here: its window's parent not visible) no job asks for drawing, however
// the levels move, and the art asks its worker for no frames; shown again, the drawing resumes.
TEST (EditorRepaint, AHiddenEditorSchedulesNoRepaint)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    juce::Component window;
    window.setSize (editor.getWidth(), editor.getHeight());
    window.addAndMakeVisible (editor);
    ASSERT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (editor.getCurrentTab()); }));
    auto& clock = qs::core::UiClock::instance();
    clock.tick();
    window.setVisible (false);
    auto& recorder = RepaintRecorder::attach (editor);
    recorder.clear(); // the attaching's own repaint
    auto* art = editor.getArtPage();
    const auto frames = art->getRenderedFrameCount();

    for (float amplitude : {0.5f, 0.05f, 0.2f, 0.0f})
    {
        rig.render (qs::test::makeSine (220.0, 48000.0, 4096, amplitude), 512);
        clock.tick();
        qs::test::pumpMessagesFor (5);
    }
    EXPECT_TRUE (recorder.areas.empty())
        << recorder.areas.size() << " repaints, the first "
        << (recorder.areas.empty() ? juce::String() : recorder.areas[0].toString());
    EXPECT_EQ (art->getRenderedFrameCount(), frames);

    window.setVisible (true);
    recorder.clear();
    for (float amplitude : {0.5f, 0.0f})
    {
        rig.render (qs::test::makeSine (220.0, 48000.0, 4096, amplitude), 512);
        clock.tick();
    }
    EXPECT_FALSE (recorder.areas.empty()) << "shown again, the levels are drawn again";
}

// With the art off and no sound nothing on any page changes, so nothing is drawn again: every
// panel's clocked refresh repaints only when what it shows moved.
TEST (EditorRepaint, AnEditorAtRestWithTheArtOffRepaintsNothing)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs a display";
    LargeDisplay display;
    ProcessorRig rig;
    rig->instanceSettings.parameterArtEnabled = false;
    Editor editor{*rig};
    editor.addToDesktop (0);
    // Other windows come and go on a shared display; each crossing would hover the control under
    // the pointer and repaint it, so the window keeps clear of the pointer.
    editor.setTopLeftPosition (juce::Desktop::getMousePosition() + juce::Point<int> (1, 1));
    editor.setVisible (true);
    for (const int tab : Editor::tabOrder)
    {
        editor.selectTab (tab);
        ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (tab); }));
        qs::test::pumpMessagesFor (500);
        std::vector<juce::Component*> all;
        collect (editor, all);
        std::vector<RepaintRecorder*> recorders;
        for (auto* component : all)
            recorders.push_back (&RepaintRecorder::attach (*component));
        qs::test::pumpMessagesFor (200);
        for (auto* r : recorders)
            r->clear();
        qs::test::pumpMessagesFor (600);
        juce::StringArray repainted;
        for (auto* r : recorders)
        {
            // Only the component the repaint started from, not the parents it passed through.
            bool fromChild = false;
            for (auto* child : r->owner.getChildren())
                fromChild =
                    fromChild ||
                    (child->getCachedComponentImage() != nullptr &&
                     !static_cast<RepaintRecorder*> (child->getCachedComponentImage())->areas.empty());
            if (!r->areas.empty() && !fromChild)
                repainted.add (typeid (r->owner).name());
        }
        EXPECT_TRUE (repainted.isEmpty())
            << Editor::labelTextOf (tab) << ": " << repainted.joinIntoString (", ");
        for (auto* component : all)
            component->setCachedComponentImage (nullptr);
    }
    editor.removeFromDesktop();
}

// A large page's frames repaint only where the art changed: after many of them, what the screen
// shows must be what a repaint of the whole window draws, or a part of the art was left behind.
// The framework's blend of a translucent image can round a level apart where the edges of a
// repainted area cross it, and between whole pixel scales, where the picture is resampled onto the
// screen, two: only larger differences count. It reads the screen back, so it runs with the tests that
// have the display to themselves.
TEST (EditorOnScreen, TheArtShownAfterPartialFramesIsWhatAWholeRepaintDraws)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs a display";
    struct Scales
    {
        float editor, desktop;
        int levels;
    };
    struct DesktopScale
    {
        explicit DesktopScale (float scale) { juce::Desktop::getInstance().setGlobalScaleFactor (scale); }
        ~DesktopScale() { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
    };
    for (const auto scales : {Scales{2.0f, 1.0f, 1}, Scales{1.0f, 1.5f, 2}})
    {
        SCOPED_TRACE ("editor scale " + std::to_string (scales.editor) + ", desktop scale " +
                      std::to_string (scales.desktop));
        LargeDisplay display;
        const DesktopScale desktopScale (scales.desktop);
        ProcessorRig rig;
        Editor editor{*rig};
        editor.addToDesktop (0);
        editor.setTopLeftPosition (0, 0);
        editor.setUiScale (scales.editor);
        editor.setVisible (true);
        ASSERT_TRUE (
            qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (editor.getCurrentTab()); }));
        auto* art = editor.getArtPage();
        ASSERT_GE (art->getWidth() * art->getHeight(),
                   qs::gui::ParameterArtComponent::smallestComparedPicture);
        const auto start = art->getRenderedFrameCount();
        ASSERT_TRUE (
            qs::test::pumpMessagesUntil ([&] { return art->getRenderedFrameCount() >= start + 20; }));
        // Pixel for pixel, the open parts of the art go to the display straight from a picture
        // it shares, where it can take one.
        if (scales.desktop == 1.0f && qs::platform::WindowPicture::isAvailable())
        {
            EXPECT_GT (art->getFramesShownInWindow(), 0);
        }
        art->setAnimating (false);
        // The last frame finished, handed over and on the screen.
        const auto painted = [&]
        {
            return !art->isWorkerBusy() && !art->isFrameRepaintPending() &&
                   qs::test::windowPaintsDone (*editor.getPeer());
        };
        ASSERT_TRUE (qs::test::pumpMessagesUntil (painted));
        const auto capture = [&]
        {
            const auto area = editor.getScreenBounds() * (float)editor.getDesktopScaleFactor();
            return qs::platform::captureScreenArea (area.getX(), area.getY(), area.getWidth(),
                                                    area.getHeight());
        };
        const auto shown = capture();
        ASSERT_FALSE (shown.empty());
        editor.repaint();
        ASSERT_TRUE (qs::test::pumpMessagesUntil (painted));
        const auto whole = capture();
        ASSERT_EQ (whole.argb.size(), shown.argb.size());
        const auto apart = [] (std::uint32_t p, std::uint32_t q)
        {
            int most = 0;
            for (int shift = 0; shift < 24; shift += 8)
                most = std::max (most, std::abs ((int)((p >> shift) & 255u) - (int)((q >> shift) & 255u)));
            return most;
        };
        int differing = 0;
        juce::Rectangle<int> where;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
                if (apart (shown.at (x, y), whole.at (x, y)) > scales.levels)
                {
                    where =
                        differing++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({x, y, 1, 1});
                }
        EXPECT_EQ (differing, 0) << "pixels left behind, within " << where.toString();
        editor.removeFromDesktop();
    }
}

namespace
{
// What a window shows of a component: painted whole once, then only where a repaint reached it,
// as a window's back buffer is.
struct ShownPixels
{
    explicit ShownPixels (juce::Component& c)
        : component (c), recorder (RepaintRecorder::attach (c)), image (qs::test::renderComponent (c))
    {
        recorder.clear();
    }
    void paintRepaintedAreas()
    {
        if (image.getBounds() != component.getLocalBounds())
        {
            // Resized: what was shown stays where it was until the resize's repaint draws over it.
            juce::Image resized (image.getFormat(), component.getWidth(), component.getHeight(), true);
            juce::Graphics (resized).drawImageAt (image, 0, 0);
            image = resized;
        }
        juce::Graphics g (image);
        for (const auto& area : recorder.areas)
        {
            // The page lets what lies beneath show through: a repaint draws that first.
            image.clear (area);
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (area);
            component.paintEntireComponent (g, true);
        }
        recorder.clear();
    }
    juce::Component& component;
    RepaintRecorder& recorder;
    juce::Image image;
};
} // namespace

// Where two pictures of one size differ by more than the one level that compositing a smaller
// clip can round differently: empty, or the count and the area they lie in.
juce::String pixelsLeftBehind (const juce::Image& shown, const juce::Image& whole)
{
    if (shown.getBounds() != whole.getBounds())
        return "a picture of " + shown.getBounds().toString() + " against " + whole.getBounds().toString();
    int count = 0;
    juce::Rectangle<int> where;
    for (int y = 0; y < whole.getHeight(); ++y)
        for (int x = 0; x < whole.getWidth(); ++x)
            if (qs::test::colourDifference (shown.getPixelAt (x, y), whole.getPixelAt (x, y)) > 2)
                where = count++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({x, y, 1, 1});
    return count == 0 ? juce::String() : juce::String (count) + " pixels within " + where.toString();
}

// On the Post page, snapshot B, the header's randomise, then A: after each step the page shows
// what a whole paint of it draws, though the window drew the repainted areas while the order
// word had changed and the page had not followed it yet. The clock's ticks come from the test,
// so the window's drawing always falls between a word's change and the page's next layout.
TEST (EditorRepaint, ThePostPageAfterSnapshotSwitchesShowsWhatAWholePaintDraws)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs a display";
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor{*rig};
    editor.setUiScale (1.0f);
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.selectTab (Editor::postTab);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (Editor::postTab); }));
    auto* page = editor.getPage (Editor::postTab)->getPageRow();
    ASSERT_NE (page, nullptr);
    std::vector<qs::gui::RoutingOverlay*> overlays;
    collect (*page, overlays);
    ASSERT_EQ (overlays.size(), 1u);
    editor.getUpdateJob().stopTimer();
    overlays[0]->stopTimer();
    const auto tick = [&]
    {
        editor.getUpdateJob().timerCallback();
        overlays[0]->tick();
    };
    tick();
    qs::test::pumpMessagesFor (50);
    ShownPixels shown (*page);

    auto& snapshots = rig->snapshotManager;
    const auto switchTo = [&] (int slot)
    {
        EXPECT_TRUE (snapshots.requestSlot (slot));
        EXPECT_TRUE (qs::test::pumpMessagesUntil (
            [&]
            {
                return snapshots.getCurrentSlot() == slot &&
                       snapshots.getTransitionState() == qs::core::SnapshotManager::idle;
            }));
    };
    auto& word = rig->dspChain.postChainOrder;
    const auto wordNow = [&] { return std::atomic_ref<std::uint64_t> (word).load(); };
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        const std::function<void()> steps[] = {
            [&] { switchTo (1); },
            [&]
            {
                const auto before = wordNow();
                editor.getHeaderStrip().randomizeClicked (1.0f);
                EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return wordNow() != before; }));
            },
            [&] { switchTo (0); }};
        const char* names[] = {"B", "rnd", "A"};
        for (size_t step = 0; step < 3; ++step)
        {
            steps[step]();
            // Before the page follows the word, the window draws what changed meanwhile; here every
            // panel's title bar, as a switch or a level in it would ask.
            for (auto* panel : page->getChildren())
                if (dynamic_cast<qs::gui::RoutingOverlay*> (panel) == nullptr)
                    panel->repaint (0, 0, panel->getWidth(), juce::jmin (panel->getHeight(), 30));
            shown.paintRepaintedAreas();
            tick();
            shown.paintRepaintedAreas();
            const auto whole = qs::test::renderComponent (*page);
            EXPECT_EQ (pixelsLeftBehind (shown.image, whole), "") << "after " << names[step];
            shown.image = whole;
        }
    }
    editor.removeFromDesktop();
}
