/*
 * Presents the phaser's parameters as controls and shows or hides the waveform box to suit the
 * mode. getControlTable lists the controls, attachToState binds them to a processor and a
 * parameter prefix, and layoutControls spreads them over two rows. The stored phaser pointer is
 * not owned; the rate section reads the tempo through it. Visibility is worked out again after
 * each binding and whenever the mode box reports a change.
 */
#include "gui/panels/modulation_space/PhaserComponent.h"

#include "dsp/modulation_space/Phaser.h"
#include "gui/foundation/HpLpControl.h"

namespace qs::gui
{
PhaserComponent::PhaserComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : MeteredEffectPanel (lookAndFeelToUse, "phaser", "Enable/disable phaser", 375),
      rateControl (lookAndFeelToUse, 0)
{
    rateControl.setFallbackRange (0.01f, 66.0f);
    freqRangeSlider.suffix = " Hz";
    freqRangeSlider.decimals = 0;
    // This is the filter control's own formatter, so a change to formatFrequency also changes the
    // readout of this knob.
    freqRangeSlider.setValueFormatter (qs::HpLpControl::formatFrequency);
    finishConstruction();

    // Keep this id in step with the Stages row, which passes ComboItems::itemValue; the Waveform
    // and Mode rows do not, and there id 1 is the first item.
    stagesBox.setSelectedId (6, juce::dontSendNotification);
    waveformBox.setSelectedId (1, juce::dontSendNotification);
    modeBox.setSelectedId (1, juce::dontSendNotification);
    modeBox.onChange = [this] { updateWaveformVisibility(); };
}

PhaserComponent::~PhaserComponent()
{
    releaseBindings();
}

// The Stages items are even numbers, so value and position differ: the third item is 6, not 3.
// Mode items must keep their places, since ids 2 and 3 hide the waveform box.
std::vector<ControlRow> PhaserComponent::getControlTable()
{
    const TextBox box{70, 20};
    // The rate section resets after the other controls.
    return {
        ControlRow::rangeKnob (freqRangeSlider, "MinFrequency", "MaxFrequency", "Freq Range",
                               "Frequency range - drag thumbs to set min/max "
                               "sweep frequencies (20 to 20000 Hz)"),
        ControlRow::rotary (feedbackSlider, "Feedback", "Fdbk",
                            "Feedback amount - adds resonance and emphasis (-0.95 to 0.95)", box),
        ControlRow::rotary (mixSlider, "Mix", "Mix",
                            "Dry/wet mix - balance between original and phased signal (0 to 1)", box),
        ControlRow::combo (stagesBox, "Stages", {"2", "4", "6", "8", "10", "12"},
                           "Number of allpass filter stages - more stages create deeper notches",
                           ComboItems::itemValue),
        ControlRow::combo (waveformBox, "Waveform", {"Sin", "Tri", "Sqr", "Saw", "Rmp"},
                           "LFO waveform shape for phaser modulation: sine, "
                           "triangle, square, saw or ramp"),
        ControlRow::combo (modeBox, "Mode", {"Normal", "Barberpole Up", "Barberpole Down"},
                           "Mode - Normal, Barberpole Up (rising), or Barberpole "
                           "Down (falling)"),
        ControlRow::rateSection (
            rateControl, [this] { return scheme::tempoOf (phaser); }, box),
    };
}

juce::StringArray PhaserComponent::attachToState (qs::dsp::Phaser* phaserToShow,
                                                  juce::AudioProcessorValueTreeState* state,
                                                  const juce::String& idPrefix)
{
    // Stored first, because the tempo lambda in the table reads this member rather than a copy
    // taken at construction.
    phaser = phaserToShow;
    const auto missing = bindEffect (phaserToShow, state, idPrefix);
    // Binding may leave the mode selection as it was, in which case onChange does not run; this
    // call makes the visibility match either way.
    updateWaveformVisibility();
    return missing;
}

void PhaserComponent::updateWaveformVisibility()
{
    // Nothing is laid out again, so hiding the box leaves its space empty between mode and stages.
    waveformBox.setVisible (phaserShowsWaveformForModeId (modeBox.getSelectedId()));
}

void PhaserComponent::layoutControls (Scaled scaled)
{
    const auto b = layoutPhaser (scaled);
    rateControl.setBounds (b["rate"]);
    freqRangeSlider.setBounds (b["range"]);
    feedbackSlider.setBounds (b["feedback"]);
    mixSlider.setBounds (b["mix"]);
    modeBox.setBounds (b["mode"]);
    waveformBox.setBounds (b["waveform"]);
    stagesBox.setBounds (b["stages"]);
}
} // namespace qs::gui
