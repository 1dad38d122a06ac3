#pragma once

#include <cstddef>
#include <cstdint>

namespace qs::platform
{
// The process's last-chance handler for fatal faults. On Linux: a signal handler for SIGSEGV,
// SIGBUS, SIGILL, SIGFPE and SIGABRT on an alternate stack; it writes the report, then the signal
// is raised again with the system's own handling, so the process ends as it would have.
using CrashReportWriter = void (*) (const char* reason);

#if defined(_WIN32)
// On Windows: an unhandled-exception filter that writes the report and leaves the exception to the
// system. The reason text of an exception (an EXCEPTION_POINTERS*, or null).
const char* reasonForException (const void* exceptionPointers);
#endif

// Installs the handler (later calls do nothing until it is removed). Returns true when installed.
bool installCrashHandler (CrashReportWriter writer);

// Gives back what installing took, so that nothing points into a module that is unloaded next:
// the previous handlers (unless another was installed over this one since) and, when called on the
// installing thread, its previous alternate stack.
void removeCrashHandler();

// Up to maxFrames return addresses of the calling thread, innermost first; the count.
int captureStackFrames (void** frames, int maxFrames);

// The symbol name of an address, or null when none is known. No heap use.
const char* symbolNameOf (void* address);

// The local time as the C library's ctime text (ending with a line feed) into buffer; false when
// there is none. Safe in a signal handler: it neither allocates nor locks.
bool formatCurrentTime (char* buffer, std::size_t size);

// Seconds since 1970 (in whatever zone they count) as ctime's text, "Thu Jan  1 00:00:00 1970\n",
// by arithmetic alone; false when the buffer holds fewer than 26 characters.
bool formatTimeAsCtime (std::int64_t seconds, char* buffer, std::size_t size);

// Creates or truncates the file (owner read and write only) and writes the bytes in one call.
bool writeWholeFile (const char* path, const char* bytes, std::size_t length);
} // namespace qs::platform
