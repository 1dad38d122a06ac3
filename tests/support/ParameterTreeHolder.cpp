/*
 * Wraps a bare processor around a juce::AudioProcessorValueTreeState and offers factories for the
 * float, bool and choice parameters of its layout. The layout moves into the tree on construction,
 * after which values are set by identifier.
 */
#include "support/ParameterTreeHolder.h"

namespace qs::test
{
ParameterTreeHolder::ParameterTreeHolder (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                          juce::UndoManager* undoManager)
{
    parameterTree = std::make_unique<juce::AudioProcessorValueTreeState> (*this, undoManager, "Parameters",
                                                                          std::move (layout));
}

// The tree refers to this processor; as a member it is destroyed before the processor base it
// uses.
ParameterTreeHolder::~ParameterTreeHolder() = default;

void ParameterTreeHolder::setValue (const juce::String& id, float value)
{
    // The id must be in the layout, since the lookup gives null for others. The host call takes a
    // normalised value: over a linear 0 to 10, a value of 5 is sent as 0.5.
    auto* parameter = parameterTree->getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& id, float min, float max,
                                                               float def)
{
    // The id doubles as the display name, and 1 is the version hint.
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{id, 1}, id,
                                                        juce::NormalisableRange<float> (min, max), def);
}

std::unique_ptr<juce::AudioParameterBool> makeBoolParameter (const juce::String& id, bool def)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID{id, 1}, id, def);
}

std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter (const juce::String& id,
                                                                 const juce::StringArray& choices, int def)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{id, 1}, id, choices, def);
}
} // namespace qs::test
