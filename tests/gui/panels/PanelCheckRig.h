#pragma once

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/PanelTable.h"
#include "gui/panels/framework/ControlTable.h"
#include "processor/ProcessorTestRig.h"
#include "support/PanelCases.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qs::test
{
// A processor with its real chain and product layout, and the look and feels at scales 1 and 2,
// over which panels of the panel table are built, bound and attached as the pages do it.
class PanelCheckRig
{
public:
    explicit PanelCheckRig (Preparation preparation = Preparation::prepared);
    ~PanelCheckRig();

    bool isPrepared() const noexcept { return prepared; }

    QsEffectAudioProcessor& processor() { return *rig; }
    qsCustomLookAndFeel& lookAndFeel (float scale);
    qs::gui::PanelContext context (float scale);

    // Protocol steps 1 to 4 and the modulation manager; the panel gets the look and feel set
    // on it so that it renders alone.
    std::unique_ptr<qs::gui::RandomizableEffectComponent> build (const qs::gui::PanelRow& row,
                                                                 float scale = 1.0f);
    // Clears the look and feel set on the panel and its children, then deletes it.
    static void destroy (std::unique_ptr<qs::gui::RandomizableEffectComponent>& panel);

    // Every parameter back at its default, with the message loop run so that controls follow.
    void resetParameters();
    juce::RangedAudioParameter* parameter (const juce::String& id);
    // Sets a parameter in its own units as the host does, with the message loop run so that
    // controls follow.
    void set (const juce::String& id, float value);
    // A parameter's value in its own units.
    float value (const juce::String& id);
    // Plays a mono signal on both channels through the processor in blocks of 480, calling
    // afterBlock after each; the left output.
    std::vector<float> render (const std::vector<float>& signal,
                               const std::function<void()>& afterBlock = {});

private:
    bool prepared;
    ProcessorRig rig;
    qsCustomLookAndFeel atOne, atTwo;
};

// The faults a check found; empty when the panel passes it.
using Faults = std::vector<std::string>;

// The checks every panel row joins, each named after the fault it catches.
// 1. Binding: no missing identifier; a parameter off its default shows on its control, a moved
//    control moves its parameter, a change from another thread waits for the message loop.
Faults checkBinding (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel);
// 2. Ranges: sliders take their parameter's range, interval and skew; combo items match (or,
//    where the case lists the box, abbreviate) the choices.
Faults checkRanges (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel,
                    const PanelCase* panelCase = nullptr);
// An item text that shortens its choice: the same first letter, its letters in the choice's order.
bool abbreviates (const juce::String& item, const juce::String& choice);
// 3. Every identifier the effect's preset saves is bound or listed as not shown.
Faults checkPresetCoverage (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel,
                            const qs::gui::PanelRow& row, const PanelCase& panelCase);
// 4. After random values, the reset brings every bound parameter back to its default.
//    The case's kept identifiers are left out.
Faults checkReset (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel,
                   const PanelCase* panelCase = nullptr);
// 5. The panel's own Randomize leaves the enable switch alone; Randomize and Initialize reach
//    every control of the panel's groups.
Faults checkRandomisationReach (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel);
// 6. With signal levels hidden, the effect stops metering within one tick.
Faults checkMeteringOff (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel,
                         const qs::gui::PanelRow& row);
// 7. Geometry at scales 1 and 2: size, children inside, overlaps, doubling, texts that fit.
Faults checkGeometry (PanelCheckRig& rig, const qs::gui::PanelRow& row, const PanelCase& panelCase);
// 8. Destroying the panel while another thread runs processBlock leaves no attachment behind.
Faults checkNoListenerLeft (PanelCheckRig& rig, const qs::gui::PanelRow& row);
// 9. The image with the effect off differs from the image with it on.
Faults checkOffImage (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel);
// 10. The row's effect follows the processor's parameters (what a panel reads from the effect
//     shows the sound), prepared or not.
Faults checkEffectFollowsParameters (PanelCheckRig& rig, const qs::gui::PanelRow& row);

// The case of a row: its own, or for a stand-in the stand-in's size.
PanelCase caseFor (const qs::gui::PanelRow& row, bool standIn);
// A readable name of a child for fault texts and case lists.
juce::String describe (const juce::Component& component, const qs::gui::ControlBinding* binding);
} // namespace qs::test
