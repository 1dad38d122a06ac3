#pragma once

#include "core/MessageThreadTrigger.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

namespace qs::dsp
{
// Runs a looper's commands on the message thread. A command that arrives there (or where there
// is no message thread at all) runs at once; one that arrives on another thread (a host's
// automation on its audio thread) is queued without locking or allocating and run by the message
// thread shortly after, in order, since commands take the looper's lock and may grow its buffers.
class LoopCommandQueue
{
public:
    static constexpr int capacity = 64;

    explicit LoopCommandQueue (std::function<void (int)> runCommand);

    // The message thread, and one other thread at a time. A command that finds the queue full is
    // dropped.
    void post (int command);
    // Message thread: runs the queued commands now (the trigger's handler does so by itself).
    void runPending();
    bool hasPending() const noexcept { return fifo.getNumReady() > 0; }

    static bool onMessageThread() noexcept;

private:
    std::function<void (int)> run;
    juce::AbstractFifo fifo{capacity};
    std::array<int, capacity> commands{};
    qs::core::MessageThreadTrigger trigger{[this] { runPending(); }};
};
} // namespace qs::dsp
