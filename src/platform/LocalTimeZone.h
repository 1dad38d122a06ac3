#pragma once

namespace qs::platform
{
// The C library checks the zone file again at every local-time conversion unless TZ is set, and
// opening a zip archive converts the time of each of its entries. When TZ is unset this names the
// system's default zone file in it, which keeps the zone and spares those checks; a TZ the user
// set stays. The process then keeps the zone it started with, so this suits short runs. It changes
// the environment: call it before any other thread starts, and only in the program's own process
// (never inside a host's). Does nothing on Windows.
void settleLocalTimeZone();
} // namespace qs::platform
