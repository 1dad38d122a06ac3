#pragma once

#include <juce_events/juce_events.h>

#include <optional>

namespace qs::core
{
// Holds the message manager's lock while a processor is built or taken apart on a thread other
// than the message thread (a host may build its plug-ins on a thread of its own): the framework's
// message thread flushes the parameter tree through the listener lists the construction fills.
// On the message thread itself, or with no message manager, it holds nothing. Declared as the
// owner's first member, so it is taken before any other member is built and let go after every
// other member is gone.
class ConstructionLock
{
public:
    ConstructionLock() { hold(); }

    // The end of the owner's constructor.
    void release() noexcept { lock.reset(); }

    // The start of the owner's destructor; let go when this member goes, after the others.
    void hold()
    {
        if (needsLock())
            lock.emplace();
    }

private:
    static bool needsLock()
    {
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        return manager != nullptr && !manager->currentThreadHasLockedMessageManager();
    }

    std::optional<juce::MessageManagerLock> lock;
};
} // namespace qs::core
