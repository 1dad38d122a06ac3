/*
 * Presents the reverb's parameters as controls: a tone filter, four knobs and a spillover switch.
 * The rows from getControlTable define them, attachToState binds them under the given prefix, and
 * layoutControls computes their positions directly instead of using a named layout. No control
 * here depends on the tempo or on another control's value, so nothing needs refreshing after a
 * binding.
 */
#include "gui/panels/modulation_space/ReverbComponent.h"

#include "dsp/modulation_space/Reverb.h"

namespace qs::gui
{
ReverbComponent::ReverbComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : MeteredEffectPanel (lookAndFeelToUse, "reverb", "Enable/disable reverb", widthUnits),
      toneFilter (lookAndFeelToUse, 0)
{
    // The table refers to member controls by reference, so it can be used only once they are
    // constructed, as they are here.
    finishConstruction();
}

ReverbComponent::~ReverbComponent()
{
    releaseBindings();
}

// Row order is behaviour here: a new row placed after Mix would take its place as the last to
// bind. RowGroups::none is what keeps Spillover out of Randomize and Initialize.
std::vector<ControlRow> ReverbComponent::getControlTable()
{
    // The filter binds before the mix knob, which binds last.
    return {
        ControlRow::filterSection (toneFilter, TextBox{60, 20}),
        ControlRow::rotary (sizeSlider, "RoomSize", "Size",
                            "Size of the reverb room - larger values create longer reverb tails (0 to 1)",
                            TextBox{70, 20}),
        ControlRow::rotary (dampingSlider, "Damping", "Damping",
                            "High frequency damping - controls brightness of reverb tail (0 to 1)",
                            TextBox{70, 20}),
        ControlRow::rotary (widthSlider, "Width", "Width",
                            "Stereo width - controls spatial spread of reverb (0 to 1)", TextBox{70, 20}),
        ControlRow::toggle (spilloverButton, "Spillover", "Spillover",
                            "Spillover - reverb tail continues naturally when switching slots",
                            RowGroups::none),
        ControlRow::rotary (mixSlider, "Mix", "Mix",
                            "Dry/wet mix - 0 = dry only, 1 = wet only (equal power crossfade)",
                            TextBox{60, 20}),
    };
}

juce::StringArray ReverbComponent::attachToState (qs::dsp::Reverb* reverbToShow,
                                                  juce::AudioProcessorValueTreeState* state,
                                                  const juce::String& idPrefix)
{
    reverb = reverbToShow;
    return bindEffect (reverbToShow, state, idPrefix);
}

void ReverbComponent::layoutControls (Scaled s)
{
    const int l = s (5.0f), k = s.knob(), y = s (40.0f);
    // The filter's width is known only from the control itself, and the mix knob's position
    // depends on it.
    const auto filter = qs::HpLpControl::layoutBounds (laf, false, 0);
    sizeSlider.setBounds (2 * l, y, k, k);
    dampingSlider.setBounds (k + 3 * l, y, k, k);
    widthSlider.setBounds (2 * k + 4 * l, y, k, k);
    // The filter starts right at the width knob's edge, 3 * k + 4 * l, with no gap; the other
    // neighbours in this row are l apart.
    toneFilter.setBounds (3 * k + 4 * l, y, filter.getWidth(), filter.getHeight());
    // The knob's right edge is 4 * k + 5 * l plus the filter width, which has to stay inside
    // widthUnits at scale 1.
    mixSlider.setBounds (3 * k + 5 * l + filter.getWidth(), y, k, k);
    spilloverButton.setBounds (l + s (10.0f), y + k + s (5.0f), s (90.0f), s.toggle());
}
} // namespace qs::gui
