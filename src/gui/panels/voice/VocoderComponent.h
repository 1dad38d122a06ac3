#pragma once

#include "gui/panels/voice/VoicePanel.h"

#include <array>

namespace qs::dsp
{
class Vocoder;
}

namespace qs::gui
{
// The vocoder's panel on the Input page: eight knobs, Mode, Carrier, Note and Chord, the band
// display and the line of the sung and the played note. Mode and Carrier dim what they leave
// unused. The detection range and detector are the pitch detection panel's.
class VocoderComponent : public VoicePanel
{
public:
    // The level of every band, low to high, as bars over -60..0 dB.
    class BandDisplay : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit BandDisplay (VocoderComponent& owner);

        // Takes the tick's values; true when the display repainted (a value moved by more than
        // 0.01 or the count changed).
        bool setLevels (const std::array<float, 32>& values, int count);
        const std::array<float, 32>& getValues() const noexcept { return shown; }
        int getCount() const noexcept { return shownCount; }

        void paint (juce::Graphics& g) override;

    private:
        VocoderComponent& panel;
        std::array<float, 32> shown{};
        int shownCount = 0;
    };

    explicit VocoderComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~VocoderComponent() override;

    // The Input page leaves detection to the pitch detection panel; this panel has no detection
    // boxes of its own, so it only records the call.
    void useSharedDetection() noexcept { sharedDetection = true; }
    bool usesSharedDetection() const noexcept { return sharedDetection; }

    void updateModeControls() override;
    // The same dimming, by the name the carrier's rules go by.
    void updateCarrierControls() { updateModeControls(); }

    const juce::String& getReadoutText() const noexcept { return readoutText; }
    juce::Rectangle<int> getReadoutArea() const noexcept { return readoutArea; }

    qsRandomizableSlider bands, release, formant, unvoiced, sibilance, detune, octave, mix;
    qsRandomizableComboBox modeBox, carrierBox, noteBox, chordBox;
    BandDisplay bandDisplay{*this};

protected:
    std::vector<ControlRow> getSliderTable() override;
    std::vector<ControlRow> getComboTable() override;
    std::vector<juce::ComboBox*> getModeBoxes() override { return {&modeBox, &carrierBox}; }
    void layoutControls (Scaled scaled) override;
    void effectTicked() override;
    void paintReadouts (juce::Graphics& g) override;

private:
    bool sharedDetection = false;
    juce::String readoutText;
    juce::Rectangle<int> readoutArea;
};
} // namespace qs::gui
