#include "platform/MessageWake.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

using qs::platform::MessageWake;

namespace
{
// Open event descriptors of this process.
int openEventDescriptors()
{
    int count = 0;
    if (auto* folder = ::opendir ("/proc/self/fd"))
    {
        while (const auto* entry = ::readdir (folder))
        {
            char target[64]{};
            const auto path = std::string ("/proc/self/fd/") + entry->d_name;
            if (::readlink (path.c_str(), target, sizeof (target) - 1) > 0 &&
                std::string (target) == "anon_inode:[eventfd]")
                ++count;
        }
        ::closedir (folder);
    }
    return count;
}
} // namespace

// The loop takes the callbacks of every descriptor that is ready before it runs any: a wake-up
// destroyed by one of them keeps its descriptor (no file can take its number yet) and runs nothing
// more, and the descriptor is closed once the loop lets go of the callback.
TEST (MessageWake, ADescriptorTheLoopHoldsIsClosedOnlyWhenTheLoopLetsGo)
{
    const auto before = openEventDescriptors();
    int secondRuns = 0, runsAtDestruction = -1, whileHeld = -1;
    auto second = std::make_unique<MessageWake> ([&] { ++secondRuns; });
    bool firstRan = false;
    MessageWake first (
        [&]
        {
            firstRan = true;
            if (second == nullptr)
                return;
            second.reset();
            runsAtDestruction = secondRuns;
            whileHeld = openEventDescriptors();
        });
    ASSERT_TRUE (first.isAvailable());
    ASSERT_EQ (openEventDescriptors(), before + 2);

    second->send();
    first.send();
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return firstRan; }));
    EXPECT_EQ (whileHeld, before + 2);
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return openEventDescriptors() == before + 1; }));
    EXPECT_EQ (secondRuns, runsAtDestruction);
}

// A host builds and destroys the processor, and with it the wake-up, on a thread of its own while
// the framework's message thread runs the callbacks.
TEST (MessageWake, MadeAndDestroyedOffTheDispatchingThreadItServesAndLeavesNothingOpen)
{
    const auto before = openEventDescriptors();
    constexpr int rounds = 200;
    std::atomic<int> served{0}, waitedFor{0};
    std::atomic<bool> done{false};
    std::thread host (
        [&]
        {
            for (int round = 0; round < rounds; ++round)
            {
                auto wake = std::make_unique<MessageWake> ([&] { ++served; });
                const auto servedBefore = served.load();
                wake->send();
                // Every other round goes while its wake-up may be on its way.
                if (round % 2 == 0)
                {
                    const auto end =
                        juce::Time::getMillisecondCounter() + (juce::uint32)qs::test::hangCeilingMs;
                    while (served.load() == servedBefore && juce::Time::getMillisecondCounter() < end)
                        std::this_thread::yield();
                    if (served.load() != servedBefore)
                        ++waitedFor;
                }
                wake.reset();
            }
            done = true;
        });
    const auto finished = qs::test::pumpMessagesUntil ([&] { return done.load(); });
    host.join();
    ASSERT_TRUE (finished);
    EXPECT_EQ (waitedFor.load(), rounds / 2);
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return openEventDescriptors() == before; }));
}
