#pragma once

#include "support/BareProcessor.h"

#include <memory>

namespace qs::test
{
// A bare processor that owns a parameter tree built from the given layout, for tests that need a
// real juce::AudioProcessorValueTreeState without the whole product processor.
class ParameterTreeHolder : public BareProcessor
{
public:
    explicit ParameterTreeHolder (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                  juce::UndoManager* undoManager = nullptr);
    ~ParameterTreeHolder() override;

    juce::AudioProcessorValueTreeState& tree() { return *parameterTree; }

    // Sets a parameter in its own units and tells the listeners, as a host or control would.
    void setValue (const juce::String& id, float value);

    const juce::String getName() const override { return "ParameterTreeHolder"; }

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState> parameterTree;
};

// Layout helpers for small test trees.
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& id, float min, float max,
                                                               float def);
std::unique_ptr<juce::AudioParameterBool> makeBoolParameter (const juce::String& id, bool def);
std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter (const juce::String& id,
                                                                 const juce::StringArray& choices, int def);
} // namespace qs::test
