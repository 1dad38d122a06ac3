#pragma once

namespace qs::platform
{
// When TZ is unset, names the default zone file in it: the same zone, without the C library
// checking that file at every local-time conversion. Call before other threads start, and only in
// the program's own process. Does nothing on Windows.
void settleLocalTimeZone();
} // namespace qs::platform
