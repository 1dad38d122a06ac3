/*
 * Checks the default randomization tables against the real parameters: a rule's bounds and active
 * fixed value must lie within its parameter's range, and the listed ids must resolve, mode choices
 * to choice parameters.
 */
#include <gtest/gtest.h>

#include "parameters/DefaultRandomization.h"
#include "parameters/ParameterHost.h"

using namespace qs::test;

TEST (DefaultRandomizationLayout, EveryRuleNamesAParameterAndDrawsInsideItsRange)
{
    for (const auto& [id, rule] : qs::core::buildDefaultRandomizationRules())
    {
        SCOPED_TRACE (id);
        const auto* parameter = findParameter (id);
        ASSERT_NE (parameter, nullptr);
        const auto& range = parameter->getNormalisableRange();
        // Ranges are stored in single precision.
        EXPECT_GE ((float)rule.min, range.start);
        EXPECT_LE ((float)rule.max, range.end);
        // fixedValue is checked only when its probability is above zero, since a rule that cannot
        // pick it may hold a value outside the range.
        if (rule.fixedProbability > 0)
        {
            EXPECT_GE ((float)rule.fixedValue, range.start);
            EXPECT_LE ((float)rule.fixedValue, range.end);
        }
    }
}

TEST (DefaultRandomizationLayout, EveryExcludedAndModeChoiceIdentifierExists)
{
    for (const auto& id : qs::core::getDefaultExcludedIds())
        EXPECT_NE (findParameter (id), nullptr) << id;

    for (const auto& id : qs::core::getModeChoiceIds())
        EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (findParameter (id)), nullptr) << id;
}
