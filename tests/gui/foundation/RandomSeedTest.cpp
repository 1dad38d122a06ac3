/*
 * Checks that seeds lie from 0 to 999999, spread over that range and differ between threads.
 */
#include <gtest/gtest.h>

#include "gui/foundation/RandomSeed.h"

#include <set>
#include <thread>

TEST (RandomSeed, StaysBelowAMillionAndDiffersBetweenCallsAndThreads)
{
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i)
    {
        const int seed = qs::core::makeRandomSeed();
        ASSERT_GE (seed, 0);
        ASSERT_LT (seed, 1000000);
        seen.insert (seed);
    }
    // Repeats are expected: 20000 draws from a million values give about 200 of them, well within
    // the 1000 allowed.
    EXPECT_GT (seen.size(), 19000u);
    EXPECT_LT (*seen.begin(), 50000) << "the whole range is reached";
    EXPECT_GT (*seen.rbegin(), 950000);

    int other[2] = {};
    std::thread a ([&] { other[0] = qs::core::makeRandomSeed(); });
    std::thread b ([&] { other[1] = qs::core::makeRandomSeed(); });
    a.join();
    b.join();
    EXPECT_NE (other[0], other[1]) << "each thread has its own randomly seeded generator";
}
