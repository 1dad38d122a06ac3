#pragma once

#include "gui/foundation/TempoSyncControl.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/MeteredEffectPanel.h"
#include "gui/panels/modulation_space/ModulationPanelLayouts.h"

namespace qs::dsp
{
class Phaser;
}

namespace qs::gui
{
// The phaser's panel ("phaser" on the Pre page, "phaser2" on the Post page).
// The waveform box shows only in the normal mode: the barberpole modes sweep
// with their own ramps.
class PhaserComponent : public MeteredEffectPanel
{
public:
    explicit PhaserComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~PhaserComponent() override;

    // Returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::dsp::Phaser* phaserToShow, juce::AudioProcessorValueTreeState* state,
                                     const juce::String& idPrefix);

    qs::TempoSyncControl rateControl;
    qs::gui::TwoValueRotarySlider freqRangeSlider;
    qsRandomizableSlider feedbackSlider, mixSlider;
    qsRandomizableComboBox stagesBox, waveformBox, modeBox;

protected:
    std::vector<ControlRow> getControlTable() override;
    void layoutControls (Scaled scaled) override;

private:
    void updateWaveformVisibility();

    qs::dsp::Phaser* phaser = nullptr;
};
} // namespace qs::gui
