#include "platform/PointerPosition.h"

#if defined(_WIN32)

namespace qs::platform
{
// The cursor's place is read without a round trip here: the framework's answer serves.
struct PointerPosition::Connection
{
};

PointerPosition::PointerPosition() = default;
PointerPosition::~PointerPosition() = default;

bool PointerPosition::hasOwnConnection() const noexcept
{
    return false;
}

juce::Point<float> PointerPosition::get()
{
    return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
}
} // namespace qs::platform
#endif
