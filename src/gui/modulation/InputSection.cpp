/*
 * Builds, fills, shows and places the controls for modulation sampled at a key press: note,
 * velocity, random, smoothing, scope and the note snap. Edits travel from a control's callback
 * into the window's editing copy, and refresh() carries the copy's values back into the controls.
 * buildInputSection() does the wiring, mostly through the window's set-up helpers, and layout()
 * places the result on the grid shared through sectionGrid(). A new control has to be added to
 * buildInputSection(), refresh(), setShown() and layout() alike.
 */
#include "gui/modulation/InputSection.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/modulation/PatternSectionRules.h"
#include "gui/modulation/qsModulatorModal.h"

#include <cmath>

namespace qs::gui
{
namespace mod = qs::modulation;
using modulator::Section;

// The field arrives as a pointer to member, so one callback serves the three amount knobs. It asks
// for the editing copy at the moment of the change instead of holding a reference to it.
void InputSection::makeInputKnob (qsRandomizableSlider& knob, const juce::String& id,
                                  const juce::String& name, const juce::String& tooltip,
                                  float mod::ModulationSettings::*field)
{
    window.setUpKnob (knob, id, name, tooltip, -1.0, 1.0, 0.01, 0.0,
                      [this, field] (double v) { window.editingCopy().*field = (float)v; });
}

void InputSection::buildInputSection()
{
    using S = mod::ModulationSettings;
    window.setUpStrip (
        inputStrip, "modulation-input", [this] { window.initialiseSection (Section::input); },
        [this] (float amount) { window.randomiseSection (Section::input, amount); });
    window.setUpEnable (inputEnableButton, "MOD_INPUT_ENABLE",
                        "Enable/disable note / velocity / random modulation, sampled when a key is pressed",
                        &S::inputEnabled);

    makeInputKnob (inputNoteSlider, "MOD_INPUT_NOTE", "Note",
                   "How much the played note shifts this parameter. The note is read as 0 at MIDI 0 rising "
                   "to 1 at MIDI 127, so this is keytracking: negative tracks downwards.",
                   &S::inputNoteAmount);
    makeInputKnob (inputVelocitySlider, "MOD_INPUT_VELOCITY", "Vel",
                   "How much the note's velocity shifts this parameter. Negative means harder playing "
                   "moves it down.",
                   &S::inputVelocityAmount);
    makeInputKnob (inputRandomSlider, "MOD_INPUT_RANDOM", "Rnd",
                   "How far a fresh random value shifts this parameter at each key press. The value is "
                   "centred, so it scatters both sides of the knob rather than only upwards.",
                   &S::inputRandomAmount);
    // The last argument follows JUCE's skew formula for putting 400 ms at the middle of a 0 to
    // 4000 range: log 0.5 / log 0.1 is about 0.301, and 0.1 to that power is 0.5. Short times thus
    // get half of the travel.
    window.setUpKnob (
        inputSmoothSlider, "MOD_INPUT_SMOOTH", "Smooth",
        "This module's own smoothing, in milliseconds. It acts BEFORE the note snap, like the LFO's "
        "smth and the sequencer's Glide.\n\nInput's value is a step -- it changes at a key press and "
        "holds -- so this ramps from the old reading to the new one. With `note` on, the snap then "
        "rounds that ramp and the pitch WALKS through the scale degrees between the two notes. The "
        "panel's Smooth, which comes after the snap, SLIDES between them instead. 0 = off.",
        0.0, 4000.0, 1.0, 0.0, [this] (double v) { window.editingCopy().inputSmoothMs = (float)v; },
        std::log (0.5) / std::log (400.0 / 4000.0));
    inputSmoothSlider.setTextValueSuffix (" ms");

    window.setUpChoice (inputScopeBox, "MOD_INPUT_SCOPE",
                        "Scope of the Rnd value: one per key press (all unison voices of a note share it, "
                        "so notes scatter against each other), or one per unison voice (so one note "
                        "spreads). Identical at 1 unison voice.",
                        {"per note", "per voice"},
                        [this] (int v) { window.editingCopy().inputRandomScope = v; });

    auto* laf = window.laf;
    inputScopeLabel.setText ("rnd:", juce::dontSendNotification);
    inputScopeLabel.setFont (laf != nullptr ? laf->getScaledFont() : juce::Font (14.0f));
    inputScopeLabel.setJustificationType (juce::Justification::centredRight);
    if (laf != nullptr)
        inputScopeLabel.setColour (juce::Label::textColourId, laf->textColour.withAlpha (0.7f));
    // Lets clicks on the label pass through to whatever lies beneath it.
    inputScopeLabel.setInterceptsMouseClicks (false, false);
    window.addAndMakeVisible (inputScopeLabel);

    inputNoteButton.setParameterId ("MOD_INPUT_QUANTIZE");
    inputNoteButton.setComponentID ("MOD_INPUT_QUANTIZE");
    inputNoteButton.updateRandomizableProperty();
    inputNoteButton.updateTickColour();
    inputNoteButton.setButtonText ("note");
    inputNoteButton.defaultValue = false;
    inputNoteButton.getProperties().set ("labelOnLeft", true);
    // This button is wired by hand, so its callback commits the edit itself. The new state must be
    // in the editing copy before commitEdit() runs.
    inputNoteButton.onClick = [this]
    {
        window.editingCopy().inputQuantize = inputNoteButton.getToggleState();
        updateInputNoteButton();
        window.commitEdit();
    };
    window.addAndMakeVisible (inputNoteButton);
    updateInputNoteButton();
}

// Enables the snap button and explains it according to whether the parameter is frequency based.
// The stored inputQuantize flag is left alone, so a disabled button can still show it as on.
void InputSection::updateInputNoteButton()
{
    const auto state = inputNoteToggle (window.isFrequencyBased());
    inputNoteButton.setEnabled (state.enabled);
    inputNoteButton.setTooltip (state.tooltip);
}

void InputSection::refresh()
{
    const auto& s = window.editingCopy();
    // Without this, filling the controls could fire their callbacks and write the values back as
    // if the user had edited them.
    constexpr auto quiet = juce::dontSendNotification;
    inputEnableButton.setToggleState (s.inputEnabled, quiet);
    inputNoteSlider.setValue (s.inputNoteAmount, quiet);
    inputVelocitySlider.setValue (s.inputVelocityAmount, quiet);
    inputRandomSlider.setValue (s.inputRandomAmount, quiet);
    inputSmoothSlider.setValue (s.inputSmoothMs, quiet);
    // JUCE keeps id 0 for no selection, so the zero-based scope is shifted by one: scope 0 selects
    // id 1.
    inputScopeBox.setSelectedId (s.inputRandomScope + 1, quiet);
    inputNoteButton.setToggleState (s.inputQuantize, quiet);
    updateInputNoteButton();
}

void InputSection::setShown (bool shown)
{
    for (auto* c : std::initializer_list<juce::Component*>{
             &inputStrip, &inputEnableButton, &inputNoteSlider, &inputVelocitySlider, &inputRandomSlider,
             &inputSmoothSlider, &inputScopeBox, &inputScopeLabel, &inputNoteButton})
        c->setVisible (shown);
    // The kind of parameter may have changed while the section was hidden, so the button's state
    // is worked out again on showing.
    if (shown)
        updateInputNoteButton();
}

void InputSection::layout (juce::Rectangle<int> frame)
{
    const auto m = window.metrics();
    const auto g = modulator::sectionGrid (m);
    // Scales design units and drops the fraction: 30 units at scale 1.25 become 37 pixels.
    const auto n = [&m] (float v) { return (int)(v * m.scale); };
    // Positions are given relative to the frame's top left corner, and its origin is added here.
    const auto place = [&frame] (juce::Component& c, int x, int y, int w, int h)
    { c.setBounds (frame.getX() + x, frame.getY() + y, w, h); };
    const int d = g.switchSize, c = g.choiceHeight;

    place (inputEnableButton, g.enableX, g.enableY, d, d);
    const int sh = inputStrip.getPreferredHeight();
    // Centres the strip on the enable switch's height: with a 20-pixel switch and a 14-pixel strip
    // it starts 3 pixels lower.
    place (inputStrip, g.stripX, g.enableY + (d - sh) / 2, inputStrip.getPreferredWidth(), sh);
    place (inputScopeLabel, g.inner, g.choiceY, n (30), c);
    place (inputScopeBox, g.inner + n (30) + g.gap, g.choiceY, n (84), c);
    // Placed from the right, so the button's right edge keeps the inner margin at any frame width.
    place (inputNoteButton, frame.getWidth() - g.inner - n (64), g.choiceY, n (64), c);
    // The order here decides which grid column each knob takes. The loop's count has to match the
    // number of entries.
    juce::Component* knobs[] = {&inputNoteSlider, &inputVelocitySlider, &inputRandomSlider,
                                &inputSmoothSlider};
    for (int i = 0; i < 4; ++i)
        place (*knobs[i], g.knobX (i), g.knobY, g.knob, g.knob);
}
} // namespace qs::gui
