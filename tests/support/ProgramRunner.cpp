/*
 * Runs a program in a child process on systems other than Windows and gathers its exit code,
 * output and peak memory. The environment and pipes are prepared before the fork; the child then
 * applies its limits, redirects its streams and becomes the program, while the parent waits and
 * may interrupt or kill it. Output sent to files lands in a folder made for the run, which is read
 * back after the child has ended and then deleted.
 */
#include "support/ProgramRunner.h"

#if !defined(_WIN32)

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qs::test
{
namespace
{
std::string readWhole (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the process has a handler of its own for SIGINT (its "SigCgt" mask in /proc).
bool handlesInterrupt (pid_t pid)
{
    std::ifstream status ("/proc/" + std::to_string (pid) + "/status");
    // The mask is hexadecimal, with signal n at bit n - 1. SIGINT is 2, so a mask of 4002 shifted
    // right by 1 gives 2001, whose lowest bit is set. Without a readable status file the loop
    // finds no line and the answer is false.
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("SigCgt:", 0) == 0)
            return ((std::stoull (line.substr (7), nullptr, 16) >> (SIGINT - 1)) & 1u) != 0;
    return false;
}
} // namespace

ProgramResult runProgram (const ProgramRun& run)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tormivex2-run-" + std::to_string (getpid()) + "-" + std::to_string (rand()));
    std::filesystem::create_directories (folder);
    const auto outPath = folder / "out.txt";
    const auto errPath = folder / "err.txt";

    // Without DISPLAY, JUCE's X11 code would connect to ":0.0", whatever server holds it; a name
    // without a colon is no display at all, and X opens no connection for it.
    std::vector<std::string> environment{"DISPLAY=" +
                                         (run.display.empty() ? std::string ("none") : run.display)};
    // DISPLAY is dropped because the list already has its entry. The XDG_ variables go together
    // with HOME, or they could still point into the old home.
    for (auto** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "DISPLAY=", 8) != 0 &&
            (run.home.empty() || (std::strncmp (*e, "HOME=", 5) != 0 && std::strncmp (*e, "XDG_", 4) != 0)) &&
            (run.temporaryFolder.empty() || std::strncmp (*e, "TMPDIR=", 7) != 0))
            environment.emplace_back (*e);
    if (!run.home.empty())
        environment.push_back ("HOME=" + run.home);
    if (!run.temporaryFolder.empty())
        environment.push_back ("TMPDIR=" + run.temporaryFolder);

    int closedPipe[2] = {-1, -1};
    if (run.stdoutToClosedPipe)
    {
        if (pipe (closedPipe) != 0)
            return {};
        // Closed before the fork, so that neither process holds a read end and the program's
        // writes meet a broken pipe.
        close (closedPipe[0]);
    }
    int outputPipe[2] = {-1, -1};
    if (run.stdoutToPipe && pipe (outputPipe) != 0)
        return {};

    const auto pid = fork();
    // The child's part, up to execve. A failed chdir, limit or execve ends in _exit (127), which
    // skips the exit handlers and buffered output copied from the parent.
    if (pid == 0)
    {
        if (!run.workingDirectory.empty() && chdir (run.workingDirectory.c_str()) != 0)
            _exit (127);
        if (run.addressSpaceBytes > 0)
        {
            const rlimit limit{run.addressSpaceBytes, run.addressSpaceBytes};
            if (setrlimit (RLIMIT_AS, &limit) != 0)
                _exit (127);
        }
        // Limits and ignored signals survive execve, so both reach the program. The file limit
        // also covers out.txt and err.txt, which the program writes itself.
        if (run.fileSizeBytes > 0)
        {
            // A write past the limit then fails with EFBIG instead of ending the program.
            signal (SIGXFSZ, SIG_IGN);
            const rlimit limit{run.fileSizeBytes, run.fileSizeBytes};
            if (setrlimit (RLIMIT_FSIZE, &limit) != 0)
                _exit (127);
        }

        if (run.stdoutToClosedPipe)
            dup2 (closedPipe[1], STDOUT_FILENO);
        else if (run.stdoutToPipe)
        {
            dup2 (outputPipe[1], STDOUT_FILENO);
            close (outputPipe[0]);
            close (outputPipe[1]);
        }
        else
        {
            const auto outFd = open (outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2 (outFd, STDOUT_FILENO);
        }
        const auto errFd = open (errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2 (errFd, STDERR_FILENO);

        // argv and envp hold bare pointers into program, arguments and environment, so these
        // strings must not change or go away before execve.
        std::vector<char*> argv;
        std::string program = run.program.empty() ? std::string (TORMIVEX2_PROGRAM) : run.program;
        argv.push_back (program.data());
        auto arguments = run.arguments;
        for (auto& a : arguments)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        std::vector<char*> envp;
        for (auto& e : environment)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        // Takes a path without searching PATH, and returns only on failure.
        execve (program.c_str(), argv.data(), envp.data());
        _exit (127);
    }

    if (run.stdoutToClosedPipe)
        close (closedPipe[1]);

    // The pipe is drained while the program runs, so that it never waits for room.
    std::string piped;
    std::thread drain;
    if (run.stdoutToPipe)
    {
        // The drain's read reports the end only when no write end is left open, so the parent has
        // to give up its own.
        close (outputPipe[1]);
        drain = std::thread (
            [&piped, fd = outputPipe[0]]
            {
                char buffer[4096];
                for (ssize_t n; (n = read (fd, buffer, sizeof (buffer))) > 0;)
                    piped.append (buffer, static_cast<size_t> (n));
                close (fd);
            });
    }

    ProgramResult result;
    int status = 0;
    struct rusage usage
    {
    };
    bool interrupted = false;
    if (run.timeoutMs > 0 || run.interruptOnceHandled)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (run.timeoutMs);
        // With WNOHANG, wait4 gives 0 while the child runs. Once it has ended, the same call fills
        // in status and usage.
        while (wait4 (pid, &status, WNOHANG, &usage) == 0)
        {
            // A SIGINT sent before the handler is in place would simply end the program. The flag
            // is set when kill succeeds, so no second signal follows.
            if (run.interruptOnceHandled && !interrupted && handlesInterrupt (pid) &&
                (run.interruptOnceErrorHas.empty() ||
                 readWhole (errPath).find (run.interruptOnceErrorHas) != std::string::npos))
                interrupted = kill (pid, SIGINT) == 0;
            if (run.timeoutMs > 0 && std::chrono::steady_clock::now() > deadline)
            {
                kill (pid, SIGKILL);
                // Collects the killed child, which also fills in its memory usage.
                wait4 (pid, &status, 0, &usage);
                result.exitCode = ProgramResult::stillRunning;
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }
    else
        wait4 (pid, &status, 0, &usage);
    result.peakResidentBytes = static_cast<unsigned long long> (usage.ru_maxrss) * 1024u; // KiB on Linux
    result.interrupted = interrupted;

    // Keeps the time-out's mark: the status of the killed child would otherwise turn it into 128 +
    // 9 = 137.
    if (result.exitCode == ProgramResult::stillRunning)
        ; // killed on purpose
    else if (WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        result.exitCode = 128 + WTERMSIG (status);
    // The thread writes to piped, so the text may be read only after the join.
    if (drain.joinable())
        drain.join();
    // With the closed pipe out.txt is never created, and readWhole gives an empty string.
    result.out = run.stdoutToPipe ? piped : readWhole (outPath);
    result.err = readWhole (errPath);

    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
    return result;
}

ProgramResult runProgram (const std::vector<std::string>& arguments)
{
    return runProgram (ProgramRun{arguments, {}, false});
}
} // namespace qs::test
#endif
