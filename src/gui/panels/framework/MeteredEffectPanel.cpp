/*
 * Common base for effect panels with a title frame, an enable switch, a randomisation strip and
 * input and output meters. The constructor builds the fixed parts, finishConstruction adds the
 * control rows and starts the timer, and bindEffect connects an effect and its parameters, which
 * can be repeated for another effect. The timer then moves levels from the effect to the meters
 * until releaseBindings stops it.
 */
#include "gui/panels/framework/MeteredEffectPanel.h"

#include "dsp/core/EffectBase.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/qsRandomizationController.h"
#include "state/SettingsManager.h"

namespace qs::gui
{
MeteredEffectPanel::MeteredEffectPanel (qsCustomLookAndFeel* lookAndFeelToUse,
                                        const juce::String& defaultEffectId,
                                        const juce::String& enableTooltip, int widthUnits,
                                        const juce::String& initialPrefix)
    : laf (lookAndFeelToUse), defaultId (defaultEffectId), widthInUnits (widthUnits), prefix (initialPrefix)
{
    frame.setText (defaultId);
    frame.setTextLabelPosition (juce::Justification::centred);
    // The frame covers the whole panel and is only drawn; clicks on it fall through to the panel.
    frame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (frame);

    addAndMakeVisible (enableButton);
    enableButton.setToggleState (false, juce::dontSendNotification);
    enableButton.setTooltip (enableTooltip);
    // The veil follows the switch at once.
    enableButton.onClick = [this] { repaint(); };

    addAndMakeVisible (strip);
    strip.setCustomLookAndFeel (laf);
    strip.groupKeys = {getGroupKey()};
    strip.refreshScope();
}

MeteredEffectPanel::~MeteredEffectPanel()
{
    // Panels release in their own destructors, while their controls still exist.
    jassert (!isTimerRunning());
    releaseBindings();
}

void MeteredEffectPanel::finishConstruction()
{
    std::vector<ControlRow> rows{ControlRow::enableSwitch (enableButton, enableButton.getTooltip())};
    for (auto& row : getControlTable())
        rows.push_back (std::move (row));
    binding.setRows (std::move (rows));
    binding.setUp (this);
    enableButton.setToggleState (false, juce::dontSendNotification);

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    const Scaled scaled (laf);
    // Comes after the rows and meters are in place, because changing the size runs resized, which
    // lays them out.
    setSize (scaled ((float)widthInUnits), scaled (135.0f));
    start (33, false);
}

// Called from a panel's own destructor and again from the base destructor, so each step has to
// tolerate a second run.
void MeteredEffectPanel::releaseBindings()
{
    stopTimer();
    binding.release();
}

juce::StringArray MeteredEffectPanel::bindEffect (qs::dsp::EffectBase* effectToShow,
                                                  juce::AudioProcessorValueTreeState* treeToUse,
                                                  const juce::String& newPrefix)
{
    // The old binding goes before effect, tree and prefix change, so it is never active beside the
    // new values.
    binding.release();
    effect = effectToShow;
    tree = treeToUse;
    prefix = newPrefix;
    strip.groupKeys = {getGroupKey()};
    strip.refreshScope();

    // A strip action fades the effect out and back in around the jump.
    strip.setActionRunner (
        [this] (qs::qsRandomizationControlStrip::Action action)
        {
            // The effect is read when the action runs, not when the runner is set. The request is
            // stored before the action changes anything.
            if (effect != nullptr)
                effect->enableFade.restartRequested.store (true);
            if (action)
                action();
        });

    if (tree == nullptr)
        return {};
    return binding.bind (*tree, prefix);
}

void MeteredEffectPanel::randomise()
{
    if (randomizationController != nullptr)
        randomizationController->randomize ({getGroupKey()}, 1.0f);
}

void MeteredEffectPanel::refreshFromParameters()
{
    if (tree != nullptr)
        binding.resetToDefaults();
}

juce::StringArray MeteredEffectPanel::getRandomisationGroups() const
{
    return withOwnGroup ({"global", getGroupKey()});
}

void MeteredEffectPanel::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    RandomizableEffectComponent::attach (manager, controller);
    if (manager == nullptr || controller == nullptr)
        return;
    strip.setController (controller);
    // Controls join randomisation only when a tree is already bound, so bindEffect has to come
    // before attach for them to be included.
    if (tree != nullptr)
        binding.attachRandomisation (*manager, *controller, getRandomisationGroups(),
                                     withOwnGroup ({"global"}));
    strip.groupKeys = {getGroupKey()};
    strip.refreshScope();
}

void MeteredEffectPanel::applyTextBoxStyle()
{
    binding.applyTextBoxStyle (Scaled (laf).scale());
}

void MeteredEffectPanel::paintOverChildren (juce::Graphics& g)
{
    if (laf == nullptr)
        return;
    // Switched off, the whole panel is veiled; switched on, only single controls may be dimmed.
    if (!enableButton.getToggleState())
        laf->drawDisabledOverlay (g, getLocalBounds());
    else
        paintDimmedControls (g, *laf);
}

void MeteredEffectPanel::resized()
{
    // A slot too narrow for the strip and the title takes the strip's one-square form.
    strip.compact = false;
    frame.setBounds (getLocalBounds());
    if (laf != nullptr)
    {
        const auto title = laf->getTitleBounds (frame);
        const auto full = panelSchemeLayout (
            Scaled (laf), getLocalBounds(), {strip.getPreferredWidth(), strip.getPreferredHeight()})["strip"];
        // Measured with the full strip first, which is why compact is reset above. At scale 1, a
        // strip ending at 60 and a title starting at 62 give 64 > 62, so the strip turns compact
        // and the layout below is computed again with its new preferred size.
        strip.compact = !title.isEmpty() && full.getRight() + Scaled (laf) (4.0f) > title.getX();
    }
    const auto b = panelSchemeLayout (Scaled (laf), getLocalBounds(),
                                      {strip.getPreferredWidth(), strip.getPreferredHeight()});
    frame.setBounds (b["frame"]);
    enableButton.setBounds (b["enable"]);
    strip.setBounds (b["strip"]);
    inputMeter.setBounds (b["inputMeter"]);
    outputMeter.setBounds (b["outputMeter"]);
    layoutControls (Scaled (laf));
}

void MeteredEffectPanel::timerCallback()
{
    if (effect == nullptr)
        return;
    const bool shown = qs::SettingsManager::getInstance().getDisplaySignalLevels();
    // The effect is told whether levels are wanted, so the flag follows the user's setting on each
    // tick even while the meters are hidden.
    effect->meteringEnabled.store (shown, std::memory_order_relaxed);
    inputMeter.setVisible (shown);
    outputMeter.setVisible (shown);
    if (shown)
    {
        const bool on = effect->enableFade.enabled.load (std::memory_order_relaxed);
        inputMeter.setLevelDb (scheme::meterLevelDb (effect->inputPeak, on));
        outputMeter.setLevelDb (scheme::meterLevelDb (effect->outputPeak, on));
    }
    effectTicked();
}
} // namespace qs::gui
