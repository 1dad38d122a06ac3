/*
 * Checks a table that maps a parameter tree, known by its address, to one modulation engine and
 * has room for 32 trees. Claim, lookup and release are free functions on state shared by the
 * tests, so each test has to release what it claimed.
 */
#include <gtest/gtest.h>

#include "modulation/ModulationEngine.h"
#include "processor/ProcessorTestRig.h"
#include "support/ParameterTreeHolder.h"

#include <vector>

using namespace qs::core;

using qs::test::modulationTableEntriesFor;

TEST (ModulationEngineTable, ClaimingTwiceLeavesOneEntryAndReleaseFreesIt)
{
    qs::test::ParameterTreeHolder holder ({});
    qs::modulation::ModulationEngine first, second;
    EXPECT_TRUE (claimModulationEngine (&holder.tree(), &first));
    // A second claim on the same tree replaces the engine in its entry, so the later engine wins.
    EXPECT_TRUE (claimModulationEngine (&holder.tree(), &second));
    EXPECT_EQ (modulationTableEntriesFor (&holder.tree()), 1);
    EXPECT_EQ (lookupModulationEngine (&holder.tree()), &second);

    releaseModulationEngine (&holder.tree());
    EXPECT_EQ (modulationTableEntriesFor (&holder.tree()), 0);
    EXPECT_EQ (lookupModulationEngine (&holder.tree()), nullptr);
}

TEST (ModulationEngineTable, ThirtyThirdTreeGetsNoEntryUntilOneIsFreed)
{
    std::vector<std::unique_ptr<qs::test::ParameterTreeHolder>> holders;
    qs::modulation::ModulationEngine engine;
    for (int i = 0; i < 33; ++i)
        holders.push_back (std::make_unique<qs::test::ParameterTreeHolder> (
            juce::AudioProcessorValueTreeState::ParameterLayout{}));

    // Trees 0 to 31 fill the table, which works only if nothing is still claimed when the test
    // starts.
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE (claimModulationEngine (&holders[(size_t)i]->tree(), &engine));
    EXPECT_FALSE (claimModulationEngine (&holders[32]->tree(), &engine));
    EXPECT_EQ (lookupModulationEngine (&holders[32]->tree()), nullptr);

    releaseModulationEngine (&holders[5]->tree());
    EXPECT_TRUE (claimModulationEngine (&holders[32]->tree(), &engine));
    EXPECT_EQ (lookupModulationEngine (&holders[32]->tree()), &engine);

    // Tree 5 gave up its entry above, so this also releases a tree that has none.
    for (auto& h : holders)
        releaseModulationEngine (&h->tree());
}
