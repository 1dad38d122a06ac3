#pragma once

#include <juce_events/juce_events.h>

#include <cstdio>
#include <source_location>

namespace juce
{
// JUCE's own step of the message loop (defined by its native messaging code).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace qs::test
{
// The usual ceiling of a wait on a condition: long enough that only a hang reaches it, however
// loaded the machine. A wait that must time out (nothing is to happen) passes a short time instead.
inline constexpr int hangCeilingMs = 30000;

// Runs the calling (message) thread's message loop until done() holds or the time is up;
// returns whether done() held. A wait that reaches the hang ceiling says where it was.
template <typename Done>
bool pumpMessagesUntil (Done done, int timeoutMs = hangCeilingMs,
                        std::source_location where = std::source_location::current())
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
        {
            if (timeoutMs >= hangCeilingMs)
                std::fprintf (stderr, "a wait reached its %d ms ceiling at %s:%d\n", timeoutMs,
                              where.file_name(), (int)where.line());
            return false;
        }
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
