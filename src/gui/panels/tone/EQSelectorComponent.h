#pragma once

#include "gui/foundation/LevelMeter.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"
#include "state/EffectIngredients.h"

#include <functional>
#include <memory>

class qsCustomLookAndFeel;

namespace qs::dsp
{
class EffectBase;
}

namespace qs::gui
{
// The groups of a tone-section panel: {first, identifier, "tone"}.
juce::StringArray makeToneSectionIds (const juce::String& first, const juce::String& identifier);

// One EQ position of the Tone page ("eq1" or "eq2"): the EQ's switch, the mode box choosing the
// graphic or the parametric EQ, two meters, and the inner panel of the chosen mode. The mode is
// never randomised nor reset by an Initialize; an Initialize switches the EQ off.
//
// The inner panels learn that the EQ is off through their "effectOff" property, which they read
// when they paint.
class EQSelectorComponent : public RandomizableEffectComponent, public qs::core::ClockedTimer
{
public:
    // The size at a UI scale of 1.
    static constexpr int designWidth = 1162, designHeight = 140;

    // Builds the inner panel of a mode (0 graphic, 1 parametric), bound to its prefix and effect.
    using InnerPanelFactory = std::function<std::unique_ptr<RandomizableEffectComponent> (
        int mode, qsCustomLookAndFeel* lookAndFeel, const juce::String& prefix, qs::dsp::EffectBase* effect)>;

    explicit EQSelectorComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~EQSelectorComponent() override;

    // Once per selector, instead of an attachToState; a second call, or a context without a
    // tree, does nothing. A null factory hosts the framework's stand-in panels.
    void createEqPanels (const qs::core::EffectContext& context, const juce::String& eqPrefix,
                         const juce::String& graphicPrefix, const juce::String& parametricPrefix,
                         qs::dsp::EffectBase* graphicEffect, qs::dsp::EffectBase* parametricEffect,
                         InnerPanelFactory factory = {});

    void randomise() override;
    void refreshFromParameters() override;
    juce::StringArray getRandomisationGroups() const override;
    bool isEffectEnabled() const override { return enableButton.getToggleState(); }
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    void setModulationManager (qs::modulation::qsModulationManager* manager) override;
    const ControlBinding* getControlBinding() const override { return &binding; }

    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    int getMode() const noexcept { return mode; }
    bool panelsCreated() const noexcept { return created; }
    RandomizableEffectComponent* getGraphicPanel() const noexcept { return graphicPanel.get(); }
    RandomizableEffectComponent* getParametricPanel() const noexcept { return parametricPanel.get(); }
    RandomizableEffectComponent* getShownPanel() const noexcept;
    static bool isMarkedOff (const juce::Component& innerPanel);

    // The mode box's width: the widest item in the look and feel's font, plus 44 units.
    static int modeBoxWidth (qsCustomLookAndFeel* lookAndFeel, const juce::StringArray& items);

    juce::GroupComponent frame;
    qsRandomizableButton enableButton;
    qsRandomizableComboBox modeBox;
    qs::qsLevelMeter inputMeter, outputMeter;

private:
    void modeChanged();
    void showPanelOfMode();
    void tellPanelsEffectOff (bool off);

    qsCustomLookAndFeel* const laf;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::String prefix;
    std::unique_ptr<RandomizableEffectComponent> graphicPanel, parametricPanel;
    ControlBinding binding;
    int mode = 0;
    bool created = false;
    qs::dsp::EffectBase* graphicEffect = nullptr;
    qs::dsp::EffectBase* parametricEffect = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQSelectorComponent)
};
} // namespace qs::gui
