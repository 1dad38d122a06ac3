/*
 * Describes the doubler's controls in three tables, for the knobs, the style box and the mono-safe
 * switch, and places them by the suffixes in those tables. It draws no meter or readout of its
 * own. After construction two things here can change: which tape knobs are active, which follows
 * the style box, and the layout, which depends on the panel's width and on the width of the
 * switch's text.
 */
#include "gui/panels/voice/DoublerComponent.h"

#include "dsp/voice/Doubler.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/voice/VoicePanelLayouts.h"

namespace qs::gui
{
DoublerComponent::DoublerComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : VoicePanel (lookAndFeelToUse, "doubler", "dbl", "Enable/disable the doubler", 475)
{
    finishConstruction();
    // Voices is a count of copies from 1 to 4, and the one knob here that is taken out of
    // modulation.
    withoutModulation ({&voices});
}

DoublerComponent::~DoublerComponent()
{
    // Must come before the members go: the knobs, the box and the switch are destroyed ahead of
    // the base class.
    releaseBindings();
}

// The layout finds a knob by its suffix, not by its label, so "LowCut" must stay the same in both
// places while "Low Cut" can be reworded freely.
std::vector<ControlRow> DoublerComponent::getSliderTable()
{
    const TextBox box{60, 14};
    return {
        ControlRow::rotary (
            voices, "Voices", "Voices",
            "How many copies are added to the dry, 1 to 4.\n1 and 3 sit left, 2 and 4 right; more "
            "copies share the same level.",
            box),
        ControlRow::rotary (delay, "Delay", "Delay",
                            "How late the first copy is, 5-60 ms (scaled by Style).\n10-20 ms is a classic "
                            "double; past 30 ms it becomes a slap.",
                            box),
        ControlRow::rotary (spread, "Spread", "Spread",
                            "How far apart the other copies' delays are, 0-30 ms.\nWider spreads keep the "
                            "copies from blurring into one.",
                            box),
        ControlRow::rotary (
            drift, "Drift", "drift",
            "Drift: each copy's timing wanders slowly, up to 6 ms at 1,\nwhich also bends its "
            "pitch a few cents, as a second take would.",
            box),
        ControlRow::rotary (
            detune, "Detune", "Detune",
            "A fixed detune, 0-25 cents: copies 1 and 3 up, 2 and 4 down.\n5-10 cents thickens; "
            "0 turns the pitch shifter off.",
            box),
        ControlRow::rotary (wow, "Wow", "Wow",
                            "Tape style only: wow, a slow tape-speed wobble (about 1 Hz) on each copy", box),
        ControlRow::rotary (flutter, "Flutter", "Flutter",
                            "Tape style only: flutter, a fast tape-speed shimmer (6-10 Hz) on each copy",
                            box),
        ControlRow::rotary (
            lowCut, "LowCut", "Low Cut",
            "Low Cut: a high-pass filter on the copies only, 20-1000 Hz, which keeps the low end "
            "to the dry.\n100-250 Hz suits most vocals.",
            box),
        ControlRow::rotary (
            highCut, "HighCut", "High Cut",
            "High Cut: a low-pass filter on the copies only, 2-20 kHz. Darker copies sit behind "
            "the dry.",
            box),
        ControlRow::rotary (drive, "Drive", "Drive",
                            "Soft saturation on the copies only, 0-1: rounds their peaks like tape", box),
        ControlRow::rotary (width, "Width", "Width",
                            "Stereo width of the copies: 0 = mono, 1 = as panned, 1.5 = wider", box),
        ControlRow::rotary (
            mix, "Mix", "Mix",
            "Level of the copies added to the dry, 0-1 (the dry stays at full level).\n0.3-0.6 is "
            "a natural double.",
            box),
    };
}

// Tape has to stay the third entry, since updateStyleControls recognises it by id 3.
std::vector<ControlRow> DoublerComponent::getComboTable()
{
    return {ControlRow::combo (
        styleBox, "Style", {"Tight", "Loose", "Tape"},
        "The character of the copies:\nTight - shorter delays, a gentle wander (a micro "
        "pitch-shift widener)\nLoose - longer delays, more wander: a separate take\nTape - "
        "tape ADT: the copies get tape wow and flutter (the Wow and Flutter knobs)")};
}

std::vector<ControlRow> DoublerComponent::getExtraRows()
{
    // A side signal is added on the left and subtracted on the right. With a dry sample of 0.5 and
    // a copy of 0.2 the sides are 0.7 and 0.3, whose average is the dry 0.5 again.
    return {ControlRow::toggle (monoSafeButton, "MonoSafe", "Mono-safe",
                                "Builds the copies as a pure side signal, so the left and right\nadd back to "
                                "exactly the dry: no comb filtering in mono.\nThe copies vanish in a mono "
                                "fold-down.")};
}

// Also runs as updateModeControls, because getModeBox hands the style box to the base class as the
// mode box.
void DoublerComponent::updateStyleControls()
{
    // Tight (1), Loose (2) and an empty selection (0) all give false, so both knobs are then
    // inactive.
    const bool tape = styleBox.getSelectedId() == 3;
    setControlActive (wow, tape);
    setControlActive (flutter, tape);
}

void DoublerComponent::layoutControls (Scaled scaled)
{
    // The text can be measured only with a look and feel. Without one, 80 scaled units are allowed
    // for it beside the tick: a tick of 20 at scale 1 gives a width of 100.
    const int tick = scaled.toggle();
    // The tick, the text and its padding.
    const int monoSafeWidth =
        laf != nullptr ? laf->getWidthForText (monoSafeButton.getButtonText(), tick) : tick + scaled (80.0f);
    // Controls whose suffix has no rectangle in the result are passed over and keep their bounds.
    const auto b = layoutDoubler (scaled, getWidth(), monoSafeWidth);
    for (const auto& row : binding.getRows())
        if (b.contains (row.suffix))
            row.control->setBounds (b[row.suffix]);
}
} // namespace qs::gui
