#pragma once

#include "gui/panels/voice/VoicePanel.h"

namespace qs::dsp
{
class Air;
}

namespace qs::gui
{
// The air effect's panel on the Post page: the exciter and the air shelf side by side with a
// divider, the two tall gain knobs, and the readout of the shelf boost in use.
class AirComponent : public VoicePanel
{
public:
    explicit AirComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~AirComponent() override;

    const juce::String& getReadoutText() const noexcept { return readoutText; }
    juce::Rectangle<int> getReadoutArea() const noexcept { return readoutArea; }
    int getReadoutRepaints() const noexcept { return readoutRepaints; }

    qsRandomizableSlider frequency, q, drive, evenOdd, density, highCut, harmonics, airFreq, airGain,
        dynamics, dynThreshold, deEss;
    qsRandomizableComboBox listenBox, shapeBox;

protected:
    std::vector<ControlRow> getSliderTable() override;
    std::vector<ControlRow> getComboTable() override;
    void layoutControls (Scaled scaled) override;
    void effectTicked() override;
    void paintReadouts (juce::Graphics& g) override;

private:
    juce::String readoutText;
    juce::Rectangle<int> readoutArea, divider;
    int readoutRepaints = 0;
};
} // namespace qs::gui
