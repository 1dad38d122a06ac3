/*
 * Runs work on a second thread while the calling thread polls that thread's read counter about
 * once a millisecond. The worker publishes its kernel thread id, its result and its end through
 * three atomics; the caller cuts the file once the count passes the limit, then joins.
 */
#include "support/ReadBudget.h"

#if defined(__linux__)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace qs::test
{
namespace
{
// The bytes a thread of this process has read ("rchar" of its io counters); -1 once it is gone.
long long bytesReadBy (long tid)
{
    std::ifstream io ("/proc/self/task/" + std::to_string (tid) + "/io");
    std::string name;
    long long value = -1;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    return -1;
}
} // namespace

long long readsWithin (long long maximumBytes, const std::function<void()>& work, const juce::File& file,
                       long long keptBytes)
{
    std::atomic<long> tid{0};
    std::atomic<bool> done{false};
    std::atomic<long long> read{0};
    std::thread worker (
        [&]
        {
            const auto self = (long)::syscall (SYS_gettid);
            const auto before = bytesReadBy (self);
            // Published after the first reading; until then the watcher sees 0, which is no
            // thread's id, and skips the poll.
            tid = self;
            work();
            read = bytesReadBy (self) - before;
            done = true;
        });
    bool cut = false;
    while (!done)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        if (cut || tid == 0)
            continue;
        if (const auto now = bytesReadBy (tid); now > maximumBytes)
        {
            ADD_FAILURE() << "read more than " << maximumBytes << " bytes";
            // Stays false when truncate fails, so the next poll reports and tries again.
            cut = ::truncate (file.getFullPathName().toRawUTF8(), keptBytes) == 0;
        }
    }
    worker.join();
    return read;
}
} // namespace qs::test
#endif
