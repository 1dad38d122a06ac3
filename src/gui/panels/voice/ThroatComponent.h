#pragma once

#include "gui/panels/voice/VoicePanel.h"

namespace qs::dsp
{
class Throat;
}

namespace qs::gui
{
// The formant shifter's panel on the Input page: the tall "Formant" knob with "Link" under it,
// "Pitch" and "Mix", and two lines: the detected note with its cents and the formant factor in
// use. The detection range and detector are the pitch detection panel's.
class ThroatComponent : public VoicePanel
{
public:
    explicit ThroatComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~ThroatComponent() override;

    // The Input page leaves detection to the pitch detection panel; this panel has no detection
    // boxes of its own, so it only records the call.
    void useSharedDetection() noexcept { sharedDetection = true; }
    bool usesSharedDetection() const noexcept { return sharedDetection; }

    const juce::String& getNoteLine() const noexcept { return noteLine; }
    const juce::String& getFactorLine() const noexcept { return factorLine; }
    juce::Rectangle<int> getReadoutArea() const noexcept { return readoutArea; }

    qsRandomizableSlider formant, pitch, mix;
    qsRandomizableButton linkButton;

protected:
    std::vector<ControlRow> getSliderTable() override;
    std::vector<ControlRow> getExtraRows() override;
    void layoutControls (Scaled scaled) override;
    void effectTicked() override;
    void paintReadouts (juce::Graphics& g) override;

private:
    bool sharedDetection = false;
    juce::String noteLine, factorLine;
    juce::Rectangle<int> readoutArea;
};
} // namespace qs::gui
