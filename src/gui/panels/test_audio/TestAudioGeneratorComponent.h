#pragma once

#include <memory>

#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"
#include "gui/panels/test_audio/SourceLevelMeter.h"

namespace qs
{
class TestSignalGenerator;
}

namespace qs::gui
{
// The Input page's panel of the test signal generator: the switch, the type and sweep-direction
// boxes, gain and the one knob the type needs (frequency, sweep time or wear), Trigger for the
// impulse, Step for the DC step, the strip and the generator's level meter.
class TestAudioGeneratorComponent : public RandomizableEffectComponent,
                                    private juce::ComboBox::Listener,
                                    public qs::core::ClockedTimer
{
public:
    static constexpr int designWidth = 265, designHeight = 135;

    explicit TestAudioGeneratorComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~TestAudioGeneratorComponent() override;

    // The identifiers are fixed ("testGen" + suffix); returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::TestSignalGenerator* generatorToUse,
                                     juce::AudioProcessorValueTreeState* state, const juce::String& = {});

    void randomise() override;
    void refreshFromParameters() override;
    juce::StringArray getRandomisationGroups() const override;
    bool isEffectEnabled() const override { return enableButton.getToggleState(); }
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    void applyTextBoxStyle() override;
    void setModulationManager (qs::modulation::qsModulationManager* manager) override;
    const ControlBinding* getControlBinding() const override { return &binding; }

    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // The bounds of every control at a scale and panel size, by the controls' names.
    static NamedBounds layout (Scaled scaled, juce::Rectangle<int> panel, juce::Point<int> stripSize);
    int getSelectedType() const noexcept { return selectedType; }

    juce::GroupComponent frame;
    qsRandomizableButton enableButton;
    qs::qsRandomizationControlStrip strip;
    qsRandomizableComboBox typeBox, directionBox;
    qsRandomizableSlider gainKnob, frequencyKnob, sweepTimeKnob, wearKnob;
    juce::TextButton triggerButton{"Trigger"}, stepButton{"Step"};
    SourceLevelMeter meter;

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void updateControlVisibility();

    qsCustomLookAndFeel* const laf;
    qs::TestSignalGenerator* generator = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    int selectedType = 0;
    ControlBinding binding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestAudioGeneratorComponent)
};

struct PanelContext;
struct PanelRow;
// The row's factory: the panel bound to the chain's generator.
std::unique_ptr<RandomizableEffectComponent> makeTestGeneratorPanel (const PanelContext& context,
                                                                     const PanelRow& row);
} // namespace qs::gui
