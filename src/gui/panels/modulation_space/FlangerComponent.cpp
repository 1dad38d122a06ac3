/*
 * Presents the flanger's parameters as controls, with a waveform box that comes and goes with the
 * mode. The rows from getControlTable define the controls, and attachToState binds them and stores
 * the processor pointer that getTempo reads. Both a mode change and a new binding lead to
 * updateWaveformVisibility, which decides from the mode box's selected id alone.
 */
#include "gui/panels/modulation_space/FlangerComponent.h"

#include "dsp/modulation_space/Flanger.h"
#include "gui/panels/modulation_space/ModulationPanelLayouts.h"

namespace qs::gui
{
FlangerComponent::FlangerComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : MeteredEffectPanel (lookAndFeelToUse, "flanger", "Enable/disable flanger", designWidth),
      rateControl (lookAndFeelToUse, 0)
{
    // The range and suffix are in place before finishConstruction; the selections below wait until
    // after it, because an id can only select an item the box already has.
    rateControl.setFallbackRange (0.1f, 10.0f);
    delayRangeSlider.suffix = " ms";
    finishConstruction();

    waveformBox.setSelectedId (1, juce::dontSendNotification);
    modeBox.setSelectedId (1, juce::dontSendNotification);
    // Assigned after the silent selections above. Id 1 is Normal, a mode in which the waveform box
    // shows.
    modeBox.onChange = [this] { updateWaveformVisibility(); };
}

FlangerComponent::~FlangerComponent()
{
    releaseBindings();
}

// The order of the Mode items matters: the visibility test takes ids 2 and 3 for the barberpole
// modes, so an item inserted before them would hide the waveform box in the wrong mode.
std::vector<ControlRow> FlangerComponent::getControlTable()
{
    const TextBox box{70, 20};
    // The rate section resets after the other controls.
    return {
        ControlRow::rangeKnob (delayRangeSlider, "MinDelay", "MaxDelay", "Delay Range",
                               "Delay range - drag thumbs to set min/max delay times (0 to 50 ms)"),
        ControlRow::rotary (feedbackSlider, "Feedback", "Fdbk",
                            "Feedback amount - adds resonance and metallic character (-0.95 to 0.95)", box),
        ControlRow::rotary (mixSlider, "Mix", "Mix",
                            "Dry/wet mix - balance between original and flanged signal (0 to 1)", box),
        ControlRow::combo (waveformBox, "Waveform", {"Sin", "Tri", "Sqr", "Saw", "Rmp"},
                           "LFO waveform shape for flanger modulation: sine, triangle, square, saw or ramp"),
        // "Barberpole Down" is wider than the 130-unit box; the popup and box show it shortened.
        ControlRow::combo (modeBox, "Mode", {"Normal", "Barberpole Up", "Barberpole Dn"},
                           "Mode - Normal, Barberpole Up (rising), or Barberpole Down (falling)"),
        ControlRow::rateSection (
            rateControl, [this] { return getTempo(); }, box),
    };
}

juce::StringArray FlangerComponent::attachToState (qs::dsp::Flanger* flangerToShow,
                                                   juce::AudioProcessorValueTreeState* state,
                                                   const juce::String& idPrefix)
{
    flanger = flangerToShow;
    const auto missing = bindEffect (flangerToShow, state, idPrefix);
    // Needed even with onChange set: if the bound mode equals the one already selected, the box
    // does not change and sends no callback.
    updateWaveformVisibility();
    return missing;
}

double FlangerComponent::getTempo() const
{
    return scheme::tempoOf (flanger);
}

void FlangerComponent::updateWaveformVisibility()
{
    // Only visibility changes; the hidden box keeps its selection, so going back to Normal shows
    // the earlier waveform.
    waveformBox.setVisible (flangerShowsWaveformForModeId (modeBox.getSelectedId()));
}

void FlangerComponent::layoutControls (Scaled scaled)
{
    const auto b = layoutFlanger (scaled);
    rateControl.setBounds (b["rate"]);
    delayRangeSlider.setBounds (b["range"]);
    feedbackSlider.setBounds (b["feedback"]);
    mixSlider.setBounds (b["mix"]);
    modeBox.setBounds (b["mode"]);
    // Placed even while hidden, so the box is in the right position when the mode shows it again.
    waveformBox.setBounds (b["waveform"]);
}
} // namespace qs::gui
