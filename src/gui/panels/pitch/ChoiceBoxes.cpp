/*
 * Handles combo boxes whose choice parameters are bound outside a control table. Registration and
 * reset both take the default item from defaultItemOf, so they agree on it.
 */
#include "gui/panels/pitch/ChoiceBoxes.h"

#include "gui/foundation/qsComboBox.h"
#include "modulation/qsRandomizationController.h"

namespace qs::gui
{
// Item ids start at 1 because JUCE uses 0 for "nothing selected". With 12 choices and default
// index 3, the normalised 3/11 converts back to 3 and gives item 4.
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
    // Registered last, once the box carries its id, default and groups.
    controller.registerComboBox (&box);
}

void selectDefaultItem (juce::ComboBox& box, juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    if (auto* parameter = tree.getParameter (id))
        box.setSelectedId (defaultItemOf (*parameter), juce::sendNotificationSync);
}
} // namespace qs::gui
