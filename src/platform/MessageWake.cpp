#include "platform/MessageWake.h"

#if !defined(_WIN32)

#include <juce_events/juce_events.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace qs::platform
{
MessageWake::MessageWake (std::function<void()> onWake)
    : watched (std::make_shared<Watched> (Watched{true, std::move (onWake)}))
{
    // The message loop that watches descriptors comes with the message manager.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    descriptor = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (descriptor < 0)
        return;
    juce::LinuxEventLoop::registerFdCallback (descriptor,
                                              [state = watched] (int fd)
                                              {
                                                  if (!state->alive)
                                                      return; // the descriptor may be another's by now
                                                  std::uint64_t count = 0;
                                                  while (::read (fd, &count, sizeof (count)) ==
                                                         (ssize_t)sizeof (count))
                                                  {
                                                  }
                                                  if (state->callback)
                                                      state->callback();
                                              });
}

MessageWake::~MessageWake()
{
    watched->alive = false;
    if (descriptor < 0)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (descriptor);
    ::close (descriptor);
}

void MessageWake::send() noexcept
{
    if (descriptor < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (descriptor, &one, sizeof (one));
}
} // namespace qs::platform
#endif
