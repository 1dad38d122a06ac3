/*
 * Runs the pitch correction panel in two modes, Mono and Poly, and in two forms: with its own
 * detection controls and scale keyboard, or without them once useSharedDetection is called. The
 * tables bind the controls of both modes; updateModeControls then shows those that apply and lays
 * the panel out again. Key and Scale are handled apart from the tables, through the keyboard and
 * helper functions. effectTicked turns the effect's published values into text lines and keyboard
 * marks, and paintReadouts draws the lines in the area that layoutControls reserved.
 */
#include "gui/panels/pitch/PitchCorrectionComponent.h"

#include "dsp/voice/ScaleTables.h"
#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/PanelTable.h"
#include "gui/panels/pitch/ChoiceBoxes.h"
#include "gui/panels/voice/NoteName.h"

namespace qs::gui
{
namespace
{
// Own detection needs room for the keyboard right of the readout.
constexpr int ownDetectionWidth = 770;

// Ties go to the even neighbour in the default rounding mode: 60.5 gives 60 and 61.5 gives 62.
int roundHalfEven (double value)
{
    return (int)std::nearbyint (value);
}
} // namespace

PitchCorrectionComponent::PitchCorrectionComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : VoicePanel (lookAndFeelToUse, "pitch correction", "atune", "Enable/disable the pitch correction",
                  ownDetectionWidth),
      keyboard (lookAndFeelToUse)
{
    frame.setText ("pitch correction");
    frame.setTextLabelPosition (juce::Justification::centredRight);
    // Called here, not in the base constructor, where virtual calls would not reach this class's
    // tables.
    finishConstruction();
    withoutModulation ({&transpose, &polyHarmonics});

    capture.lowName = "Capture Flat";
    capture.midName = "Tolerance";
    capture.highName = "Capture Sharp";
    // The two ends show a sign, such as "+50c"; the middle value is a width around 0 and shows
    // none, such as "25c".
    capture.setValueFormatter ([] (double v) { return formatSignedCents (roundHalfEven (v)); });
    capture.midValueFormatter = [] (double v) { return juce::String (roundHalfEven (v)) + "c"; };

    // These two boxes are in neither table, so binding, registration and reset each treat them
    // separately below.
    setUpKeyAndScaleBoxes (*this, keyBox, scaleBox, "Key: the root note of the scale",
                           "Scale: the notes the voice is corrected to");
    addAndMakeVisible (keyboard);
    // The meters stay above the children added after the table.
    inputMeter.toFront (false);
    outputMeter.toFront (false);
    // Comes last because it changes the visibility of the controls and lays them out, so all of
    // them have to be set up by now.
    updateModeControls();
}

PitchCorrectionComponent::~PitchCorrectionComponent()
{
    releaseBindings();
    // The keyboard is attached together with keyBox and scaleBox, so it lets go of them before the
    // members are destroyed.
    keyboard.detachFromState();
}

// Holds the knobs of both modes, so that switching between Mono and Poly changes only what is
// visible and not what is bound. The order of the rows does not set positions; layoutControls
// does.
std::vector<ControlRow> PitchCorrectionComponent::getSliderTable()
{
    const TextBox box{60, 14};
    return {
        ControlRow::rotary (
            speed, "Speed", "Speed",
            "Speed (retune speed): how long the correction takes to reach the note (Poly: each "
            "note's).\n0 ms snaps at once (the robotic sound, and vibrato is flattened); 10-50 "
            "ms is natural.",
            box),
        ControlRow::rotary (amount, "Amount", "Amount",
                            "Amount: how much of the error is corrected: 1 = all of it, 0.5 = half way", box),
        ControlRow::spreadKnob (
            capture, "CaptureFlat", "CaptureSharp", "Tolerance", "Capture",
            "Capture: which notes are corrected, in cents from their note (Poly: each note's).\nLeft end: "
            "how "
            "far flat a note may be and still be corrected; right end: how far sharp.\nA note outside is "
            "left "
            "as sung (it eases back at the Speed). At the dial's ends, every note is.\nMiddle (Tolerance): "
            "drag it up or outwards to open a gap around 0 - errors that small keep\ntheir own pitch, and "
            "the "
            "correction comes in fully at twice that. Double-click resets all three."),
        ControlRow::rotary (
            mix, "Mix", "Mix",
            "Mix: the corrected signal against the input: 0 = the input only, 1 = corrected "
            "only.\nThe input is delayed to line up with the corrected signal, so in between is "
            "a blend.",
            box),
        ControlRow::rotary (
            hold, "Hold", "hold",
            "Hold (held notes): slows the correction on held notes, so short notes still snap "
            "to pitch\nand long ones keep some of their natural drift. 0 = every note corrected "
            "at Speed;\n1 = a note held longer than about 0.4 s is corrected up to ten times "
            "more slowly.",
            box),
        ControlRow::rotary (transpose, "Transpose", "Transp",
                            "Transpose: shifts the corrected voice by whole semitones", box),
        ControlRow::rotary (
            formant, "Formant", "Preserve",
            "Preserve Formants: keeps the voice's character (its formants) in place while the "
            "pitch moves.\nPeaks: its timbre envelope. Smooth: on from half way.\nPSOLA keeps "
            "them by itself; Resample cannot (they move with the pitch).",
            box),
        ControlRow::rotary (
            natural, "Natural", "Nat Vib",
            "Natural vibrato: how much of the singer's own vibrato is kept on the corrected "
            "note.\n0 corrects every wobble away (at a fast Speed); 1 corrects only the note's "
            "centre.",
            box),
        ControlRow::rotary (vibRate, "VibRate", "vRate", "Vibrato rate: the speed of the vibrato this adds",
                            box),
        ControlRow::rotary (vibDepth, "VibDepth", "vDepth",
                            "Vibrato depth: in cents either side; 0 adds none", box),
        ControlRow::rotary (vibOnset, "VibOnset", "vDelay",
                            "Vibrato delay: how far into a note the added vibrato starts", box),
        ControlRow::rotary (
            polyHarmonics, "PolyHarmonics", "Harmonics",
            "Harmonics: how many harmonics a note is taken to have: the harmonics the note "
            "finder looks for.\nA peak no note claims is moved to the nearest note of the scale "
            "or one of these harmonics of one.",
            TextBox{66, 14}),
        ControlRow::rotary (polyLowLimit, "PolyLowLimit", "Low Limit",
                            "Low Limit: nothing under this frequency is moved: no note whose fundamental is "
                            "under it",
                            box),
    };
}

// The order of the items matters, since other methods test item ids counted from 1:
// updateFormantActive expects Peaks as 1 and Smooth as 4, and effectTicked expects the MIDI item
// "Scale" as 2.
std::vector<ControlRow> PitchCorrectionComponent::getComboTable()
{
    std::vector<ControlRow> rows{ControlRow::combo (
        voiceBox, "Voice", {"Mono", "Poly"},
        "Voice: Mono or Poly.\nMono - one voice or one instrument line: its pitch is detected and the whole "
        "signal is\nmoved to the nearest note (the engine, the detection, MIDI and the vibrato are "
        "Mono's).\nPoly - chords, pads and stacked voices: every note is corrected on its own (10 ms "
        "latency).")};
    if (!sharedDetection)
        rows.push_back (ControlRow::combo (
            rangeBox, "Range", {"Wide", "Low", "High"},
            "Range: the pitches it listens for. High (100-1200 Hz) reacts fastest and suits most "
            "voices;\nWide (50-1000 Hz) and Low (40-500 Hz) reach deeper voices and instruments, a little "
            "slower.\nPSOLA's and Resample's latency follows it."));
    rows.push_back (ControlRow::combo (
        engineBox, "Engine", {"Peaks", "PSOLA", "Resample", "Smooth"},
        "Engine: what shifts the pitch, each with its own sound and latency:\nPeaks - 10 ms\nPSOLA - "
        "time-domain grains, keeps the formants; two of the Range's longest periods\nResample - repeats and "
        "drops whole cycles, the lowest latency; the formants move\nSmooth - the smoothest, 50-150 ms"));
    if (!sharedDetection)
        rows.push_back (ControlRow::combo (detectorBox, "Detector", {"YIN", "MPM"},
                                           "Detector: how the pitch is read: YIN, or the McLeod Pitch Method "
                                           "(MPM)"));
    rows.push_back (
        ControlRow::combo (midiBox, "Midi", {"Off", "Scale", "Melody"},
                           "MIDI: notes played into the plugin:\nOff - ignored\nScale - the notes "
                           "held are the scale\nMelody - the last note held is the note, in the "
                           "nearest octave"));
    return rows;
}

// Turns the panel into the form without Range, Detector, Key, Scale and keyboard. A second call
// does nothing, and no method here turns it back. Call it before attachToState, so that the
// shortened table is the one that gets bound.
void PitchCorrectionComponent::useSharedDetection()
{
    if (sharedDetection)
        return;
    sharedDetection = true;
    // The table leaves Range and Detector out from now on.
    std::vector<ControlRow> rows;
    // The rows were collected during construction, before this method could be called, so the two
    // have to be taken out of the binding as well.
    for (const auto& row : binding.getRows())
        if (row.control != &rangeBox && row.control != &detectorBox)
            rows.push_back (row);
    binding.setRows (std::move (rows));
    keyboard.detachFromState();
    const Scaled scaled (laf);
    // Without the keyboard, the panel returns from its own-detection width to the preferred one.
    // updateModeControls lays it out again even if the size did not change.
    setSize (scaled ((float)preferredWidth), getHeight());
    updateModeControls();
}

// The returned list is the base class's alone: the keyboard's binding of Key and Scale adds
// nothing to it.
juce::StringArray PitchCorrectionComponent::attachToState (qs::dsp::PitchCorrection* effectToShow,
                                                           juce::AudioProcessorValueTreeState* state,
                                                           const juce::String& idPrefix)
{
    auto missing = VoicePanel::attachToState (effectToShow, state, idPrefix);
    // Detaching on a null state keeps the keyboard from holding on to an earlier tree.
    if (sharedDetection || state == nullptr)
        keyboard.detachFromState();
    else
        keyboard.attachToState (*state, idPrefix, keyBox, scaleBox);
    // Set after the base class has bound the box, and it replaces any earlier onChange handler.
    // The direct call that follows covers the engine already selected.
    engineBox.onChange = [this] { updateFormantActive(); };
    updateFormantActive();
    // Binding may have changed the Voice box, so the mode is evaluated again.
    updateModeControls();
    return missing;
}

void PitchCorrectionComponent::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    // Key and Scale need the tree and prefix as well, so they are registered only when
    // attachToState has run first. With shared detection they stay unregistered.
    VoicePanel::attach (manager, controller);
    if (manager != nullptr && controller != nullptr && tree != nullptr && !sharedDetection)
        registerKeyAndScaleBoxes (keyBox, scaleBox, *tree, prefix, *manager, *controller,
                                  getRandomisationGroups());
}

void PitchCorrectionComponent::refreshFromParameters()
{
    VoicePanel::refreshFromParameters();
    if (tree == nullptr || sharedDetection)
        return;
    // The base class resets only what its tables hold, so Key and Scale are reset here.
    resetKeyAndScale (keyBox, scaleBox, keyboard, *tree, prefix);
}

// Speed, Amount, Capture, Mix and Voice serve both modes and are not touched. The keyboard with
// its two boxes depends only on the detection form, not on the mode.
void PitchCorrectionComponent::updateModeControls()
{
    const bool poly = isPoly();
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &hold, &transpose, &formant, &natural, &vibRate, &vibDepth, &vibOnset, &engineBox, &midiBox})
        c->setVisible (!poly);
    polyHarmonics.setVisible (poly);
    polyLowLimit.setVisible (poly);
    rangeBox.setVisible (!poly && !sharedDetection);
    detectorBox.setVisible (!poly && !sharedDetection);
    for (juce::Component* c : std::initializer_list<juce::Component*>{&keyBox, &scaleBox, &keyboard})
        c->setVisible (!sharedDetection);
    // The layout gives slots only to visible boxes, so it has to run after the visibility is set.
    resized();
    repaint();
}

// Formant preservation can be set only for Peaks (1) and Smooth (4): PSOLA keeps the formants by
// itself and Resample cannot.
void PitchCorrectionComponent::updateFormantActive()
{
    const int engine = engineBox.getSelectedId();
    setControlActive (formant, engine == 1 || engine == 4);
}

void PitchCorrectionComponent::layoutControls (Scaled s)
{
    const bool poly = isPoly();
    const int w = getWidth();

    // Voice ends 6 units left of the title and sits 2 units above its centre.
    int widest = 0;
    // Measuring every item keeps the box the same width whichever one is selected.
    if (laf != nullptr)
        for (int i = 0; i < voiceBox.getNumItems(); ++i)
            widest = std::max (
                widest, (int)std::ceil (laf->getScaledFont().getStringWidthFloat (voiceBox.getItemText (i))));
    const int voiceWidth = widest + s (44.0f);
    const auto title = laf != nullptr ? laf->getTitleBounds (frame) : juce::Rectangle<int>();
    // Without title bounds, the box falls back to 4 units from the top and 6 units from the right
    // edge.
    const int voiceY = title.isEmpty() ? s (4.0f) : title.getCentreY() - s (2.0f) - s (22.0f) / 2;
    const int voiceRight = title.isEmpty() ? w - s (6.0f) : title.getX() - s (6.0f);
    voiceBox.setBounds (voiceRight - voiceWidth, voiceY, voiceWidth, s (22.0f));

    // A grid of 60 by 48 units starting at 10, with rows at 32 and 82, so it ends at 130. Column
    // 2, which starts at 10 + 2 * 60 = 130, is left free for the Capture knob across both rows.
    const auto cell = [&] (int column, int row)
    {
        return juce::Rectangle<int> (s (10.0f) + s (60.0f) * column, row == 0 ? s (32.0f) : s (82.0f),
                                     s (60.0f), s (48.0f));
    };
    speed.setBounds (cell (0, 0));
    amount.setBounds (cell (1, 0));
    mix.setBounds (cell (3, 0));
    hold.setBounds (cell (4, 0));
    transpose.setBounds (cell (5, 0));
    formant.setBounds (cell (0, 1));
    natural.setBounds (cell (1, 1));
    vibRate.setBounds (cell (3, 1));
    vibDepth.setBounds (cell (4, 1));
    vibOnset.setBounds (cell (5, 1));
    // "Harmonics" is a little wider than its cell: the look and feel draws it narrower.
    polyHarmonics.setBounds (cell (0, 1));
    // The two Poly knobs share their cells with Formant and Natural, which is possible because
    // updateModeControls shows either one pair or the other.
    polyLowLimit.setBounds (cell (1, 1));
    const int knob = laf != nullptr ? (int)(laf->knobSize * laf->uiScale) : s (60.0f);
    // The knob is no taller than the look and feel's knob size and is centred in the 98 units of
    // both rows: at a height of 70 it starts at 32 + 14 = 46.
    const int captureHeight = std::min (s (98.0f), knob);
    capture.setBounds (s (130.0f), s (32.0f) + (s (98.0f) - captureHeight) / 2, s (60.0f), captureHeight);

    // The area right of the knobs starts at unit 255 in Poly, whose knobs end with column 3, and
    // at 375 in Mono, which uses six columns.
    const int x0 = s (60.0f) * (poly ? 4 : 6) + s (15.0f);
    if (poly)
    {
        // The readout ends at unit 580 with own detection, just short of the keyboard at 590, and
        // at 475 with shared detection.
        const int f = sharedDetection ? s (105.0f) : s (210.0f);
        readoutArea = {x0, s (32.0f), std::max (f + s (370.0f) - x0, 0), s (98.0f)};
    }
    else
    {
        int x = x0, y = s (32.0f);
        const auto nextSlot = [&]
        {
            // Slots start at units 32, 59 and 86; a fourth at 113 would end at 135, past 130, so
            // it opens a new column 105 units further right.
            if (y + s (22.0f) > s (130.0f))
            {
                x += s (105.0f);
                y = s (32.0f);
            }
            const juce::Rectangle<int> slot (x, y, s (100.0f), s (22.0f));
            y += s (22.0f) + s (5.0f);
            return slot;
        };
        // Hidden boxes take no slot. With own detection, Range, Engine and Detector fill the first
        // column, and MIDI and the readout go into the second; with shared detection, Engine, MIDI
        // and the readout fit in one.
        for (auto* box : {&rangeBox, &engineBox, &detectorBox, &midiBox})
            if (box->isVisible())
                box->setBounds (nextSlot());
        readoutArea = nextSlot();
    }

    if (!sharedDetection)
    {
        // The widths are floored at 0 for a panel too narrow for the keyboard. At 770 units the
        // keyboard gets 770 - 14 - 590 = 166.
        keyboard.setBounds (s (590.0f), s (32.0f), std::max (w - s (14.0f) - s (590.0f), 0), s (48.0f));
        keyBox.setBounds (s (590.0f), s (82.0f), s (60.0f), s (22.0f));
        const int scaleX = keyBox.getRight() + s (5.0f);
        scaleBox.setBounds (scaleX, s (82.0f), std::max (std::min (s (100.0f), w - s (14.0f) - scaleX), 0),
                            s (22.0f));
    }
}

juce::String PitchCorrectionComponent::formatSignedCents (int cents)
{
    // The minus sign comes from the number itself, and zero stays unsigned: "+12c", "-7c", "0c".
    return (cents > 0 ? "+" : "") + juce::String (cents) + "c";
}

juce::StringArray PitchCorrectionComponent::formatPolyNotes (const qs::dsp::PolyNoteSnapshot& notes)
{
    // The count is limited to the array's size before it is used as an index bound.
    const int n = std::min (notes.count, (int)notes.notes.size());
    if (n <= 0)
        return {"-"};
    // The readout has six rows. Six notes fill them; with seven, five are listed and the last row
    // says "+2 more".
    const int shown = n <= 6 ? n : 5;
    juce::StringArray lines;
    for (int i = 0; i < shown; ++i)
    {
        const auto& note = notes.notes[(size_t)i];
        const int q = roundHalfEven (note.pitch);
        const float s = note.correctionCents;
        // Gives the nearest note, the deviation from it, the correction and the resulting note. A
        // pitch of 60.2 with a correction of -20 cents reads as note 60, "+20c", "-20c" and again
        // note 60.
        lines.add (noteName (q) + " " + formatSignedCents (roundHalfEven ((note.pitch - (float)q) * 100.0)) +
                   " " + formatSignedCents (roundHalfEven (s)) + " > " +
                   noteName (roundHalfEven (note.pitch + s / 100.0f)));
    }
    if (shown < n)
        lines.add ("+" + juce::String (n - shown) + " more");
    return lines;
}

juce::String PitchCorrectionComponent::formatMonoLine (float detectedPitch, int targetNote)
{
    // Written as a negation so that NaN is caught along with negative pitches; both show "-".
    if (!(detectedPitch >= 0.0f))
        return "-";
    // The deviation is taken from the nearest note, not from the target: 69.3 reads as note 69 and
    // "+30c" even if the target is 71. A negative target shows "-".
    const int q = roundHalfEven (detectedPitch);
    const int d = roundHalfEven ((detectedPitch - (float)q) * 100.0);
    return noteName (q) + " " + formatSignedCents (d) + "  > " +
           (targetNote >= 0 ? noteName (targetNote) : "-");
}

// Rebuilds the readout lines and the keyboard's marks from the effect's current values. The cast
// relies on attachToState accepting only a PitchCorrection.
void PitchCorrectionComponent::effectTicked()
{
    auto* correction = static_cast<qs::dsp::PitchCorrection*> (getEffect());
    // Relaxed loads are enough here, since the values are only displayed and no other data is
    // reached through them.
    const bool on = correction->enableFade.enabled.load (std::memory_order_relaxed);
    juce::StringArray lines{"-"};
    // Starting values for an effect that is off: no ringed note and no Poly notes marked.
    int ringed = -1, polyMask = 0;
    if (isPoly())
    {
        // When the effect is off, the else branch empties the snapshot, so notes from before do
        // not reappear when it is switched on again.
        if (on)
        {
            const bool read = correction->readPolyNotes (snapshot);
            lines = formatPolyNotes (snapshot);
            // Stays -1 if the read fails, which keeps that case apart from 0, a successful read
            // without notes.
            polyMask = -1;
            if (read)
            {
                polyMask = 0;
                // One bit per pitch class, so notes an octave apart, such as 60 and 72, set the
                // same bit.
                for (int i = 0; i < std::min (snapshot.count, (int)snapshot.notes.size()); ++i)
                    polyMask |= 1 << qs::dsp::pitchClassOf (roundHalfEven (snapshot.notes[(size_t)i].pitch));
            }
        }
        else
            snapshot = {};
    }
    else if (on)
    {
        ringed = correction->targetNoteDisplay.load (std::memory_order_relaxed);
        lines = {formatMonoLine (correction->detectedNoteDisplay.load (std::memory_order_relaxed), ringed)};
    }
    // Repaints only when the text has changed, and then only the readout's area.
    if (lines != readoutLines)
    {
        readoutLines = lines;
        repaint (readoutArea);
    }
    // The scale mask is passed only in Mono, with the MIDI box on "Scale" and the effect on;
    // otherwise -1. Masking with 0xFFF keeps twelve bits, so a real mask lies between 0 and 4095
    // and cannot be mistaken for -1.
    if (!sharedDetection)
        keyboard.setDisplayState (!isPoly() && midiBox.getSelectedId() == 2 && on
                                      ? correction->activeScaleMask.load (std::memory_order_relaxed) & 0xFFF
                                      : -1,
                                  ringed, polyMask);
}

void PitchCorrectionComponent::paintReadouts (juce::Graphics& g)
{
    if (laf == nullptr || readoutArea.isEmpty())
        return;
    g.setFont (laf->getScaledFont());
    g.setColour (laf->textColour);
    // Poly divides the area into the six rows that formatPolyNotes fills at most: 98 pixels give
    // rows of 16. Mono's single line takes the whole slot.
    const int rowHeight = isPoly() ? readoutArea.getHeight() / 6 : readoutArea.getHeight();
    for (int i = 0; i < readoutLines.size(); ++i)
        drawTextMeasured (g, this, readoutLines[i],
                          readoutArea.withY (readoutArea.getY() + i * rowHeight).withHeight (rowHeight),
                          juce::Justification::centredLeft, true);
}

std::unique_ptr<RandomizableEffectComponent> makePitchCorrectionPanel (const PanelContext& context,
                                                                       const PanelRow& row)
{
    auto panel = std::make_unique<PitchCorrectionComponent> (context.lookAndFeel);
    // Has to precede attachToState, which would otherwise bind Range and Detector and attach the
    // keyboard.
    panel->useSharedDetection();
    panel->setGroupName (row.group);
    // The effect is null when there is no lookup function or the object found under that name has
    // another type. The panel is created even so, and its parameters are still passed on for
    // binding.
    auto* effect = context.services.effectAt
                       ? dynamic_cast<qs::dsp::PitchCorrection*> (context.services.effectAt (row.name))
                       : nullptr;
    if (context.services.parameters != nullptr)
        panel->attachToState (effect, context.services.parameters, juce::String (row.prefix));
    panel->applyTextBoxStyle();
    return panel;
}
} // namespace qs::gui
