#pragma once

#include "gui/foundation/HpLpControl.h"
#include "gui/panels/framework/MeteredEffectPanel.h"

namespace qs::dsp
{
class HpLpFilter;
}

namespace qs::gui
{
// One high-pass/low-pass filter of the chain ("flt0" to "flt4"): the range dial with the mid
// frequency as its third value, Q and mid-gain bars, the switch, the strip and two meters.
class HpLpComponent : public MeteredEffectPanel
{
public:
    explicit HpLpComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~HpLpComponent() override;

    // Returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::dsp::HpLpFilter* filterToShow,
                                     juce::AudioProcessorValueTreeState* state, const juce::String& idPrefix);
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;

    qs::HpLpControl filterControl;

    // The panel's width in design units: the filter section with a meter either side.
    static constexpr int widthUnits = 163;
    // On the Tone page its slot is taller than on the other pages.
    static constexpr int toneHeightUnits = 140;

protected:
    std::vector<ControlRow> getControlTable() override;
    void layoutControls (Scaled scaled) override;

private:
    qs::dsp::HpLpFilter* filter = nullptr;
};

struct PanelContext;
struct PanelRow;
// A tone filter's panel, built at its Tone page slot's height.
std::unique_ptr<RandomizableEffectComponent> makeToneFilterPanel (const PanelContext& context,
                                                                  const PanelRow& row);
} // namespace qs::gui
