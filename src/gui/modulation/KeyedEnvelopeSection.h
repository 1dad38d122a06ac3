#pragma once

#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "modulation/ModulationSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace qs::gui
{
class qsModulatorModal;

// The keyed envelope's controls in the modulator window around its envelope editor: the stage
// knobs of the DAHDSR shape, the length of the freehand shape, the six segment lengths and the
// smoothing of the segment shape, amount, combine and shape choices, loop and connect. Which of
// them show follows the shape mode. The controls are the window's own children and write its
// editing copy through its edit cycle. Message thread only.
class KeyedEnvelopeSection
{
public:
    explicit KeyedEnvelopeSection (qsModulatorModal& owner) : window (owner) {}

    // Once, while the window is built.
    void buildKeyedEnvelopeSection();
    // Shows the controls of the current shape mode; nothing while the key sections are hidden.
    void updateKeyEnvelopeModeVisibility();
    // Every control from the editing copy, without notification; the editor takes the height of
    // the shape mode at once (a paste or an undo may have changed it).
    void refresh();
    // Follows the window's key-triggered sections.
    void setShown (bool shown);
    // Places the controls and the envelope editor in the section's frame (window coordinates).
    void layout (juce::Rectangle<int> frame);

    qs::qsRandomizationControlStrip keyEnvStrip;
    RandomizableToggleButton keyEnvEnableButton;
    qsRandomizableSlider keyEnvDelaySlider, keyEnvAttackSlider, keyEnvHoldSlider, keyEnvDecaySlider,
        keyEnvSustainSlider, keyEnvReleaseSlider, keyEnvAmountSlider;
    qsRandomizableComboBox keyEnvCombineBox, keyEnvModeBox;
    RandomizableToggleButton keyEnvLoopButton, keyEnvConnectButton;
    qsRandomizableSlider keyEnvLengthSlider;
    std::array<qsRandomizableSlider, 6> keyEnvSegmentSliders;
    qsRandomizableSlider keyEnvMsegSmoothSlider;

    // The six stage knobs in column order.
    std::array<qsRandomizableSlider*, 6> stageKnobs() noexcept;

private:
    // Every control that a shape mode shows, hidden.
    void hideShapeControls();
    void makeKeyEnvelopeKnob (qsRandomizableSlider& knob, const juce::String& id, const juce::String& label,
                              double defaultValue, double minimum, double maximum, double step,
                              const juce::String& tooltip, float qs::modulation::ModulationSettings::*field);
    void shapeChanged();

    qsModulatorModal& window;

    JUCE_DECLARE_NON_COPYABLE (KeyedEnvelopeSection)
};
} // namespace qs::gui
