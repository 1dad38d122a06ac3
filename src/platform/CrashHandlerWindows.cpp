/*
 * Runs a report writer from the process-wide unhandled-exception filter and supplies the stack,
 * symbol, time and file helpers such a report can use. Installing stores the writer, prepares
 * dbghelp and only then sets the filter; removing takes the filter away first and then clears the
 * rest. A fault passes through the filter, which turns the exception code into a fixed text for
 * the writer and leaves the exception to the system. Symbol lookup depends on what installing
 * prepared and gives null without it, while the other helpers need no installation.
 */
#include "platform/CrashHandler.h"

#if defined(_WIN32)

#include <windows.h>

#include <dbghelp.h>

#include <atomic>
#include <ctime>

namespace qs::platform
{
namespace
{
// Claimed by an exchange, so that only one of several callers installs; removal resets it last,
// once the other state is cleared.
std::atomic<bool> installed{false};
CrashReportWriter reportWriter = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

// dbghelp is loaded at install time, so that the filter never loads a library.
using SymInitializeW_t = BOOL (WINAPI*) (HANDLE, PCWSTR, BOOL);
using SymSetOptions_t = DWORD (WINAPI*) (DWORD);
using SymFromAddr_t = BOOL (WINAPI*) (HANDLE, DWORD64, PDWORD64, PSYMBOL_INFO);
using SymCleanup_t = BOOL (WINAPI*) (HANDLE);
HMODULE symbolLibrary = nullptr;
SymFromAddr_t symFromAddr = nullptr;
SymCleanup_t symCleanup = nullptr;
// True only after SymInitializeW succeeded, which also means that symFromAddr is set, so a lookup
// needs to test nothing else.
bool symbolsReady = false;

constexpr int maxNameLength = 255;
// SYMBOL_INFO ends in a short Name array and dbghelp writes the name on past the struct; hence the
// room for 255 characters and a terminator. Being static, it needs neither heap nor stack during a
// fault.
alignas (SYMBOL_INFO) char symbolBuffer[sizeof (SYMBOL_INFO) + maxNameLength + 1];

const char* reasonOf (const EXCEPTION_POINTERS* pointers)
{
    if (pointers == nullptr || pointers->ExceptionRecord == nullptr)
        return "Unknown exception";
    switch (pointers->ExceptionRecord->ExceptionCode)
    {
    case EXCEPTION_ACCESS_VIOLATION:
        return "Access violation (SIGSEGV equivalent)";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "Illegal instruction (SIGILL equivalent)";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        return "Float divide by zero";
    case EXCEPTION_FLT_OVERFLOW:
        return "Float overflow";
    case EXCEPTION_FLT_UNDERFLOW:
        return "Float underflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "Integer divide by zero";
    case EXCEPTION_STACK_OVERFLOW:
        return "Stack overflow";
    default:
        return "Unhandled exception";
    }
}

LONG WINAPI unhandledExceptionFilter (EXCEPTION_POINTERS* pointers)
{
    if (reportWriter != nullptr)
        reportWriter (reasonOf (pointers));
    return EXCEPTION_CONTINUE_SEARCH; // the system's own handling follows
}

// Leaves symbolsReady false on any failure; installing goes on regardless, and lookups then give
// null.
void prepareSymbols()
{
    auto* library = ::LoadLibraryW (L"dbghelp.dll");
    if (library == nullptr)
        return;
    symbolLibrary = library;
    symCleanup =
        reinterpret_cast<SymCleanup_t> (reinterpret_cast<void*> (::GetProcAddress (library, "SymCleanup")));
    auto* initialize = reinterpret_cast<SymInitializeW_t> (
        reinterpret_cast<void*> (::GetProcAddress (library, "SymInitializeW")));
    auto* setOptions = reinterpret_cast<SymSetOptions_t> (
        reinterpret_cast<void*> (::GetProcAddress (library, "SymSetOptions")));
    symFromAddr =
        reinterpret_cast<SymFromAddr_t> (reinterpret_cast<void*> (::GetProcAddress (library, "SymFromAddr")));
    if (initialize == nullptr || symFromAddr == nullptr)
        return;
    // Set before SymInitializeW, so that the options hold when it goes through the loaded modules:
    // names come undecorated, and a module's symbols are loaded only when first needed.
    if (setOptions != nullptr)
        setOptions (SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS);
    symbolsReady = initialize (::GetCurrentProcess(), nullptr, TRUE) != 0;
}

// A second SymInitialize of the process fails until the first is cleaned up.
void releaseSymbols()
{
    // The cleanup function lies in dbghelp, so it has to run before the library is freed.
    if (symbolsReady && symCleanup != nullptr)
        symCleanup (::GetCurrentProcess());
    symbolsReady = false;
    symFromAddr = nullptr;
    symCleanup = nullptr;
    if (symbolLibrary != nullptr)
        ::FreeLibrary (symbolLibrary);
    symbolLibrary = nullptr;
}
} // namespace

const char* reasonForException (const void* exceptionPointers)
{
    return reasonOf (static_cast<const EXCEPTION_POINTERS*> (exceptionPointers));
}

bool installCrashHandler (CrashReportWriter writer)
{
    if (installed.exchange (true))
        return false;
    // The writer and the symbols are in place before the filter is set, since a fault may reach
    // the filter from that moment on.
    reportWriter = writer;
    prepareSymbols();

    // Room for the report when this thread's stack overflows.
    ULONG guarantee = 64 * 1024;
    ::SetThreadStackGuarantee (&guarantee);
    previousFilter = ::SetUnhandledExceptionFilter (unhandledExceptionFilter);
    return true;
}

void removeCrashHandler()
{
    if (!installed.load())
        return;
    // A filter set over this one stays.
    const auto current = ::SetUnhandledExceptionFilter (previousFilter);
    // The swap above returns the filter that was active. If G was set over this one, the swap puts
    // in the previous filter and returns G, and G is then put back.
    if (current != unhandledExceptionFilter)
        ::SetUnhandledExceptionFilter (current);
    previousFilter = nullptr;
    releaseSymbols();
    reportWriter = nullptr;
    installed = false;
}

int captureStackFrames (void** frames, int maxFrames)
{
    // Zero frames are skipped, so capture starts within this function. A negative maximum must not
    // reach the cast, which would make it a huge count.
    return maxFrames > 0 ? ::RtlCaptureStackBackTrace (0, static_cast<DWORD> (maxFrames), frames, nullptr)
                         : 0;
}

const char* symbolNameOf (void* address)
{
    if (!symbolsReady)
        return nullptr;
    auto* symbol = reinterpret_cast<SYMBOL_INFO*> (symbolBuffer);
    *symbol = SYMBOL_INFO{};
    // dbghelp expects the size of the struct alone here; the extra room for the name is given by
    // MaxNameLen.
    symbol->SizeOfStruct = sizeof (SYMBOL_INFO);
    symbol->MaxNameLen = maxNameLength;
    DWORD64 displacement = 0;
    if (symFromAddr (::GetCurrentProcess(), reinterpret_cast<DWORD64> (address), &displacement, symbol) == 0)
        return nullptr;
    // Points into symbolBuffer, so the text holds only until the next lookup.
    return symbol->Name;
}

bool formatCurrentTime (char* buffer, std::size_t size)
{
    // The text takes 24 characters, a line feed and a terminator, 26 in all.
    if (size < 26)
        return false;
    const auto now = ::_time64 (nullptr);
    const char* text = ::_ctime64 (&now);
    if (text == nullptr)
        return false;
    std::size_t i = 0;
    for (; text[i] != 0 && i + 1 < size; ++i)
        buffer[i] = text[i];
    buffer[i] = 0;
    return true;
}

bool writeWholeFile (const char* path, const char* bytes, std::size_t length)
{
    wchar_t widePath[1025];
    // The length of -1 converts the terminator too; a path that does not fit in 1024 wide
    // characters gives 0 and fails.
    const auto wideLength = ::MultiByteToWideChar (CP_UTF8, 0, path, -1, widePath, 1024);
    if (wideLength <= 0)
        return false;
    widePath[1024] = 0;
    const auto file =
        ::CreateFileW (widePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const auto ok = ::WriteFile (file, bytes, static_cast<DWORD> (length), &written, nullptr) != 0;
    ::CloseHandle (file);
    return ok && written == length;
}
} // namespace qs::platform
#endif
