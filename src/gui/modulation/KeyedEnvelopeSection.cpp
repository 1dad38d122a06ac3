/*
 * Builds, refreshes and places the keyed envelope's controls around the window's envelope editor.
 * Building ties the value controls to fields of the window's editing copy, and refreshing carries
 * that copy back to the controls without notifying. The shape mode decides which knobs and
 * switches show, through one visibility step that also runs when the mode changes and when the
 * section appears. A change of shape lays the window out again, because the editor's height
 * depends on its loop bar. Building must come first, since it installs the handlers and the
 * starting visibility.
 */
#include "gui/modulation/KeyedEnvelopeSection.h"

#include "gui/modulation/PatternSectionRules.h"
#include "gui/modulation/qsModulatorModal.h"
#include "modulation/ModulationRandomizer.h"

namespace qs::gui
{
namespace mod = qs::modulation;
using modulator::Section;

std::array<qsRandomizableSlider*, 6> KeyedEnvelopeSection::stageKnobs() noexcept
{
    // The order is a contract: refresh() pairs these pointers by index with its array of stage
    // values, and layout() puts entry i under plot column i. Reordering here alone would load,
    // say, the decay time into the hold knob.
    return {&keyEnvDelaySlider, &keyEnvAttackSlider,  &keyEnvHoldSlider,
            &keyEnvDecaySlider, &keyEnvSustainSlider, &keyEnvReleaseSlider};
}

void KeyedEnvelopeSection::makeKeyEnvelopeKnob (qsRandomizableSlider& knob, const juce::String& id,
                                                const juce::String& label, double defaultValue,
                                                double minimum, double maximum, double step,
                                                const juce::String& tooltip,
                                                float mod::ModulationSettings::*field)
{
    // The pointer to member lets one handler serve every float field. Note the argument order:
    // this helper takes the default before the range, while setUpKnob takes it after the step.
    window.setUpKnob (knob, id, label, tooltip, minimum, maximum, step, defaultValue,
                      [this, field] (double v) { window.editingCopy().*field = (float)v; });
}

void KeyedEnvelopeSection::shapeChanged()
{
    // Visibility comes first, then the layout, which asks the editor whether it uses its loop bar,
    // and last the repaint, so the plot is drawn at its new size.
    updateKeyEnvelopeModeVisibility();
    window.resized();
    window.envelopeEditor.repaint();
}

void KeyedEnvelopeSection::buildKeyedEnvelopeSection()
{
    using S = mod::ModulationSettings;
    window.setUpStrip (
        keyEnvStrip, "modulation-keyenv", [this] { window.initialiseSection (Section::keyEnvelope); },
        [this] (float amount) { window.randomiseSection (Section::keyEnvelope, amount); });
    window.setUpEnable (keyEnvEnableButton, "MOD_KEYENV_ENABLE",
                        "Enable/disable keyed-envelope (MIDI ADSR) modulation", &S::keyEnvEnabled);

    makeKeyEnvelopeKnob (keyEnvDelaySlider, "MOD_KEYENV_DELAY", "Delay", 0.0, 0.0, 9999.0, 1.0,
                         "Delay (ms): silence before the attack starts (DAHDSR; 0 = plain ADSR)",
                         &S::keyEnvDelayMs);
    makeKeyEnvelopeKnob (keyEnvAttackSlider, "MOD_KEYENV_ATTACK", "Attack", 5.0, 0.0, 9999.0, 1.0,
                         "Attack time (ms): how fast the envelope rises when a note is played",
                         &S::keyEnvAttackMs);
    makeKeyEnvelopeKnob (keyEnvHoldSlider, "MOD_KEYENV_HOLD", "Hold", 0.0, 0.0, 9999.0, 1.0,
                         "Hold (ms): time held at full level between attack and decay (DAHDSR; 0 = plain "
                         "ADSR)",
                         &S::keyEnvHoldMs);
    makeKeyEnvelopeKnob (keyEnvDecaySlider, "MOD_KEYENV_DECAY", "Decay", 100.0, 0.0, 9999.0, 1.0,
                         "Decay time (ms): how fast it falls to the sustain level", &S::keyEnvDecayMs);
    makeKeyEnvelopeKnob (keyEnvSustainSlider, "MOD_KEYENV_SUSTAIN", "Sustain", 0.7, 0.0, 1.0, 0.01,
                         "Sustain level (0-1): the level held while the key stays down", &S::keyEnvSustain);
    makeKeyEnvelopeKnob (keyEnvReleaseSlider, "MOD_KEYENV_RELEASE", "Release", 200.0, 0.0, 9999.0, 1.0,
                         "Release time (ms): how fast it falls to zero after the key is released",
                         &S::keyEnvReleaseMs);
    makeKeyEnvelopeKnob (keyEnvAmountSlider, "MOD_KEYENV_AMOUNT", "Amount", 1.0, 0.0, 1.0, 0.01,
                         "Amount: overall depth of the keyed-envelope modulation", &S::keyEnvAmount);
    // Sustain is left out because it is a level from 0 to 1, not a time.
    for (auto* knob : {&keyEnvDelaySlider, &keyEnvAttackSlider, &keyEnvHoldSlider, &keyEnvDecaySlider,
                       &keyEnvReleaseSlider})
        knob->setTextValueSuffix (" ms");
    // The sustain level is drawn by the editor.
    keyEnvSustainSlider.onValueChange = [this, write = keyEnvSustainSlider.onValueChange]
    {
        // The capture copied the handler that was installed before this assignment replaced it.
        // Without this call the knob would no longer write the sustain level, and it must run
        // before the repaint so the editor draws the new value.
        write();
        window.envelopeEditor.repaint();
    };

    window.setUpChoice (keyEnvCombineBox, "MOD_KEYENV_COMBINE",
                        "How the keyed envelope combines with other modulation sources",
                        modulator::combineOperatorSymbols(),
                        [this] (int v) { window.editingCopy().keyEnvCombineMode = v; });
    window.setUpChoice (keyEnvModeBox, "MOD_KEYENV_MODE",
                        "Envelope shape: DAHDSR / freehand Pixel / multi-segment MSEG",
                        {"dahdsr", "Pixel", "mseg"},
                        [this] (int v)
                        {
                            window.editingCopy().keyEnvMode = v;
                            shapeChanged();
                        });

    // Sets the starting state without notification, so building triggers no edit. The click
    // handlers are attached by the code after each call.
    const auto toggle = [this] (RandomizableToggleButton& button, const juce::String& id,
                                const juce::String& text, bool defaultState, const juce::String& tooltip)
    {
        button.setParameterId (id);
        button.updateTickColour();
        button.setButtonText (text);
        button.defaultValue = defaultState;
        button.setToggleState (defaultState, juce::dontSendNotification);
        button.setTooltip (tooltip);
        window.addAndMakeVisible (button);
    };
    toggle (keyEnvLoopButton, "MOD_KEYENV_LOOP", "Loop", false,
            "Loop the shape between the start/end arrows while the key is held");
    keyEnvLoopButton.onClick = [this]
    {
        // The new state is stored before shapeChanged(), which works from the editing copy, and
        // the edit is committed last.
        window.editingCopy().keyEnvLoopEnabled = keyEnvLoopButton.getToggleState();
        shapeChanged();
        window.commitEdit();
    };
    toggle (keyEnvConnectButton, "MOD_KEYENV_CONNECT", "Connect", true,
            "Connect: segments share boundary levels (continuous). Off: independent, with jumps");
    keyEnvConnectButton.onClick = [this]
    {
        // A repaint is enough here: visibility is derived from the shape mode alone, so no control
        // appears, vanishes or moves.
        window.editingCopy().keyEnvMsegConnected = keyEnvConnectButton.getToggleState();
        window.envelopeEditor.repaint();
        window.commitEdit();
    };

    makeKeyEnvelopeKnob (keyEnvLengthSlider, "MOD_KEYENV_LENGTH", "Length", 1000.0, 0.0, 66666.0, 1.0,
                         "Total length of the freehand shape (ms), played once per note (or looped)",
                         &S::keyEnvLengthMs);
    keyEnvLengthSlider.setTextValueSuffix (" ms");
    // The six knobs share one parameter id, so a single randomize flag covers all segment lengths.
    // They bypass makeKeyEnvelopeKnob because a pointer to a float member cannot name an array
    // element; i is captured by value, as the handler outlives the loop.
    for (int i = 0; i < 6; ++i)
    {
        auto& knob = keyEnvSegmentSliders[(size_t)i];
        const juce::String number (i + 1);
        window.setUpKnob (knob, "MOD_KEYENV_MSEGLEN", "Len" + number,
                          "MSEG segment " + number + " length (ms)", 0.0, 9999.0, 1.0, 200.0,
                          [this, i] (double v) { window.editingCopy().keyEnvMsegLength[i] = (float)v; });
        knob.setTextValueSuffix (" ms");
    }
    makeKeyEnvelopeKnob (keyEnvMsegSmoothSlider, "MOD_KEYENV_MSEGSMOOTH", "Smooth", 0.0, 0.0, 1.0, 0.01,
                         "Smoothing: rounds the transitions between MSEG segment values (0 = hard, up = "
                         "gliding)",
                         &S::keyEnvMsegSmoothing);
    // The editor draws the smoothing preview.
    keyEnvMsegSmoothSlider.onValueChange = [this, write = keyEnvMsegSmoothSlider.onValueChange]
    {
        write();
        window.envelopeEditor.repaint();
    };

    // Shown by the shape mode.
    hideShapeControls();
    // This returns early while the key sections are hidden, so the hiding before it is what leaves
    // the shape controls invisible in that case.
    updateKeyEnvelopeModeVisibility();
}

void KeyedEnvelopeSection::hideShapeControls()
{
    // Must cover every control that updateKeyEnvelopeModeVisibility() can show; one missing here
    // would stay on screen after the section is hidden.
    for (auto* knob : stageKnobs())
        knob->setVisible (false);
    for (auto& knob : keyEnvSegmentSliders)
        knob.setVisible (false);
    for (auto* c : std::initializer_list<juce::Component*>{&keyEnvLengthSlider, &keyEnvMsegSmoothSlider,
                                                           &keyEnvLoopButton, &keyEnvConnectButton})
        c->setVisible (false);
}

void KeyedEnvelopeSection::updateKeyEnvelopeModeVisibility()
{
    // Keeps a mode change or a refresh from revealing knobs inside a hidden section.
    if (!window.areKeySectionsShown())
        return;
    const auto v = keyEnvelopeVisibility (window.editingCopy().keyEnvMode);
    for (auto* knob : stageKnobs())
        knob->setVisible (v.stageKnobs);
    keyEnvLengthSlider.setVisible (v.lengthKnob);
    for (auto& knob : keyEnvSegmentSliders)
        knob.setVisible (v.segmentKnobs);
    keyEnvMsegSmoothSlider.setVisible (v.segmentKnobs);
    keyEnvConnectButton.setVisible (v.segmentKnobs);
    keyEnvLoopButton.setVisible (v.loopToggle);
}

void KeyedEnvelopeSection::refresh()
{
    // This is a reference to the live copy that the handlers write to, so a notifying setter would
    // edit the very data being read.
    const auto& s = window.editingCopy();
    constexpr auto quiet = juce::dontSendNotification;
    keyEnvEnableButton.setToggleState (s.keyEnvEnabled, quiet);
    // Same order as stageKnobs().
    const float stages[] = {s.keyEnvDelayMs, s.keyEnvAttackMs, s.keyEnvHoldMs,
                            s.keyEnvDecayMs, s.keyEnvSustain,  s.keyEnvReleaseMs};
    const auto knobs = stageKnobs();
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setValue (stages[i], quiet);
    keyEnvAmountSlider.setValue (s.keyEnvAmount, quiet);
    // Combo box ids start at 1 because JUCE reserves 0 for no selection, so stored mode 2 selects
    // id 3.
    keyEnvCombineBox.setSelectedId (s.keyEnvCombineMode + 1, quiet);
    keyEnvModeBox.setSelectedId (s.keyEnvMode + 1, quiet);
    keyEnvLoopButton.setToggleState (s.keyEnvLoopEnabled, quiet);
    keyEnvConnectButton.setToggleState (s.keyEnvMsegConnected, quiet);
    keyEnvMsegSmoothSlider.setValue (s.keyEnvMsegSmoothing, quiet);
    keyEnvLengthSlider.setValue (s.keyEnvLengthMs, quiet);
    for (size_t i = 0; i < keyEnvSegmentSliders.size(); ++i)
        keyEnvSegmentSliders[i].setValue (s.keyEnvMsegLength[i], quiet);
    updateKeyEnvelopeModeVisibility();
    // Runs after the visibility step and places the contents in the frame's present bounds; the
    // frame itself is not moved.
    layout (window.frames[3].getBounds());
    window.envelopeEditor.repaint();
}

void KeyedEnvelopeSection::setShown (bool shown)
{
    // These five show in every shape mode, so they follow the section alone.
    for (auto* c : std::initializer_list<juce::Component*>{&keyEnvStrip, &keyEnvEnableButton, &keyEnvModeBox,
                                                           &keyEnvAmountSlider, &keyEnvCombineBox})
        c->setVisible (shown);
    if (shown)
    {
        // The window must already report its key sections as shown, or this call does nothing and
        // the shape controls stay hidden.
        updateKeyEnvelopeModeVisibility();
        return;
    }
    hideShapeControls();
}

void KeyedEnvelopeSection::layout (juce::Rectangle<int> frame)
{
    const auto m = window.metrics();
    const auto g = modulator::sectionGrid (m);
    // Scales and truncates: at scale 1.5 a length of 5 becomes 7.
    const auto n = [&m] (float v) { return (int)(v * m.scale); };
    // Takes positions relative to the frame and adds its origin, because the controls are children
    // of the window and not of the frame.
    const auto place = [&frame] (juce::Component& c, int x, int y, int w, int h)
    { c.setBounds (frame.getX() + x, frame.getY() + y, w, h); };
    const int d = g.switchSize, c = g.choiceHeight, k = g.knob, o = g.inner, t = g.gap;

    place (keyEnvEnableButton, g.enableX, g.enableY, d, d);
    const int sh = keyEnvStrip.getPreferredHeight();
    place (keyEnvStrip, g.stripX, g.enableY + (d - sh) / 2, keyEnvStrip.getPreferredWidth(), sh);
    place (keyEnvModeBox, o, g.choiceY, n (96), c);
    // At scale 1, with an inner margin of 8 and a gap of 5, Loop starts at 8 + 96 + 5 = 109 and
    // Connect at 109 + 56 + 5 = 170.
    const int loopX = o + n (96) + t;
    place (keyEnvLoopButton, loopX, g.choiceY, n (56), c);
    place (keyEnvConnectButton, loopX + n (56) + t, g.choiceY, n (100), c);
    place (window.keyEnvNoteButton, frame.getWidth() - o - n (64), g.choiceY, n (64), c);

    auto& editor = window.envelopeEditor;
    const int editorX = g.knobX (1);
    // Six columns of 64, and 12 more in height when the loop bar is in use.
    place (editor, editorX, g.knobY, 6 * n (64), n (80) + (editor.usesLoopBar() ? n (12) : 0));
    place (keyEnvMsegSmoothSlider, o, g.knobY + (n (80) - k) / 2, k, k);

    // The 12 for the loop bar is always reserved here, so the knob row keeps its place whether or
    // not the bar shows.
    const int knobRowY = g.knobY + n (80) + n (12) + o;
    place (keyEnvAmountSlider, o, knobRowY, k, k);
    const auto knobs = stageKnobs();
    // The editor has its bounds by now. With editorX at 68, a column centre at 32 and a knob of
    // 48, x is 68 + 32 - 24 = 76.
    for (int i = 0; i < 6; ++i)
    {
        // Each knob under its column of the editor's plot.
        const int x = (int)((float)editorX + editor.columnCentreX (i) - (float)k / 2.0f);
        // Stage knob i and segment knob i get the same bounds; the shape mode decides which of
        // them is seen.
        place (*knobs[(size_t)i], x, knobRowY, k, k);
        place (keyEnvSegmentSliders[(size_t)i], x, knobRowY, k, k);
    }
    // Centred under the middle of the plot, three of its six columns in.
    place (keyEnvLengthSlider, editorX - k / 2 + 3 * n (64), knobRowY, k, k);
    place (keyEnvCombineBox, frame.getWidth() - o - n (48), frame.getHeight() - 2 * o - c, n (48), c);
}
} // namespace qs::gui
