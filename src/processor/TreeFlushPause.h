#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qs::core
{
// Holds back the parameter tree's own timer, which flushes the tree's values on the message
// thread through the listener lists the processor's wiring fills: the processor is wired with the
// timer held back and taken apart with it stopped, on whatever thread a host does either. The
// timer is a private base of the framework's class, reached by the one cast that may name it.
class TreeFlushPause
{
public:
    explicit TreeFlushPause (juce::AudioProcessorValueTreeState& parameterTree) : tree (parameterTree)
    {
        stop();
    }

    void resume() { timer().startTimerHz (10); }

    // Stops the timer once a flush the message thread is running is through.
    void stop();

private:
    juce::Timer& timer() { return (juce::Timer&)tree; }

    juce::AudioProcessorValueTreeState& tree;
};
} // namespace qs::core
