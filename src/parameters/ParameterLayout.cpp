#include "processor/QsEffectAudioProcessor.h"

juce::AudioProcessorValueTreeState::ParameterLayout QsEffectAudioProcessor::createParameterLayout()
{
    return {};
}
