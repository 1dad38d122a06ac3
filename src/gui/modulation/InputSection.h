#pragma once

#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "modulation/ModulationSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::gui
{
class qsModulatorModal;

// The input source of the modulator window: the shares of the played note, its velocity and a
// fresh random value taken at each key press, the source's own smoothing, the random value's scope
// and the note snap. Its controls are the window's own children and write the window's editing
// copy through its edit cycle. Message thread only.
class InputSection
{
public:
    explicit InputSection (qsModulatorModal& owner) : window (owner) {}

    // Once, while the window is built.
    void buildInputSection();
    // Enabled exactly on a frequency-based parameter, with a tooltip saying why.
    void updateInputNoteButton();
    // Every control from the editing copy, without notification.
    void refresh();
    // Follows the window's key-triggered sections.
    void setShown (bool shown);
    // Places the controls in the section's frame (window coordinates).
    void layout (juce::Rectangle<int> frame);

    qs::qsRandomizationControlStrip inputStrip;
    RandomizableToggleButton inputEnableButton;
    qsRandomizableSlider inputNoteSlider, inputVelocitySlider, inputRandomSlider, inputSmoothSlider;
    qsRandomizableComboBox inputScopeBox;
    juce::Label inputScopeLabel;
    RandomizableToggleButton inputNoteButton;

private:
    void makeInputKnob (qsRandomizableSlider& knob, const juce::String& id, const juce::String& name,
                        const juce::String& tooltip, float qs::modulation::ModulationSettings::*field);

    qsModulatorModal& window;

    JUCE_DECLARE_NON_COPYABLE (InputSection)
};
} // namespace qs::gui
