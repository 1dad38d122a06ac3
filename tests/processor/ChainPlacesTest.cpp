// The table of chain places against the product layout and the effect cases of the tests.
#include "processor/DSPChain.h"
#include "support/EffectTestRegistry.h"

#include <gtest/gtest.h>

#include <set>

using qs::core::DSPChain;

TEST (ChainPlaces, EveryPlaceHoldsOneStageValueAndEveryEffectHasACase)
{
    // The key is stage and value together, so the same value may occur in different stages but not
    // twice in one.
    std::set<std::pair<int, int>> taken;
    std::set<std::string> withCase;
    for (const auto& c : qs::test::chainEffectCases())
    {
        const auto* place = DSPChain::findPlace (c.place);
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE (place, nullptr) << c.name << " names no place";
        EXPECT_NE (place->effect, nullptr) << c.name << ": the place has no effect";
        withCase.insert (c.place);
    }
    for (const auto& place : DSPChain::places())
    {
        EXPECT_TRUE (taken.insert ({(int)place.stage, place.value}).second)
            << place.name << " shares its value";
        if (place.effect != nullptr)
        {
            // The opposite direction of the first loop: there each case must name a place, here
            // each place with an effect must have a case.
            EXPECT_TRUE (withCase.contains (place.name)) << place.name << " has no case in the effect checks";
        }
    }
}

TEST (ChainPlaces, EveryIdentifierAnEffectListensToIsInTheLayoutWithItsRange)
{
    // Declared before the chain, so the tree outlives the chain attached to it.
    qs::test::ParameterTreeHolder holder (qs::test::productLayout());
    DSPChain chain;
    chain.attachParameters (&holder.tree());
    for (const auto& place : DSPChain::places())
    {
        if (place.effect == nullptr)
            continue;
        const auto* effect = place.effect (chain);
        // An effect that reports no parameters would skip the loop below and pass without any
        // check.
        ASSERT_GT (effect->getNumParameters(), 0) << place.name;
        for (int i = 0; i < effect->getNumParameters(); ++i)
        {
            const auto& id = effect->getParameterId (i);
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (holder.tree().getParameter (id));
            ASSERT_NE (parameter, nullptr)
                << place.name << " listens to " << id << ", which the layout lacks";
            // A parameter may have no reader; it then only has to exist in the layout.
            if (const auto* reader = effect->getReader (i))
            {
                const auto& range = parameter->getNormalisableRange();
                // The limits are compared exactly, without a tolerance, so a range changed in the
                // layout must be changed in the effect too.
                EXPECT_EQ (reader->rangeMin, range.start) << id;
                EXPECT_EQ (reader->rangeMax, range.end) << id;
                EXPECT_EQ (reader->parameterId, id);
            }
        }
    }
}

TEST (ChainPlaces, PlacesWithEffectsRunInTheirStage)
{
    DSPChain chain;
    // Checks both directions at once: a place with an effect must have a slot, and a place without
    // one must have none.
    for (const auto& place : DSPChain::places())
        EXPECT_EQ (chain.slotAt (place.stage, place.value) != nullptr, place.effect != nullptr) << place.name;
}
