#pragma once

#include "gui/foundation/TempoSyncControl.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/MeteredEffectPanel.h"

namespace qs::dsp
{
class Flanger;
}

namespace qs::gui
{
// The flanger's panel ("flanger" on the Pre page, "flanger2" on the Post page). The waveform box
// shows only in the normal mode: the barberpole modes sweep with their own ramps.
class FlangerComponent : public MeteredEffectPanel
{
public:
    static constexpr int designWidth = 370;

    explicit FlangerComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~FlangerComponent() override;

    // Returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::dsp::Flanger* flangerToShow,
                                     juce::AudioProcessorValueTreeState* state, const juce::String& idPrefix);

    // Beats per minute for the note values: the flanger's host tempo, or 120 without one.
    double getTempo() const;

    qs::TempoSyncControl rateControl;
    qs::gui::TwoValueRotarySlider delayRangeSlider;
    qsRandomizableSlider feedbackSlider, mixSlider;
    qsRandomizableComboBox waveformBox, modeBox;

protected:
    std::vector<ControlRow> getControlTable() override;
    void layoutControls (Scaled scaled) override;

private:
    void updateWaveformVisibility();

    qs::dsp::Flanger* flanger = nullptr;
};
} // namespace qs::gui
