/*
 * Runs a program on Windows through CreateProcessW and gathers its exit code and output. The
 * arguments are quoted into one command line, and the child's streams are tied to inheritable file
 * or pipe handles, whose copies the parent closes after the start. It then waits up to the
 * time-out, joins the thread that drains the pipe, reads the files back and deletes their folder.
 */
#include "support/ProgramRunner.h"

#if defined(_WIN32)

#include <juce_core/juce_core.h>

#include <windows.h>

#include <thread>

namespace qs::test
{
namespace
{
// One argument as the C runtime splits a command line: quotes around it, backslashes doubled
// before a quote.
std::wstring quotedArgument (const std::wstring& argument)
{
    std::wstring text = L"\"";
    // Each pass takes a run of backslashes and the character after it. One backslash before a
    // quote becomes 1 * 2 + 1 = 3, read back as a backslash and a literal quote; before any other
    // character the run stays as it is.
    for (std::size_t i = 0;; ++i)
    {
        std::size_t backslashes = 0;
        for (; i < argument.size() && argument[i] == L'\\'; ++i)
            ++backslashes;
        if (i == argument.size())
        {
            text.append (backslashes * 2, L'\\');
            break;
        }
        if (argument[i] == L'"')
            text.append (backslashes * 2 + 1, L'\\');
        else
            text.append (backslashes, L'\\');
        text += argument[i];
    }
    return text + L"\"";
}

std::wstring wide (const std::string& utf8)
{
    // The pointer belongs to the temporary juce::String; the returned wstring copies the text
    // before that string goes.
    return juce::String::fromUTF8 (utf8.c_str()).toWideCharPointer();
}

HANDLE inheritableFile (const juce::File& file, DWORD access, DWORD creation)
{
    SECURITY_ATTRIBUTES inherit{sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW (file.getFullPathName().toWideCharPointer(), access,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, creation, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
}

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.getSize() == 0 ? std::string()
                                : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

std::string readWhole (HANDLE handle)
{
    std::string text;
    char buffer[4096];
    // On a pipe, ReadFile fails once the last write handle is closed, which ends the loop.
    for (DWORD n = 0; ::ReadFile (handle, buffer, sizeof (buffer), &n, nullptr) != 0 && n > 0;)
        text.append (buffer, n);
    return text;
}
} // namespace

ProgramResult runProgram (const ProgramRun& run)
{
    // Refused before any folder or handle is made, with the reason in err.
    if (run.addressSpaceBytes > 0 || run.fileSizeBytes > 0)
        return {-1, {}, "address-space and file-size limits are not available on Windows"};

    const auto folder = juce::File::createTempFile ("tormivex2-run");
    folder.createDirectory();
    const auto outFile = folder.getChildFile ("out.txt");
    const auto errFile = folder.getChildFile ("err.txt");

    SECURITY_ATTRIBUTES inherit{sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE pipeRead = nullptr, pipeWrite = nullptr;
    HANDLE out = INVALID_HANDLE_VALUE;
    if (run.stdoutToClosedPipe || run.stdoutToPipe)
    {
        // Both ends start out inheritable. The read end loses that, so that the child holds no
        // reader of its own output.
        if (::CreatePipe (&pipeRead, &pipeWrite, &inherit, 0) == 0)
            return {};
        ::SetHandleInformation (pipeRead, HANDLE_FLAG_INHERIT, 0);
        if (run.stdoutToClosedPipe)
        {
            ::CloseHandle (pipeRead);
            // Null tells the code below that there is nothing to drain or close.
            pipeRead = nullptr;
        }
        out = pipeWrite;
    }
    else
        out = inheritableFile (outFile, GENERIC_WRITE, CREATE_ALWAYS);
    const auto err = inheritableFile (errFile, GENERIC_WRITE, CREATE_ALWAYS);

    const std::wstring program = wide (run.program.empty() ? std::string (TORMIVEX2_PROGRAM) : run.program);
    // CreateProcessW may write into the command line, so it needs a buffer of its own. The quoted
    // program comes first, as the child's argv[0].
    auto commandLine = quotedArgument (program);
    for (const auto& argument : run.arguments)
        commandLine += L" " + quotedArgument (wide (argument));

    STARTUPINFOW startup{};
    startup.cb = sizeof (startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle (STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const auto directory = wide (run.workingDirectory);
    const auto started =
        ::CreateProcessW (program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          directory.empty() ? nullptr : directory.c_str(), &startup, &process);
    // Read before the CloseHandle calls, which could replace the error. Those calls must come
    // before the drain is joined: a write handle left here would keep its read waiting.
    const auto startError = started != 0 ? (DWORD)0 : ::GetLastError();
    ::CloseHandle (out);
    ::CloseHandle (err);

    // The pipe is drained while the program runs, so that it never waits for room.
    std::string piped;
    std::thread drain;
    if (pipeRead != nullptr)
        drain = std::thread ([&piped, pipeRead] { piped = readWhole (pipeRead); });

    ProgramResult result;
    if (started != 0)
    {
        const auto waited =
            ::WaitForSingleObject (process.hProcess, run.timeoutMs > 0 ? (DWORD)run.timeoutMs : INFINITE);
        // TerminateProcess returns before the process is gone, hence the second wait: the files
        // are read only after their writer has ended.
        if (waited == WAIT_TIMEOUT)
        {
            ::TerminateProcess (process.hProcess, 1);
            ::WaitForSingleObject (process.hProcess, INFINITE);
            result.exitCode = ProgramResult::stillRunning;
        }
        else
        {
            DWORD code = 0;
            ::GetExitCodeProcess (process.hProcess, &code);
            // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
            result.exitCode = static_cast<int> (code);
        }
        ::CloseHandle (process.hThread);
        ::CloseHandle (process.hProcess);
    }
    if (drain.joinable())
        drain.join();
    if (pipeRead != nullptr)
        ::CloseHandle (pipeRead);

    // With the closed pipe out.txt was never created, and bytesOf gives an empty string.
    result.out = run.stdoutToPipe ? piped : bytesOf (outFile);
    result.err = bytesOf (errFile);
    if (started == 0) // said, so that a failure to start is not taken for the program's own
        result.err += "the program could not be started: error " + std::to_string (startError) + "\n";
    folder.deleteRecursively();
    return result;
}

ProgramResult runProgram (const std::vector<std::string>& arguments)
{
    return runProgram (ProgramRun{arguments, {}, false});
}
} // namespace qs::test
#endif
