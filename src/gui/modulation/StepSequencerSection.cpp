/*
 * Connects the step-sequencer controls to the window's editing copy and keeps both in step.
 * Building gives the controls callbacks that write a field of the copy and, where the drawing
 * depends on that field, hand the value to the window's step editor as well. Refreshing runs the
 * other way, from the copy to the controls and the editor, without notifications, so loading a
 * setup does not fire the callbacks. The helpers for note snapping, smoothing and mode visibility
 * read only the copy, so a callback must store its value before it calls them. Combo items count
 * from 1 while the stored choices count from 0, hence the +1 and -1 throughout.
 */
#include "gui/modulation/StepSequencerSection.h"

#include "BinaryData.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/modulation/PatternSectionRules.h"
#include "gui/modulation/qsModulatorModal.h"

namespace qs::gui
{
namespace
{
// In the order of the grid combo's items, so an item's entry is at its id minus one. The leading 1
// stands for "Off", a cycle in one piece.
constexpr int pencilGrids[] = {1, 2, 4, 8, 12, 16, 24, 32, 64};

juce::String svgOf (const char* data, int size)
{
    return juce::String::fromUTF8 (data, size);
}

// An id the box does not hold becomes 0, which clears the selection, so an out-of-range stored
// value shows as blank instead of as a wrong choice. Nothing is notified, so the stored value
// stays as it is.
void setChoice (juce::ComboBox& box, int id)
{
    box.setSelectedId (box.indexOfItemId (id) >= 0 ? id : 0, juce::dontSendNotification);
}
} // namespace

// Item 4 reads index 3 and gives 8; item 0 is limited to 1 and gives 1, item 12 is limited to 9
// and gives 64. The limit of 9 must equal the length of the table, or the lookup could run past
// its end or miss new entries.
int pencilGridOfItem (int item)
{
    return pencilGrids[juce::jlimit (1, 9, item) - 1];
}

// Pure arithmetic on the metrics and the frame size, touching no component. The rectangles have
// their origin at the frame's corner; layout() moves them to where the frame really is.
StepSectionLayout stepSectionLayout (const modulator::Metrics& m, int frameWidth, int frameHeight)
{
    const auto g = modulator::sectionGrid (m);
    // Scales a design size and cuts the fraction: at a scale of 1.5, 75 becomes 112, not 113.
    const auto n = [&m] (float v) { return (int)(v * m.scale); };
    const int d = g.switchSize, k = g.knob, t = g.gap, o = g.inner, c = g.choiceHeight, y = g.choiceY;
    StepSectionLayout l;
    // The top row is a chain: each rectangle starts from the right edge of the one before it, so a
    // changed width moves everything after it up to the smooth button.
    l.mode = {o, y, n (75), c};
    l.polarity = {l.mode.getRight() + t, y, n (75), c};
    l.direction = {l.polarity.getRight() + t, y, n (100), c};
    l.earlier = {l.direction.getRight() + t, y, d, c};
    l.later = {l.earlier.getRight() + n (2), y, d, c};
    // One rectangle for two controls: the grid combo in pencil mode, the link switch in nodes
    // mode. The next one is shared in the same way by the brush combo and the snap switch. The
    // triple gap sets these mode-dependent controls apart from the permanent ones.
    l.gridOrLink = {l.later.getRight() + 3 * t, y, n (75), c};
    l.brushOrSnap = {l.gridOrLink.getRight() + t, y, n (75), c};
    l.smoothButton = {l.brushOrSnap.getRight() + t, y, n (75), c};
    // Measured from the right edge of the frame, so it does not follow the chain on the left.
    l.note = {frameWidth - o - n (64), y, n (64), c};
    l.amount = {g.knobX (0), g.knobY, k, k};
    l.rate = {g.knobX (1), g.knobY, k, k};
    // Overlaps the rate knob on purpose: it starts one inner margin left of the knob's right edge
    // and half way down it.
    l.sync = {g.knobX (1) + k - o, g.knobY + k / 2, n (20), n (20)};
    l.length = {g.knobX (0), g.knobY + k + t, k, k};
    l.smooth = {g.knobX (1), g.knobY + k + t, k, k};
    // Sits in the lower right corner, its bottom edge two inner margins above the frame's bottom.
    l.combine = {frameWidth - o - n (48), frameHeight - 2 * o - c, n (48), c};
    return l;
}

// Needs to run before refresh(), which selects among the combo items set up here.
void StepSequencerSection::build (qsCustomLookAndFeel* laf, std::function<float()> readGlobalSmoothing)
{
    using S = qs::modulation::ModulationSettings;
    using modulator::Section;
    globalSmoothing = std::move (readGlobalSmoothing);
    auto& w = window;
    // The callbacks below keep references to this object, not copies. New contents may be assigned
    // to it, but the object itself must stay in place for as long as the controls can fire.
    auto& s = w.editingCopy();
    auto& editor = w.stepEditor;

    w.setUpStrip (
        strip, "modulation-step", [&w] { w.initialiseSection (Section::steps); },
        [&w] (float amount) { w.randomiseSection (Section::steps, amount); });
    w.setUpEnable (enableButton, "MOD_STEP_ENABLE", "Enable/disable step sequencer modulation",
                   &S::stepEnabled);

    w.setUpChoice (modeBox, "MOD_STEP_MODE",
                   "Edit mode: Bar (flat steps), Ramp (sloped steps), Pencil (freehand), Nodes (points "
                   "anywhere, joined by lines: double-click adds or removes a node, drag between nodes bends "
                   "the line)",
                   {"Bar", "Ramp", "Pencil", "Nodes"},
                   [this, &w, &s, &editor] (int v)
                   {
                       // Stored first, because updateModeVisibility() reads the mode from the
                       // copy. The window is laid out again last, once the right controls are
                       // visible.
                       s.stepMode = v;
                       editor.setMode (v);
                       updateModeVisibility();
                       w.resized();
                   });
    w.setUpChoice (gridBox, "MOD_PENCIL_GRID",
                   "Pencil grid: how many divisions of the cycle a stroke snaps to, and the cell a brush "
                   "stamps into. Off draws freehand.",
                   {"Off", "2", "4", "8", "12", "16", "24", "32", "64"},
                   [&s, &editor] (int v)
                   {
                       // Stores the number of divisions rather than the choice: v counts from 0,
                       // so "8" arrives as 3, becomes item 4 and is stored as 8.
                       s.pencilGridX = pencilGridOfItem (v + 1);
                       editor.setPencilGrid (s.pencilGridX);
                   });
    // Item 4 is "8". Selecting it silently leaves the editing copy alone; refresh() later shows
    // whatever the copy holds.
    gridBox.defaultValue = 4;
    gridBox.setSelectedId (4, juce::dontSendNotification);
    w.setUpChoice (brushBox, "MOD_PENCIL_BRUSH",
                   "Pencil brush: the shape stamped across each grid cell you drag over. Free follows the "
                   "cursor, as before.",
                   {"Free", "Step", "Down", "Up", "Tri", "Half"},
                   [&s, &editor] (int v)
                   {
                       s.pencilBrush = v;
                       editor.setBrush (v);
                   });
    w.setUpChoice (
        directionBox, "MOD_STEP_DIRECTION",
        "Playback order: Forward, Reverse, Ping-Pong, Random, or Brownian (a random walk, one step "
        "at a time)",
        {"Forward", "Reverse", "Ping-Pong", "Random", "Brownian"}, [&s] (int v) { s.stepDirection = v; });

    w.setUpKnob (lengthSlider, "MOD_STEP_LENGTH", "Length", "Number of active steps", 1.0, 64.0, 1.0, 8.0,
                 [&s, &editor] (double v)
                 {
                     s.stepLength = (int)v;
                     editor.setNumSteps (s.stepLength);
                 });
    w.setUpKnob (rateSlider, "MOD_STEP_RATE", "Rate",
                 "Step speed: how fast the sequencer advances through steps", 0.0, 1.0, 0.01, 0.5,
                 [&s] (double v) { s.stepRate = (float)v; });
    // Uses the same parameter id and the same place as the rate knob. refresh() shows one or the
    // other according to the tempo-sync flag.
    w.setUpKnob (noteValueSlider, "MOD_STEP_RATE", "Note",
                 "Note value per step - syncs step timing to DAW tempo", 0.0, 15.0, 1.0, 13.0,
                 [&s] (double v) { s.stepNoteValueIndex = (int)v; });
    w.setUpTempoSync (syncButton, "Sync step timing to DAW tempo", rateSlider, noteValueSlider,
                      &S::stepTempoSync);

    w.setUpKnob (
        smoothSlider, "MOD_STEP_SMOOTH", "Smooth",
        "Smoothing: rounds the transitions between values (0 = hard, up = gliding). Tempo-relative.", 0.0,
        1.0, 0.01, 0.0,
        [this, &s] (double v)
        {
            // The preview multiplies the value found in the copy, so it must be stored before the
            // preview is refreshed.
            s.stepSmoothing = (float)v;
            refreshSmoothingPreview();
        },
        0.5);
    w.setUpKnob (amountSlider, "MOD_STEP_AMOUNT", "Amount",
                 "Amount: overall depth of the step sequencer modulation", 0.0, 1.0, 0.01, 1.0,
                 [&s] (double v) { s.stepAmount = (float)v; });

    // The labels show levels as -1..1 in bipolar mode, so they follow the polarity at once.
    w.setUpChoice (polarityBox, "MOD_STEP_POLARITY",
                   "Output range: 0..1 (unipolar) or -1..+1 (bipolar). Use the Subtract combine mode for "
                   "negative-only.",
                   {"0..1", "-1..1"},
                   [this, &s, &editor] (int v)
                   {
                       // The editor's value labels hold the polarity they were made with, so
                       // updateNoteSnap() has to install new ones after this is stored.
                       s.stepPolarity = v;
                       editor.setPolarity (v);
                       updateNoteSnap();
                   });
    // Item 2 is "-1..1", which is stored as polarity 1.
    polarityBox.defaultValue = 2;
    polarityBox.setSelectedId (2, juce::dontSendNotification);

    w.addNoteSwitch (noteButton, "MOD_STEP_QUANTIZE", &S::stepQuantize, "step");
    noteButton.getProperties().set ("labelOnLeft", true);
    // Assigned after addNoteSwitch(), so it takes the place of any click handler set there. That
    // is why it stores the flag and commits by itself.
    noteButton.onClick = [this, &w, &s]
    {
        s.stepQuantize = noteButton.getToggleState();
        updateNoteSnap();
        w.updateNoteSnapAvailability(); // the panel's scale and range follow the snapping sources
        w.commitEdit();
    };

    // The panel's scale combo sits in the header; a new scale moves the editor's note guides.
    w.scaleBox.setTooltip (
        "Scale every snapping source lands in. One for the whole panel: the sources are summed and snapped "
        "ONCE, so two of them can no longer add up to a note outside the scale.");
    w.scaleBox.onChange = [this, &w, &s]
    {
        // An id of 0 means that nothing is selected; going on would store a scale of -1.
        if (w.scaleBox.getSelectedId() <= 0)
            return;
        s.modScale = w.scaleBox.getSelectedId() - 1;
        updateNoteSnap();
        w.commitEdit();
    };

    w.setUpChoice (combineBox, "MOD_STEP_COMBINE",
                   "How the step sequencer combines with other modulation sources",
                   modulator::combineOperatorSymbols(), [&s] (int v) { s.stepCombineMode = v; });

    smoothButton.lookAndFeel = laf;
    smoothButton.setTooltip ("Smooth the drawn pencil curve. Click left for subtle, right for heavy.");
    smoothButton.setOnClick ([this] (float p) { smoothPencilAt (p); });
    // Added without being shown, like the switches made by the helper below;
    // updateModeVisibility() decides when they appear.
    w.addChildComponent (smoothButton);

    const auto toggle = [&w] (RandomizableToggleButton& button, const juce::String& id,
                              const juce::String& text, bool defaultState, const juce::String& tooltip)
    {
        button.setParameterId (id);
        button.setButtonText (text);
        button.defaultValue = defaultState;
        button.setToggleState (defaultState, juce::dontSendNotification);
        button.setTooltip (tooltip);
        w.addChildComponent (button);
    };
    toggle (linkButton, "MOD_STEP_NODES_LINK", "link", true,
            "Link ends: the last node follows the first one's level, so the loop has no jump. Off, the two "
            "ends move on their own.");
    // The editor's onChange copies the pattern and the link flag into the setup and commits.
    linkButton.onClick = [this, &editor] { editor.setLinkEnds (linkButton.getToggleState()); };
    toggle (
        snapButton, "MOD_STEP_NODES_SNAP", "snap", false,
        "Snap nodes: a node you drag or add lands on the nearest step line. Hold shift to do the opposite "
        "while dragging.");
    // Unlike the link switch, this one stores its flag and commits here, since snapping is only
    // passed on to the editor as a setting.
    snapButton.onClick = [this, &w, &s, &editor]
    {
        s.stepNodesSnap = snapButton.getToggleState();
        editor.setSnapNodes (s.stepNodesSnap);
        w.commitEdit();
    };

    earlierButton.setIcon (svgOf (BinaryData::IrPreviousIcon_svg, BinaryData::IrPreviousIcon_svgSize));
    earlierButton.setTooltip ("Shift the step pattern one step earlier");
    earlierButton.onClick = [this] { rotate (-1); };
    laterButton.setIcon (svgOf (BinaryData::IrNextIcon_svg, BinaryData::IrNextIcon_svgSize));
    laterButton.setTooltip ("Shift the step pattern one step later");
    laterButton.onClick = [this] { rotate (1); };
    w.addAndMakeVisible (earlierButton);
    w.addAndMakeVisible (laterButton);
    // Several controls were added hidden, so the ones that belong to the current mode are shown
    // now.
    updateModeVisibility();
}

// Safe to repeat at any time after build(): it reads the copy and writes to controls and editor
// only.
void StepSequencerSection::refresh()
{
    const auto& s = window.editingCopy();
    constexpr auto quiet = juce::dontSendNotification;
    enableButton.setToggleState (s.stepEnabled, quiet);
    // A stored mode of 3 selects item 4, "Nodes".
    setChoice (modeBox, s.stepMode + 1);
    setChoice (gridBox, pencilGridItem (s.pencilGridX));
    setChoice (brushBox, s.pencilBrush + 1);
    setChoice (directionBox, s.stepDirection + 1);
    lengthSlider.setValue (s.stepLength, quiet);
    rateSlider.setValue (s.stepRate, quiet);
    noteValueSlider.setValue (s.stepNoteValueIndex, quiet);
    syncButton.setToggleState (s.stepTempoSync, quiet);
    smoothSlider.setValue (s.stepSmoothing, quiet);
    setChoice (polarityBox, s.stepPolarity + 1);
    setChoice (combineBox, s.stepCombineMode + 1);
    noteButton.setToggleState (s.stepQuantize, quiet);
    linkButton.setToggleState (s.stepNodesLinked, quiet);
    snapButton.setToggleState (s.stepNodesSnap, quiet);
    loadPatternIntoEditor (window.stepEditor, s);
    // The pattern alone does not carry the snapping, the value labels or the glide preview, so
    // these are derived again from the copy.
    updateNoteSnap();
    refreshSmoothingPreview();
    // Both knobs lie in the same rectangle, so exactly one of them may be visible.
    rateSlider.setVisible (!s.stepTempoSync);
    noteValueSlider.setVisible (s.stepTempoSync);
    updateModeVisibility();
}

void StepSequencerSection::updateNoteSnap()
{
    const auto& s = window.editingCopy();
    const bool frequencyBased = window.isFrequencyBased();
    const auto toggle = stepNoteToggle (frequencyBased);
    noteButton.setEnabled (toggle.enabled);
    noteButton.setTooltip (toggle.tooltip);

    // The switch counts only for a frequency-based target. The stored flag is left untouched
    // otherwise, so the choice returns when the target allows snapping again.
    const bool quantized = frequencyBased && s.stepQuantize;
    const int range = (int)s.modSemitoneRange;
    window.stepEditor.setQuantize (quantized, s.modScale, range);
    // The formatter captures its values instead of reading the copy, so it goes stale as soon as
    // snapping, polarity or range changes; this method must then run again. The step index is
    // ignored, as labels depend on the level alone.
    window.stepEditor.setValueFormatter ([quantized, bipolar = s.stepPolarity == 1, range] (int, float v)
                                         { return stepValueLabel (v, quantized, bipolar, range); });

    amountSlider.setName ("Amount");
    amountSlider.setTextValueSuffix ({});
    // Set before the value, because a slider limits its value to the range it has at that moment.
    amountSlider.setRange (0.0, 1.0, 0.01);
    amountSlider.setValue (s.stepAmount, juce::dontSendNotification);
    amountSlider.setTooltip (
        "Amount: this source's depth. Snapping or not, it scales what the step sequencer "
        "contributes before the panel's range turns it into semitones.");
}

void StepSequencerSection::refreshSmoothingPreview()
{
    // Without a reader the factor is 1, which leaves the step glide as it is. A global value of 3
    // and a glide of 0.5 give 1.5; products outside 0 to 9 are limited.
    const float g = globalSmoothing ? globalSmoothing() : 1.0f;
    window.stepEditor.setSmoothing (juce::jlimit (0.0f, 9.0f, g * window.editingCopy().stepSmoothing));
}

void StepSequencerSection::updateModeVisibility()
{
    // The numbers follow the order of the mode combo: 2 is Pencil, 3 is Nodes. The two groups must
    // never show together, since they share rectangles; in Bar and Ramp both are hidden.
    const int mode = window.editingCopy().stepMode;
    for (juce::Component* c :
         {(juce::Component*)&smoothButton, (juce::Component*)&gridBox, (juce::Component*)&brushBox})
        c->setVisible (mode == 2);
    linkButton.setVisible (mode == 3);
    snapButton.setVisible (mode == 3);
}

void StepSequencerSection::layout (juce::Rectangle<int> frame, const modulator::Metrics& metrics)
{
    const auto l = stepSectionLayout (metrics, frame.getWidth(), frame.getHeight());
    // The section's rectangles are relative to the frame, but the controls are children of the
    // window, so each is moved by the frame's position.
    const auto place = [&frame] (juce::Component& c, juce::Rectangle<int> r)
    { c.setBounds (r.translated (frame.getX(), frame.getY())); };
    place (modeBox, l.mode);
    place (polarityBox, l.polarity);
    place (directionBox, l.direction);
    place (earlierButton, l.earlier);
    place (laterButton, l.later);
    place (gridBox, l.gridOrLink);
    place (linkButton, l.gridOrLink);
    place (brushBox, l.brushOrSnap);
    place (snapButton, l.brushOrSnap);
    place (smoothButton, l.smoothButton);
    place (noteButton, l.note);
    place (amountSlider, l.amount);
    place (rateSlider, l.rate);
    place (noteValueSlider, l.rate);
    place (syncButton, l.sync);
    place (lengthSlider, l.length);
    place (smoothSlider, l.smooth);
    place (combineBox, l.combine);
}

void StepSequencerSection::rotate (int direction)
{
    auto& s = window.editingCopy();
    // A false result ends here, so no edit is committed for it.
    if (!rotatePattern (s, direction))
        return;
    // The rotation happened in the copy, so the editor has to load the pattern again to show it.
    loadPatternIntoEditor (window.stepEditor, s);
    window.commitEdit();
}

void StepSequencerSection::smoothPencilAt (float p)
{
    // The editor's onChange copies the smoothed curve into the setup and commits.
    window.stepEditor.smoothPencil (pencilSmoothPasses (p));
}
} // namespace qs::gui
