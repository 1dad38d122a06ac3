#pragma once

#include "gui/foundation/BarSlider.h"
#include "gui/panels/voice/VoicePanel.h"

#include <array>
#include <atomic>
#include <memory>

namespace qs::dsp
{
class Harmonizer;
}

namespace qs::gui
{
// The harmonizer's panel on the Input page: four voice frames with an interval, a level and a pan
// bar each, seven shared bars, the interval mode and a three-line readout of the note taken and
// the notes the voices sing. The interval bars count in the unit of the mode ("+4 deg", "+7 st").
// Key, scale and detection are the pitch detection panel's.
class HarmonizerComponent : public VoicePanel
{
public:
    explicit HarmonizerComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~HarmonizerComponent() override;

    juce::StringArray attachToState (qs::dsp::EffectBase* effectToShow,
                                     juce::AudioProcessorValueTreeState* state, const juce::String& idPrefix);

    // The Input page leaves key, scale and detection to the pitch detection panel; this panel has
    // no boxes of its own for them, so it only records the call.
    void useSharedDetection() noexcept { sharedDetection = true; }
    bool usesSharedDetection() const noexcept { return sharedDetection; }

    // True unless the tree holds prefix + "Mode" at "Semitones".
    bool isScaleMode() const;
    // Gives the interval bars the text functions of the unit, when it changed.
    void updateIntervalSuffix (bool scaleMode);
    int getIntervalUnit() const noexcept { return intervalUnit; }

    void timerCallback() override;

    const juce::String& getReadoutText() const noexcept { return readoutText; }
    juce::Rectangle<int> getReadoutArea() const noexcept { return readoutArea; }

    // An interval bar reads a typed text only by the unit's rule: its leading whole number ("2-1"
    // is 2), never as an expression.
    class IntervalBar : public VerticalBar
    {
    public:
        using VerticalBar::VerticalBar;
        double getValueFromText (const juce::String& text) override;
    };

    struct VoiceBars
    {
        std::unique_ptr<IntervalBar> interval;
        std::unique_ptr<VerticalBar> level, pan;
    };
    std::array<juce::GroupComponent, 4> voiceFrames;
    std::array<VoiceBars, 4> voices;
    // "Correction", "Glide", "Humanize", "Formant", "Width", "Dry", "Wet".
    std::array<std::unique_ptr<VerticalBar>, 7> shared;
    qsRandomizableComboBox modeBox;

protected:
    std::vector<ControlRow> getSliderTable() override;
    std::vector<ControlRow> getComboTable() override;
    void layoutControls (Scaled scaled) override;
    void effectTicked() override;
    void paintReadouts (juce::Graphics& g) override;

private:
    bool sharedDetection = false;
    int intervalUnit = -1;
    // The tree's values of prefix + "Mode" and of each voice's level; null where it has none.
    std::atomic<float>* modeValue = nullptr;
    std::array<std::atomic<float>*, 4> levelValues{};
    juce::String readoutText;
    juce::Rectangle<int> readoutArea;
};
} // namespace qs::gui
