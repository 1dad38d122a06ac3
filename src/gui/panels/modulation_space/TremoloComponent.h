/*
 * Declares a metered effect panel with two sliders and one combo box, all randomizable or
 * tempo-aware controls. Its two protected overrides give the base class the control rows and their
 * positions.
 */
#pragma once

#include "gui/foundation/TempoSyncControl.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/MeteredEffectPanel.h"
#include "gui/panels/modulation_space/ModulationPanelLayouts.h"

namespace qs::dsp
{
// Only pointers to Tremolo appear in this header, so a forward declaration keeps the DSP header
// out of the files that include it.
class Tremolo;
}

namespace qs::gui
{
// The post chain's tremolo panel (prefix "tremolo").
class TremoloComponent : public MeteredEffectPanel
{
public:
    explicit TremoloComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~TremoloComponent() override;

    // Returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::dsp::Tremolo* tremoloToShow,
                                     juce::AudioProcessorValueTreeState* state, const juce::String& idPrefix);

    qs::TempoSyncControl rateControl;
    qsRandomizableSlider depthSlider;
    qsRandomizableComboBox waveformBox;

protected:
    std::vector<ControlRow> getControlTable() override;
    void layoutControls (Scaled scaled) override;

private:
    // Non-owning, and null at construction.
    qs::dsp::Tremolo* tremolo = nullptr;
};
} // namespace qs::gui
