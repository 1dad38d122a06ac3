#pragma once

#include <atomic>
#include <functional>

namespace qs::core
{
// Hands work from any thread (the audio thread included) to the message thread without locking
// or allocating: trigger only sets a flag; one process-wide message-thread timer polls the
// registered triggers every few milliseconds and runs the handler of each one that is set; after
// a while with nothing set it stops, and the next trigger wakes it through the message loop (one
// write or post; with no such wake-up it polls less often instead). Triggers coalesce until the
// handler runs. Construct and destroy on any thread; destruction waits only for a running handler.
class MessageThreadTrigger
{
public:
    static constexpr int pollIntervalMs = 5;
    static constexpr int idlePollIntervalMs = 20;
    // Polls in a row with nothing set before the poller slows down.
    static constexpr int pollsBeforeIdle = 40;

    explicit MessageThreadTrigger (std::function<void()> handlerToRun);
    ~MessageThreadTrigger();

    // Any thread; wait-free.
    void trigger() noexcept
    {
        pending.store (true);
        if (pollerAsleep.load())
            wakePoller();
    }

    // Drops a request that the handler has not served yet.
    void cancelPending() noexcept { pending.store (false, std::memory_order_release); }

    bool isPending() const noexcept { return pending.load (std::memory_order_acquire); }

    // Runs the handler at once on the calling thread when a request is pending (it then no longer is).
    void handleNowIfNeeded();

    // Whether the poller has stopped for want of requests, to be woken by the next one.
    static bool isPollerAsleep() noexcept { return pollerAsleep.load(); }

    // Tests only: runs on the message thread when the poller has found nothing to serve and is
    // about to say it sleeps, where a request can come too early to see it asleep.
    inline static void (*beforePollerSleeps)() = nullptr;

private:
    friend class MessageThreadTriggerPoller;

    static void wakePoller() noexcept;
    inline static std::atomic<bool> pollerAsleep{false};

    std::atomic<bool> pending{false};
    std::function<void()> handler;

    MessageThreadTrigger (const MessageThreadTrigger&) = delete;
    MessageThreadTrigger& operator= (const MessageThreadTrigger&) = delete;
};
} // namespace qs::core
