#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace qs::test
{
// What a careless user may leave where the program expects a file (POSIX systems).
enum class SpecialFile
{
    zeroDevice,   // a link to /dev/zero: endless bytes
    randomDevice, // a link to /dev/urandom
    pipe,         // a FIFO nobody writes to: its open waits for a writer
    folder,
    linkToPipe,
    linkLoop // two links naming each other
};

// Every kind, with its name for a test's messages and the reason the program gives for it.
struct SpecialFileCase
{
    SpecialFile kind;
    const char* name;
    const char* reason;
};
const std::vector<SpecialFileCase>& specialFileCases();
// The same and a link loop, for the readers that open through core::OpenedFile and so give the
// system's own reason for it.
const std::vector<SpecialFileCase>& specialFileCasesWithLinkLoop();

// Puts the kind at the place (which must not exist yet); false when that could not be done.
bool makeSpecialFile (const juce::File& place, SpecialFile kind);

// The FIFO that swapPipeIn renames over the path it is given; swapPipeIn empties it, so it runs once.
extern std::string pipeToSwapIn;
// An opener hook for platform::FileToRead::afterOpen: swaps the pipe in over the file just opened.
void swapPipeIn (const std::string& path);

// Runs the work on a thread of its own and waits at most timeoutMs for it. A work still running
// then (stuck on a pipe) fails the test: each FIFO in pipes is opened for writing and closed, which
// lets a reader blocked on it go on, and the thread is then waited for. Returns whether it was in time.
bool finishesWithin (int timeoutMs, const std::function<void()>& work, const std::vector<juce::File>& pipes);
} // namespace qs::test
