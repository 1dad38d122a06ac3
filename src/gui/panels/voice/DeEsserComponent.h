#pragma once

#include "gui/panels/voice/VoicePanel.h"

namespace qs::dsp
{
class DeEsser;
}

namespace qs::gui
{
// The de-esser's panel on the Input page: twelve knobs, Mode, Reduction and Listen, and the
// reduction bar scaled to Range. Uniform mode dims the knobs it does not use.
class DeEsserComponent : public VoicePanel
{
public:
    explicit DeEsserComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~DeEsserComponent() override;

    void updateModeControls() override;

    float getShownReduction() const noexcept { return shownReduction; }
    float getShownRange() const noexcept { return shownRange; }
    juce::String getReductionText() const;
    juce::Rectangle<int> getBarArea() const noexcept { return barArea; }
    juce::Rectangle<int> getTextArea() const noexcept { return textArea; }

    qsRandomizableSlider frequency, highCut, threshold, ratio, knee, range, attack, hold, release, lookahead,
        sensitivity, mix;
    qsRandomizableComboBox modeBox, reductionBox, listenBox;

protected:
    std::vector<ControlRow> getSliderTable() override;
    std::vector<ControlRow> getComboTable() override;
    juce::ComboBox* getModeBox() override { return &modeBox; }
    void layoutControls (Scaled scaled) override;
    void effectTicked() override;
    void paintReadouts (juce::Graphics& g) override;

private:
    juce::Rectangle<int> barArea, textArea;
    float shownReduction = 0.0f, shownRange = 6.0f;
};
} // namespace qs::gui
