#pragma once

#include "gui/foundation/SvgIconButton.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/panels/framework/MeteredEffectPanel.h"
#include "gui/panels/framework/qsExpandablePanelHost.h"

namespace qs::dsp
{
class NoiseGate;
}

namespace qs::gui
{
// The noise gate's panel on the Input page: the switch, the strip, the meters, "learn noise"
// (the denoiser learns the noise floor for one second, the button shows the progress) and the
// advanced panel with the denoiser's settings.
class NoiseGateComponent : public MeteredEffectPanel
{
public:
    explicit NoiseGateComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~NoiseGateComponent() override;

    juce::StringArray attachToState (qs::dsp::NoiseGate* gateToShow,
                                     juce::AudioProcessorValueTreeState* state, const juce::String& idPrefix);
    // Also the four settings of the advanced panel, open or not.
    void refreshFromParameters() override;
    void setHostContextMenuCallback (HostContextMenuCallback callback) override;

    void startLearning();
    void setLearnProgress (float fraction);
    void toggleAdvancedPanel();
    qs::qsExpandablePanelHost& getAdvancedHost() noexcept { return advancedHost; }
    bool isLearnTimerRunning() const;
    // Null before the first learn.
    class LearnNoiseTimer;
    LearnNoiseTimer* getLearnTimer() const noexcept { return learnTimer.get(); }

    void moved() override;

    // Ticks on every UI clock tick while a learn runs.
    class LearnNoiseTimer : public qs::core::ClockedTimer
    {
    public:
        explicit LearnNoiseTimer (NoiseGateComponent& panelToWatch) : panel (panelToWatch) {}
        ~LearnNoiseTimer() override { stopTimer(); }
        void timerCallback() override;

    private:
        NoiseGateComponent& panel;
    };

    SvgIconButton advancedButton{"Advanced settings"};
    qsTextButton learnButton{"learn noise"};

    static constexpr const char* advancedSuffixes[4] = {"FilterBandThreshold", "Ratio", "Attack", "Release"};

protected:
    std::vector<ControlRow> getControlTable() override { return {}; }
    void layoutControls (Scaled scaled) override;

private:
    qs::dsp::NoiseGate* gate = nullptr;
    std::unique_ptr<LearnNoiseTimer> learnTimer;
    qs::qsExpandablePanelHost advancedHost;
};
} // namespace qs::gui
