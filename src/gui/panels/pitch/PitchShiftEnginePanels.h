#pragma once

#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/HostContextMenuHost.h"

class qsCustomLookAndFeel;

namespace qs::gui::pitchshift
{
// The settings of one pitch-shifting engine, bound to prefix + suffix of the tree; the pitch
// shifter's advanced panel shows the one of the chosen algorithm.
class EnginePanel : public juce::Component
{
public:
    // Returns the identifiers the tree lacks.
    juce::StringArray attachToState (juce::AudioProcessorValueTreeState& tree, const juce::String& prefix);
    // Manager, parameter id, default and groups for every control, registered with the controller.
    void bindRandomisation (qsRandomizationManager* manager, qsRandomizationController* controller,
                            juce::AudioProcessorValueTreeState* tree, const juce::String& prefix,
                            const juce::StringArray& groups);
    void setHostContextMenuCallback (const HostContextMenuCallback& callback);
    const ControlBinding& getControlBinding() const noexcept { return binding; }

protected:
    explicit EnginePanel (qsCustomLookAndFeel* lookAndFeelToUse) : laf (lookAndFeelToUse) {}
    ~EnginePanel() override { binding.release(); }
    void setRows (std::vector<ControlRow> rows);

    qsCustomLookAndFeel* laf;
    ControlBinding binding;
};

// The stretch engine: five knobs in a row and two switches under them.
class SmoothPanel : public EnginePanel
{
public:
    explicit SmoothPanel (qsCustomLookAndFeel* lookAndFeelToUse);
    ~SmoothPanel() override;
    void resized() override;

    qsRandomizableSlider block, interval, tonality, formant, formantBase;
    qsRandomizableButton splitComputation, formantCompensate;
};

// The spectral-peaks engine: four knobs in a row.
class PeaksPanel : public EnginePanel
{
public:
    explicit PeaksPanel (qsCustomLookAndFeel* lookAndFeelToUse);
    ~PeaksPanel() override;
    void resized() override;

    qsRandomizableSlider latency, timbre, tonality, transientReset;
};
} // namespace qs::gui::pitchshift
