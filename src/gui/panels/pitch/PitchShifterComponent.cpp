/*
 * Builds the pitch shifter's main panel and ties its controls to the "ps" parameters. Construction
 * makes the controls, attachToState binds them to the effect and its parameter tree, and the
 * factory at the end does both for the panel table. Engine settings live in a separate advanced
 * panel, reached through the advanced host. That host works from a bundle of services, so methods
 * here that change one of them must hand over the bundle again. Moves, size changes, algorithm
 * picks and clicks on the enable switch are passed on to the host as well.
 */
#include "gui/panels/pitch/PitchShifterComponent.h"

#include "BinaryData.h"
#include "dsp/pitch/PitchShifter.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/PanelTable.h"
#include "modulation/qsRandomizationController.h"

namespace qs::gui
{
// The advanced host takes references to this panel, the algorithm box and the enable switch. It is
// declared last in the class, so it is built after the controls it refers to and destroyed before
// them.
PitchShifterComponent::PitchShifterComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : MeteredEffectPanel (lookAndFeelToUse, ownKey, "Enable/disable pitch shifter", 335, "ps"),
      octMinus2 (lookAndFeelToUse), octMinus1 (lookAndFeelToUse), octBase (lookAndFeelToUse),
      octPlus1 (lookAndFeelToUse), octPlus2 (lookAndFeelToUse), dryBar (lookAndFeelToUse),
      advanced (*this, lookAndFeelToUse, algorithmBox, enableButton)
{
    frame.setText ("pitch shifter");
    advancedButton.setSvg (juce::String::fromUTF8 (BinaryData::AdvancedSettingsIcon_svg,
                                                   BinaryData::AdvancedSettingsIcon_svgSize));
    // Without a look and feel the button keeps its own default colours.
    if (laf != nullptr)
    {
        advancedButton.normalColour = laf->textColour;
        advancedButton.highlightColour = laf->randomizableColour;
        advancedButton.onColour = laf->randomizableColour;
    }
    advancedButton.setTooltip ("Advanced settings");
    advancedButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    advancedButton.onClick = [this] { toggleAdvancedPanel(); };
    addAndMakeVisible (advancedButton);

    finishConstruction();
    // Gives the box a selection before any parameter is bound. It is set without a notification,
    // so no change handler runs during construction.
    algorithmBox.setSelectedId (1, juce::dontSendNotification);
    // The veil follows the switch, and so does an open advanced panel.
    enableButton.onClick = [this]
    {
        repaint();
        advanced.enableSwitchClicked();
    };
}

PitchShifterComponent::~PitchShifterComponent()
{
    // The bindings refer to controls that are members of this class. Those are destroyed before
    // the base destructor runs, so the release has to happen here.
    releaseBindings();
}

// Names are written without the "ps" prefix, which attachToState supplies when it binds. A
// parameter that has a control on this panel belongs in this table; one that appears just in the
// advanced panel belongs in hiddenParameterIds(), or a refresh will not reset it.
std::vector<ControlRow> PitchShifterComponent::getControlTable()
{
    return {
        ControlRow::rotary (pitch, "Semitones", "Pitch", "Pitch shift amount in semitones (-12 to +12 st)",
                            TextBox{60, 14}),
        ControlRow::combo (
            algorithmBox, "Algorithm", {"Splice", "Smooth", "Peaks"},
            "Algorithm: how the pitch is shifted\nSplice (20ms at the default crossfade, up to "
            "50ms for big shifts): reads the audio faster or slower and splices it, like a "
            "classic pitch pedal; octaves on top from a filter bank (up) and a delay line "
            "(down)\nSmooth (50-150ms, the smoothest)\nPeaks (10ms, adjustable): moves each "
            "harmonic on its own (a peak-locked phase vocoder)"),
        ControlRow::toggle (delayDry, "SmoothDelayDry", "Delay Dry",
                            "Delay the dry signal to match the pitch-shifted latency"),
        ControlRow::bar (octMinus2, "OctMinus2", "-2", "Mix level for -2 octaves (2 octaves down)"),
        ControlRow::bar (octMinus1, "OctMinus1", "-1", "Mix level for -1 octave (1 octave down)"),
        ControlRow::bar (octBase, "OctBase", "0", "Mix level for base/dry signal (0 octaves)"),
        ControlRow::bar (octPlus1, "OctPlus1", "+1", "Mix level for +1 octave (1 octave up)"),
        ControlRow::bar (octPlus2, "OctPlus2", "+2", "Mix level for +2 octaves (2 octaves up)"),
        ControlRow::bar (dryBar, "SmoothDry", "Dry", "Mix level for the dry (unprocessed) signal"),
    };
}

// The shifter pointer is stored first because updateAdvancedServices() passes it on, and it may be
// null when the chain has no such effect. Binding comes before the last two calls because both
// read the parameter tree. The result is the list that bindEffect reports.
juce::StringArray PitchShifterComponent::attachToState (qs::dsp::PitchShifter* effectToShow,
                                                        juce::AudioProcessorValueTreeState* state)
{
    shifter = effectToShow;
    auto missing = bindEffect (effectToShow, state, "ps");
    keepOwnKey();
    // onChange holds a single function, so this assignment replaces any handler the box had
    // before.
    algorithmBox.onChange = [this]
    {
        showControls();
        advanced.algorithmChanged();
    };
    updateAdvancedServices();
    showControls();
    return missing;
}

void PitchShifterComponent::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    MeteredEffectPanel::attach (manager, controller);
    keepOwnKey();
    updateAdvancedServices();
}

// Sets the strip's scope to the panel's own key alone. Both callers run it after their base class
// call, so that this value is the one that stands.
void PitchShifterComponent::keepOwnKey()
{
    strip.groupKeys = {ownKey};
    strip.refreshScope();
}

void PitchShifterComponent::randomise()
{
    if (randomizationController != nullptr)
        randomizationController->randomize ({ownKey}, 1.0f);
}

juce::StringArray PitchShifterComponent::getRandomisationGroups() const
{
    return withOwnGroup ({"global", ownKey});
}

void PitchShifterComponent::setHostContextMenuCallback (HostContextMenuCallback callback)
{
    MeteredEffectPanel::setHostContextMenuCallback (std::move (callback));
    updateAdvancedServices();
}

// The host gets the services as one bundle and not one by one. attachToState, attach and
// setHostContextMenuCallback each change a part of it and then call this, in whatever order the
// owner uses them; parts not yet set go over as null or empty.
void PitchShifterComponent::updateAdvancedServices()
{
    advanced.setServices ({shifter, tree, randomizationManager, randomizationController, getGroupName(),
                           getHostContextMenuCallback()});
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const juce::StringArray& PitchShifterComponent::hiddenParameterIds()
{
    static const juce::StringArray ids{"psResampleCrossfadeMs",    "psSmoothBlockSamples",
                                       "psSmoothIntervalSamples",  "psSmoothTonalityLimit",
                                       "psSmoothFormantFactor",    "psSmoothFormantBase",
                                       "psSmoothSplitComputation", "psSmoothFormantCompensate",
                                       "psPeaksLatencyMs",         "psPeaksTimbre",
                                       "psPeaksTonalityLimit",     "psPeaksTransientReset"};
    return ids;
}

void PitchShifterComponent::refreshFromParameters()
{
    MeteredEffectPanel::refreshFromParameters();
    if (tree == nullptr)
        return;
    // These parameters have no control on this panel, so they are written directly.
    // getDefaultValue() and setValueNotifyingHost() both use the normalised 0 to 1 range, so no
    // conversion is needed. An identifier that the tree does not know is skipped.
    for (const auto& id : hiddenParameterIds())
        if (auto* parameter = tree->getParameter (id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

void PitchShifterComponent::toggleAdvancedPanel()
{
    advanced.toggleAdvancedPanel();
}

// Makes the same controls visible for each algorithm. It does nothing until a parameter tree is
// bound.
void PitchShifterComponent::showControls()
{
    if (tree == nullptr)
        return;
    for (juce::Component* control :
         {(juce::Component*)&pitch, (juce::Component*)&delayDry, (juce::Component*)&octMinus2,
          (juce::Component*)&octMinus1, (juce::Component*)&octBase, (juce::Component*)&octPlus1,
          (juce::Component*)&octPlus2, (juce::Component*)&dryBar})
        control->setVisible (true);
}

// The advanced host's position depends on this panel, so a move has to be reported as well as a
// resize.
void PitchShifterComponent::moved()
{
    advanced.getHost().updatePosition();
}

void PitchShifterComponent::resized()
{
    MeteredEffectPanel::resized();
    advanced.getHost().updatePosition();
}

// Left column first, then the bars. With a scale of 1 the 60 wide knob is centred over the 105
// wide algorithm box: x is 10 + 45 / 2, which gives 32. The box starts at y 32 + 48 + 2 = 82 and
// the delay switch at 82 + 22 + 2 = 106.
void PitchShifterComponent::layoutControls (Scaled s)
{
    const int w = getWidth(), h = getHeight();
    advancedButton.setBounds (w - s (30.0f), h - s (30.0f), s (20.0f), s (20.0f));
    const int left = 2 * s (5.0f);
    pitch.setBounds (left + (s (105.0f) - s (60.0f)) / 2, s (32.0f), s (60.0f), s (48.0f));
    const int boxY = s (32.0f) + s (48.0f) + s (2.0f);
    algorithmBox.setBounds (left, boxY, s (105.0f), s (22.0f));
    delayDry.setBounds (left, boxY + s (22.0f) + s (2.0f), s (100.0f), s (22.0f));
    int x = s (105.0f) + 3 * s (5.0f);
    // The bars stand side by side without a gap, in the order of this list. With a scale of 1 they
    // start at x 120 and step by 29, so the sixth ends at 120 + 6 * 29 = 294.
    for (auto* bar : {&octMinus2, &octMinus1, &octBase, &octPlus1, &octPlus2, &dryBar})
    {
        bar->setBounds (x, s (40.0f), s (29.0f), h - s (5.0f) - s (40.0f));
        x += s (29.0f);
    }
}

std::unique_ptr<RandomizableEffectComponent> makePitchShifterPanel (const PanelContext& context,
                                                                    const PanelRow& row)
{
    auto panel = std::make_unique<PitchShifterComponent> (context.lookAndFeel);
    // The group name goes in before attachToState, which passes it on to the advanced host.
    panel->setGroupName (row.group);
    // The effect stays null when there is no lookup function, when the lookup finds nothing or
    // when the effect found is of another type. The panel is still bound to its parameters then.
    auto* effect = context.services.effectAt
                       ? dynamic_cast<qs::dsp::PitchShifter*> (context.services.effectAt (row.name))
                       : nullptr;
    // Without a parameter tree the panel is returned unbound, and showControls() and the parameter
    // resets do nothing.
    if (context.services.parameters != nullptr)
        panel->attachToState (effect, context.services.parameters);
    panel->applyTextBoxStyle();
    return panel;
}
} // namespace qs::gui
