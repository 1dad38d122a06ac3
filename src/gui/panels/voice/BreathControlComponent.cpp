/*
 * Builds the breath control panel: nine knobs, three to five choice boxes, and a display of how
 * far the level is being turned down at the moment. The combo table depends on whether voice
 * detection is shared, and both the binding and the layout must agree with it, which
 * useSharedDetection takes care of. While the effect runs, effectTicked filters the metered
 * reduction into shownGainChange, and the bar and the text are both drawn from that one value.
 */
#include "gui/panels/voice/BreathControlComponent.h"

#include "dsp/voice/BreathControl.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/voice/VoicePanelLayouts.h"
#include "gui/panels/voice/VoicePanelRules.h"

namespace qs::gui
{
namespace
{
// Wide enough for the boxes in two columns; with shared detection they fit in one.
constexpr int fullWidth = 460, sharedWidth = 370;
} // namespace

BreathControlComponent::BreathControlComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : VoicePanel (lookAndFeelToUse, "breath control", "breath", "Enable/disable breath control", fullWidth)
{
    // This has to wait for the derived constructor: the tables come from virtual methods and refer
    // to members of this class, neither of which a base class constructor could use.
    finishConstruction();
    withoutModulation ({&boundary, &minLength, &hold, &fadeIn, &fadeOut, &adaptive});
}

BreathControlComponent::~BreathControlComponent()
{
    // Done here because the rows point at sliders and boxes that are destroyed before the base
    // class destructor starts.
    releaseBindings();
}

std::vector<ControlRow> BreathControlComponent::getSliderTable()
{
    const TextBox box{60, 14};
    // Reduce and Target both have a row whatever the mode is; updateModeControls only switches
    // which of them can be seen. The suffix in a row is also the key for its bounds in
    // layoutControls.
    return {
        ControlRow::rotary (
            reduce, "Reduction", "Reduce",
            "Gain mode: how far a breath is turned down, in dB.\n-6 to -15 dB keeps it natural; "
            "-40 dB all but removes it.",
            box),
        ControlRow::rotary (
            target, "Target", "Target",
            "Target mode: a breath is brought down to this many dB below the singing\n(never "
            "raised), so a breath already that quiet is left alone and a change\nof input level "
            "needs no re-setting. -25 to -35 dB is a natural start.",
            box),
        ControlRow::rotary (
            sensitivity, "Sensitivity", "Sens",
            "Sensitivity: how readily a sound is taken for a breath.\n0 finds none; 0.5 is the "
            "default; raise it if breaths are missed,\nlower it if the ends of words are turned "
            "down.",
            box),
        ControlRow::rotary (
            boundary, "Boundary", "Boundary",
            "Breath boundary: sounds with most of their energy above this are sibilants\n(s, sh, "
            "t) and are never taken for breaths. 4-5 kHz suits most voices;\nlower it if "
            "sibilants are caught, raise it if bright breaths are missed.",
            box),
        ControlRow::rotary (
            minLength, "MinLength", "Min Len",
            "Minimum length: how long a sound must sound like a breath before it is\nturned down "
            "fully (twice this right after the voice). 40-100 ms;\nuntil then it is turned down "
            "only a third of the way.",
            box),
        ControlRow::rotary (
            hold, "Hold", "Hold",
            "How long the reduction stays after the breath seems to end, 0-100 ms.\nThe voice "
            "coming back always ends it at once.",
            box),
        ControlRow::rotary (fadeIn, "FadeIn", "Fade In",
                            "How long the reduction takes to come in, 5-100 ms. 20-40 ms is smooth.", box),
        ControlRow::rotary (
            fadeOut, "FadeOut", "Fade Out",
            "How long the level takes to come back after a breath, 2-50 ms.\nShort, so the next "
            "word starts at its own level.",
            box),
        ControlRow::rotary (adaptive, "Adapt", "Adaptive",
                            "Learns how this singer's breaths sound and trusts sounds that match:\n0 = off; "
                            "0.2-0.5 helps once a few breaths have been heard.",
                            box),
    };
}

std::vector<ControlRow> BreathControlComponent::getComboTable()
{
    // These three rows come first in both variants, so they keep the layout names combo0 to combo2
    // whether or not the detector boxes follow.
    std::vector<ControlRow> rows{
        ControlRow::combo (modeBox, "Mode", {"Target", "Gain"},
                           "Target - a breath is brought to Target dB below the singing (quiet ones left "
                           "alone)\nGain - every breath is turned down by Reduce"),
        ControlRow::combo (toneBox, "Tone", {"Full", "HF"},
                           "Full - the whole breath is turned down\nHF - only above about 2 kHz, which keeps "
                           "the breath sounding natural"),
        ControlRow::combo (
            listenBox, "Listen", {"Off", "Breaths", "Delta"},
            "Off - the processed voice\nBreaths - only what is taken for a breath\nDelta - only "
            "what is removed"),
    };
    // With shared detection the panel has no pitch range or detector of its own to choose, and the
    // table ends at three rows.
    if (!sharedDetection)
    {
        rows.push_back (ControlRow::combo (
            rangeBox, "Range", {"Wide", "Low", "High"},
            "The pitches the voice detector listens for. High (100-1200 Hz) reacts fastest\nand suits most "
            "voices; Wide (50-1000 Hz) and Low (40-500 Hz) reach deeper voices."));
        rows.push_back (
            ControlRow::combo (detectorBox, "Detector", {"YIN", "MPM"},
                               "How the voice is detected: YIN, or the McLeod Pitch Method (MPM)"));
    }
    return rows;
}

void BreathControlComponent::useSharedDetection()
{
    // The switch goes one way, and a second call changes nothing.
    if (sharedDetection)
        return;
    // Set before the rows and the size change, because getComboTable reads it whenever the panel
    // is laid out.
    sharedDetection = true;
    rangeBox.setVisible (false);
    detectorBox.setVisible (false);
    // The table leaves the two boxes out from now on.
    std::vector<ControlRow> rows;
    // The existing rows are filtered instead of built again from the tables, so the remaining ones
    // carry over as they are in the binding.
    for (const auto& row : binding.getRows())
        if (row.control != &rangeBox && row.control != &detectorBox)
            rows.push_back (row);
    // The binding lets go of the two hidden boxes here; hiding them alone would leave their rows
    // bound.
    binding.setRows (std::move (rows));
    const Scaled scaled (laf);
    // Resizing comes last, so that a layout it triggers already works with three boxes. The height
    // stays as it was.
    setSize (scaled ((float)sharedWidth), getHeight());
}

void BreathControlComponent::updateModeControls()
{
    // Item ids count from 1 in the order of the Mode texts: 1 is Target and 2 is Gain. Reordering
    // those texts would swap the knobs. Without a selection, Target is shown.
    const bool gain = modeBox.getSelectedId() == 2;
    reduce.setVisible (gain);
    target.setVisible (!gain);
}

void BreathControlComponent::layoutControls (Scaled scaled)
{
    // The table is asked for again so that the number of boxes follows the shared detection
    // setting: five without it, three with it.
    const auto rows = getComboTable();
    const auto b = layoutBreathControl (scaled, (int)rows.size());
    // Reduce and Target get their bounds even while one of them is hidden, so a mode change needs
    // no new layout. A slider without a row in the binding is left where it is.
    for (auto* slider :
         {&reduce, &target, &sensitivity, &boundary, &minLength, &hold, &fadeIn, &fadeOut, &adaptive})
        if (const auto* row = binding.findRow (slider))
            slider->setBounds (b[row->suffix]);
    // Boxes are placed by their position in the table, not by suffix, so changing the order of the
    // rows moves them on the panel.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].control->setBounds (b["combo" + juce::String ((int)i)]);
    // The display is painted directly on the panel, so its areas are kept: two for drawing, and
    // one for the region to refresh.
    barArea = b["bar"];
    textArea = b["text"];
    repaintArea = b["repaint"];
}

void BreathControlComponent::effectTicked()
{
    // The unchecked cast needs a bound BreathControl effect; there is no test for null before it
    // is used.
    auto* breath = static_cast<qs::dsp::BreathControl*> (getEffect());
    const bool on = breath->enableFade.enabled.load (std::memory_order_relaxed);
    // Limited to 0 and below, since the display shows reduction only. A disabled effect counts as
    // 0, so an old reading does not stay in the display as its target.
    const float value = on ? std::min (breath->getMeteredReductionDb(), 0.0f) : 0.0f;
    const float candidate = voice::nextShownGainChange (shownGainChange, value);
    // The stored value changes only together with a repaint request. A candidate that has not
    // moved far enough is dropped, and the next tick starts again from the value on display.
    if (voice::movedBeyondStep (shownGainChange, candidate))
    {
        shownGainChange = candidate;
        repaint (repaintArea);
    }
}

juce::String BreathControlComponent::getGainChangeText() const
{
    // Uses the same stored value as the bar, so the number and the bar cannot disagree.
    return voice::gainChangeText (shownGainChange);
}

void BreathControlComponent::paintReadouts (juce::Graphics& g)
{
    if (laf != nullptr)
        paintReductionDisplay (g, *laf, this, barArea,
                               juce::jlimit (0.0f, 1.0f, -shownGainChange / voice::breathBarRangeDb),
                               textArea, getGainChangeText());
}
} // namespace qs::gui
