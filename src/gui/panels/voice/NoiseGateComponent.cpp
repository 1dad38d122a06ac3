#include "gui/panels/voice/NoiseGateComponent.h"

#include "dsp/dynamics_eq/NoiseGate.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/AdvancedSettingsButton.h"
#include "gui/panels/voice/NoiseGateAdvancedPanel.h"
#include "gui/panels/voice/VoicePanelRules.h"

namespace qs::gui
{
NoiseGateComponent::NoiseGateComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : MeteredEffectPanel (lookAndFeelToUse, "denoise", "Enable/disable denoise", 185, "denoise"),
      advancedHost (*this, lookAndFeelToUse, qs::qsExpandablePanelHost::beside)
{
    setUpAdvancedSettingsButton (advancedButton, laf, [this] { toggleAdvancedPanel(); });
    addAndMakeVisible (advancedButton);

    learnButton.setTooltip ("Learn noise floor for 1 second");
    learnButton.onClick = [this] { startLearning(); };
    addAndMakeVisible (learnButton);

    finishConstruction();
    // The veil follows the switch, and so does an open advanced panel.
    enableButton.onClick = [this]
    {
        repaint();
        advancedHost.setConnectionHighlighted (!enableButton.getToggleState());
    };
}

NoiseGateComponent::~NoiseGateComponent()
{
    releaseBindings();
    if (learnTimer != nullptr)
        learnTimer->stopTimer();
    advancedHost.closeNow();
    learnTimer.reset();
}

juce::StringArray NoiseGateComponent::attachToState (qs::dsp::NoiseGate* gateToShow,
                                                     juce::AudioProcessorValueTreeState* state,
                                                     const juce::String& idPrefix)
{
    gate = gateToShow;
    return bindEffect (gateToShow, state, idPrefix);
}

void NoiseGateComponent::refreshFromParameters()
{
    MeteredEffectPanel::refreshFromParameters();
    if (tree == nullptr)
        return;
    for (const auto* suffix : advancedSuffixes)
        if (auto* parameter = tree->getParameter (prefix + suffix))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

void NoiseGateComponent::setHostContextMenuCallback (HostContextMenuCallback callback)
{
    MeteredEffectPanel::setHostContextMenuCallback (callback);
    if (callback)
        learnButton.altClickCallback = [this] (juce::Point<int> at)
        {
            if (auto menu = getHostContextMenuCallback())
                menu ("learnNoise", at);
        };
    else
        learnButton.altClickCallback = nullptr;
    if (auto* open = dynamic_cast<qs::qsAdvancedPanel*> (advancedHost.getContent()))
        open->setHostContextMenuCallback (callback);
}

void NoiseGateComponent::startLearning()
{
    if (gate == nullptr)
        return;
    gate->getDenoiser().startLearning();
    setLearnProgress (0.0f);
    if (learnTimer == nullptr)
        learnTimer = std::make_unique<LearnNoiseTimer> (*this);
    learnTimer->start (100, false);
}

void NoiseGateComponent::setLearnProgress (float fraction)
{
    const auto text = voice::learnProgressText (fraction);
    if (learnButton.getButtonText() != text)
    {
        learnButton.setButtonText (text);
        learnButton.repaint();
    }
    learnButton.setToggleState (true, juce::dontSendNotification);
}

bool NoiseGateComponent::isLearnTimerRunning() const
{
    return learnTimer != nullptr && learnTimer->isTimerRunning();
}

void NoiseGateComponent::LearnNoiseTimer::timerCallback()
{
    auto* gate = panel.gate;
    if (gate != nullptr && gate->getDenoiser().isLearning())
    {
        panel.setLearnProgress (gate->getDenoiser().getLearnProgress());
        return;
    }
    stopTimer();
    panel.learnButton.setButtonText ("learn noise");
    panel.learnButton.setToggleState (false, juce::dontSendNotification);
}

void NoiseGateComponent::toggleAdvancedPanel()
{
    if (gate == nullptr || tree == nullptr)
        return;
    if (advancedHost.getContent() != nullptr && !advancedHost.isClosing())
    {
        advancedHost.collapse();
        return;
    }
    auto panel = std::make_unique<NoiseGateAdvancedPanel> (laf);
    panel->attachToState (gate, *tree, "denoise");
    panel->applyTextBoxStyle();
    panel->attachRandomisation (randomizationManager, randomizationController, getGroupName());
    if (auto menu = getHostContextMenuCallback())
        panel->setHostContextMenuCallback (menu);
    advancedHost.toggle (std::move (panel));
    advancedHost.setConnectionHighlighted (!enableButton.getToggleState());
}

void NoiseGateComponent::moved()
{
    advancedHost.updatePosition();
}

void NoiseGateComponent::layoutControls (Scaled s)
{
    const int width = getWidth(), height = getHeight();
    learnButton.setBounds ((width - s (90.0f)) / 2, s (50.0f), s (90.0f), s.toggle());
    advancedButton.setBounds (width - s (30.0f), height - s (30.0f), s (20.0f), s (20.0f));
    advancedHost.updatePosition();
}
} // namespace qs::gui
