/*
 * Compares the platform layer's own processor facts with JUCE's and, outside Windows, checks the
 * parsing of processor lists.
 */
#include "platform/CpuFacts.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

TEST (CpuFacts, MatchWhatTheFrameworkReports)
{
    const auto facts = qs::platform::readCpuFacts();
    EXPECT_EQ (juce::String::fromUTF8 (facts.model.c_str()), juce::SystemStats::getCpuModel().trim());
    EXPECT_EQ (facts.logicalCores, juce::SystemStats::getNumCpus());
}

#if !defined(_WIN32)
TEST (CpuFacts, CountIsTheHighestOnlineProcessorPlusOne)
{
    // Gaps still count: "0,2-5,7" names six processors but gives 8, from the highest number 7.
    // Empty, non-numeric and oversized lists give 0.
    const struct
    {
        const char* list;
        int count;
    } cases[] = {
        {"0-14\n", 15}, {"0\n", 1}, {"0,2-5,7\n", 8}, {"0-3,8-11", 12},
        {"", 0},        {"\n", 0},  {"none", 0},      {"0-99999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ (qs::platform::countFromHighestCpu (c.list), c.count) << c.list;
}
#endif
