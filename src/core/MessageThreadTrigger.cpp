#include "core/MessageThreadTrigger.h"

#include "platform/MessageWake.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace qs::core
{
// The one timer that serves every trigger of the process. It exists while at least one trigger
// does. Registration and removal take its lock on any thread; the polling, its wake-up and its end
// belong to the message thread: a poller left without triggers on another thread goes on its next
// tick, so that its wake-up is made and destroyed on the thread that serves it.
class MessageThreadTriggerPoller : private juce::Timer
{
public:
    static void add (MessageThreadTrigger* trigger)
    {
        const juce::ScopedLock sl (lock());
        auto& self = instance();
        if (self == nullptr)
            self.reset (new MessageThreadTriggerPoller());
        self->triggers.push_back (trigger);
    }

    static void remove (MessageThreadTrigger* trigger)
    {
        const juce::ScopedLock sl (lock());
        auto& self = instance();
        if (self == nullptr)
            return;
        auto& list = self->triggers;
        list.erase (std::remove (list.begin(), list.end(), trigger), list.end());
        if (!list.empty())
            return;
        if (isMessageThreadOrNone())
            self.reset();
        else
            self->keepPolling(); // the next tick, off the message thread, ends the poller
    }

    ~MessageThreadTriggerPoller() override
    {
        stopTimer();
        liveWake().store (nullptr);
    }

    static std::atomic<platform::MessageWake*>& liveWake()
    {
        static std::atomic<platform::MessageWake*> wakeOfThePoller{nullptr};
        return wakeOfThePoller;
    }

private:
    MessageThreadTriggerPoller() { keepPolling(); }

    static bool isMessageThreadOrNone()
    {
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        return manager == nullptr || manager->isThisTheMessageThread();
    }

    // Under the lock (or while being made): the poller awake and ticking.
    void keepPolling()
    {
        MessageThreadTrigger::pollerAsleep.store (false);
        startTimer (MessageThreadTrigger::pollIntervalMs);
    }

    // Message thread, under the lock.
    void openWake()
    {
        wake = std::make_unique<platform::MessageWake> ([this] { wakeUp (this); });
        if (wake->isAvailable())
            liveWake().store (wake.get());
    }

    // Message thread: a trigger found the poller asleep. The poller may be gone by now, so nothing
    // of it is touched before it is known to be the live one.
    static void wakeUp (MessageThreadTriggerPoller* woken)
    {
        const juce::ScopedLock sl (lock());
        auto* self = instance().get();
        if (self != woken)
            return;
        self->quietPolls = 0;
        self->keepPolling();
        self->timerCallback();
    }

    static juce::CriticalSection& lock()
    {
        static juce::CriticalSection section;
        return section;
    }

    static std::unique_ptr<MessageThreadTriggerPoller>& instance()
    {
        static std::unique_ptr<MessageThreadTriggerPoller> poller;
        return poller;
    }

    void timerCallback() override
    {
        // A handler may add or remove triggers (the lock is re-entrant); by index, so that a
        // removal only delays a neighbour to the next tick. This object may go with the last
        // trigger, so nothing of it is touched after that.
        const juce::ScopedLock sl (lock());
        if (instance().get() != this)
            return;
        if (triggers.empty())
        {
            instance().reset();
            return;
        }
        if (wake == nullptr)
            openWake();
        bool served = false;
        for (size_t i = 0; instance().get() == this && i < triggers.size(); ++i)
        {
            auto* trigger = triggers[i];
            if (trigger->pending.exchange (false, std::memory_order_acq_rel) && trigger->handler)
            {
                served = true;
                trigger->handler();
            }
        }
        if (instance().get() != this)
            return;
        quietPolls = served ? 0 : quietPolls + 1;
        if (quietPolls >= MessageThreadTrigger::pollsBeforeIdle && wake->isAvailable())
        {
            stopTimer();
            if (MessageThreadTrigger::beforePollerSleeps != nullptr)
                MessageThreadTrigger::beforePollerSleeps();
            MessageThreadTrigger::pollerAsleep.store (true);
            // A trigger set before it could see the poller asleep is served as if it had woken it.
            for (auto* trigger : triggers)
                if (trigger->pending.load())
                {
                    keepPolling();
                    break;
                }
            return;
        }
        const int wanted = quietPolls >= MessageThreadTrigger::pollsBeforeIdle
                               ? MessageThreadTrigger::idlePollIntervalMs
                               : MessageThreadTrigger::pollIntervalMs;
        if (getTimerInterval() != wanted)
            startTimer (wanted);
    }

    std::vector<MessageThreadTrigger*> triggers;
    int quietPolls = 0;
    std::unique_ptr<platform::MessageWake> wake;
};

void MessageThreadTrigger::wakePoller() noexcept
{
    if (!pollerAsleep.exchange (false))
        return;
    if (auto* wake = MessageThreadTriggerPoller::liveWake().load())
        wake->send();
}

MessageThreadTrigger::MessageThreadTrigger (std::function<void()> handlerToRun)
    : handler (std::move (handlerToRun))
{
    MessageThreadTriggerPoller::add (this);
}

MessageThreadTrigger::~MessageThreadTrigger()
{
    MessageThreadTriggerPoller::remove (this);
}

void MessageThreadTrigger::handleNowIfNeeded()
{
    if (pending.exchange (false, std::memory_order_acq_rel) && handler)
        handler();
}
} // namespace qs::core
