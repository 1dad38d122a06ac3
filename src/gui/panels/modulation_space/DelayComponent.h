#pragma once

#include "gui/foundation/HpLpControl.h"
#include "gui/foundation/TempoSyncControl.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/MeteredEffectPanel.h"

namespace qs::dsp
{
class StereoDelay;
}

namespace qs::gui
{
// The stereo delay's panel ("delay" on the Post page): the two times with tempo sync and
// linking, feedback, the tone filter, mix and the spill-over switch, which no Randomize or strip
// Initialize touches.
class DelayComponent : public MeteredEffectPanel
{
public:
    static constexpr int designWidth = 440;

    explicit DelayComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~DelayComponent() override;

    // Returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::dsp::StereoDelay* delayToShow,
                                     juce::AudioProcessorValueTreeState* state, const juce::String& idPrefix);

    // Beats per minute for the note values: the delay's host tempo, or 120 without one.
    double getTempo() const;

    qs::TempoSyncControl timeControl;
    qsRandomizableSlider feedbackSlider, mixSlider;
    qs::HpLpControl filterControl;
    qsRandomizableButton spilloverButton;

protected:
    std::vector<ControlRow> getControlTable() override;
    void layoutControls (Scaled scaled) override;

private:
    qs::dsp::StereoDelay* delay = nullptr;
};
} // namespace qs::gui
