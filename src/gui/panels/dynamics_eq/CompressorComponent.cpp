/*
 * Edits a four-stage compressor through one set of band controls that is rebound to whichever band
 * is shown. Two members steer it: mode (1 for multiband, otherwise simple) and shownBand (0 to 3,
 * 3 being the master). Changes of either end in bindBandControls, which moves the bindings and the
 * solo attachment to the new band. attachToState comes before attach, whose strip keys use the id
 * prefix. Whole-effect randomising and resetting go through the controller when there is one, and
 * a timer feeds the meters from the audio stages.
 */
#include "gui/panels/dynamics_eq/CompressorComponent.h"

#include "BinaryData.h"
#include "dsp/dynamics_eq/MultibandCompressor.h"
#include "gui/foundation/HpLpControl.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/dynamics_eq/CompressorAdvancedPanel.h"
#include "gui/panels/dynamics_eq/CompressorBands.h"
#include "gui/panels/dynamics_eq/CompressorLayouts.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "state/SettingsManager.h"

namespace qs::gui
{
namespace bands = compressor_bands;

CompressorComponent::CompressorComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : MeteredEffectPanel (lookAndFeelToUse, "compressor", "Enable/disable compressor", 570),
      advancedHost (*this, lookAndFeelToUse, qs::qsExpandablePanelHost::below)
{
    crossoverSlider.suffix = " Hz";
    crossoverSlider.decimals = 0;
    crossoverSlider.setValueFormatter (qs::HpLpControl::formatFrequency);
    finishConstruction();

    // Ignored while attachToState is binding, because a button update at that point is not a
    // user's choice; attachToState reads the mode from the parameter itself afterwards.
    multibandButton.onClick = [this]
    {
        if (!attaching)
            setMultibandMode (multibandButton.getToggleState() ? 1 : 0);
    };
    enableButton.onClick = [this] { updateEnabledState(); };

    gearButton.setSvg (juce::String::fromUTF8 (BinaryData::GearIcon_svg, BinaryData::GearIcon_svgSize));
    if (laf != nullptr)
    {
        gearButton.normalColour = laf->textColour;
        gearButton.highlightColour = laf->randomizableColour;
    }
    gearButton.setTooltip ("Advanced settings");
    gearButton.onClick = [this] { toggleAdvancedPanel(); };
    addAndMakeVisible (gearButton);

    // Item ids are index + 1 because a ComboBox uses id 0 for "nothing selected"; onChange below
    // subtracts the 1 again and drops id 0.
    for (int i = 0; i < bands::numBands; ++i)
        bandBox.addItem (bands::names[(size_t)i], i + 1);
    bandBox.setSelectedId (bands::masterBand + 1, juce::dontSendNotification);
    bandBox.setTooltip ("Select band to edit");
    bandBox.onChange = [this]
    {
        if (const auto id = bandBox.getSelectedId(); id > 0)
            selectBand (id - 1);
    };
    addAndMakeVisible (bandBox);

    soloButton.setClickingTogglesState (true);
    soloButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    soloButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    soloButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    if (laf != nullptr)
    {
        soloButton.setColour (juce::TextButton::textColourOffId,
                              laf->textColour.withAlpha ((juce::uint8)140));
        soloButton.setColour (juce::TextButton::textColourOnId, laf->fillColour);
    }
    soloButton.setTooltip ("Solo this band (isolate it; other bands muted)");
    soloButton.onClick = [this] { onSoloClicked(); };
    // Added hidden, unlike the other controls: it appears only in multiband mode with a split band
    // shown.
    addChildComponent (soloButton);

    addAndMakeVisible (bandStrip);
    bandStrip.setCustomLookAndFeel (laf);

    autoLabel.setJustificationType (juce::Justification::centredRight);
    autoLabel.setBorderSize ({1, 1, 1, 2});
    // Lets clicks pass through the label to whatever lies beneath it.
    autoLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (autoLabel);

    updateModeDimming();
    resized();
}

CompressorComponent::~CompressorComponent()
{
    // Teardown runs from the outside in: first the timer, then the hook whose callbacks capture
    // this, then the attachments that refer to member controls, and last the open advanced panel
    // and the strip's look and feel.
    stopTimer();
    if (randomizationController != nullptr && groupHookId != 0)
        randomizationController->removeGroupHook (groupHookId);
    soloAttachment.reset();
    releaseBindings();
    advancedHost.closeNow();
    bandStrip.setCustomLookAndFeel (nullptr);
}

std::vector<ControlRow> CompressorComponent::getControlTable()
{
    const TextBox box{70, 20};
    // The ids below follow shownBand at the moment of the call and carry no effect prefix. Later
    // band changes go through bindBandControls, which rebinds the existing rows, so a new band row
    // here also needs an entry in bandControls.
    const juce::String band = bands::names[(size_t)shownBand];
    return {
        ControlRow::toggle (multibandButton, "Mode", "multiband",
                            "Enable multiband: Low/Mid/High bands before the master compressor"),
        ControlRow::rangeKnob (
            crossoverSlider, "LowMidSplit", "MidHighSplit", "Crossover",
            "Crossover frequencies (Low/Mid and Mid/High splits).\nGrayed out in Simple mode."),
        ControlRow::rotary (thresholdSlider, band + "Threshold", "Thresh",
                            "Threshold level above which compression is applied (-64 to 0 dB)", box),
        ControlRow::rotary (ratioSlider, band + "Ratio", "Ratio", "Compression ratio (1:1 to 20:1)", box),
        ControlRow::rotary (attackSlider, band + "Attack", "Attack",
                            "Attack time - how quickly compression is applied (0.1 to 100 ms)", box),
        ControlRow::rotary (releaseSlider, band + "Release", "Release",
                            "Release time - how quickly compression is released (10 to 1000 ms)", box),
        ControlRow::rotary (makeupSlider, band + "Makeup", "Makeup",
                            "Makeup gain to compensate for compression (-96 to 64 dB)", box),
        ControlRow::toggle (autoAttackButton, band + "AutoAttack", "attack",
                            "Automatically adapt attack time to input signal"),
        ControlRow::toggle (programReleaseButton, band + "ProgramRelease", "release",
                            "Program-dependent release - adapts to signal dynamics"),
        ControlRow::toggle (autoMakeupButton, band + "AutoMakeup", "makeup",
                            "Automatically adjust makeup gain"),
    };
}

std::array<CompressorComponent::BandControl, 8> CompressorComponent::bandControls()
{
    // Pairs each per-band control with its suffix. These are five of the eleven continuous
    // suffixes and all three switches; the other six belong to the advanced panel. A control left
    // out here would stay bound to its old band when the band changes.
    return {{{&thresholdSlider, "Threshold"},
             {&ratioSlider, "Ratio"},
             {&attackSlider, "Attack"},
             {&releaseSlider, "Release"},
             {&makeupSlider, "Makeup"},
             {&autoMakeupButton, "AutoMakeup"},
             {&autoAttackButton, "AutoAttack"},
             {&programReleaseButton, "ProgramRelease"}}};
}

juce::String CompressorComponent::bandPrefix (int band) const
{
    // The clamp keeps the array access valid: -1 gives the Low prefix and 7 the Master one.
    return prefix + bands::names[(size_t)juce::jlimit (0, bands::masterBand, band)];
}

juce::StringArray CompressorComponent::attachToState (qs::dsp::MultibandCompressor* compressorToShow,
                                                      juce::AudioProcessorValueTreeState* state,
                                                      const juce::String& idPrefix)
{
    compressor = compressorToShow;
    // Start from the master in simple mode, so that state from an earlier binding does not leak
    // into this one. The saved mode is read further down, once the tree is bound.
    shownBand = bands::masterBand;
    mode = 0;
    juce::StringArray missing;
    {
        // Raises the attaching flag for this scope only; the setter restores it on every way out.
        const juce::ScopedValueSetter<bool> quiet (attaching, true);
        missing = bindEffect (compressorToShow, state, idPrefix);
    }

    // Both strips fade all four stages to their dry input and back around their jumps.
    const auto runner = [this] (qs::qsRandomizationControlStrip::Action action)
    {
        // The fade is requested before the action changes any parameter. Without a compressor the
        // action still runs, just without a fade.
        if (compressor != nullptr)
            compressor->requestFadeRestart();
        if (action)
            action();
    };
    strip.setActionRunner (runner);
    bandStrip.setActionRunner (runner);
    bandStrip.setOnRandomised (
        [this] (float amount)
        {
            if (tree != nullptr)
            {
                juce::Random random;
                // The band is looked up when the strip is used, not when the callback is set, so
                // it follows later changes of shownBand.
                bands::randomiseBand (*tree, randomizationManager, bandPrefix (shownBand), amount, random);
            }
        });
    bandStrip.setOnInitialised (
        [this]
        {
            if (tree != nullptr)
                bands::Resetter{*tree, randomizationController, modulationManager}.initialiseBand (
                    bandPrefix (shownBand));
        });

    if (tree != nullptr)
        if (auto* parameter = tree->getParameter (prefix + "Mode"))
            mode = parameter->convertFrom0to1 (parameter->getValue()) >= 0.5f ? 1 : 0;

    // Runs after mode is known, because mode decides about the solo attachment. Even with
    // multiband saved, the panel opens on Master, which has no solo, so the button is hidden
    // below.
    bindBandControls (bands::masterBand);
    bandBox.setSelectedId (bands::masterBand + 1, juce::dontSendNotification);
    soloButton.setVisible (false);
    updateModeDimming();
    updateEnabledState();
    return missing;
}

void CompressorComponent::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    MeteredEffectPanel::attach (manager, controller);
    if (manager == nullptr || controller == nullptr)
        return;
    bandStrip.setController (controller);
    // Id 0 means no hook. Dropping the earlier one keeps a repeated attach from leaving two hooks
    // that would each randomise the bands.
    if (groupHookId != 0)
        controller->removeGroupHook (groupHookId);
    // Hands the controller three callbacks: whether the panel is bound, how to randomise all bands
    // and how to reset them. They capture this, so the destructor has to remove the hook.
    groupHookId = controller->addGroupHook (
        getRandomisationGroups(), [this] { return tree != nullptr; },
        [this] (float amount) { randomiseAllBands (amount); }, [this] { initialiseAllBands(); });
    bandStrip.groupKeys = {bandPrefix (shownBand)};
    bandStrip.refreshScope();
}

void CompressorComponent::randomise()
{
    if (tree == nullptr)
        return;
    // With a controller the run is left to it, and attach has given it randomiseAllBands as a
    // hook; without one the bands are randomised directly at full amount.
    if (randomizationController != nullptr)
        randomizationController->randomize ({getGroupKey()}, 1.0f);
    else
        randomiseAllBands (1.0f);
}

// Puts the effect back to its defaults rather than reading current values. Enabled is set here in
// both cases; a controller then takes over the rest, and without one the mode and all bands are
// reset directly.
void CompressorComponent::refreshFromParameters()
{
    if (compressor == nullptr || tree == nullptr)
        return;
    if (auto* parameter = tree->getParameter (prefix + "Enabled"))
        enableButton.setToggleState (parameter->getDefaultValue() > 0.5f, juce::sendNotificationSync);
    if (randomizationController != nullptr)
    {
        randomizationController->initialize ({getGroupKey()});
        return;
    }
    if (auto* parameter = tree->getParameter (prefix + "Mode"))
        multibandButton.setToggleState (parameter->getDefaultValue() > 0.5f, juce::sendNotificationSync);
    initialiseAllBands();
}

void CompressorComponent::randomiseAllBands (float amount)
{
    if (tree == nullptr)
        return;
    // One generator serves all bands in turn, so a fixed seed repeats the whole run while the
    // bands still draw different numbers.
    juce::Random random;
    if (randomizationController != nullptr && randomizationController->fixedSeed)
        random.setSeed (*randomizationController->fixedSeed);
    // Multiband mode covers bands 0 to 3; simple mode starts at 3 and so touches the master alone,
    // leaving the split bands' values as they are.
    for (int band = mode == 1 ? 0 : bands::masterBand; band < bands::numBands; ++band)
        bands::randomiseBand (*tree, randomizationManager, bandPrefix (band), amount, random);
}

void CompressorComponent::initialiseAllBands()
{
    if (tree != nullptr)
        bands::Resetter{*tree, randomizationController, modulationManager}.initialiseAllBands (prefix);
}

void CompressorComponent::setMultibandMode (int newMode)
{
    // Set before any binding, since bindBandControls reads mode to decide whether to attach the
    // solo button.
    mode = newMode;
    if (mode == 1)
    {
        // Entering multiband goes to the Low band, and an open advanced panel is reopened there
        // too.
        shownBand = 0;
        showSelectedBand();
    }
    else
    {
        // An open advanced panel stays on its band.
        shownBand = bands::masterBand;
        bindBandControls (shownBand);
    }
    // Silent, because a notification would run onChange and so selectBand, binding the same band a
    // second time.
    bandBox.setSelectedId (shownBand + 1, juce::dontSendNotification);
    updateModeDimming();
    resized();
}

void CompressorComponent::selectBand (int index)
{
    shownBand = juce::jlimit (0, bands::masterBand, index);
    bandBox.setSelectedId (shownBand + 1, juce::dontSendNotification);
    soloButton.setVisible (mode == 1 && shownBand < bands::masterBand);
    showSelectedBand();
}

void CompressorComponent::showSelectedBand()
{
    bindBandControls (shownBand);
    soloButton.setVisible (mode == 1 && shownBand < bands::masterBand);
    if (advancedHost.getContent() != nullptr && !advancedHost.isClosing())
    {
        // The order matters: toggleAdvancedPanel builds a new panel only if the host is empty or
        // closing. Collapsing first lets the second call open one bound to the new band.
        advancedHost.collapse();
        toggleAdvancedPanel();
    }
}

void CompressorComponent::bindBandControls (int band)
{
    // A control keeps one randomizable flag whichever band it shows.
    if (randomizationManager != nullptr)
        for (const auto& [control, suffix] : bandControls())
        {
            juce::String id;
            if (auto* slider = dynamic_cast<qsRandomizableSlider*> (control))
                id = slider->getParameterId();
            else if (auto* button = dynamic_cast<qsRandomizableButton*> (control))
                id = button->getParameterId();
            // An empty id means the control has not been bound yet and has no flag to pass on.
            if (id.isNotEmpty())
                bands::shareRandomizableFlag (*randomizationManager, prefix, id, suffix);
        }

    // Released before anything else is bound, so the button can no longer write to the previous
    // band's Solo, even if the tree is null.
    soloAttachment.reset();
    if (tree == nullptr)
        return;
    const juce::String name = bands::names[(size_t)band];
    for (const auto& [control, suffix] : bandControls())
    {
        // The row is named without the effect prefix, while the control gets the full id. For
        // prefix P and band 0, the threshold row becomes LowThreshold and its slider's id
        // PLowThreshold.
        binding.rebindRow (*control, name + suffix);
        const auto id = prefix + name + suffix;
        if (auto* slider = dynamic_cast<qsRandomizableSlider*> (control))
            slider->setParameterId (id);
        else if (auto* button = dynamic_cast<qsRandomizableButton*> (control))
            button->setParameterId (id);
    }
    if (mode == 1 && band < bands::masterBand)
        if (auto* parameter = tree->getParameter (prefix + name + "Solo"))
        {
            soloAttachment =
                std::make_unique<juce::ButtonParameterAttachment> (*parameter, soloButton, tree->undoManager);
            // Creating the attachment does not set the button; this call brings it to the
            // parameter's current value.
            soloAttachment->sendInitialUpdate();
        }
}

// Makes solo exclusive among the split bands. The attachment writes the shown band's own
// parameter, so only the others are cleared: soloing Mid sets Low and High to 0. Switching solo
// off changes no other band.
void CompressorComponent::onSoloClicked()
{
    if (!soloButton.getToggleState() || tree == nullptr || mode != 1 || shownBand >= bands::masterBand)
        return;
    for (int band = 0; band < bands::masterBand; ++band)
        if (band != shownBand)
            if (auto* parameter = tree->getParameter (bandPrefix (band) + "Solo"))
                parameter->setValueNotifyingHost (0.0f);
}

CompressorAdvancedPanel* CompressorComponent::getAdvancedPanel() const
{
    // Null when the host is empty or holds some other kind of content.
    return dynamic_cast<CompressorAdvancedPanel*> (advancedHost.getContent());
}

void CompressorComponent::toggleAdvancedPanel()
{
    if (compressor == nullptr || tree == nullptr)
        return;
    // A panel that is still closing counts as closed, so a click during the closing opens a new
    // one.
    if (advancedHost.getContent() != nullptr && !advancedHost.isClosing())
    {
        advancedHost.collapse();
        return;
    }
    auto panel = std::make_unique<CompressorAdvancedPanel> (laf);
    // Binding comes before attachRandomisation, which builds its group names from the band prefix
    // stored here.
    panel->bindToBand (&compressor->getCompressor (shownBand), *tree, bandPrefix (shownBand),
                       randomizationManager, prefix);
    panel->applyTextBoxStyle();
    panel->attachRandomisation (randomizationManager, randomizationController, groupName);
    if (hostContextMenuCallback)
        panel->setHostContextMenuCallback (hostContextMenuCallback);
    // The host takes ownership, so panel is empty from here on.
    advancedHost.toggle (std::move (panel));
    advancedHost.setConnectionHighlighted (!enableButton.getToggleState());
}

void CompressorComponent::updateEnabledState()
{
    repaint();
    advancedHost.setConnectionHighlighted (!enableButton.getToggleState());
}

void CompressorComponent::updateModeDimming()
{
    const bool multiband = mode == 1;
    for (juce::Component* c :
         {(juce::Component*)&crossoverSlider, (juce::Component*)&bandBox, (juce::Component*)&bandStrip})
    {
        c->setAlpha (multiband ? 1.0f : 0.4f);
        // Both flags follow the mode, so in simple mode neither the dimmed control nor its
        // children take clicks.
        c->setInterceptsMouseClicks (multiband, multiband);
    }
    soloButton.setVisible (multiband && shownBand < bands::masterBand);
}

void CompressorComponent::resized()
{
    MeteredEffectPanel::resized();
}

void CompressorComponent::layoutControls (Scaled scaled)
{
    // The keys are the layout's names and do not all match the members: "autoRelease" places
    // programReleaseButton.
    const auto b = layoutCompressor (scaled, getLocalBounds(), bandStrip.getPreferredHeight());
    crossoverSlider.setBounds (b["crossover"]);
    multibandButton.setBounds (b["multiband"]);
    bandBox.setBounds (b["band"]);
    soloButton.setBounds (b["solo"]);
    bandStrip.setBounds (b["bandStrip"]);
    thresholdSlider.setBounds (b["Threshold"]);
    ratioSlider.setBounds (b["Ratio"]);
    attackSlider.setBounds (b["Attack"]);
    releaseSlider.setBounds (b["Release"]);
    makeupSlider.setBounds (b["Makeup"]);
    autoLabel.setBounds (b["autoLabel"]);
    autoAttackButton.setBounds (b["autoAttack"]);
    programReleaseButton.setBounds (b["autoRelease"]);
    autoMakeupButton.setBounds (b["autoMakeup"]);
    gearButton.setBounds (b["gear"]);
    if (laf != nullptr)
        autoLabel.setFont (laf->getScaledFont());
    updateModeDimming();
    // Done once the controls have their new bounds, so that an open advanced panel follows them.
    advancedHost.updatePosition();
}

void CompressorComponent::moved()
{
    // A move without a change of size does not trigger resized, so the advanced panel has to be
    // repositioned here as well.
    advancedHost.updatePosition();
}

void CompressorComponent::timerCallback()
{
    if (compressor == nullptr)
        return;
    const bool shown = qs::SettingsManager::getInstance().getDisplaySignalLevels();
    // Passed on before the early return, so that the compressor also learns when metering is
    // switched off.
    compressor->setMeteringActive (shown);
    inputMeter.setVisible (shown);
    outputMeter.setVisible (shown);
    if (!shown)
        return;
    const auto dB = [] (float level) { return scheme::meterLevelDb (level, true); };
    auto& master = compressor->getCompressor (qs::dsp::MultibandCompressor::master);
    // With the master stage disabled both meters drop to -60 dB instead of showing the last
    // levels. Relaxed loads suffice, as the values only drive the display.
    if (!master.enableFade.enabled.load (std::memory_order_relaxed))
    {
        inputMeter.setLevelDb (-60.0f);
        outputMeter.setLevelDb (-60.0f);
        return;
    }
    if (mode == 1)
    {
        auto& stage = compressor->getCompressor (shownBand);
        inputMeter.setLevelDb (dB (stage.inputLevel));
        outputMeter.setLevelDb (dB (stage.outputLevel));
        return;
    }
    float input = dB (master.inputLevel);
    // Multiband panels have returned above, so this covers a simple-mode panel while the
    // compressor's own mode is non-zero. The input is then the loudest split band: -20, -12 and
    // -30 dB show as -12 dB.
    if (compressor->mode.load (std::memory_order_relaxed) != 0)
    {
        input = -96.0f;
        for (int band = 0; band < bands::masterBand; ++band)
            input = juce::jmax (input, dB (compressor->getCompressor (band).inputLevel));
    }
    inputMeter.setLevelDb (input);
    outputMeter.setLevelDb (dB (master.outputLevel));
}
} // namespace qs::gui
