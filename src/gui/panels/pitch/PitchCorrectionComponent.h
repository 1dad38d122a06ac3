#pragma once

#include "dsp/voice/PitchCorrection.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/panels/pitch/ScaleKeyboard.h"
#include "gui/panels/voice/VoicePanel.h"

#include <memory>

namespace qs::gui
{
struct PanelContext;
struct PanelRow;

// The pitch correction's panel on the Input page. Mono shows the engine, MIDI, vibrato and hold
// controls and one readout line ("A3 -20c  > A3"); Poly shows Harmonics and Low Limit and a line
// per note it hears. With shared detection (as on the Input page) Key, Scale, Range, Detector and
// the keyboard belong to the pitch detection panel and are hidden here.
class PitchCorrectionComponent : public VoicePanel
{
public:
    explicit PitchCorrectionComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~PitchCorrectionComponent() override;

    static constexpr int preferredWidth = 490;
    int getPreferredWidth() const { return preferredWidth; }

    // Before attachToState.
    void useSharedDetection();
    bool sharesDetection() const noexcept { return sharedDetection; }

    juce::StringArray attachToState (qs::dsp::PitchCorrection* effectToShow,
                                     juce::AudioProcessorValueTreeState* state, const juce::String& idPrefix);
    void refreshFromParameters() override;
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;

    void updateModeControls() override;
    void updateFormantActive();
    bool isPoly() const { return voiceBox.getSelectedId() == 2; }

    const juce::StringArray& getReadoutLines() const noexcept { return readoutLines; }
    juce::Rectangle<int> getReadoutArea() const noexcept { return readoutArea; }

    // "+" before a value above 0, then the whole number and "c".
    static juce::String formatSignedCents (int cents);
    // The readout of the Poly notes: at most six lines, five and "+n more" beyond six.
    static juce::StringArray formatPolyNotes (const qs::dsp::PolyNoteSnapshot& snapshot);
    // The Mono line for a detected pitch (fractional MIDI note, < 0 for none) and its target.
    static juce::String formatMonoLine (float detectedPitch, int targetNote);

    qsRandomizableSlider speed, amount, mix, hold, transpose, formant, natural, vibRate, vibDepth, vibOnset,
        polyHarmonics, polyLowLimit;
    TwoValueRotarySlider capture;
    qsRandomizableComboBox voiceBox, keyBox, scaleBox, rangeBox, engineBox, detectorBox, midiBox;
    ScaleKeyboard keyboard;

protected:
    std::vector<ControlRow> getSliderTable() override;
    std::vector<ControlRow> getComboTable() override;
    juce::ComboBox* getModeBox() override { return &voiceBox; }
    void layoutControls (Scaled scaled) override;
    void effectTicked() override;
    void paintReadouts (juce::Graphics& g) override;

private:
    bool sharedDetection = false;
    juce::StringArray readoutLines{"-"};
    juce::Rectangle<int> readoutArea;
    qs::dsp::PolyNoteSnapshot snapshot;
};

// The panel table's factory: the Input page's panel, sharing the pitch detection panel's settings.
std::unique_ptr<RandomizableEffectComponent> makePitchCorrectionPanel (const PanelContext& context,
                                                                       const PanelRow& row);
} // namespace qs::gui
