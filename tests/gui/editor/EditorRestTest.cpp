// An editor that cannot be seen schedules no work: the UI clock's jobs rest and the clock only
// looks every so often whether one has work again, the visualiser's renderer sleeps; shown
// again, the art draws and the clock ticks as before.
#include <gtest/gtest.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/foundation/UiClock.h"
#include "gui/visualiser/VisualizerComponent.h"
#include "processor/ProcessorTestRig.h"
#include "support/LargeDisplay.h"
#include "support/MessageLoop.h"

// Linux only for now: not looked into under Wine, like the hidden-editor repaint check.
#if !defined(_WIN32)
namespace
{
// A job of our own, like every panel's meter job.
struct CountingPanel : juce::Component, qs::core::ClockedTimer
{
    void timerCallback() override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (EditorRest, AHiddenEditorRunsNoClockedJobAndItsRendererSleeps)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    qs::test::LargeDisplay display;
    qs::test::ProcessorRig rig;
    QsEffectAudioProcessorEditor editor (*rig);
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (editor.getCurrentTab()); }));
    auto& clock = qs::core::UiClock::instance();
    auto* art = editor.getArtPage();
    ASSERT_NE (art, nullptr);
    const auto framesBefore = art->getRenderedFrameCount();
    ASSERT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return art->getRenderedFrameCount() >= framesBefore + 2; }));
    EXPECT_FALSE (clock.isResting());

    // A job of our own in the editor's content.
    CountingPanel panel;
    panel.setBounds (0, 0, 10, 10);
    editor.getContent().addAndMakeVisible (panel);
    panel.startTimerHz (30);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return panel.calls >= 2; }));

    editor.setVisible (false);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return clock.isResting(); }));
    EXPECT_EQ (clock.getDriverInterval(), qs::core::UiClock::restProbeMs);
    // Frames asked for before the hide are still finished; counting starts once the worker is idle.
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return !art->isWorkerBusy(); }));
    const auto calls = panel.calls;
    const auto frames = art->getRenderedFrameCount();
    const auto ticks = clock.getTickCount();
    // Three probes of the resting clock: no job runs, nothing is drawn.
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return clock.getTickCount() >= ticks + 3; }));
    EXPECT_TRUE (clock.isResting());
    EXPECT_EQ (panel.calls, calls);
    EXPECT_EQ (art->getRenderedFrameCount(), frames);
    auto* visualiser = editor.getBottomSection()->getVisualiser();
    ASSERT_NE (visualiser, nullptr);
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return visualiser->isRenderThreadAsleep(); }));

    editor.setVisible (true);
    EXPECT_TRUE (qs::test::pumpMessagesUntil (
        [&] { return !clock.isResting() && panel.calls > calls && art->getRenderedFrameCount() > frames; }));
    panel.stopTimer();
    editor.getContent().removeChildComponent (&panel);
    editor.removeFromDesktop();
}

// Two plug-in instances' editors in one host, one hidden: the hidden one's jobs rest, those on the
// pages it keeps aside too, while the shown one's run, whichever of the two was opened last.
TEST (EditorRest, OfTwoEditorsTheHiddenOnesJobsRestAndTheShownOnesRun)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    auto& clock = qs::core::UiClock::instance();
    for (const bool hideTheLastOpened : {false, true})
    {
        SCOPED_TRACE (hideTheLastOpened ? "the editor opened last hidden" : "the editor opened first hidden");
        qs::test::LargeDisplay display;
        qs::test::ProcessorRig firstRig, secondRig;
        QsEffectAudioProcessorEditor first (*firstRig);
        QsEffectAudioProcessorEditor second (*secondRig);
        // A job on a page each editor keeps aside, and one on each editor's window.
        CountingPanel firstAside, secondAside, firstShown, secondShown;
        for (auto* editor : {&first, &second})
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
            ASSERT_TRUE (qs::test::pumpMessagesUntil (
                [&] { return editor->isPagePopulated (editor->getCurrentTab()); }));
        }
        const int asideTab = QsEffectAudioProcessorEditor::inputTab;
        ASSERT_NE (first.getCurrentTab(), asideTab);
        ASSERT_EQ (first.getPage (asideTab)->getPeer(), nullptr);
        first.getPage (asideTab)->addAndMakeVisible (firstAside);
        second.getPage (asideTab)->addAndMakeVisible (secondAside);
        first.getContent().addAndMakeVisible (firstShown);
        second.getContent().addAndMakeVisible (secondShown);
        for (auto* panel : {&firstAside, &secondAside, &firstShown, &secondShown})
        {
            panel->setBounds (0, 0, 10, 10);
            panel->startTimerHz (30);
        }
        ASSERT_TRUE (qs::test::pumpMessagesUntil (
            [&]
            {
                return firstAside.calls >= 2 && secondAside.calls >= 2 && firstShown.calls >= 2 &&
                       secondShown.calls >= 2;
            }));

        auto& hidden = hideTheLastOpened ? second : first;
        auto& hiddenAside = hideTheLastOpened ? secondAside : firstAside;
        auto& hiddenShown = hideTheLastOpened ? secondShown : firstShown;
        auto& shownAside = hideTheLastOpened ? firstAside : secondAside;
        auto& shownShown = hideTheLastOpened ? firstShown : secondShown;
        auto* hiddenArt = hidden.getArtPage();
        hidden.setVisible (false);
        ASSERT_TRUE (qs::test::pumpMessagesUntil (
            [&] { return clock.componentRests (hiddenAside) && clock.componentRests (hiddenShown); }));
        ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return !hiddenArt->isWorkerBusy(); }));
        const int asideCalls = hiddenAside.calls, shownCalls = hiddenShown.calls;
        const auto hiddenFrames = hiddenArt->getRenderedFrameCount();
        const int shownAsideFrom = shownAside.calls, shownShownFrom = shownShown.calls;
        EXPECT_TRUE (qs::test::pumpMessagesUntil (
            [&]
            { return shownAside.calls >= shownAsideFrom + 10 && shownShown.calls >= shownShownFrom + 10; }));
        EXPECT_EQ (hiddenAside.calls, asideCalls);
        EXPECT_EQ (hiddenShown.calls, shownCalls);
        EXPECT_EQ (hiddenArt->getRenderedFrameCount(), hiddenFrames);
        EXPECT_FALSE (clock.isResting());

        hidden.setVisible (true);
        EXPECT_TRUE (qs::test::pumpMessagesUntil (
            [&] { return hiddenAside.calls > asideCalls && hiddenShown.calls > shownCalls; }));
        for (auto* panel : {&firstAside, &secondAside, &firstShown, &secondShown})
        {
            panel->stopTimer();
            if (auto* parent = panel->getParentComponent())
                parent->removeChildComponent (panel);
        }
        first.removeFromDesktop();
        second.removeFromDesktop();
    }
}
#endif
