#include "platform/LocalTimeZone.h"

#if defined(_WIN32)

namespace qs::platform
{
void settleLocalTimeZone() {}
} // namespace qs::platform

#endif
