/*
 * Presents the tremolo's rate, depth and waveform as controls. getControlTable defines them,
 * attachToState binds them and keeps the unowned processor pointer, and the rate section asks that
 * pointer for the tempo. The waveform box stays visible throughout, as there is no mode to hide
 * it.
 */
#include "gui/panels/modulation_space/TremoloComponent.h"

#include "dsp/modulation_space/Tremolo.h"

namespace qs::gui
{
TremoloComponent::TremoloComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : MeteredEffectPanel (lookAndFeelToUse, "tremolo", "Enable/disable tremolo", 210, "tremolo"),
      rateControl (lookAndFeelToUse, 0)
{
    finishConstruction();
    // Id 0 means no selection in a JUCE combo box, so no waveform is selected at this point; the
    // silent change triggers no callback.
    waveformBox.setSelectedId (0, juce::dontSendNotification);
}

TremoloComponent::~TremoloComponent()
{
    releaseBindings();
}

std::vector<ControlRow> TremoloComponent::getControlTable()
{
    // The rate section resets before the other controls.
    return {
        ControlRow::rateSection (
            rateControl, [this] { return scheme::tempoOf (tremolo); }, TextBox{70, 20}),
        ControlRow::rotary (depthSlider, "Depth", "Depth",
                            "Modulation depth - intensity of volume fluctuation (0 to 1)", TextBox{60, 20}),
        ControlRow::combo (waveformBox, "Waveform", {"Sine", "Triangle", "Square", "Saw", "Ramp"},
                           "LFO waveform shape for tremolo modulation"),
    };
}

juce::StringArray TremoloComponent::attachToState (qs::dsp::Tremolo* tremoloToShow,
                                                   juce::AudioProcessorValueTreeState* state,
                                                   const juce::String& idPrefix)
{
    // Set before bindEffect, so the tempo lambda never reads the previous tremolo while the new
    // one is being bound.
    tremolo = tremoloToShow;
    return bindEffect (tremoloToShow, state, idPrefix);
}

void TremoloComponent::layoutControls (Scaled scaled)
{
    const auto b = layoutTremolo (scaled);
    rateControl.setBounds (b["rate"]);
    depthSlider.setBounds (b["depth"]);
    // At scale 1 the box spans x 5 to 85, starting 5 units left of the rate knobs.
    waveformBox.setBounds (b["waveform"]);
}
} // namespace qs::gui
