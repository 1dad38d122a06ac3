#include "platform/LocalTimeZone.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
// Local times of instants in winter and summer, as one text.
std::string localTimes()
{
    std::string text;
    for (const std::time_t instant : {std::time_t{1700000000}, std::time_t{1720000000}})
    {
        std::tm parts{};
        ::localtime_r (&instant, &parts);
        char line[64];
        std::strftime (line, sizeof (line), "%F %T %z;", &parts);
        text += line;
    }
    return text;
}

// Runs in a child process, so that the change of environment stays there.
[[noreturn]] void settleAndCheck (const char* before, const char* expected)
{
    if (before == nullptr)
        ::unsetenv ("TZ");
    else
        ::setenv ("TZ", before, 1);
    const auto zoneBefore = localTimes();
    qs::platform::settleLocalTimeZone();
    const char* after = std::getenv ("TZ");
    const bool same = after != nullptr && std::strcmp (after, expected) == 0 && localTimes() == zoneBefore;
    std::_Exit (same ? 0 : 1);
}
} // namespace

// Unset, TZ names the default zone file and the local times stay; a TZ the user set stays as it is.
TEST (LocalTimeZone, NamesTheDefaultZoneOnlyWhenTzIsUnset)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    struct Case
    {
        const char* before;
        const char* expected;
    };
    for (const auto& c : {Case{nullptr, ":/etc/localtime"}, Case{"UTC", "UTC"}, Case{"", ""},
                          Case{"CET-1CEST,M3.5.0,M10.5.0/3", "CET-1CEST,M3.5.0,M10.5.0/3"}})
        EXPECT_EXIT (settleAndCheck (c.before, c.expected), testing::ExitedWithCode (0), "")
            << (c.before != nullptr ? c.before : "(unset)");
}
#endif
