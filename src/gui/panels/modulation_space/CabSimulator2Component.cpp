/*
 * Runs the cabinet simulator's main panel: filter and volume controls, a randomisation strip and a
 * gear button that opens the advanced EQ beside it. The advanced parameters are randomised and
 * reset here, directly in the parameter state, so that works whether or not the advanced panel is
 * open. attachToState supplies the simulator and the state, and attach supplies the randomisation
 * objects. The gear does nothing until the first has been given both of its pointers.
 */
#include "gui/panels/modulation_space/CabSimulator2Component.h"

#include "BinaryData.h"
#include "dsp/modulation_space/CabSimulator2.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/modulation_space/CabSimulator2AdvancedPanel.h"
#include "gui/panels/modulation_space/CabinetPanelLayouts.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"

namespace qs::gui
{
namespace
{
// The strip, the binding and randomise() all name this panel's group by this key, so it is kept in
// one place.
const juce::String stripKey = "cabsim2";
const juce::StringArray slopes{"12dB", "24dB", "48dB", "96dB"};
} // namespace

CabSimulator2Component::CabSimulator2Component (qsCustomLookAndFeel* lookAndFeelToUse)
    : MeteredEffectPanel (lookAndFeelToUse, "cab sim", "Enable/disable IIR cabinet simulator 2",
                          cabinetDesignWidth),
      advancedHost (*this, lookAndFeelToUse, qs::qsExpandablePanelHost::beside)
{
    strip.groupKeys = {stripKey};
    strip.refreshScope();
    finishConstruction();
    // The veil of an open advanced panel follows the switch too.
    enableButton.onClick = [this]
    {
        repaint();
        advancedHost.setConnectionHighlighted (!enableButton.getToggleState());
    };

    gearButton.setSvg (juce::String::fromUTF8 (BinaryData::GearIcon_svg, BinaryData::GearIcon_svgSize));
    if (laf != nullptr)
    {
        gearButton.normalColour = laf->textColour;
        gearButton.highlightColour = laf->randomizableColour;
    }
    gearButton.setTooltip ("Advanced EQ settings (Low Shelf, Peaks, High Shelf)");
    // The same button opens and closes the panel; toggleAdvancedPanel decides which from the
    // host's state.
    gearButton.onClick = [this] { toggleAdvancedPanel(); };
    addAndMakeVisible (gearButton);
    // The width is kept and only the height is replaced. The explicit layout call covers the case
    // where the size comes out unchanged and setSize does not trigger one.
    setSize (getWidth(), cabinetHeight (Scaled (laf)));
    resized();
}

// The group hook's functions capture this object, so the hook has to be removed before the object
// goes; an id of 0 means none was added. The advanced panel is closed here too, while the members
// it was given are still alive.
CabSimulator2Component::~CabSimulator2Component()
{
    stopTimer();
    if (randomizationController != nullptr && groupHookId != 0)
        randomizationController->removeGroupHook (groupHookId);
    releaseBindings();
    advancedHost.closeNow();
}

// The second argument of each row is also the name under which layoutControls looks up that
// control's bounds.
std::vector<ControlRow> CabSimulator2Component::getControlTable()
{
    const TextBox box{50, 20};
    return {
        ControlRow::rotary (hpFreqSlider, "HPFreq", "HP Freq",
                            "High-pass filter cutoff frequency (24dB/oct) - removes sub frequencies", box),
        ControlRow::rotary (hpQSlider, "HPQ", "HP Q", "High-pass filter Q - resonance at cutoff", box),
        ControlRow::combo (hpSlopeBox, "HPCascade", slopes, "High-pass filter slope (dB/octave)"),
        ControlRow::rotary (lpFreqSlider, "LPFreq", "LP Freq",
                            "Low-pass filter cutoff frequency (24dB/oct) - speaker roll-off", box),
        ControlRow::rotary (lpQSlider, "LPQ", "LP Q", "Low-pass filter Q - resonance at cutoff", box),
        ControlRow::combo (lpSlopeBox, "LPCascade", slopes, "Low-pass filter slope (dB/octave)"),
        ControlRow::rotary (volumeSlider, "Volume", "Volume", "Output volume", box),
    };
}

// The prefix argument is ignored in favour of the fixed "cab". Returns what bindEffect reports.
// The runner set below reads the cabinet pointer at each press, so it follows a later attach.
juce::StringArray CabSimulator2Component::attachToState (qs::dsp::CabSimulator2* cabinetToShow,
                                                         juce::AudioProcessorValueTreeState* state,
                                                         const juce::String&)
{
    cabinet = cabinetToShow;
    const auto missing = bindEffect (cabinetToShow, state, "cab");
    strip.groupKeys = {stripKey};
    strip.refreshScope();
    // The filters change in silence, through the simulator's transition fade; a press while a
    // transition is pending is dropped. A switched-off simulator processes nothing, so its fade
    // would never run the change: it changes at once.
    strip.setActionRunner (
        [this] (qs::qsRandomizationControlStrip::Action action)
        {
            if (!action)
                return;
            // With no simulator there is no sound to fade, so the action runs directly.
            if (cabinet == nullptr)
            {
                action();
                return;
            }
            // Tested before the switch, so a pending transition blocks a press even when the
            // simulator is off.
            if (cabinet->transition.isActive())
                return;
            if (!cabinet->enableFade.enabled.load (std::memory_order_relaxed))
                action();
            else
                cabinet->transition.tryStart (std::move (action));
        });
    return missing;
}

// Does the base's part first, and stops there if either object is null, leaving the strip and the
// hook as they were.
void CabSimulator2Component::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    RandomizableEffectComponent::attach (manager, controller);
    if (manager == nullptr || controller == nullptr)
        return;
    strip.setController (controller);
    binding.attachRandomisation (*manager, *controller, {"global", stripKey, "effects", "tone"},
                                 withOwnGroup ({"global"}));
    strip.groupKeys = {stripKey};
    strip.refreshScope();

    // These parameters have no dials while the advanced panel is closed, so the controller is
    // given their identifiers directly. Adding only new ones keeps the list free of duplicates
    // when attach is called again.
    for (const auto& id : CabSimulator2AdvancedPanel::parameterIds())
        if (id.isNotEmpty())
            controller->extraParameterIds.addIfNotAlreadyThere (id);
    // A second attach replaces the hook; with two of them, one group action would change the
    // advanced parameters twice.
    if (groupHookId != 0)
        controller->removeGroupHook (groupHookId);
    // The first function says whether there is a state to work on; the others randomise by an
    // amount and restore the defaults.
    groupHookId = controller->addGroupHook (
        CabSimulator2AdvancedPanel::groups(), [this] { return tree != nullptr; },
        [this] (float amount) { randomiseAdvanced (amount); }, [this] { initialiseAdvanced(); });
}

// Randomises only this panel's own group, at the full amount of 1.
void CabSimulator2Component::randomise()
{
    if (randomizationController != nullptr)
        randomizationController->randomize ({stripKey}, 1.0f);
}

// Resets the bound controls and the advanced parameters to their defaults, so it writes values and
// does not merely reread them.
void CabSimulator2Component::refreshFromParameters()
{
    if (tree == nullptr)
        return;
    binding.resetToDefaults();
    initialiseAdvanced();
}

// Moves each advanced parameter from its current value towards a random one, on the normalised 0
// to 1 scale. Amount 0 keeps the value and 1 replaces it.
void CabSimulator2Component::randomiseAdvanced (float amount)
{
    if (tree == nullptr)
        return;
    juce::Random random;
    // Seeding anew on each call makes the draws repeat from call to call when a fixed seed is set.
    if (randomizationController != nullptr && randomizationController->fixedSeed)
        random.setSeed (*randomizationController->fixedSeed);
    const float a = juce::jlimit (0.0f, 1.0f, amount);
    for (const auto& id : CabSimulator2AdvancedPanel::parameterIds())
    {
        // Without a manager no parameter is held back. A skipped parameter takes no random number,
        // so under a fixed seed a changed flag also shifts the values of those after it.
        if (randomizationManager != nullptr && !randomizationManager->getFlags (id).randomizable)
            continue;
        if (auto* parameter = tree->getParameter (id))
        {
            const float r = random.nextFloat();
            // With amount 0.25, current value 0.8 and draw 0.4 the result is 0.75 * 0.8 + 0.25 *
            // 0.4 = 0.7. A blend of two values within 0 to 1 needs no clamping.
            parameter->setValueNotifyingHost ((1.0f - a) * parameter->getValue() + a * r);
        }
    }
}

// Resets every advanced parameter the state knows, including those flagged as not randomisable.
void CabSimulator2Component::initialiseAdvanced()
{
    if (tree == nullptr)
        return;
    for (const auto& id : CabSimulator2AdvancedPanel::parameterIds())
        if (auto* parameter = tree->getParameter (id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

// Null when the host has no content or holds another kind of component.
CabSimulator2AdvancedPanel* CabSimulator2Component::getAdvancedPanel() const
{
    return dynamic_cast<CabSimulator2AdvancedPanel*> (advancedHost.getContent());
}

void CabSimulator2Component::toggleAdvancedPanel()
{
    if (cabinet == nullptr || tree == nullptr)
        return;
    // Only a panel that is open and staying open is collapsed. One already closing counts as
    // closed, so a click then goes on to build a new panel.
    if (advancedHost.getContent() != nullptr && !advancedHost.isClosing())
    {
        advancedHost.collapse();
        return;
    }
    // Made afresh at each opening, so settings live in the parameters and not in the panel. All
    // setup has to happen before the hand-over, since the move leaves this pointer empty.
    auto panel = std::make_unique<CabSimulator2AdvancedPanel> (laf);
    panel->attachToState (cabinet, *tree);
    panel->applyTextBoxStyle();
    panel->attachRandomisation (randomizationManager, randomizationController);
    if (hostContextMenuCallback)
        panel->setHostContextMenuCallback (hostContextMenuCallback);
    advancedHost.toggle (std::move (panel));
    // The click handler covers only later presses of the switch, so its present state is applied
    // at opening.
    advancedHost.setConnectionHighlighted (!enableButton.getToggleState());
}

void CabSimulator2Component::resized()
{
    MeteredEffectPanel::resized();
}

void CabSimulator2Component::layoutControls (Scaled scaled)
{
    const auto b = layoutCabinet (scaled, getLocalBounds());
    hpFreqSlider.setBounds (b["HPFreq"]);
    hpQSlider.setBounds (b["HPQ"]);
    hpSlopeBox.setBounds (b["HPCascade"]);
    lpFreqSlider.setBounds (b["LPFreq"]);
    lpQSlider.setBounds (b["LPQ"]);
    lpSlopeBox.setBounds (b["LPCascade"]);
    volumeSlider.setBounds (b["Volume"]);
    inputMeter.setBounds (b["inputMeter"]);
    outputMeter.setBounds (b["outputMeter"]);
    gearButton.setBounds (b["gear"]);
    // Done after the gear has its new bounds, so an open advanced panel follows the fresh layout.
    advancedHost.updatePosition();
}

// A move without a change of size does not call resized, so the advanced panel has to be brought
// along from here.
void CabSimulator2Component::moved()
{
    advancedHost.updatePosition();
}
} // namespace qs::gui
