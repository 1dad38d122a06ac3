#pragma once

#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/panels/framework/qsAdvancedPanel.h"

namespace qs::dsp
{
class NoiseGate;
}

namespace qs::gui
{
// The noise gate's advanced panel: the denoiser's threshold, ratio, attack and release with a
// strip of their own (key prefix + "-advanced").
class NoiseGateAdvancedPanel : public qs::qsAdvancedPanel
{
public:
    explicit NoiseGateAdvancedPanel (qsCustomLookAndFeel* lookAndFeelToUse);
    ~NoiseGateAdvancedPanel() override;

    // Returns the identifiers the tree lacks.
    juce::StringArray attachToState (qs::dsp::NoiseGate* gateToShow, juce::AudioProcessorValueTreeState& tree,
                                     const juce::String& idPrefix);
    void attachRandomisation (qsRandomizationManager* manager, qsRandomizationController* controller,
                              const juce::String& groupName);
    void updateSize() override;
    void resized() override;

    const juce::StringArray& getGroups() const noexcept { return groups; }

    qs::qsRandomizationControlStrip strip;
    qsRandomizableSlider threshold, ratio, attack, release;

private:
    qs::dsp::NoiseGate* gate = nullptr;
    juce::String prefix{"denoise"};
    juce::StringArray groups;
};
} // namespace qs::gui
