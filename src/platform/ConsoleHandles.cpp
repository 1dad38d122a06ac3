/*
 * Implements the console interface on POSIX file descriptors, where terminal text and plain bytes
 * take the same path.
 */
#include "platform/ConsoleHandles.h"

#if !defined(_WIN32)

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qs::platform
{
ConsoleHandle getStandardHandle (int standardHandleId)
{
    if (standardHandleId == standardOutputId)
        return STDOUT_FILENO;
    if (standardHandleId == standardErrorId)
        return STDERR_FILENO;
    return noConsoleHandle;
}

bool isUsableHandle (ConsoleHandle handle)
{
    struct stat info;
    // fstat fails on a descriptor that is not open, for instance when the process was started with
    // its output closed.
    return handle >= 0 && ::fstat (handle, &info) == 0;
}

ConsoleHandle openParentConsoleOutput()
{
    return noConsoleHandle;
}

bool isConsoleHandle (ConsoleHandle)
{
    return false;
}

void writeBytes (ConsoleHandle handle, const char* bytes, std::size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (handle, bytes, size);
        if (written < 0)
        {
            // A signal interrupted the call before any byte went out, so the same bytes are tried
            // again.
            if (errno == EINTR)
                continue;
            return;
        }
        bytes += written;
        size -= static_cast<std::size_t> (written);
    }
}

void writeConsoleText (ConsoleHandle handle, const char* utf8, std::size_t size)
{
    writeBytes (handle, utf8, size);
}

void closeHandle (ConsoleHandle handle)
{
    // Leaves descriptors 0 to 2 open for the rest of the process, and skips noConsoleHandle too.
    if (handle > STDERR_FILENO)
        ::close (handle);
}

void ignoreBrokenPipes()
{
    // Applies to the whole process; a write to a closed pipe then fails with EPIPE, which ends
    // writeBytes.
    std::signal (SIGPIPE, SIG_IGN);
}
} // namespace qs::platform
#endif
