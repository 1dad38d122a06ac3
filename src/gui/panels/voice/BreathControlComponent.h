#pragma once

#include "gui/panels/voice/VoicePanel.h"

namespace qs::dsp
{
class BreathControl;
}

namespace qs::gui
{
// The breath control's panel on the Input page: nine knobs ("Reduce" and "Target" share a place,
// by mode), its boxes and the gain-change bar scaled to 40 dB, which falls at once and recovers by
// 1.5 dB per tick. With shared detection the "Range" and "Detector" boxes are left to the pitch
// detection panel.
class BreathControlComponent : public VoicePanel
{
public:
    explicit BreathControlComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~BreathControlComponent() override;

    // Before attachToState: hides "Range" and "Detector" and leaves them out of the tables.
    void useSharedDetection();
    bool usesSharedDetection() const noexcept { return sharedDetection; }
    void updateModeControls() override;

    float getShownGainChange() const noexcept { return shownGainChange; }
    juce::String getGainChangeText() const;
    juce::Rectangle<int> getBarArea() const noexcept { return barArea; }
    juce::Rectangle<int> getTextArea() const noexcept { return textArea; }
    juce::Rectangle<int> getRepaintArea() const noexcept { return repaintArea; }

    qsRandomizableSlider reduce, target, sensitivity, boundary, minLength, hold, fadeIn, fadeOut, adaptive;
    qsRandomizableComboBox modeBox, toneBox, listenBox, rangeBox, detectorBox;

protected:
    std::vector<ControlRow> getSliderTable() override;
    std::vector<ControlRow> getComboTable() override;
    juce::ComboBox* getModeBox() override { return &modeBox; }
    void layoutControls (Scaled scaled) override;
    void effectTicked() override;
    void paintReadouts (juce::Graphics& g) override;

private:
    bool sharedDetection = false;
    juce::Rectangle<int> repaintArea, barArea, textArea;
    float shownGainChange = 0.0f;
};
} // namespace qs::gui
