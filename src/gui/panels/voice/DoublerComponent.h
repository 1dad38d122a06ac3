#pragma once

#include "gui/panels/voice/VoicePanel.h"

namespace qs::dsp
{
class Doubler;
}

namespace qs::gui
{
// The doubler's panel on the Post page: twelve knobs, Style and the Mono-safe switch. "Wow" and
// "Flutter" are dimmed unless Style is Tape.
class DoublerComponent : public VoicePanel
{
public:
    explicit DoublerComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~DoublerComponent() override;

    void updateStyleControls();

    qsRandomizableSlider voices, delay, spread, drift, detune, wow, flutter, lowCut, highCut, drive, width,
        mix;
    qsRandomizableComboBox styleBox;
    qsRandomizableButton monoSafeButton;

protected:
    std::vector<ControlRow> getSliderTable() override;
    std::vector<ControlRow> getComboTable() override;
    std::vector<ControlRow> getExtraRows() override;
    juce::ComboBox* getModeBox() override { return &styleBox; }
    void updateModeControls() override { updateStyleControls(); }
    void layoutControls (Scaled scaled) override;
};
} // namespace qs::gui
