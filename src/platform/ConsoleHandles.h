#pragma once

#include <cstddef>
#include <cstdint>

namespace qs::platform
{
// The standard output handles of the process and the console of its parent. On Windows a GUI
// program may have to attach to the parent's console, and a console takes UTF-16 text; on Linux
// the handles are file descriptors 1 and 2, there is no separate console to attach to, and
// terminals take UTF-8 bytes.
#if defined(_WIN32)
using ConsoleHandle = std::intptr_t; // a HANDLE
#else
using ConsoleHandle = int;
#endif
constexpr ConsoleHandle noConsoleHandle = -1;

constexpr int standardOutputId = -11;
constexpr int standardErrorId = -12;

ConsoleHandle getStandardHandle (int standardHandleId);
bool isUsableHandle (ConsoleHandle handle);

// Attaches to the parent's console and opens its output; noConsoleHandle when there is none.
ConsoleHandle openParentConsoleOutput();
bool isConsoleHandle (ConsoleHandle handle);

// Writes all bytes (retrying partial writes); a closed reader ends the write silently.
void writeBytes (ConsoleHandle handle, const char* bytes, std::size_t size);
void writeConsoleText (ConsoleHandle handle, const char* utf8, std::size_t size);
void closeHandle (ConsoleHandle handle);

// A reader that goes away (a closed pipe) must not end the process.
void ignoreBrokenPipes();
} // namespace qs::platform
