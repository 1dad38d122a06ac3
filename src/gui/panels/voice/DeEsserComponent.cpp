/*
 * Builds the de-esser's controls from two tables and keeps its reduction bar and text current.
 * Each table row ties a control to a parameter suffix, and the same suffix later picks the
 * control's rectangle in the layout. On an effect tick the meter and the Range parameter are
 * copied into shownReduction and shownRange, and a repaint is requested only if one of them has
 * moved far enough. Painting works from those two stored values and does not read the effect, so
 * the bar and the text agree.
 */
#include "gui/panels/voice/DeEsserComponent.h"

#include "dsp/voice/DeEsser.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/voice/VoicePanelLayouts.h"
#include "gui/panels/voice/VoicePanelRules.h"

namespace qs::gui
{
DeEsserComponent::DeEsserComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : VoicePanel (lookAndFeelToUse, "de-esser", "deess", "Enable/disable the de-esser", 495)
{
    // While the base constructor runs, the knobs of this class do not exist yet and virtual calls
    // do not reach its overrides, so the set-up that needs them waits for this body.
    finishConstruction();
    withoutModulation ({&knee, &attack, &hold, &release, &lookahead});
}

DeEsserComponent::~DeEsserComponent()
{
    // The knobs and boxes are members of this class and are destroyed before the base destructor
    // runs, so the bindings to them are let go here, while they still exist.
    releaseBindings();
}

// The second item of a row is the suffix, which must match the key used by layoutDeEsser; the
// visible label may differ ("HighCut" is shown as "High Cut"). Changing "Range" also affects
// effectTicked, which looks up that parameter by name.
std::vector<ControlRow> DeEsserComponent::getSliderTable()
{
    const TextBox box{60, 14};
    return {
        ControlRow::rotary (
            frequency, "Frequency", "Freq",
            "Frequency: where the esses start. The detector listens above this, and Split and "
            "Shelf turn down above it.\n4-8 kHz for most voices; lower (3-5 kHz) for a deep "
            "voice or a lisp, higher for a bright one.",
            box),
        ControlRow::rotary (highCut, "HighCut", "High Cut",
                            "High Cut: a low-pass filter on what the detector listens to, the top of its "
                            "band.\nFully up (20 kHz) is off.\nLower it (10-12 kHz) to keep cymbals and air "
                            "from triggering the reduction.",
                            box),
        ControlRow::rotary (
            threshold, "Threshold", "Thresh",
            "How loud an ess must be before it is turned down.\nRelative: in dB above the "
            "voice's own level (0 dB = as loud as the voice; -10 to +6 is typical).\nAbsolute: "
            "in dBFS. Uniform: not used.",
            box),
        ControlRow::rotary (
            ratio, "Ratio", "Ratio",
            "How hard an ess over the threshold is turned down: 4 = every 4 dB over comes out "
            "1 dB over",
            box),
        ControlRow::rotary (knee, "Knee", "Knee",
                            "Softens the start of the reduction over this many dB around the threshold (0 = "
                            "hard)",
                            box),
        ControlRow::rotary (
            range, "Range", "Range",
            "The most an ess is ever turned down, in dB. 4-8 dB is natural; past 12 the voice "
            "starts to lisp.\nUniform mode gives every detected ess exactly this much.",
            box),
        ControlRow::rotary (attack, "Attack", "Attack",
                            "How quickly the reduction reaches an ess: 0.1-1 ms catches its start", box),
        ControlRow::rotary (hold, "Hold", "Hold",
                            "Keeps the reduction for this long after an ess peaks, so it does not pump back "
                            "up\nin the middle of the consonant (5-20 ms)",
                            box),
        ControlRow::rotary (release, "Release", "Release",
                            "How quickly the reduction lets go after the ess: 40-100 ms is smooth; shorter "
                            "can lisp",
                            box),
        ControlRow::rotary (lookahead, "Lookahead", "Lookahd",
                            "Lookahead: delays the audio so the reduction is already there when the ess "
                            "begins.\nAdds this much latency (0 = none); 1-3 ms is usually enough.",
                            box),
        ControlRow::rotary (
            sensitivity, "Sensitivity", "Sens",
            "Sensitivity: how readily a sound counts as an ess. Higher catches softer and more "
            "voiced esses;\nlower leaves bright vowels and breaths alone. 0.5 suits most "
            "voices.",
            box),
        ControlRow::rotary (mix, "Mix", "Mix",
                            "How much of the reduction is used: 1 = all of it, 0 = none (parallel "
                            "de-essing)",
                            box),
    };
}

// The order of the Mode entries matters: updateModeControls takes the third as Uniform, so an
// entry inserted before it would make the wrong mode dim the knobs.
std::vector<ControlRow> DeEsserComponent::getComboTable()
{
    return {
        ControlRow::combo (
            modeBox, "Mode", {"Relative", "Absolute", "Uniform"},
            "How an ess is judged loud enough:\nRelative - against the voice's own level, so one "
            "setting suits quiet and loud passages\nAbsolute - against the threshold in "
            "dBFS\nUniform - every detected ess gets the full Range, whatever its level"),
        ControlRow::combo (
            reductionBox, "Reduction", {"Split", "Wide", "Bell", "Shelf"},
            "What is turned down:\nSplit - only the band above Frequency (the most "
            "transparent)\nWide - the whole signal, briefly\nBell - a band around the middle of "
            "the esses\nShelf - everything above Frequency"),
        ControlRow::combo (
            listenBox, "Listen", {"Off", "Sidechain", "Delta"},
            "What you hear:\nOff - the de-essed voice\nSidechain - what the detector listens to "
            "(use it to set Frequency and High Cut)\nDelta - only what is being removed (should "
            "sound like esses, not words)"),
    };
}

void DeEsserComponent::updateModeControls()
{
    // Ids count from 1, so 3 is the third entry, Uniform. A box with nothing selected reports 0,
    // which leaves Threshold, Ratio and Knee active.
    const bool uniform = modeBox.getSelectedId() == 3;
    for (auto* knob : {&threshold, &ratio, &knee})
        setControlActive (*knob, !uniform);
}

void DeEsserComponent::layoutControls (Scaled scaled)
{
    // The result is keyed by parameter suffix. A row without a rectangle in it is skipped and
    // keeps the bounds it had.
    const auto b = layoutDeEsser (scaled);
    for (const auto& row : binding.getRows())
        if (b.contains (row.suffix))
            row.control->setBounds (b[row.suffix]);
    // "bar" and "text" belong to no control, so the loop does not use them. They are kept because
    // both painting and the repaint requests need them.
    barArea = b["bar"];
    textArea = b["text"];
}

void DeEsserComponent::effectTicked()
{
    // The cast and the reads below have no null test: this must run only while a DeEsser is
    // attached.
    auto* deEsser = static_cast<qs::dsp::DeEsser*> (getEffect());
    const bool on = deEsser->enableFade.enabled.load (std::memory_order_relaxed);
    // A switched-off effect shows 0, so the bar empties instead of staying at its last reading. A
    // reading below zero, such as -0.2 dB, also becomes 0.
    const float reduction = on ? std::max (deEsser->getMeteredReductionDb(), 0.0f) : 0.0f;
    // Stands in when there is no tree or no Range parameter, and equals the starting value of
    // shownRange.
    float rangeDb = 6.0f;
    if (tree != nullptr)
        if (auto* value = tree->getRawParameterValue (prefix + "Range"))
            rangeDb = value->load();
    // The comparison is with the values last shown, not those of the previous tick, so a slow
    // drift adds up until it passes the step and is drawn.
    if (voice::movedBeyondStep (shownReduction, reduction) || voice::movedBeyondStep (shownRange, rangeDb))
    {
        // Both are stored even if only one moved, because the bar's fill depends on the pair.
        shownReduction = reduction;
        shownRange = rangeDb;
        repaint (barArea);
        repaint (textArea);
    }
}

juce::String DeEsserComponent::getReductionText() const
{
    return voice::reductionText (shownReduction);
}

void DeEsserComponent::paintReadouts (juce::Graphics& g)
{
    // The font and colours come from the look and feel, so without one the readouts stay blank.
    if (laf != nullptr)
        paintReductionDisplay (g, *laf, this, barArea, voice::reductionFraction (shownReduction, shownRange),
                               textArea, getReductionText());
}
} // namespace qs::gui
