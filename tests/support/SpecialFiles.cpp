/*
 * Creates paths that are not regular files and runs work on them under a time limit. The case
 * tables pair each kind with a description and the reason text that goes with it. When work hangs
 * on a pipe, the runner fails the test and then frees the blocked reader, so that the test program
 * can go on.
 */
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qs::test
{
const std::vector<SpecialFileCase>& specialFileCases()
{
    static const std::vector<SpecialFileCase> cases = {
        {SpecialFile::zeroDevice, "a link to /dev/zero", "it is a device, not a file"},
        {SpecialFile::randomDevice, "a link to /dev/urandom", "it is a device, not a file"},
        {SpecialFile::pipe, "a pipe", "it is a pipe, not a file"},
        {SpecialFile::folder, "a folder", "it is a folder"},
        {SpecialFile::linkToPipe, "a link to a pipe", "it is a pipe, not a file"},
    };
    return cases;
}

const std::vector<SpecialFileCase>& specialFileCasesWithLinkLoop()
{
    static const std::vector<SpecialFileCase> cases = []
    {
        // Copies the shared table, so the list without the loop stays unchanged.
        auto all = specialFileCases();
        all.push_back ({SpecialFile::linkLoop, "a link loop", "its links go round in a loop"});
        return all;
    }();
    return cases;
}

std::string pipeToSwapIn;

void swapPipeIn (const std::string& path)
{
    // On POSIX systems rename replaces an existing file at the path in one step. The name is
    // cleared afterwards even if this fails, so a swap is tried once for each time it is set.
    if (!pipeToSwapIn.empty())
        std::rename (pipeToSwapIn.c_str(), path.c_str());
    pipeToSwapIn.clear();
}

bool makeSpecialFile (const juce::File& place, SpecialFile kind)
{
#if defined(_WIN32)
    juce::ignoreUnused (place, kind);
    return false;
#else
    const auto path = place.getFullPathName().toStdString();
    switch (kind)
    {
    case SpecialFile::zeroDevice:
        return ::symlink ("/dev/zero", path.c_str()) == 0;
    case SpecialFile::randomDevice:
        return ::symlink ("/dev/urandom", path.c_str()) == 0;
    case SpecialFile::pipe:
        return ::mkfifo (path.c_str(), 0600) == 0;
    case SpecialFile::folder:
        return place.createDirectory().wasOk();
    case SpecialFile::linkToPipe:
    {
        // The pipe lies beside its link under the ".fifo" suffix, which finishesWithin also tries;
        // keep the two in step.
        const auto target = path + ".fifo";
        return ::mkfifo (target.c_str(), 0600) == 0 && ::symlink (target.c_str(), path.c_str()) == 0;
    }
    case SpecialFile::linkLoop:
    {
        // A symlink may name a target that does not exist yet, so the first link can be made
        // before the second closes the loop.
        const auto other = path + ".loop";
        return ::symlink (other.c_str(), path.c_str()) == 0 && ::symlink (path.c_str(), other.c_str()) == 0;
    }
    }
    return false;
#endif
}

bool finishesWithin (int timeoutMs, const std::function<void()>& work, const std::vector<juce::File>& pipes)
{
    auto done = std::async (std::launch::async, work);
    if (done.wait_for (std::chrono::milliseconds (timeoutMs)) == std::future_status::ready)
    {
        // Rethrows in the calling thread whatever the work threw.
        done.get();
        return true;
    }
    ADD_FAILURE() << "still reading after " << timeoutMs << " ms: a pipe was opened";
#if !defined(_WIN32)
    // The future from std::async waits in its destructor, so returning now would hang on a stuck
    // reader. The loop repeats because the work may open a pipe again after being freed.
    while (done.wait_for (std::chrono::milliseconds (50)) != std::future_status::ready)
        for (const auto& pipe : pipes)
        {
            for (const auto& path :
                 {pipe.getFullPathName().toStdString(), pipe.getFullPathName().toStdString() + ".fifo"})
            {
                // Opening the write end wakes a reader blocked in open, and closing it gives that
                // reader end of file. With O_NONBLOCK the open fails at once when the pipe has no
                // reader, instead of blocking here too.
                const auto fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close (fd);
            }
        }
#else
    juce::ignoreUnused (pipes);
#endif
    done.get();
    return false;
}
} // namespace qs::test
