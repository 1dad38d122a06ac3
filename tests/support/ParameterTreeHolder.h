#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qs::test
{
// A bare processor that owns a parameter tree built from the given layout, for tests that need a
// real juce::AudioProcessorValueTreeState without the whole product processor.
class ParameterTreeHolder : public juce::AudioProcessor
{
public:
    explicit ParameterTreeHolder (juce::AudioProcessorValueTreeState::ParameterLayout layout);
    ~ParameterTreeHolder() override;

    juce::AudioProcessorValueTreeState& tree() { return *parameterTree; }

    // Sets a parameter in its own units and tells the listeners, as a host or control would.
    void setValue (const juce::String& id, float value);

    const juce::String getName() const override { return "ParameterTreeHolder"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState> parameterTree;
};

// Layout helpers for small test trees.
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& id, float min, float max, float def);
std::unique_ptr<juce::AudioParameterBool> makeBoolParameter (const juce::String& id, bool def);
std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter (const juce::String& id, const juce::StringArray& choices, int def);
} // namespace qs::test
