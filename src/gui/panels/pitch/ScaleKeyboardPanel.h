#pragma once

#include "gui/foundation/qsComboBox.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"
#include "gui/panels/pitch/ScaleKeyboard.h"

#include <memory>

namespace qs::gui
{
struct PanelContext;
struct PanelRow;

// The scale keyboard on its own with the Key and Scale boxes it binds, under the shared prefix:
// the panel table's row for the keyboard, which the detection and correction panels embed.
class ScaleKeyboardPanel : public RandomizableEffectComponent
{
public:
    explicit ScaleKeyboardPanel (qsCustomLookAndFeel* lookAndFeelToUse);
    ~ScaleKeyboardPanel() override;

    void attachToState (juce::AudioProcessorValueTreeState* state, const juce::String& idPrefix);
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    juce::StringArray getRandomisationGroups() const override;
    void randomise() override;
    void refreshFromParameters() override;
    const ControlBinding* getControlBinding() const override { return &binding; }
    void resized() override;

    qsRandomizableComboBox keyBox, scaleBox;
    ScaleKeyboard keyboard;

private:
    qsCustomLookAndFeel* laf;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::String prefix{"pitch"};
    ControlBinding binding; // no rows: Key and Scale bind through the keyboard
};

std::unique_ptr<RandomizableEffectComponent> makeScaleKeyboardPanel (const PanelContext& context,
                                                                     const PanelRow& row);
} // namespace qs::gui
