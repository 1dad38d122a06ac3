/*
 * Puts the scale keyboard and its Key and Scale boxes together as a panel of their own. The panel
 * owns the boxes, but the keyboard links them to the parameters and reacts to picks. Attach the
 * state first and the randomisation services second, because registering the boxes needs the
 * parameter tree. Detaching the keyboard also clears the handlers it set on the boxes.
 */
#include "gui/panels/pitch/ScaleKeyboardPanel.h"

#include "dsp/voice/ScaleTables.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/PanelTable.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/pitch/ChoiceBoxes.h"
#include "modulation/qsRandomizationController.h"

namespace qs::gui
{
ScaleKeyboardPanel::ScaleKeyboardPanel (qsCustomLookAndFeel* lookAndFeelToUse)
    : keyboard (lookAndFeelToUse), laf (lookAndFeelToUse)
{
    keyBox.setName ("Key");
    // Item identifiers start at 1 because the keyboard maps parameter value n to item n + 1.
    keyBox.addItemList (qs::dsp::getKeyChoices(), 1);
    keyBox.setTooltip ("Key: with the Scale, a preset for the notes. Choosing one rewrites the piano.");
    scaleBox.setName ("Scale");
    scaleBox.addItemList (qs::dsp::getScaleNames(), 1);
    scaleBox.setTooltip ("Scale: with the Key, a preset for the notes the pitch correction corrects to\nand "
                         "the harmonizer builds its harmonies on. Choosing one rewrites the piano.");
    for (auto* box : {&keyBox, &scaleBox})
    {
        box->setSelectedId (1, juce::dontSendNotification);
        addAndMakeVisible (*box);
    }
    keyboard.setName ("piano");
    addAndMakeVisible (keyboard);
    const Scaled s (laf);
    // Setting the size calls resized(), so it comes after the child components are set up.
    setSize (s (190.0f), s (100.0f));
}

ScaleKeyboardPanel::~ScaleKeyboardPanel()
{
    keyboard.detachFromState();
}

// The old links are dropped before the null check, so passing a null state unbinds the panel. The
// boxes then keep their last selection, but picks no longer reach a parameter.
void ScaleKeyboardPanel::attachToState (juce::AudioProcessorValueTreeState* state,
                                        const juce::String& idPrefix)
{
    tree = state;
    prefix = idPrefix;
    keyboard.detachFromState();
    binding.release();
    if (tree == nullptr)
        return;
    binding.bind (*tree, prefix);
    keyboard.attachToState (*tree, prefix, keyBox, scaleBox);
}

juce::StringArray ScaleKeyboardPanel::getRandomisationGroups() const
{
    return withOwnGroup ({"global", prefix});
}

// Without a bound tree the boxes are not registered, so attachToState has to come before this
// call.
void ScaleKeyboardPanel::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    RandomizableEffectComponent::attach (manager, controller);
    if (manager == nullptr || controller == nullptr || tree == nullptr)
        return;
    registerChoiceBox (keyBox, *tree, prefix + "Key", *manager, *controller, getRandomisationGroups());
    registerChoiceBox (scaleBox, *tree, prefix + "Scale", *manager, *controller, getRandomisationGroups());
}

// Randomises under the parameter prefix alone, not under the wider groups the panel reports.
void ScaleKeyboardPanel::randomise()
{
    if (randomizationController != nullptr)
        randomizationController->randomize ({prefix}, 1.0f);
}

void ScaleKeyboardPanel::refreshFromParameters()
{
    if (tree == nullptr)
        return;
    selectDefaultItem (keyBox, *tree, prefix + "Key");
    selectDefaultItem (scaleBox, *tree, prefix + "Scale");
    // Clears the overrides explicitly, so they go back to 0 even if Key and Scale already had
    // their defaults.
    keyboard.resetNoteOverrides();
}

// With a scale of 1 and the initial width of 190, the keyboard spans x 8 to 182 and the Key box 8
// to 67. The Scale box starts at 72 and takes the remaining 110, so its right edge lines up with
// the keyboard's.
void ScaleKeyboardPanel::resized()
{
    const Scaled s (laf);
    keyboard.setBounds (s (8.0f), s (8.0f), getWidth() - 2 * s (8.0f), s (60.0f));
    // Wide enough for "G#" and "Mixolydian" beside their arrows.
    keyBox.setBounds (s (8.0f), s (74.0f), s (59.0f), s (22.0f));
    scaleBox.setBounds (keyBox.getRight() + s (5.0f), s (74.0f),
                        keyboard.getRight() - keyBox.getRight() - s (5.0f), s (22.0f));
}

std::unique_ptr<RandomizableEffectComponent> makeScaleKeyboardPanel (const PanelContext& context,
                                                                     const PanelRow& row)
{
    auto panel = std::make_unique<ScaleKeyboardPanel> (context.lookAndFeel);
    panel->setGroupName (row.group);
    // The parameter tree may be null here; attachToState then leaves the panel unbound.
    panel->attachToState (context.services.parameters, juce::String (row.prefix));
    return panel;
}
} // namespace qs::gui
