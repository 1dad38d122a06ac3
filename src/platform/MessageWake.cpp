/*
 * Wakes the message thread through an eventfd: send() adds to its counter, the JUCE event loop
 * finds the descriptor readable and calls serve(), which drains it and runs the callback. The
 * registered lambda shares ownership of the state, so the descriptor stays open while the loop
 * holds a copy.
 */
#include "platform/MessageWake.h"

#if !defined(_WIN32)

#include <juce_events/juce_events.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace qs::platform
{
MessageWake::Watched::Watched (std::function<void()> onWake) : callback (std::move (onWake))
{
    // The message loop that watches descriptors comes with the message manager.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        descriptor = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
}

MessageWake::Watched::~Watched()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool MessageWake::Watched::isOpen() const noexcept
{
    return descriptor >= 0;
}

void MessageWake::Watched::serve() noexcept
{
    if (!alive.load())
        return;
    std::uint64_t count = 0;
    // One read resets the counter, so three sends before it give one callback; the next read finds
    // nothing and fails without blocking, which ends the loop.
    while (::read (descriptor, &count, sizeof (count)) == (ssize_t)sizeof (count))
    {
    }
    if (callback)
        callback();
}

MessageWake::MessageWake (std::function<void()> onWake)
    : watched (std::make_shared<Watched> (std::move (onWake)))
{
    if (watched->isOpen())
        juce::LinuxEventLoop::registerFdCallback (watched->descriptor,
                                                  [state = watched] (int) { state->serve(); });
}

MessageWake::~MessageWake()
{
    // Cleared before unregistering, so a gathered callback that starts later returns at once.
    watched->alive.store (false);
    if (watched->isOpen())
        juce::LinuxEventLoop::unregisterFdCallback (watched->descriptor);
}

void MessageWake::send() noexcept
{
    if (!watched->isOpen())
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (watched->descriptor, &one, sizeof (one));
}
} // namespace qs::platform
#endif
