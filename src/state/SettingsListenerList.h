#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

namespace qs
{
// Callbacks keyed by their owner's address, one per owner. Notification copies the list first and
// then calls the copy in ascending owner order, so a callback may add or remove listeners.
template <typename Value> class SettingsListenerList
{
public:
    using Callback = std::function<void (Value)>;

    void add (const void* owner, Callback callback)
    {
        const juce::ScopedLock sl (lock);
        callbacks[owner] = std::move (callback);
    }

    void remove (const void* owner)
    {
        const juce::ScopedLock sl (lock);
        callbacks.erase (owner);
    }

    void notify (const Value& value) const
    {
        std::map<const void*, Callback> copy;
        {
            const juce::ScopedLock sl (lock);
            copy = callbacks;
        }
        for (const auto& entry : copy)
            if (entry.second)
                entry.second (value);
    }

    int size() const
    {
        const juce::ScopedLock sl (lock);
        return (int)callbacks.size();
    }

private:
    juce::CriticalSection lock;
    std::map<const void*, Callback> callbacks;
};
} // namespace qs
