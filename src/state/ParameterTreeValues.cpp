#include "state/ParameterTreeValues.h"

namespace qs::core
{
void syncTreeValuesFromParameters (juce::AudioProcessorValueTreeState& tree)
{
    static const juce::Identifier paramType{"PARAM"}, idProperty{"id"}, valueProperty{"value"};
    for (auto child : tree.state)
    {
        if (!child.hasType (paramType))
            continue;
        auto* parameter = tree.getParameter (child.getProperty (idProperty).toString());
        if (parameter == nullptr)
            continue;
        const auto value = parameter->convertFrom0to1 (parameter->getValue());
        if (child.hasProperty (valueProperty) && (float)(double)child.getProperty (valueProperty) == value)
            continue;
        child.setProperty (valueProperty, (double)value, nullptr);
    }
}

void changeOutsideUndo (juce::AudioProcessorValueTreeState& tree, const std::function<void()>& change)
{
    // Copying the state is the tree's one public flush of its pending values.
    juce::ignoreUnused (tree.copyState());
    change();
    syncTreeValuesFromParameters (tree);
}
} // namespace qs::core
