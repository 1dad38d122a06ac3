#include "platform/MessageWake.h"

#if defined(_WIN32)

namespace qs::platform
{
MessageWake::MessageWake (std::function<void()> onWake)
    : watched (std::make_shared<Watched> (Watched{true, std::move (onWake)}))
{
}

MessageWake::~MessageWake() = default;

void MessageWake::send() noexcept {}
} // namespace qs::platform
#endif
