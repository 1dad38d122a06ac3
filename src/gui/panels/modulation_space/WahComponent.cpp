/*
 * Builds the wah's controls on top of the metered panel framework. The constructor prepares the
 * range knob and then lets the base class finish, the control table ties each control to its
 * parameter suffix, and layoutControls places them from named rectangles. Binding to the state and
 * effect is left wholly to the base class.
 */
#include "gui/panels/modulation_space/WahComponent.h"

#include "dsp/modulation_space/Wah.h"
#include "gui/foundation/HpLpControl.h"

namespace qs::gui
{
WahComponent::WahComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : MeteredEffectPanel (lookAndFeelToUse, "wah", "Enable/disable wah", 190), positionBar (lookAndFeelToUse),
      resonanceBar (lookAndFeelToUse), mixBar (lookAndFeelToUse)
{
    rangeKnob.suffix = " Hz";
    rangeKnob.decimals = 0;
    rangeKnob.setValueFormatter (qs::HpLpControl::formatFrequency);
    // Called from this constructor's body because virtual calls made in the base constructor would
    // not reach this class's overrides.
    finishConstruction();
    // The range knob overlaps the position bar, which stays reachable where they
    // meet.
    positionBar.toFront (false);
}

WahComponent::~WahComponent()
{
    // The bars and the knob are destroyed before the base class, so bindings that refer to them
    // have to go while they still exist.
    releaseBindings();
}

std::vector<ControlRow> WahComponent::getControlTable()
{
    return {
        ControlRow::bar (positionBar, "Position", "Pos",
                         "Position: the wah pedal - controls filter center "
                         "frequency (0 to 1)"),
        ControlRow::rangeKnob (rangeKnob, "MinFreq", "MaxFreq", "Freq Range",
                               "Frequency range - drag thumbs to set min/max "
                               "sweep frequencies (20 to 20000 Hz)"),
        ControlRow::bar (resonanceBar, "Q", "Q",
                         "Filter resonance - controls the sharpness of the wah "
                         "peak (1 to 20)"),
        ControlRow::bar (mixBar, "Mix", "Mix",
                         "Dry/wet mix - balance between original and wah signal (0 to 1)"),
    };
}

juce::StringArray WahComponent::attachToState (qs::dsp::Wah* wahToShow,
                                               juce::AudioProcessorValueTreeState* state,
                                               const juce::String& idPrefix)
{
    return bindEffect (wahToShow, state, idPrefix);
}

void WahComponent::layoutControls (Scaled scaled)
{
    // The keys below have to match the names layoutWah uses for its rectangles.
    const auto b = layoutWah (scaled);
    positionBar.setBounds (b["position"]);
    rangeKnob.setBounds (b["range"]);
    resonanceBar.setBounds (b["resonance"]);
    mixBar.setBounds (b["mix"]);
}
} // namespace qs::gui
