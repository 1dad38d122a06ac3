/*
 * Presents the stereo delay's parameters as controls and places them at the current scale.
 * getControlTable describes the controls as rows, attachToState binds them under a prefix, and
 * layoutControls gives them the rectangles from layoutDelay. The delay pointer kept by
 * attachToState is not owned here and supplies the tempo for the note values.
 */
#include "gui/panels/modulation_space/DelayComponent.h"

#include "dsp/modulation_space/StereoDelay.h"
#include "gui/panels/modulation_space/ModulationPanelLayouts.h"

namespace qs::gui
{
DelayComponent::DelayComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : MeteredEffectPanel (lookAndFeelToUse, "delay", "Enable/disable delay", designWidth),
      timeControl (lookAndFeelToUse, 1), filterControl (lookAndFeelToUse, 0)
{
    // Called from this body because the controls exist by now and virtual calls reach this class's
    // overrides; neither is true while the base constructor runs.
    finishConstruction();
}

DelayComponent::~DelayComponent()
{
    // Must happen here: the controls are destroyed before the base destructor starts.
    releaseBindings();
}

std::vector<ControlRow> DelayComponent::getControlTable()
{
    // The tempo lambda reads the delay member at each call, so attaching another delay needs no
    // new table.
    return {
        ControlRow::rateSection (
            timeControl, [this] { return getTempo(); }, TextBox{70, 20}, "Left", "Right", "TempoSync",
            "TimeLinked"),
        ControlRow::rotary (feedbackSlider, "Feedback", "Fdbk",
                            "Feedback amount - controls delay repeats (0 to 1)", TextBox{60, 20}),
        ControlRow::filterSection (filterControl, TextBox{60, 20}),
        ControlRow::rotary (mixSlider, "Mix", "Mix", "Dry/wet mix (0 to 1)", TextBox{60, 20}),
        // Spill-over is how slot changes sound, not a sound to roll: never randomised.
        ControlRow::toggle (spilloverButton, "Spillover", "Spillover",
                            "Spillover - delay tail continues naturally when switching slots",
                            RowGroups::none),
    };
}

juce::StringArray DelayComponent::attachToState (qs::dsp::StereoDelay* delayToShow,
                                                 juce::AudioProcessorValueTreeState* state,
                                                 const juce::String& idPrefix)
{
    // Set before binding, so that a tempo request made during it already sees the new delay.
    delay = delayToShow;
    return bindEffect (delayToShow, state, idPrefix);
}

double DelayComponent::getTempo() const
{
    return scheme::tempoOf (delay);
}

void DelayComponent::layoutControls (Scaled scaled)
{
    // The filter reports its own size, which layoutDelay uses unscaled; mix goes 5 units to its
    // right, so a wider filter pushes mix towards the fixed panel edge.
    const auto filterSize = qs::HpLpControl::layoutBounds (laf, false, 0);
    const auto b = layoutDelay (scaled, {filterSize.getWidth(), filterSize.getHeight()});
    timeControl.setBounds (b["rate"]);
    feedbackSlider.setBounds (b["feedback"]);
    filterControl.setBounds (b["filter"]);
    mixSlider.setBounds (b["mix"]);
    spilloverButton.setBounds (b["spillover"]);
}
} // namespace qs::gui
