/*
 * Runs the output limiter's panel: a ControlBinding ties its knobs and switch to the parameters,
 * and a timer copies the peak levels into the meters. The constructor sets up the rows, and
 * attachToState then binds them to a tree. Every change of the switch, whether from a click, the
 * host or a reset, arrives in handleEnableClick, which tells them apart by comparing the button
 * with enabledShown. Only a click on a lit switch leads to the two dialogs, whose answer comes
 * back through a callback.
 */
#include "gui/panels/dynamics_eq/LimiterComponent.h"

#include "dsp/dynamics_eq/Limiter.h"
#include "gui/foundation/DialogSeam.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/PanelSchemeRules.h"
#include "modulation/qsRandomizationController.h"
#include "state/SettingsManager.h"

namespace qs::gui
{
namespace
{
// The limiter's rows join no group: no Randomize or group Initialize ever reaches them.
ControlRow ungrouped (ControlRow row)
{
    // With none, ControlBinding neither registers the control nor touches it in resetToDefaults,
    // which is why refreshFromParameters sets the defaults itself.
    row.groups = RowGroups::none;
    return row;
}
} // namespace

void confirmLimiterDisable (juce::Component& panel, std::function<void (bool)> answer)
{
    AlertRequest first;
    first.icon = juce::MessageBoxIconType::InfoIcon;
    first.title = "Disable Output Limiter?";
    first.message = "Are you sure you want to disable the output limiter?\n\n"
                    "The limiter protects your speakers, headphones, and ears from dangerously loud signals.";
    first.buttons = {"Yes", "No"};
    first.associatedComponent = &panel;

    // The dialog may be answered after the panel is deleted, so the callback holds a pointer that
    // turns null by then instead of the reference.
    juce::Component::SafePointer<juce::Component> safePanel (&panel);
    getDialogSeam().showAlert (first,
                               [safePanel, answer = std::move (answer)] (int button) mutable
                               {
                                   // Buttons are numbered from 0 in the order listed, so only
                                   // "Yes" goes on. Any other result, or a deleted panel, still
                                   // calls answer, with false, so the caller gets a reply.
                                   if (button != 0 || safePanel == nullptr)
                                   {
                                       answer (false);
                                       return;
                                   }
                                   AlertRequest second;
                                   second.icon = juce::MessageBoxIconType::InfoIcon;
                                   second.title = "Final Confirmation";
                                   second.message = "Are you definitely sure about this?";
                                   second.buttons = {"Yes, disable it", "No, keep it on"};
                                   second.associatedComponent = safePanel;
                                   getDialogSeam().showAlert (second, [answer] (int pressed)
                                                              { answer (pressed == 0); });
                               });
}

LimiterComponent::LimiterComponent (qsCustomLookAndFeel* lookAndFeelToUse) : laf (lookAndFeelToUse)
{
    frame.setText ("limiter");
    frame.setTextLabelPosition (juce::Justification::centred);
    // The frame covers the whole panel, so it lets mouse clicks through.
    frame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (frame);

    binding.setRows ({
        ungrouped (ControlRow::enableSwitch (enableButton, "Enable/disable limiter")),
        ungrouped (
            ControlRow::rotary (inputSlider, "Input", "Input",
                                "Drive into the limiter. Applied before the detector, so turning it up means "
                                "more limiting rather than a louder output (-24 to 12 dB)",
                                TextBox{70, 20})),
        ungrouped (ControlRow::rotary (
            thresholdSlider, "Threshold", "Thresh",
            "Threshold level - signal peaks above this will be limited (-30 to 0 dB)", TextBox{70, 20})),
        ungrouped (ControlRow::rotary (releaseSlider, "Release", "Release",
                                       "How fast the limiter lets go after a peak (10 ms to 1 s). Short is "
                                       "loud and pumps; long is smooth "
                                       "and transparent. Nothing gets over the threshold at any setting",
                                       TextBox{70, 20})),
    });
    // setUp walks the rows, so it has to follow setRows. It also adds each control to this panel
    // as a visible child.
    binding.setUp (this);
    // The switch stays as it is on a click; the click handler decides.
    enableButton.setClickingTogglesState (false);
    // Starts off without a notification, in step with enabledShown, which also starts false. If
    // the parameter is on, binding then shows up as an outside change.
    enableButton.setToggleState (false, juce::dontSendNotification);
    enableButton.onClick = [this] { handleEnableClick(); };

    resetButton.setButtonText ("i");
    resetButton.setTooltip ("Reset limiter parameters to defaults");
    resetButton.onClick = [this] { refreshFromParameters(); };
    addAndMakeVisible (resetButton);

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    const Scaled scaled (laf);
    setSize (scaled ((float)widthUnits), scaled (135.0f));
    start (33, false);
}

LimiterComponent::~LimiterComponent()
{
    // The timer stops first so that no tick runs during teardown; the attachments go while the
    // controls they listen to still exist.
    stopTimer();
    binding.release();
}

juce::StringArray LimiterComponent::attachToState (qs::dsp::Limiter* limiterToShow,
                                                   juce::AudioProcessorValueTreeState* state,
                                                   const juce::String&)
{
    // Releasing comes before the null test, so passing no state leaves the panel unbound rather
    // than tied to the previous tree.
    binding.release();
    limiter = limiterToShow;
    tree = state;
    if (tree == nullptr)
        return {};
    // The identifiers are fixed: "limiter" + the row's suffix, whatever prefix is given.
    auto missing = binding.bind (*tree, "limiter");
    // A tree without a release parameter gets no release knob, rather than one that moves nothing.
    releaseSlider.setVisible (tree->getParameter ("limiterRelease") != nullptr);
    // A double click returns each knob to its parameter's default.
    for (const auto& [knob, id] : knobsAndIds())
        if (auto* parameter = tree->getParameter (id))
            knob->setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    return missing;
}

std::array<std::pair<qsRandomizableSlider*, const char*>, 3> LimiterComponent::knobsAndIds()
{
    // These identifiers must equal "limiter" plus the suffixes given to the rows in the
    // constructor; otherwise a knob would be bound to one parameter and reset from another.
    return {{{&inputSlider, "limiterInput"},
             {&thresholdSlider, "limiterThreshold"},
             {&releaseSlider, "limiterRelease"}}};
}

void LimiterComponent::randomise()
{
    // Nothing is registered under "limiter", so this changes nothing; kept for the panel protocol.
    if (randomizationController != nullptr)
        randomizationController->randomize ({"limiter"}, 1.0f);
}

void LimiterComponent::refreshFromParameters()
{
    // Before attachToState has supplied a tree there are no defaults to read, so the reset button
    // does nothing.
    if (tree == nullptr)
        return;
    // Despite the name, this writes defaults, not current values. The synchronous notification
    // lets each knob's attachment pass the new value on to its parameter.
    for (const auto& [knob, id] : knobsAndIds())
        if (auto* parameter = tree->getParameter (id))
            knob->setValue (parameter->convertFrom0to1 (parameter->getDefaultValue()),
                            juce::sendNotificationSync);
    // Taken by the switch rule as an outside change: no question.
    if (auto* parameter = tree->getParameter ("limiterEnabled"))
        enableButton.setToggleState (parameter->getDefaultValue() > 0.5f, juce::sendNotificationSync);
}

void LimiterComponent::handleEnableClick()
{
    // Set while setLimiterEnabled is changing the button, whose notification runs this handler
    // again.
    if (changingSwitch)
        return;
    // A real click leaves the button's state alone, so a difference means that something else set
    // it. Example: the host turns the limiter off, the button reads false while enabledShown is
    // still true, and the new state is taken over without a dialog.
    if (enableButton.getToggleState() != enabledShown)
    {
        enabledShown = enableButton.getToggleState();
        repaint();
        return;
    }
    if (!enabledShown)
    {
        setLimiterEnabled (true);
        return;
    }
    // The answer arrives later, perhaps after this panel is gone, so the callback holds a weak
    // reference and tests it.
    juce::WeakReference<LimiterComponent> self (this);
    confirmLimiterDisable (*this,
                           [self] (bool yes)
                           {
                               if (yes && self != nullptr)
                                   self->setLimiterEnabled (false);
                           });
}

void LimiterComponent::setLimiterEnabled (bool on)
{
    // The synchronous notification lets the attachment write the parameter, but it also calls
    // handleEnableClick. The flag makes that inner call return at once, so enabledShown is updated
    // in one place, below.
    changingSwitch = true;
    enableButton.setToggleState (on, juce::sendNotificationSync);
    changingSwitch = false;
    enabledShown = on;
    repaint();
}

void LimiterComponent::applyTextBoxStyle()
{
    binding.applyTextBoxStyle (Scaled (laf).scale());
}

void LimiterComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children so that the overlay dims the knobs and meters too.
    if (laf != nullptr && !enableButton.getToggleState())
        laf->drawDisabledOverlay (g, getLocalBounds());
}

void LimiterComponent::resized()
{
    const Scaled s (laf);
    const int W = getWidth(), R = s.toggle(), K = s.knob(), G = s (5.0f), y = s (40.0f);
    frame.setBounds (getLocalBounds());
    enableButton.setBounds (s (4.0f), s (4.0f), R, R);
    resetButton.setBounds (R + s (4.0f) + s (4.0f), s (4.0f), R, R);
    inputSlider.setBounds (2 * G, y, K, K);
    // With G = 5, G / 2 is 2 in whole numbers: the knobs start at 10, K + 12 and 2K + 14, which
    // leaves 2 pixels between neighbours.
    thresholdSlider.setBounds (K + 2 * G + G / 2, y, K, K);
    releaseSlider.setBounds (2 * (K + G + G / 2), y, K, K);
    inputMeter.setBounds (G, y, s (3.0f), K);
    outputMeter.setBounds (W - G - s (3.0f), y, s (3.0f), K);
}

void LimiterComponent::timerCallback()
{
    if (limiter == nullptr)
        return;
    const bool shown = qs::SettingsManager::getInstance().getDisplaySignalLevels();
    // Stored before the early return so that the limiter also learns when the meters are switched
    // off. Relaxed order is enough because the flag stands alone and announces no other data.
    limiter->meteringEnabled.store (shown, std::memory_order_relaxed);
    inputMeter.setVisible (shown);
    outputMeter.setVisible (shown);
    if (!shown)
        return;
    // The state is read from the limiter itself, not from the button, so the meters follow what
    // the processor has.
    const bool on = limiter->enableFade.enabled.load (std::memory_order_relaxed);
    inputMeter.setLevelDb (scheme::meterLevelDb (limiter->inputPeak, on));
    outputMeter.setLevelDb (scheme::meterLevelDb (limiter->outputPeak, on));
}
} // namespace qs::gui
