/*
 * Checks a seed object that drives an integer parameter of a parameter tree. Seeds go in through
 * setSeed, the tree shows the number stored, and the callback given to bind reports it. The second
 * test follows the binding from none at all, through a move to another tree, to its end by
 * destruction.
 */
#include "processor/InstanceSeedParameter.h"
#include "support/ParameterTreeHolder.h"

#include <gtest/gtest.h>

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout seedLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (
        std::make_unique<juce::AudioParameterInt> (juce::ParameterID{"randomSeed", 1}, "Seed", 0, 999999, 0));
    return layout;
}
} // namespace

TEST (InstanceSeedParameter, LimitsTheSeedAndReportsEveryValueTheParameterTakes)
{
    qs::test::ParameterTreeHolder holder (seedLayout());
    auto* parameter = holder.tree().getParameter ("randomSeed");
    std::vector<int> seen;
    qs::core::InstanceSeedParameter seed;
    seed.bind (parameter, [&seen] (int value) { seen.push_back (value); });

    // Each stored number differs from the one before it (0 at the start, then 5, 0, 999999,
    // 234567, 999999), so a missing callback would leave an old number at the back of seen and
    // fail the check.
    const std::pair<int, int> cases[]{{5, 5}, {-5, 0}, {2000000, 999999}, {234567, 234567}, {999999, 999999}};
    for (const auto& [given, stored] : cases)
    {
        seed.setSeed (given);
        EXPECT_EQ ((int)holder.tree().getRawParameterValue ("randomSeed")->load(), stored) << given;
        ASSERT_FALSE (seen.empty());
        EXPECT_EQ (seen.back(), stored) << given;
    }

    // A host or the editor moving the parameter reaches the callback too.
    holder.setValue ("randomSeed", 777.0f);
    EXPECT_EQ (seen.back(), 777);
}

TEST (InstanceSeedParameter, UnboundDoesNothingAndRebindingLeavesTheOldParameter)
{
    qs::core::InstanceSeedParameter unbound;
    unbound.setSeed (12); // no parameter: nothing happens

    qs::test::ParameterTreeHolder first (seedLayout()), second (seedLayout());
    int calls = 0;
    {
        // The inner scope ends the seed's life while both trees live on, which the last check
        // needs.
        qs::core::InstanceSeedParameter seed;
        seed.bind (first.tree().getParameter ("randomSeed"), [&calls] (int) { ++calls; });
        seed.bind (second.tree().getParameter ("randomSeed"), [&calls] (int) { ++calls; });
        first.setValue ("randomSeed", 10.0f);
        EXPECT_EQ (calls, 0);
        second.setValue ("randomSeed", 10.0f);
        EXPECT_EQ (calls, 1);
    }
    second.setValue ("randomSeed", 11.0f); // destroyed: no longer listening
    EXPECT_EQ (calls, 1);
}
