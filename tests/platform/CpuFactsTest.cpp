#include "platform/CpuFacts.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

TEST (CpuFacts, MatchWhatTheFrameworkReports)
{
    const auto facts = qs::platform::readCpuFacts();
    EXPECT_EQ (juce::String::fromUTF8 (facts.model.c_str()), juce::SystemStats::getCpuModel().trim());
    EXPECT_EQ (facts.logicalCores, juce::SystemStats::getNumCpus());
}
