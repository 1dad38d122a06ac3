#pragma once

#include "gui/foundation/LevelMeter.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"

#include <functional>

namespace qs::gui
{
// The last panel of the Post page: the processor's output stage (gain, balance, right-channel
// delay and polarity, the 20 Hz high-pass), on fixed identifiers. It has no enable switch and no
// strip: its "i" button initialises the output controls as one undo step. Its meters show the
// level entering the output stage and the final output level, from sources its owner supplies.
class OutputComponent : public RandomizableEffectComponent, public qs::core::ClockedTimer
{
public:
    using LevelSource = std::function<float()>; // a linear level

    explicit OutputComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~OutputComponent() override;

    // Returns the identifiers it could not bind ("outputHP" hides its switch).
    juce::StringArray attachToState (juce::AudioProcessorValueTreeState* state);
    void setLevelSources (LevelSource first, LevelSource second);

    void randomise() override;
    void refreshFromParameters() override;
    juce::StringArray getRandomisationGroups() const override;
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    void applyTextBoxStyle() override;
    const ControlBinding* getControlBinding() const override { return &binding; }

    void paint (juce::Graphics&) override {}
    void resized() override;
    void timerCallback() override;

    // 20 log10 of a linear level, floored at -100 dB (0 or less, or not a number: -100 dB).
    static float levelToDb (float level) noexcept;

    static constexpr int widthUnits = 205;

    juce::GroupComponent frame;
    qsTextButton resetButton;
    qsRandomizableSlider gainSlider, panSlider, delaySlider;
    qsRandomizableButton invertButton, highPassButton;
    qs::qsLevelMeter inputMeter, outputMeter;

private:
    qsCustomLookAndFeel* const laf;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    LevelSource firstSource, secondSource;
    ControlBinding binding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputComponent)
};
} // namespace qs::gui
