#pragma once

#include "gui/foundation/LevelMeter.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"

#include <array>
#include <functional>
#include <utility>

namespace qs::dsp
{
class Limiter;
}

namespace qs::gui
{
// The output limiter's panel in the bottom section, on fixed identifiers. A click switches the
// limiter on at once; switching it off takes two confirmations. Its controls join no randomisation
// group: only its "i" button and the editor's global Initialize (through refreshFromParameters)
// put them back to their defaults.
class LimiterComponent : public RandomizableEffectComponent, public qs::core::ClockedTimer
{
public:
    explicit LimiterComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~LimiterComponent() override;

    // The prefix is ignored (the identifiers are fixed); returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::dsp::Limiter* limiterToShow,
                                     juce::AudioProcessorValueTreeState* state,
                                     const juce::String& ignoredPrefix = {});

    void randomise() override;
    void refreshFromParameters() override;
    juce::StringArray getRandomisationGroups() const override { return {"global", "limiter"}; }
    bool isEffectEnabled() const override { return enableButton.getToggleState(); }
    void applyTextBoxStyle() override;
    const ControlBinding* getControlBinding() const override { return &binding; }

    // The enable switch's click handler: an outside change is taken silently, a click on an off
    // switch turns it on, a click on an on switch asks twice.
    void handleEnableClick();
    // Sets the switch (and so "limiterEnabled") as the panel's own change.
    void setLimiterEnabled (bool on);

    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    static constexpr int widthUnits = 205;

    juce::GroupComponent frame;
    qsRandomizableButton enableButton;
    qsTextButton resetButton;
    qsRandomizableSlider inputSlider, thresholdSlider, releaseSlider;
    qs::qsLevelMeter inputMeter, outputMeter;

private:
    std::array<std::pair<qsRandomizableSlider*, const char*>, 3> knobsAndIds();

    qsCustomLookAndFeel* const laf;
    qs::dsp::Limiter* limiter = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    bool changingSwitch = false, enabledShown = false;
    ControlBinding binding;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LimiterComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimiterComponent)
};

// The two questions before the limiter goes off; answer receives true only after both yeses.
void confirmLimiterDisable (juce::Component& panel, std::function<void (bool)> answer);
} // namespace qs::gui
