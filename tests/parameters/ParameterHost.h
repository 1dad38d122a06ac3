#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qs::test
{
// A processor that does nothing, to hold a parameter tree.
class BareProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "BareProcessor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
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
};

// A parameter tree filled from the processor's parameter layout, so the layout can be inspected as a
// host sees it without the rest of the processor.
class ParameterHost : public BareProcessor
{
public:
    ParameterHost();

    juce::AudioProcessorValueTreeState tree;
};

// One tree for the read-only checks of every test; built on first use.
const ParameterHost& sharedParameterHost();

// The tree's parameter by identifier, or nullptr.
juce::RangedAudioParameter* findParameter (const juce::String& identifier);
} // namespace qs::test
