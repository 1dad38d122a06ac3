#pragma once

#include "gui/foundation/SvgIconButton.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsGradientButton.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/modulation/ModulatorWindowRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class qsCustomLookAndFeel;

namespace qs::gui
{
class qsModulatorModal;

// Where the step-sequencer section's own controls sit, relative to its frame (the enable switch,
// the strip, the retrigger switch and the pattern editor are placed by the window).
struct StepSectionLayout
{
    juce::Rectangle<int> mode, polarity, direction, earlier, later, gridOrLink, brushOrSnap, smoothButton,
        note, amount, rate, sync, length, smooth, combine;
};
StepSectionLayout stepSectionLayout (const modulator::Metrics& metrics, int frameWidth, int frameHeight);

// The pencil grid of the grid combo's item (1 = "Off" .. 9 = "64"; out-of-range items are limited).
int pencilGridOfItem (int item);

// The knobs, choices and switches of the modulator window's step-sequencer section. They are
// children of the window and edit its editing copy through its commit cycle; the pattern editor
// itself is the window's. Message thread only.
class StepSequencerSection
{
public:
    explicit StepSequencerSection (qsModulatorModal& owner) : window (owner) {}

    // Builds the controls into the window; `globalSmoothing` reads the manager's global smoothing.
    void build (qsCustomLookAndFeel* lookAndFeel, std::function<float()> globalSmoothing);
    // Sets every control and the editor's view from the editing copy, without notifications.
    void refresh();
    // The note toggle, the editor's snapping and value labels, and the Amount knob.
    void updateNoteSnap();
    // The smoothing preview: the global smoothing times the step glide.
    void refreshSmoothingPreview();
    void updateModeVisibility();
    void layout (juce::Rectangle<int> frame, const modulator::Metrics& metrics);

    // Rotates the pattern one step earlier (-1) or later (+1).
    void rotate (int direction);
    // Smooths the pencil curve for a click at p across the smooth button.
    void smoothPencilAt (float p);

    qs::qsRandomizationControlStrip strip;
    RandomizableToggleButton enableButton;
    qsRandomizableComboBox modeBox, gridBox, brushBox, directionBox;
    qsRandomizableSlider lengthSlider, rateSlider, noteValueSlider;
    SvgIconButton syncButton{"sync"};
    qsRandomizableSlider smoothSlider, amountSlider;
    qsRandomizableComboBox polarityBox;
    RandomizableToggleButton noteButton;
    qsRandomizableComboBox combineBox;
    qsGradientButton smoothButton{"Smooth"};
    RandomizableToggleButton linkButton, snapButton;
    qsTextButton earlierButton, laterButton;

private:
    qsModulatorModal& window;
    std::function<float()> globalSmoothing;

    JUCE_DECLARE_NON_COPYABLE (StepSequencerSection)
};
} // namespace qs::gui
