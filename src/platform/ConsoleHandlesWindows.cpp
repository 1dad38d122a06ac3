/*
 * Implements the console interface on Win32 handles, carried as integers and converted at each
 * system call. Files and pipes take raw bytes through writeBytes, while a console takes UTF-16
 * through writeConsoleText, so callers choose with isConsoleHandle.
 */
#include "platform/ConsoleHandles.h"

#if defined(_WIN32)

#include <windows.h>

#include <vector>

namespace qs::platform
{
namespace
{
HANDLE toHandle (ConsoleHandle handle)
{
    return reinterpret_cast<HANDLE> (handle);
}

ConsoleHandle fromHandle (HANDLE handle)
{
    // GetStdHandle gives null when the process has no such handle and INVALID_HANDLE_VALUE on
    // failure; both become the one value callers test.
    return handle == nullptr || handle == INVALID_HANDLE_VALUE ? noConsoleHandle
                                                               : reinterpret_cast<ConsoleHandle> (handle);
}
} // namespace

ConsoleHandle getStandardHandle (int standardHandleId)
{
    if (standardHandleId != standardOutputId && standardHandleId != standardErrorId)
        return noConsoleHandle;
    // The ids -11 and -12 equal STD_OUTPUT_HANDLE and STD_ERROR_HANDLE, so a cast is enough.
    return fromHandle (::GetStdHandle (static_cast<DWORD> (standardHandleId)));
}

bool isUsableHandle (ConsoleHandle handle)
{
    return handle != noConsoleHandle && ::GetFileType (toHandle (handle)) != FILE_TYPE_UNKNOWN;
}

ConsoleHandle openParentConsoleOutput()
{
    if (::AttachConsole (ATTACH_PARENT_PROCESS) == 0 && ::GetLastError() != ERROR_ACCESS_DENIED)
        return noConsoleHandle; // no parent console (ERROR_ACCESS_DENIED: already attached to one)
    // CONOUT$ reaches the console even when standard output is redirected. Read access is
    // requested as well because GetConsoleMode needs it.
    return fromHandle (::CreateFileW (L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool isConsoleHandle (ConsoleHandle handle)
{
    DWORD mode = 0;
    // The mode itself is unused; the query succeeds for console handles and fails for files and
    // pipes.
    return handle != noConsoleHandle && ::GetConsoleMode (toHandle (handle), &mode) != 0;
}

void writeBytes (ConsoleHandle handle, const char* bytes, std::size_t size)
{
    while (size > 0)
    {
        // WriteFile takes a 32-bit count, so larger sizes are split: 0x18000000 bytes go out as
        // 0x10000000, then 0x08000000.
        const auto chunk = static_cast<DWORD> (size < 0x10000000u ? size : 0x10000000u);
        DWORD written = 0;
        // Stopping when nothing was written keeps the loop from running forever.
        if (::WriteFile (toHandle (handle), bytes, chunk, &written, nullptr) == 0 || written == 0)
            return;
        bytes += written;
        size -= written;
    }
}

void writeConsoleText (ConsoleHandle handle, const char* utf8, std::size_t size)
{
    if (size == 0)
        return;
    // The first call only measures. With an explicit size, no terminator is needed or counted.
    const auto length = ::MultiByteToWideChar (CP_UTF8, 0, utf8, static_cast<int> (size), nullptr, 0);
    if (length <= 0)
        return;
    std::vector<wchar_t> text (static_cast<std::size_t> (length));
    ::MultiByteToWideChar (CP_UTF8, 0, utf8, static_cast<int> (size), text.data(), length);

    const wchar_t* next = text.data();
    auto left = static_cast<DWORD> (length);
    while (left > 0)
    {
        DWORD written = 0;
        // Counts here are UTF-16 units, not bytes, matching the pointer's steps.
        if (::WriteConsoleW (toHandle (handle), next, left, &written, nullptr) == 0 || written == 0)
            return;
        next += written;
        left -= written;
    }
}

void closeHandle (ConsoleHandle handle)
{
    if (handle == noConsoleHandle)
        return;
    // Standard handles belong to the whole process and stay open; a handle from
    // openParentConsoleOutput is closed unless it is one of them.
    for (const auto id : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        if (::GetStdHandle (id) == toHandle (handle))
            return;
    ::CloseHandle (toHandle (handle));
}

// Windows has no SIGPIPE: a write to a closed pipe fails with ERROR_NO_DATA and is dropped.
void ignoreBrokenPipes() {}
} // namespace qs::platform
#endif
