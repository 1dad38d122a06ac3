// What the header's buttons and its settings panel do in the editor: undo and redo, panic reset,
// copy and paste, the tuner and learn toggles, tooltips and the per-instance settings.
#include "gui/editor/QsEffectAudioProcessorEditor.h"

#include "processor/QsEffectAudioProcessor.h"
#include "state/ParameterTreeValues.h"

using Editor = QsEffectAudioProcessorEditor;

// The lambdas capture the bare editor pointer, so none of them may be called once the editor is
// gone; disconnectHeaderCommands empties them all. A callback added here needs its entry there
// too.
void Editor::connectHeaderCommands()
{
    header.onUndoClicked = [this] { undoLastChange(); };
    header.onRedoClicked = [this] { redoLastChange(); };
    header.onResetClicked = [this] { panicReset(); };
    header.onCopyClicked = [this] { copySettings(); };
    header.onPasteClicked = [this] { pasteSettings(); };
    header.onTunerClicked = [this] { toggleTuner(); };
    header.onLearnClicked = [this] { toggleInputLearn(); };
    header.onTooltipsToggled = [this] (bool on) { setTooltipsEnabled (on); };

    header.onParameterArtChanged = [this] (bool on) { setParameterArtEnabled (on); };
    header.onAdaaChanged = [this] (bool on) { setAdaaEnabled (on); };
    header.onLooperLargeIconsChanged = [this] (bool on) { setLooperLargeIcons (on); };
    header.onOversamplingChanged = [this] (int index) { setOversamplingFactor (index); };
    header.onDisplaySignalLevelsChanged = [this] (bool on) { setDisplaySignalLevels (on); };
    header.onCheckForUpdatesChanged = [this] (bool on) { setCheckForUpdatesOnStartup (on); };
    header.onLooperModeChanged = [this] (int mode) { setLooperMode (mode); };
    header.onTooltipModeChanged = [this] (int mode) { setTooltipMode (mode); };
}

void Editor::disconnectHeaderCommands()
{
    // There is one loop per signature, bool, int and no argument, because a braced list of
    // pointers needs a single std::function type. The lists also hold callbacks that
    // connectHeaderCommands does not set, such as the preset and randomisation ones, so nothing
    // assigned elsewhere to those outlives this call.
    for (auto* callback :
         {&header.onParameterArtChanged, &header.onAdaaChanged, &header.onLooperLargeIconsChanged,
          &header.onDisplaySignalLevelsChanged, &header.onCheckForUpdatesChanged, &header.onTooltipsToggled})
        *callback = nullptr;
    for (auto* callback :
         {&header.onOversamplingChanged, &header.onLooperModeChanged, &header.onTooltipModeChanged})
        *callback = nullptr;
    for (auto* callback :
         {&header.onSaveRandomizableState, &header.onLoadRandomizableState, &header.onResetRandomizableState,
          &header.onUndoClicked, &header.onRedoClicked, &header.onResetClicked, &header.onCopyClicked,
          &header.onPasteClicked, &header.onTunerClicked, &header.onLearnClicked, &header.onLoadPresetClicked,
          &header.onSavePresetClicked, &header.onPreviousPresetClicked, &header.onNextPresetClicked,
          &header.onThemeEditorRequested, &header.onPerformanceMonitorRequested})
        *callback = nullptr;
}

// Pushes the stored state into the header's controls. The values come from three places: most from
// this instance's settings, the update check from the shared SettingsManager, and the looper icon
// size from a parameter, which is skipped when it does not exist.
void Editor::refreshHeaderSettings()
{
    const auto& settings = processor.instanceSettings;
    header.setParameterArtEnabled (settings.parameterArtEnabled);
    header.setAdaaEnabled (settings.isAdaaEnabled());
    header.setOversamplingFactor (settings.getOversamplingFactor());
    header.setDisplaySignalLevels (settings.getDisplaySignalLevels());
    header.setCheckForUpdatesOnStartup (qs::SettingsManager::getInstance().getCheckForUpdatesOnStartup());
    header.setLooperMode (settings.getLooperMode());
    if (auto* icons = processor.parameters.getParameter ("looperDisplayLargeIcons"))
        header.setLooperLargeIcons (icons->getValue() > 0.5f);
    if (artPage != nullptr)
        artPage->setVisible (settings.parameterArtEnabled);
}

void Editor::undoLastChange()
{
    // Without an undo manager there is nothing to flush or undo, so the header's buttons are left
    // as they are.
    auto* undo = processor.parameters.undoManager;
    if (undo == nullptr)
        return;
    // Copying the state flushes every changed parameter into the tree, so a knob turned a moment
    // ago is part of the transaction that is undone.
    juce::ignoreUnused (processor.parameters.copyState());
    // Closes the transaction that now holds the flushed values, so that whatever is changed after
    // the undo is not joined to it.
    undo->beginNewTransaction();
    if (processor.snapshotManager.getUndoGuard().undo())
        qs::core::syncTreeValuesFromParameters (processor.parameters);
    showUndoAvailability();
}

void Editor::redoLastChange()
{
    // Unlike undo, this does not flush the parameters first: a flushed change would be a new
    // undoable action, and recording one makes JUCE's UndoManager drop what could still be redone.
    if (processor.snapshotManager.getUndoGuard().redo())
        qs::core::syncTreeValuesFromParameters (processor.parameters);
    showUndoAvailability();
}

void Editor::showUndoAvailability()
{
    // An editor in a hidden window draws nothing; the next tick once it shows again catches up.
    for (const auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return;
    const auto& guard = processor.snapshotManager.getUndoGuard();
    header.showUndoAvailability (guard.canUndo(), guard.canRedo());
}

void Editor::panicReset()
{
    // A press while a transition is running is ignored, so resets do not pile up.
    if (processor.isTransitionRunning())
        return;
    // The reset is handed to the transition as a callback and may run after this method has
    // returned. The SafePointer turns null if the editor is deleted before then, and the reset is
    // then left out.
    processor.startTransition (
        [safe = juce::Component::SafePointer<Editor> (this)]
        {
            if (safe != nullptr)
                safe->processor.requestDspReset();
        });
}

void Editor::copySettings()
{
    processor.snapshotManager.storeCompareSound();
}

void Editor::pasteSettings()
{
    if (!processor.snapshotManager.hasCompareSound())
        return;
    // The recall changes the sound behind the pages, so the pre, tone and post pages and the
    // bottom section are repainted, each only if it exists.
    processor.snapshotManager.recallCompareSound();
    for (int tab : {preTab, toneTab, postTab})
        if (auto* page = getPage (tab))
            page->repaint();
    if (bottomSection != nullptr)
        bottomSection->repaint();
}

void Editor::toggleTuner()
{
    auto* enabled = processor.parameters.getParameter ("tunerEnabled");
    if (header.tunerButton.getToggleState())
    {
        // The button's toggle state has already changed when this runs, so it says what is wanted.
        // The parameter has to be raised along with the opening: EditorUpdateJob::followTuner
        // closes a showing tuner whenever tunerEnabled is at 0.5 or below. It is left alone when
        // already on, which spares the host a needless change.
        openTuner();
        if (enabled != nullptr && !(enabled->getValue() > 0.5f))
            enabled->setValueNotifyingHost (1.0f);
    }
    else
    {
        closeTuner();
    }
}

void Editor::toggleInputLearn()
{
    // The processor's flag decides, not the button, because a learn can also end by itself in
    // EditorUpdateJob::followInputLearn. Progress is set here at once rather than at the next
    // tick.
    if (processor.levelLearnActive.load())
    {
        processor.cancelInputLevelLearn();
        header.setLearnProgress (false, 0.0f);
    }
    else
    {
        processor.startInputLevelLearn();
        header.setLearnProgress (true, 0.0f);
    }
}

void Editor::setTooltipsEnabled (bool on)
{
    // Only stores the choice; refreshTooltipsEnabled reads it back and applies it to the button
    // and the tooltip window.
    processor.editorViewProperties.set ("tooltipsEnabled", on);
}

void Editor::refreshTooltipsEnabled()
{
    // A missing property counts as on. The button is set without a notification, so showing the
    // stored state does not come back as a click, and a tip already on screen is taken down when
    // tooltips are off.
    const bool on = (bool)processor.editorViewProperties.get ("tooltipsEnabled", true);
    header.tooltipsButton.setToggleState (on, juce::dontSendNotification);
    desktopTooltip.enabled = on;
    if (!on)
        desktopTooltip.hideTip();
}

void Editor::setParameterArtEnabled (bool on)
{
    processor.instanceSettings.parameterArtEnabled = on;
    if (artPage != nullptr)
        artPage->setVisible (on);
}

void Editor::setAdaaEnabled (bool on)
{
    processor.instanceSettings.setAdaaEnabled (on);
}

void Editor::setLooperLargeIcons (bool on)
{
    // The host-facing value is normalised, so on and off are 1 and 0; refreshHeaderSettings reads
    // it back with a threshold of 0.5.
    if (auto* parameter = processor.parameters.getParameter ("looperDisplayLargeIcons"))
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

void Editor::setOversamplingFactor (int index)
{
    // Limited to 0..4 (off to 16x); the saturator takes a new factor at its next block and the
    // latency is reported again.
    processor.instanceSettings.setOversamplingFactor (juce::jlimit (0, 4, index));
}

void Editor::setDisplaySignalLevels (bool on)
{
    processor.setDisplaySignalLevels (on);
}

void Editor::setCheckForUpdatesOnStartup (bool on)
{
    qs::SettingsManager::getInstance().setCheckForUpdatesOnStartup (on);
}

void Editor::setLooperMode (int mode)
{
    processor.setLooperMode (mode);
}

bool Editor::isSuspendWhenSilent() const
{
    return processor.instanceSettings.suspendEffectsOnSilence.load();
}

void Editor::setSuspendWhenSilent (bool on)
{
    processor.instanceSettings.suspendEffectsOnSilence.store (on);
}

void Editor::applyUiScaleSetting()
{
    // A negative factor stands for no usable choice and becomes 1.0, while any other is passed on
    // unchanged: -1 gives 1.0, 1.5 stays 1.5.
    const auto factor =
        qs::gui::scaleFactorForChoice ((int)qs::SettingsManager::getInstance().getUIScaleFactor());
    setUiScale (factor < 0.0f ? 1.0f : factor);
}
