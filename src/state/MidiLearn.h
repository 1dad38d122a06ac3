#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qs
{
// Controller-to-parameter mapping of one processor.
class MidiLearn
{
public:
    explicit MidiLearn (juce::AudioProcessor& owner) : processor (owner) {}

private:
    juce::AudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (MidiLearn)
};
} // namespace qs
