/*
 * Copies live parameter values into the matching children of a tree state with no undo manager, so
 * the copies leave no undo step. Both sync functions end in writeValue; changeOutsideUndo flushes
 * pending edits, runs the change and then syncs all the children.
 */
#include "state/ParameterTreeValues.h"

namespace qs::core
{
namespace
{
const juce::Identifier& valueProperty()
{
    static const juce::Identifier id{"value"};
    return id;
}

void writeValue (juce::ValueTree child, const juce::RangedAudioParameter& parameter)
{
    const auto value = parameter.convertFrom0to1 (parameter.getValue());
    // The tree holds a double and the parameter a float. Comparing as float lets a stored 0.1f
    // count as equal, so the property is not set again needlessly.
    if (child.hasProperty (valueProperty()) && (float)(double)child.getProperty (valueProperty()) == value)
        return;
    child.setProperty (valueProperty(), (double)value, nullptr);
}
} // namespace

void syncTreeValuesFromParameters (juce::AudioProcessorValueTreeState& tree)
{
    static const juce::Identifier paramType{"PARAM"}, idProperty{"id"};
    for (auto child : tree.state)
    {
        if (!child.hasType (paramType))
            continue;
        // A child whose id names no parameter is left as it is.
        if (auto* parameter = tree.getParameter (child.getProperty (idProperty).toString()))
            writeValue (child, *parameter);
    }
}

void syncTreeValueFromParameter (juce::AudioProcessorValueTreeState& tree,
                                 const juce::RangedAudioParameter& parameter)
{
    static const juce::Identifier idProperty{"id"};
    if (auto child = tree.state.getChildWithProperty (idProperty, parameter.getParameterID());
        child.isValid())
        writeValue (child, parameter);
}

void changeOutsideUndo (juce::AudioProcessorValueTreeState& tree, const std::function<void()>& change)
{
    // Copying the state is the tree's one public flush of its pending values.
    juce::ignoreUnused (tree.copyState());
    change();
    syncTreeValuesFromParameters (tree);
}
} // namespace qs::core
