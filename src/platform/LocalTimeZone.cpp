#include "platform/LocalTimeZone.h"

#if !defined(_WIN32)

#include <cstdlib>

namespace qs::platform
{
void settleLocalTimeZone()
{
#if defined(__GLIBC__)
    // The C library's own default when TZ is unset; the colon asks for a zone file.
    if (std::getenv ("TZ") == nullptr)
        ::setenv ("TZ", ":/etc/localtime", 0);
#endif
}
} // namespace qs::platform

#endif
