#pragma once

#include "gui/foundation/HpLpControl.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/MeteredEffectPanel.h"

namespace qs::dsp
{
class Reverb;
}

namespace qs::gui
{
// The post chain's reverb panel (prefix "reverb"). Its spillover switch is never randomised nor
// initialised, even globally.
class ReverbComponent : public MeteredEffectPanel
{
public:
    explicit ReverbComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~ReverbComponent() override;

    // Returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::dsp::Reverb* reverbToShow, juce::AudioProcessorValueTreeState* state,
                                     const juce::String& idPrefix);

    qs::HpLpControl toneFilter;
    qsRandomizableSlider sizeSlider, dampingSlider, widthSlider, mixSlider;
    qsRandomizableButton spilloverButton;

    // The panel's width in design units.
    static constexpr int widthUnits = 433;

protected:
    std::vector<ControlRow> getControlTable() override;
    void layoutControls (Scaled scaled) override;

private:
    qs::dsp::Reverb* reverb = nullptr;
};
} // namespace qs::gui
