#pragma once

#include <string>
#include <vector>

namespace qs::test
{
struct ProgramResult
{
    static constexpr int stillRunning = -2;
    int exitCode = -1; // stillRunning when it was killed at the time-out
    std::string out;
    std::string err;
    unsigned long long peakResidentBytes = 0; // the program's largest resident set; 0 where not measured
    bool interrupted = false;                 // the interrupt was sent while the program still ran
};

struct ProgramRun
{
    std::vector<std::string> arguments;
    std::string workingDirectory;             // empty: the test's own
    bool stdoutToClosedPipe = false;          // the reader is gone before the program writes
    bool stdoutToPipe = false;                // standard output is a pipe, not a file
    int timeoutMs = 0;                        // above 0: a program still running then is killed
    unsigned long long addressSpaceBytes = 0; // above 0: the program's address space is limited to it
    std::string program{};                    // empty: the built standalone program
    unsigned long long fileSizeBytes = 0;     // above 0: no file it writes grows past it, as on a full disk
    std::string home{};                       // not empty: the program's HOME (Linux; the XDG folders follow)
    // The program is sent one interrupt (SIGINT) as soon as it handles one (Linux): the window program
    // quits on it as on a user's quit, once its start is done, saving what it saves at its end.
    bool interruptOnceHandled = false;
    // Not empty: the interrupt waits until the program's standard error holds this text (Linux).
    std::string interruptOnceErrorHas{};
    // Not empty: the program's DISPLAY, instead of none (Linux).
    std::string display{};
    // Not empty: the program's TMPDIR, its temporary folder (Linux).
    std::string temporaryFolder{};
};

// Runs the built standalone program (TORMIVEX2_PROGRAM) or the run's program without a display unless
// the run names one: DISPLAY names none in its environment. Standard output and error are captured
// separately.
ProgramResult runProgram (const ProgramRun& run);
ProgramResult runProgram (const std::vector<std::string>& arguments);
} // namespace qs::test
