// The crash report's time line: ctime's text by arithmetic alone, so the handler never calls into
// the C library's local-time code (which allocates and locks) after heap damage.
#include <gtest/gtest.h>

#include "platform/CrashHandler.h"

#include <ctime>
#include <string>

TEST (CrashTimeText, ArithmeticGivesCtimesTextForEveryKindOfDate)
{
    // Epoch, leap days, century rules, the turn of a year, a negative time, far future.
    const std::int64_t instants[] = {0,          59,         86399, 951782400,    951868800,  978307199,
                                     1709164800, 1798364428, -1,    -86400 * 366, 4102444800, 253402300799};
    for (const auto t : instants)
    {
        const auto plain = (std::time_t)t;
        std::tm utc{};
        ASSERT_NE (gmtime_r (&plain, &utc), nullptr) << t;
        char expected[64];
        ASSERT_NE (asctime_r (&utc, expected), nullptr) << t;
        char text[32];
        ASSERT_TRUE (qs::platform::formatTimeAsCtime (t, text, sizeof (text))) << t;
        EXPECT_EQ (std::string (text), std::string (expected)) << t;
    }
    char small[25];
    EXPECT_FALSE (qs::platform::formatTimeAsCtime (0, small, sizeof (small)));
}

TEST (CrashTimeText, CurrentTimeIsTheLocalTimeOnceTheHandlerIsInstalled)
{
    const bool installedHere = qs::platform::installCrashHandler ([] (const char*) {});
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto now = std::time (nullptr);
        char expected[64];
        ASSERT_NE (ctime_r (&now, expected), nullptr);
        char text[32];
        ASSERT_TRUE (qs::platform::formatCurrentTime (text, sizeof (text)));
        if (std::time (nullptr) != now)
            continue; // the second turned over between the two readings
        EXPECT_EQ (std::string (text), std::string (expected));
        break;
    }
    if (installedHere)
        qs::platform::removeCrashHandler();
}
