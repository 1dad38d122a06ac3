#pragma once

#include "gui/foundation/BarSlider.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/PanelTable.h"
#include "gui/panels/framework/ControlTable.h"
#include "support/PanelCases.h"

#include <memory>

namespace qs::dsp
{
class Wah;
}

namespace qs::test
{
// A small wah panel built the framework's way, sound or with one deliberate fault, which shows
// that the generic panel checks pass a sound panel and fail on the faults they name.
class ProbePanel : public qs::gui::RandomizableEffectComponent, public qs::core::ClockedTimer
{
public:
    enum class Fault
    {
        none,
        misspeltIdentifier, // a row names a parameter the tree lacks
        rangeAfterBinding,  // a knob's range is replaced after the attachment set it
        badGeometry,        // a knob past the edge over another, a switch text wider than its area
        leakedAttachments,  // the destructor leaves its attachments alive
        unrandomisedKnob,   // a knob of a plain slider kind, which the binding never gives to Randomize
    };

    ProbePanel (qsCustomLookAndFeel* laf, Fault fault);
    ~ProbePanel() override;

    void attachToState (qs::dsp::Wah* wahToUse, juce::AudioProcessorValueTreeState* tree,
                        const juce::String& prefix);

    void randomise() override;
    void refreshFromParameters() override;
    juce::StringArray getRandomisationGroups() const override;
    bool isEffectEnabled() const override;
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    void applyTextBoxStyle() override;
    const qs::gui::ControlBinding* getControlBinding() const override;

    void timerCallback() override;
    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    // Deletes what leaking probes left alive.
    static void buryLeftovers();

    static constexpr int designWidth = 300, designHeight = 130;

    struct Parts;

private:
    qsCustomLookAndFeel* lookAndFeelInUse;
    Fault fault;
    qs::dsp::Wah* wah = nullptr;
    juce::String prefix;
    std::unique_ptr<Parts> parts;
};

// Panel rows of the probe, one per fault.
const qs::gui::PanelRow& probeRow (ProbePanel::Fault fault);
// The probe's case for the checks.
const PanelCase& probeCase();
} // namespace qs::test
