/*
 * Builds the editor's component tree, switches between its four tabs, fills their pages on demand
 * and takes it all apart again. A click on a tab label runs through mouseDown and selectTab, which
 * stores the choice in the processor, to setCurrentTab, which shows the page and, if its panels do
 * not exist yet, posts a message that creates them. Pages start out empty, and construction leaves
 * Tone and Post to chained messages. Posted work and the scale and theme listeners hold a
 * SafePointer, since the editor may be gone when they run.
 */
#include "gui/editor/QsEffectAudioProcessorEditor.h"

#include "gui/art/ArtModulationWatch.h"
#include "gui/editor/StartupUpdateCheck.h"

#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/OpenArea.h"
#include "gui/foundation/PerformanceMonitor.h"
#include "gui/foundation/Theme.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/voice/TunerComponent.h"
#include "processor/EffectContextFromProcessor.h"
#include "processor/QsEffectAudioProcessor.h"

#include <algorithm>
#include <array>

using Editor = QsEffectAudioProcessorEditor;

// The valid numbers have a gap, so a range test from 0 to 4 would be wrong: 3 must be refused.
// Callers use this on stored or outside numbers before they look up a page.
bool Editor::isValidTab (int tab) noexcept
{
    return tab == preTab || tab == toneTab || tab == postTab || tab == inputTab;
}

// The keys match the ones buildPages gives the pages, and setCurrentTab puts them into the tab
// strip's scope. A number that is no tab gives an empty string.
juce::String Editor::groupKeyOf (int tab)
{
    switch (tab)
    {
    case inputTab:
        return "input";
    case preTab:
        return "pre";
    case toneTab:
        return "tone";
    case postTab:
        return "post";
    default:
        return {};
    }
}

juce::String Editor::labelTextOf (int tab)
{
    switch (tab)
    {
    case inputTab:
        return "Input";
    case preTab:
        return "Pre";
    case toneTab:
        return "Tone";
    case postTab:
        return "Post";
    default:
        return {};
    }
}

// The order of the steps counts. The scale and fonts are set before any child measures text, the
// pages exist before the theme listener that repaints them is registered, and the stored tab is
// applied once there are pages to show.
Editor::QsEffectAudioProcessorEditor (QsEffectAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), artSource (p.sampleHistory)
{
    // 1. The initial scale, before anything is measured.
    const auto initialScale =
        computeInitialUiScale (processor.instanceSettings.uiScaleFactor, {0, 0, designWidth, designHeight});
    // The scale has a floor of one half: a computed 0.4 becomes 0.5, a computed 1.2 stays. The
    // fonts are invalidated after the change so that none made for the old scale is kept.
    lookAndFeel.uiScale = juce::jmax (initialScale, 0.5f);
    lookAndFeel.invalidateFonts();
    setLookAndFeel (&lookAndFeel);

    // 2, 3. Performance monitor and UI clock.
    auto& monitor = qs::perf::PerformanceMonitor::instance();
    monitor.setRootComponent (this);
    // The callback holds a plain pointer to this editor, so the destructor has to call
    // removeEditor before the parts that keepsAside compares are destroyed.
    qs::core::UiClock::instance().addEditor (*this, [this] (const juce::Component& top)
                                             { return keepsAside (top); });
    // This choice and the readouts below are registered under this editor's address and capture it
    // unguarded. The destructor hands the same address to removeTweaks, so a new entry should use
    // it as well.
    monitor.addDivisorChoice (
        this, "tormivex2", "editor (tooltip, meters, visualiser feed) runs at",
        [this] { return updateJob.getDivisor(); }, [this] (int divisor) { updateJob.setDivisor (divisor); });
    monitor.addReadout (this, "tormivex2", "audio cpu % (avg / peak)",
                        [this]
                        {
                            const auto figures = processor.getCpuMeter().read();
                            return juce::String (figures.meanPercent, 1) + " / " +
                                   juce::String (figures.peakPercent, 1);
                        });
    monitor.addReadout (this, "tormivex2", "audio block ms (avg / peak)",
                        [this]
                        {
                            const auto figures = processor.getCpuMeter().read();
                            return juce::String (figures.meanMs, 3) + " / " +
                                   juce::String (figures.peakMs, 3);
                        });
    monitor.addReadout (this, "tormivex2", "current tab", [this] { return juce::String (currentTab); });

    // 5, 6. The look and feel for the whole tree; the content holds every child.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    content.setOpaque (false);
    addAndMakeVisible (content);
    content.setSize (designWidth, designHeight);
    content.addAndMakeVisible (header);

    // 7. Tooltips.
    tooltipAreaLabel.setJustificationType (juce::Justification::centredLeft);
    tooltipAreaLabel.setColour (juce::Label::textColourId, lookAndFeel.textColour);
    tooltipAreaLabel.setEditable (false);
    tooltipAreaLabel.setVisible (false);
    desktopTooltip.setTooltipAreaLabel (&tooltipAreaLabel);
    // addChildComponent leaves the label hidden, unlike addAndMakeVisible.
    content.addChildComponent (tooltipAreaLabel);

    // 4, 7 to 11. The header and its commands.
    buildHeader();

    // The header's own strip for the global group: every action goes through a transition.
    auto& strip = header.randomizationStrip;
    header.attachRandomisation (&processor.randomizationController, &processor.randomizationManager);
    strip.modulationManager = &processor.modulationManager;
    strip.refreshScope();
    // The strip hands its action over instead of running it, so runRandomisationAction decides how
    // it is carried out. The action is moved and must not be used here afterwards.
    strip.setActionRunner ([this] (qs::qsRandomizationControlStrip::Action action)
                           { runRandomisationAction (std::move (action)); });
    strip.setOnRandomised ([this] (float amount) { onGlobalRandomised (amount); });
    strip.setOnInitialised ([this] { onGlobalInitialised(); });

    qs::SettingsManager::getInstance().addUIScaleFactorListener (
        this,
        [safe = juce::Component::SafePointer<Editor> (this)] (qs::SettingsManager::UIScaleFactor)
        {
            if (safe != nullptr)
                safe->applyUiScaleSetting();
        });

    // 12 to 14. Tab row.
    buildTabRow();
    // setSize calls resized() at once, while the pages, the bottom section and the art page are
    // still null. Layout code reached from there has to cope with that.
    setSize (designWidth, designHeight);

    // 15 to 18. Pages, bottom section, viewport.
    buildPages();

    // 19. Theme changes.
    qs::gui::Theme::current().setListener (this,
                                           [safe = juce::Component::SafePointer<Editor> (this)]
                                           {
                                               if (safe != nullptr)
                                                   safe->applyThemeChange();
                                           });
    callOutOverlay.setInterceptsMouseClicks (false, false);
    content.addChildComponent (callOutOverlay);
    modulationHost = std::make_unique<qs::gui::qsModulationModalHost> (this, &lookAndFeel, &callOutOverlay);
    modulationHost->undoGuard = &processor.snapshotManager.getUndoGuard();
    modulationHost->attach (&processor.parameters, &processor.modulationManager,
                            &processor.randomizationManager, &processor.randomizationController);
    modulationHost->hostContextMenuCallback =
        [safe = juce::Component::SafePointer<Editor> (this)] (const juce::String& id, juce::Point<int> point)
    {
        if (safe != nullptr)
            safe->showParameterContextMenu (safe->processor.parameters.getParameter (id), point);
    };
    setUpLooperOverlay();
    registerTypedWords();

    // 24. Resizing.
    setResizable (true, true);
    // The limits are half and twice the design size: 1453 x 946 gives 726 x 473 (726.5 rounded
    // down) and 2906 x 1892. The fixed aspect ratio, about 1.54, keeps width and height in step
    // while the user drags.
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio ((double)designWidth / (double)designHeight);
    setUiScale (lookAndFeel.uiScale);

    // 25. Deferred scale checks against the stored scale, as construction or a later deliberate
    // scale change (the standalone window's fit) left it.
    juce::Component::SafePointer<Editor> safe (this);
    // The stored scale is read when the message runs, not captured now, so a change made in
    // between counts. If the editor is deleted first, the SafePointer is null and nothing happens.
    juce::MessageManager::callAsync (
        [safe]
        {
            if (safe != nullptr)
                safe->fitToParentIfSmaller (safe->processor.instanceSettings.uiScaleFactor);
        });
    juce::Timer::callAfterDelay (200,
                                 [safe]
                                 {
                                     if (safe != nullptr)
                                         safe->fitToParentIfSmaller (
                                             safe->processor.instanceSettings.uiScaleFactor);
                                 });

    // 26. Tooltips as the instance left them.
    refreshTooltipsEnabled();

    // 27. The stored tab.
    const auto storedTab = processor.instanceSettings.selectedTab;
    // A stored number that is no tab, such as 3, falls back to Pre. The stored setting itself is
    // left as it was until the user picks another tab.
    currentTab = isValidTab (storedTab) ? storedTab : preTab;
    refreshTabLabelColours();
    // Called directly because selectTab returns early when the tab equals currentTab, which was
    // set just above; the page would then not be shown.
    setCurrentTab (currentTab);

    // 28. The update job, then Tone and Post, each a posted message after the other.
    juce::MessageManager::callAsync (
        [safe]
        {
            if (safe == nullptr)
                return;
            safe->updateJob.start (qs::gui::EditorUpdateJob::intervalMs, false);
            juce::MessageManager::callAsync (
                [safe]
                {
                    if (safe == nullptr)
                        return;
                    safe->populateTonePage();
                    juce::MessageManager::callAsync (
                        [safe]
                        {
                            if (safe != nullptr)
                                safe->populatePostPage();
                        });
                });
        });

    // 29. The automatic update check, when the user asks for it.
    qs::gui::StartupUpdateCheck::scheduleFor (*this);
}

void Editor::buildHeader()
{
    content.addAndMakeVisible (header);
    header.onThemeEditorRequested = [this] { openThemeEditor(); };
    header.onPerformanceMonitorRequested = [this] { openPerformanceMonitor(); };
    header.setTooltipWindow (&desktopTooltip);
    header.setGlobalModulationSource (&processor.modulationManager);
    header.attachToState (processor.parameters);
    // If the state has no such parameter, no attachment is made and the slider stays unbound.
    if (processor.parameters.getParameter ("inputGain") != nullptr)
        inputGainAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor.parameters, "inputGain", header.inputGainSlider);
    // These two callbacks capture the editor unguarded; the destructor sets them to null before it
    // finishes with the header.
    header.getInputLevelBeforeGain = [this] { return processor.getInputLevel(); };
    header.getInputLevelAfterGain = [this] { return processor.getInputLevelAfterGain(); };
    for (auto* slider :
         {&header.inputGainSlider, &header.rateSlider, &header.ratioSlider, &header.smoothSlider})
    {
        slider->randomizationManager = &processor.randomizationManager;
        qs::gui::publishRandomizableFlag (*slider, &processor.randomizationManager, slider->getParameterId());
    }

    // 8. The parameter context menus of the header's controls.
    installParameterContextMenus (header);
    header.setHostContextMenuCallback (
        [safe = juce::Component::SafePointer<Editor> (this)] (juce::String id, juce::Point<int> point)
        {
            if (safe != nullptr)
                safe->showParameterContextMenu (safe->processor.parameters.getParameter (id), point);
        });

    // 10. The settings panel shows the instance's settings.
    refreshHeaderSettings();
    header.addSettingsToggle (
        "Suspend Effects On Silence",
        "Suspend effects on silence: after 2 seconds with no sound going in and none coming out, the effects "
        "stop processing until sound comes back, which saves CPU. Reverb and delay tails ring out first, and "
        "the first sample of sound starts them again. Turn it off for a steady CPU load (live use), so the "
        "host's CPU meter shows what playing costs even in a pause. Saved with the project.",
        [this] { return isSuspendWhenSilent(); }, [this] (bool on) { setSuspendWhenSilent (on); });

    // 11. The handlers.
    connectHeaderCommands();
    connectPresetCommands();
    // The header took the user's tooltip mode from the settings store.
    setTooltipMode (header.tooltipMode);
}

void Editor::buildTabRow()
{
    for (size_t i = 0; i < tabLabels.size(); ++i)
    {
        // One index serves both arrays: tabLabels[0] stands for tabOrder[0], which is tab number 4
        // and gets the text "Input". mouseDown, getTabLabel and the colours rely on the same
        // pairing.
        auto& label = tabLabels[i];
        label.setText (labelTextOf (tabOrder[i]), juce::dontSendNotification);
        label.setFont (lookAndFeel.getScaledFont());
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setInterceptsMouseClicks (true, false);
        // Clicks on the label reach the editor's mouseDown with the label as eventComponent, which
        // is how the tab is found.
        label.addMouseListener (this, false);
        label.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        content.addAndMakeVisible (label);
    }
    refreshTabLabelColours();

    tabStrip.setCustomLookAndFeel (&lookAndFeel);
    tabStrip.barWidth = 81;
    tabStrip.setController (&processor.randomizationController);
    tabStrip.modulationManager = &processor.modulationManager;
    tabStrip.setOnRandomised ([this] (float amount) { onTabRandomised (amount); });
    tabStrip.setOnInitialised ([this] { onTabInitialised(); });
    content.addAndMakeVisible (tabStrip);

    // When the table has no such row, the selector stays null, so code that uses it must test for
    // that.
    if (const auto* row = qs::gui::findPanelRow ("snapshotSelector"))
        snapshotSelector = row->create (panelContext(), *row);
    if (snapshotSelector != nullptr)
        content.addAndMakeVisible (*snapshotSelector);
}

qs::gui::PanelContext Editor::panelContext()
{
    return {&lookAndFeel, qs::core::makeEffectContext (processor)};
}

void Editor::buildPages()
{
    const auto context = panelContext();
    // The pages are only shells here. Their panels come from createPanels in populatePage.
    inputPage = std::make_unique<qs::gui::EditorTabPage> (context, "page-input", "input");
    prePage = std::make_unique<qs::gui::EditorTabPage> (context, "page-pre", "pre");
    tonePage = std::make_unique<qs::gui::EditorTabPage> (context, "page-tone", "tone");
    postPage = std::make_unique<qs::gui::EditorTabPage> (context, "page-post", "post");
    for (auto* page : {inputPage.get(), prePage.get(), postPage.get()})
        page->onLayoutChanged = [this] { collectTabPanels(); };

    bottomSection = std::make_unique<qs::gui::EditorBottomSection> (context);

    // The art page, behind everything else of the content (every layout sends it to the back).
    artPage = std::make_unique<qs::gui::PageScrollingArt> (&lookAndFeel);
    artPage->wheelForwarder = [this] (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    { return forwardWheelToViewport (e, wheel); };
    artPage->onSettingsChangedByMouse = [this]
    {
        // There may be no settings window open, in which case there is nothing to refresh.
        if (auto* window = getFlowSettingsWindow())
            if (auto* panel = window->getPanel())
                panel->refreshFromSettings();
    };
    content.addAndMakeVisible (*artPage, 0);
    artPage->setProcessor (&processor);
    artPage->setAudioSource (&artSource);
    artPage->setSnapshotSource ([this] { return processor.snapshotManager.getCurrentSlot(); });
    {
        auto watch =
            std::make_unique<qs::gui::ParameterArtComponent::ModulationWatch> (processor.modulationManager);
        // The ids are set before the move, because watch is null after it.
        watch->setWatchedParameters (artPage->getWatchedParameterIds());
        artPage->setModulationWatch (std::move (watch));
    }
    // JUCE reports a rate of 0 until the host has prepared the processor. A value of 1000 or less
    // is not passed on, and the art keeps the rate it has.
    if (processor.getSampleRate() > 1000.0)
        artPage->setSampleRate (processor.getSampleRate());
    // The art is drawn over a picture of the editor's own background, so that a frame repaints
    // nothing behind the page, and only where no opaque panel covers it.
    artPage->setBackgroundPainter (
        [this] (juce::Graphics& g)
        {
            // Moves the origin so that the editor's own paint lands in art page coordinates. With
            // the art page at (0, 100) in the editor, the origin becomes (0, -100), and what the
            // editor paints at y = 100 appears at y = 0.
            g.setOrigin (-getLocalPoint (artPage.get(), juce::Point<int>()));
            paint (g);
        });
    artPage->setCoveredAreaProvider ([this] { return computeCoveredArtArea(); });
    artPage->requestRender();
    artPage->setVisible (processor.instanceSettings.parameterArtEnabled);

    content.addAndMakeVisible (viewport);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setOpaque (false);
    qs::gui::setDrawsNothingItself (viewport);
    // The viewport does not catch clicks itself but its children still do, so a click that hits
    // none of them can reach the art behind.
    viewport.setInterceptsMouseClicks (false, true);
    content.addAndMakeVisible (*bottomSection);
    // The bottom section is filled at once, not by a message, so later calls to
    // populateBottomSection return early.
    populateBottomSection();

    // 23. A first size until the first layout.
    for (auto* page : {inputPage.get(), prePage.get(), tonePage.get(), postPage.get()})
        page->setBounds (page->getX(), page->getY(), 0, 580);
}

bool Editor::keepsAside (const juce::Component& top) const
{
    // What the editor owns and takes off its window from time to time: the pages not shown, the
    // tuner while closed, the tooltip while it waits.
    const std::array<const juce::Component*, 10> parts{
        inputPage.get(), prePage.get(),          tonePage.get(), postPage.get(),     bottomSection.get(),
        artPage.get(),   snapshotSelector.get(), tuner.get(),    tunerOverlay.get(), &desktopTooltip};
    // The test is by address. Parts that do not exist yet, such as the tuner before its first use,
    // are null entries and cannot match, since top is a real object.
    return std::find (parts.begin(), parts.end(), &top) != parts.end();
}

// Users go before what they use: first the monitor, the clock, the modulation window and the
// timers, then the children and pages, and the look and feel is let go last. Keep a new part's
// release ahead of anything it points to.
Editor::~QsEffectAudioProcessorEditor()
{
    // 1. Monitor and clock.
    auto& monitor = qs::perf::PerformanceMonitor::instance();
    monitor.closeWindow();
    monitor.rootComponentDeleted (this);
    qs::core::UiClock::instance().removeEditor (*this);
    monitor.removeTweaks (this);

    // The modulator window closes before anything it points to goes.
    modulationHost.reset();

    // 2. A running update check ends before the editor goes.
    qs::gui::StartupUpdateCheck::joinRunningCheck();

    // 3. Clocked jobs and the typed words' key listener.
    updateJob.stopTimer();
    looperOverlay.stopTimer();
    typedWords.reset();

    // The flow settings window edits the art page's settings: it goes first.
    delete flowSettingsWindow.getComponent();

    // 4, 5. Children out, then the pages, the bottom section (its visualiser joins its thread)
    // and the art page (its worker stops and is joined).
    for (int i = content.getNumChildComponents(); --i >= 0;)
        content.removeChildComponent (i);
    // Takes the shown page out of the viewport before the page is deleted below.
    viewport.setViewedComponent (nullptr, false);
    for (auto* page : {inputPage.get(), prePage.get(), tonePage.get(), postPage.get()})
        qs::gui::clearLookAndFeelRecursively (page);
    qs::gui::clearLookAndFeelRecursively (bottomSection.get());
    bottomSection.reset();
    qs::gui::clearLookAndFeelRecursively (artPage.get());
    artPage.reset();
    inputPage.reset();
    prePage.reset();
    tonePage.reset();
    postPage.reset();
    qs::gui::clearLookAndFeelRecursively (snapshotSelector.get());
    snapshotSelector.reset();

    // 6, 7.
    juce::ImageCache::releaseUnusedImages();
    desktopTooltip.hideTip();
    // Another editor may have made its own look and feel the default since, and that one must
    // stay.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // 7. The theme editor goes with the editor; the tuner is taken off the editor first.
    delete themeEditorWindow.getComponent();
    // The overlay lets go of the tuner while both exist, and it is deleted before the tuner.
    if (tunerOverlay != nullptr)
        tunerOverlay->setContent (nullptr, 0, 0);
    qs::gui::clearLookAndFeelRecursively (tuner.get());
    qs::gui::clearLookAndFeelRecursively (tunerOverlay.get());
    tunerOverlay.reset();
    tuner.reset();

    // 8. Listeners.
    qs::SettingsManager::getInstance().uiScaleListeners.remove (this);
    qs::gui::Theme::current().removeListener (this);

    // 9. The header's callbacks refer to this editor.
    disconnectHeaderCommands();
    header.getInputLevelBeforeGain = nullptr;
    header.getInputLevelAfterGain = nullptr;
    // The attachment refers to the header's slider and the processor's parameter, so it goes while
    // both are alive.
    inputGainAttachment.reset();

    // 10. No child keeps the look and feel.
    qs::gui::clearLookAndFeelRecursively (&header);
    qs::gui::clearLookAndFeelRecursively (&tabStrip);
    for (auto& label : tabLabels)
        label.setLookAndFeel (nullptr);
    qs::gui::clearLookAndFeelRecursively (&content);
    desktopTooltip.setTooltipAreaLabel (nullptr);
    // Has to happen here: lookAndFeel is a member and is destroyed before the Component base,
    // which would otherwise still refer to it.
    setLookAndFeel (nullptr);
}

//==============================================================================
void Editor::mouseDown (const juce::MouseEvent& event)
{
    for (size_t i = 0; i < tabLabels.size(); ++i)
        if (event.eventComponent == &tabLabels[i])
        {
            selectTab (tabOrder[i]);
            return;
        }
}

// The user's way to change tabs, and the one that stores the choice. An invalid number or the
// current tab changes nothing. currentTab is set first because refreshTabLabelColours reads it.
void Editor::selectTab (int tab)
{
    if (!isValidTab (tab) || tab == currentTab)
        return;
    currentTab = tab;
    processor.instanceSettings.selectedTab = tab;
    refreshTabLabelColours();
    setCurrentTab (tab);
}

// Shows a tab without storing it or setting currentTab; callers do that beforehand.
void Editor::setCurrentTab (int tab)
{
    const juce::StringArray keys{groupKeyOf (tab)};
    // The strip's scope is rebuilt only when the group really changes.
    if (tabStrip.groupKeys != keys)
    {
        tabStrip.groupKeys = keys;
        tabStrip.refreshScope();
    }
    tabStrip.setVisible (true);

    for (int each : tabOrder)
        if (auto* page = getPage (each))
            page->setVisible (each == tab);

    auto* page = getPage (tab);
    if (page == nullptr)
        return;
    // The false keeps ownership with the unique_ptr members. With true, the viewport would delete
    // the page on the next tab change.
    viewport.setViewedComponent (page, false);
    // The viewport and its holder draw nothing over the art: only the page's own parts do.
    if (auto* holder = page->getParentComponent())
        qs::gui::setDrawsNothingItself (*holder);
    if (!page->isPopulated())
    {
        // The tab is captured by value, so the page asked for is built even if the user has moved
        // on by then. populatePage tests again, as the page may have been filled in the meantime.
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<Editor> (this), tab]
            {
                if (safe == nullptr)
                    return;
                safe->populatePage (tab);
                safe->collectTabPanels();
            });
    }
    else
    {
        collectTabPanels();
    }
    // The tab row's outline follows the current tab.
    if (artPage != nullptr)
        artPage->backgroundChanged();
}

void Editor::refreshTabLabelColours()
{
    for (size_t i = 0; i < tabLabels.size(); ++i)
        tabLabels[i].setColour (juce::Label::textColourId,
                                tabOrder[i] == currentTab ? lookAndFeel.fillColour : lookAndFeel.textColour);
}

juce::Label* Editor::getTabLabel (int tab)
{
    for (size_t i = 0; i < tabLabels.size(); ++i)
        if (tabOrder[i] == tab)
            return &tabLabels[i];
    return nullptr;
}

std::unique_ptr<qs::gui::EditorTabPage>& Editor::pageSlot (int tab)
{
    // as_const picks the const overload; without it the function would call itself without end.
    // The cast is allowed because this overload runs on a non-const editor.
    return const_cast<std::unique_ptr<qs::gui::EditorTabPage>&> (std::as_const (*this).pageSlot (tab));
}

// Any number other than Input, Tone and Post gives the Pre page, so 3 would too. getPage checks
// isValidTab first and turns such numbers into nullptr.
const std::unique_ptr<qs::gui::EditorTabPage>& Editor::pageSlot (int tab) const
{
    switch (tab)
    {
    case inputTab:
        return inputPage;
    case toneTab:
        return tonePage;
    case postTab:
        return postPage;
    default:
        return prePage;
    }
}

qs::gui::EditorTabPage* Editor::getPage (int tab) const
{
    return isValidTab (tab) ? pageSlot (tab).get() : nullptr;
}

bool Editor::isPagePopulated (int tab) const
{
    const auto* page = getPage (tab);
    return page != nullptr && page->isPopulated();
}

// Creates a page's panels once; later calls return early, so the posted messages and
// getRandomizationStrip may overlap in any order.
void Editor::populatePage (int tab)
{
    auto* page = getPage (tab);
    if (page == nullptr || page->isPopulated())
        return;
    // The panels must exist first: the modulation manager and the context menus are handed to what
    // is on the page at that moment.
    page->createPanels();
    // Every page's panels get the modulation manager, the Post page's as well: a compressor
    // reset also removes its modulation through it.
    page->setModulationManager (&processor.modulationManager);
    installParameterContextMenus (*page);
    page->setVisibleHeight (viewport.getHeight());
    page->setSize (getWidth(), viewport.getHeight());
}

void Editor::populateInputPage()
{
    populatePage (inputTab);
}

void Editor::populatePrePage()
{
    populatePage (preTab);
}

void Editor::populateTonePage()
{
    populatePage (toneTab);
}

void Editor::populatePostPage()
{
    populatePage (postTab);
}

void Editor::populateBottomSection()
{
    if (bottomSection == nullptr || bottomPopulated)
        return;
    bottomSection->populate();
    installParameterContextMenus (*bottomSection);
    // Set last, so that the flag stands for a section that is filled and has its context menus.
    bottomPopulated = true;
}

// Builds what is missing at once instead of waiting for the posted messages, which then find their
// pages done. The first call can therefore take noticeably longer than later ones.
qs::qsRandomizationControlStrip& Editor::getRandomizationStrip()
{
    populatePrePage();
    populateTonePage();
    populatePostPage();
    populateBottomSection();
    return header.randomizationStrip;
}

void Editor::applyThemeChange()
{
    // The look and feel takes the new colours first, since the tab labels copy theirs from it.
    // Those label colours are set explicitly, so sendLookAndFeelChange alone would leave the old
    // ones in place.
    lookAndFeel.applyTheme();
    refreshTabLabelColours();
    sendLookAndFeelChange();
    for (auto* page : {inputPage.get(), prePage.get(), tonePage.get(), postPage.get()})
        page->repaint();
    if (bottomSection != nullptr)
        bottomSection->repaint();
    collectTabPanels();
    // The art is drawn over a stored picture of the editor's background, which has to be renewed
    // for the new theme.
    if (artPage != nullptr)
        artPage->backgroundChanged();
    repaint();
}
