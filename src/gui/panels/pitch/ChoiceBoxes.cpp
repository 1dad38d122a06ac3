#include "gui/panels/pitch/ChoiceBoxes.h"

#include "dsp/voice/ScaleTables.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/panels/pitch/ScaleKeyboard.h"
#include "modulation/qsRandomizationController.h"

namespace qs::gui
{
int defaultItemOf (const juce::RangedAudioParameter& parameter)
{
    const float normalised = juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue());
    return (int)std::nearbyint (parameter.convertFrom0to1 (normalised)) + 1;
}

void registerChoiceBox (qsRandomizableComboBox& box, juce::AudioProcessorValueTreeState& tree,
                        const juce::String& id, qsRandomizationManager& manager,
                        qsRandomizationController& controller, const juce::StringArray& groups)
{
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
        return;
    box.randomizationManager = &manager;
    box.setParameterId (id);
    box.updateRandomizableProperty();
    box.defaultValue = defaultItemOf (*parameter);
    box.groups = groups;
    controller.registerComboBox (&box);
}

void selectDefaultItem (juce::ComboBox& box, juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    if (auto* parameter = tree.getParameter (id))
        box.setSelectedId (defaultItemOf (*parameter), juce::sendNotificationSync);
}

const char* const keyPresetTooltip =
    "Key: with the Scale, a preset for the notes. Choosing one rewrites the piano.";
const char* const scalePresetTooltip =
    "Scale: with the Key, a preset for the notes the pitch correction corrects to\nand "
    "the harmonizer builds its harmonies on. Choosing one rewrites the piano.";

void setUpKeyAndScaleBoxes (juce::Component& parent, qsRandomizableComboBox& keyBox,
                            qsRandomizableComboBox& scaleBox, const juce::String& keyTooltip,
                            const juce::String& scaleTooltip)
{
    keyBox.addItemList (qs::dsp::getKeyChoices(), 1);
    keyBox.setTooltip (keyTooltip);
    scaleBox.addItemList (qs::dsp::getScaleNames(), 1);
    scaleBox.setTooltip (scaleTooltip);
    for (auto* box : {&keyBox, &scaleBox})
    {
        box->setSelectedId (1, juce::dontSendNotification);
        parent.addAndMakeVisible (*box);
    }
}

void registerKeyAndScaleBoxes (qsRandomizableComboBox& keyBox, qsRandomizableComboBox& scaleBox,
                               juce::AudioProcessorValueTreeState& tree, const juce::String& prefix,
                               qsRandomizationManager& manager, qsRandomizationController& controller,
                               const juce::StringArray& groups)
{
    registerChoiceBox (keyBox, tree, prefix + "Key", manager, controller, groups);
    registerChoiceBox (scaleBox, tree, prefix + "Scale", manager, controller, groups);
}

void resetKeyAndScale (qsRandomizableComboBox& keyBox, qsRandomizableComboBox& scaleBox,
                       ScaleKeyboard& keyboard, juce::AudioProcessorValueTreeState& tree,
                       const juce::String& prefix)
{
    selectDefaultItem (keyBox, tree, prefix + "Key");
    selectDefaultItem (scaleBox, tree, prefix + "Scale");
    keyboard.resetNoteOverrides();
}
} // namespace qs::gui
