#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own step of the message loop (defined by its native messaging code).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace qs::test
{
// Runs the calling (message) thread's message loop until done() holds or the time is up;
// returns whether done() held.
template <typename Done> bool pumpMessagesUntil (Done done, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// One step of the message loop, or a short sleep when nothing is waiting.
inline void pumpOneMessage()
{
    if (!juce::dispatchNextMessageOnSystemQueue (true))
        juce::Thread::sleep (1);
}

// Runs the message loop for a while, whatever arrives.
inline void pumpMessagesFor (int milliseconds)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}
} // namespace qs::test
