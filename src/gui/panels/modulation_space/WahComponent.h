#pragma once

#include "gui/foundation/BarSlider.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/panels/framework/MeteredEffectPanel.h"
#include "gui/panels/modulation_space/ModulationPanelLayouts.h"

namespace qs::dsp
{
class Wah;
}

namespace qs::gui
{
// The wah's panel ("wah" on the Pre page, "wah2" on the Post page): the pedal
// position, the sweep range, the resonance and the mix; the bars draw their own
// value labels.
class WahComponent : public MeteredEffectPanel
{
public:
    explicit WahComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~WahComponent() override;

    // Returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::dsp::Wah* wahToShow, juce::AudioProcessorValueTreeState* state,
                                     const juce::String& idPrefix);
    // The bars keep their own label boxes.
    void applyTextBoxStyle() override {}

    VerticalBar positionBar;
    qs::gui::TwoValueRotarySlider rangeKnob;
    VerticalBar resonanceBar, mixBar;

protected:
    std::vector<ControlRow> getControlTable() override;
    void layoutControls (Scaled scaled) override;
};
} // namespace qs::gui
