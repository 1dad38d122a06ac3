/*
 * Checks the randomization rules and flags a newly constructed processor holds before anything is
 * prepared or loaded. Each test builds its own processor and only reads its manager.
 */
#include <gtest/gtest.h>

#include "parameters/DefaultRandomization.h"
#include "processor/QsEffectAudioProcessor.h"
#include "support/ScopedRandomizationDistribution.h"

TEST (ProcessorRandomizationDefaults, NewProcessorExcludesMixButNotReverbMix)
{
    QsEffectAudioProcessor processor;
    const auto& manager = processor.randomizationManager;

    EXPECT_EQ (manager.getFlags ("mix"), (qs::core::RandomizationFlags{false, false}));
    EXPECT_EQ (manager.getFlags ("reverbMix"), (qs::core::RandomizationFlags{true, true}));
    for (const auto& id : qs::core::getDefaultExcludedIds())
        EXPECT_FALSE (manager.isRandomizable (id)) << id;
}

TEST (ProcessorRandomizationDefaults, NewProcessorHoldsEveryDefaultRule)
{
    // Declared before the processor, so it is in force while the constructor runs and is destroyed
    // after the processor.
    const qs::test::ScopedRandomizationDistribution curated (0);
    QsEffectAudioProcessor processor;
    const auto& manager = processor.randomizationManager;

    EXPECT_EQ (manager.getNumRules(), 310);
    const auto* outputGain = manager.findRule ("outputGain");
    // Stops here on a missing rule, since the next lines dereference the pointer.
    ASSERT_NE (outputGain, nullptr);
    EXPECT_EQ (outputGain->min, -3);
    EXPECT_EQ (outputGain->max, 0);
}
