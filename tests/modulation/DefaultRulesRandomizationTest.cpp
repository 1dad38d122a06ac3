/*
 * Randomizes a complete set of parameters a hundred times and checks that each value is one its
 * default rule can give, that excluded parameters stay put and that rules with several outcomes do
 * move their parameter. The rig builds the real parameter layout and one control per parameter,
 * since values reach the tree through registered controls. Two helpers work out independently what
 * a rule allows, one for whole numbers and one for continuous values. Values carry over from one
 * seed to the next, and the set of moved parameters grows over all seeds before it is judged at
 * the end.
 */
#include <gtest/gtest.h>

#include "support/ParameterTreeHolder.h"
#include "support/RandomizableTestControls.h"
#include "support/ScopedRandomizationDistribution.h"

#include "modulation/qsRandomizationController.h"
#include "parameters/DefaultRandomization.h"
#include "parameters/ParameterLayout.h"

#include <cmath>
#include <map>
#include <set>

namespace
{
// Whole numbers a rule's drawInteger can give.
std::set<int> integerOutcomes (const qs::RandomizationRule& rule)
{
    std::set<int> out;
    // nearbyint follows the current rounding mode, by default half to even, so 2.5 becomes 2 and
    // 3.5 becomes 4.
    const auto round = [] (double x) { return (int)std::nearbyint (x); };
    if (rule.fixedProbability > 0.0)
        out.insert (round (rule.fixedValue));
    // A fixed value that is certain shuts out the list and the range. With a lower probability it
    // is one more outcome beside them.
    if (rule.fixedProbability >= 1.0)
        return out;
    if (!rule.allowedValues.empty())
    {
        for (auto v : rule.allowedValues)
            out.insert (round (v));
        return out;
    }
    // Both ends count when they are whole: 0.5 to 3 gives 1, 2 and 3. A range with no whole number
    // in it, such as 0.2 to 0.8, has lo = 1 and hi = 0 and yields its rounded minimum, 0, so the
    // set is never empty.
    const auto lo = (int)std::ceil (rule.min), hi = (int)std::floor (rule.max);
    if (hi < lo)
        out.insert (round (rule.min));
    for (int k = lo; k <= hi; ++k)
        out.insert (k);
    return out;
}

// Whether a continuous value is one the rule can give, once the control has clamped and snapped it.
bool sliderValueFits (const qs::RandomizationRule& rule, const juce::NormalisableRange<float>& range,
                      float value)
{
    const auto span = (double)(range.end - range.start);
    // One interval step allows for snapping and the small share of the span for float rounding. A
    // range of 0 to 100 with interval 0.5 gets 0.5 + 0.01 = 0.51.
    const auto tolerance = (double)range.interval + 1.0e-4 * span;
    // Rule values may lie outside the parameter's range. The control stops at the range's end, so
    // the expected value has to be clamped before it is compared.
    const auto clamp = [&] (double v) { return juce::jlimit ((double)range.start, (double)range.end, v); };
    const auto near = [&] (double v) { return std::abs (value - clamp (v)) <= tolerance; };

    if (rule.fixedProbability > 0.0 && near (rule.fixedValue))
        return true;
    if (rule.fixedProbability >= 1.0)
        return false;
    if (!rule.allowedValues.empty())
        return std::any_of (rule.allowedValues.begin(), rule.allowedValues.end(), near);
    return value >= clamp (rule.min) - tolerance && value <= clamp (rule.max) + tolerance;
}

// Member order matters: the controller refers to the manager, and the controls come last so that
// they are destroyed first, while the tree they are attached to still exists.
struct FullRig
{
    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    std::vector<std::unique_ptr<juce::Component>> controls;

    FullRig()
    {
        manager.resetFlagsToDefaults (qs::core::getDefaultExcludedIds(), {});
        qs::core::applyDefaultRandomizationRules (manager);
        controller.firstPassIds = qs::core::getModeChoiceIds();

        for (auto* parameter : holder.getParameters())
        {
            // Choice and bool parameters are ranged parameters too, so they are picked out by the
            // casts below and whatever is left becomes a slider.
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;
            const qs::test::ControlIdentity who{ranged->paramID, {"all"}, &manager};

            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
            {
                // The controller gets a raw pointer. Moving the unique_ptr into the vector leaves
                // the control at the same address, so the pointer stays good.
                auto box = std::make_unique<qs::test::TestComboBox> (who, choice->choices);
                box->attachTo (holder.tree());
                controller.registerComboBox (box.get());
                controls.push_back (std::move (box));
            }
            else if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
            {
                auto button = std::make_unique<qs::test::TestButton> (who);
                button->attachTo (holder.tree());
                controller.registerButton (button.get());
                controls.push_back (std::move (button));
            }
            else
            {
                auto slider = std::make_unique<qs::test::TestSlider> (who);
                slider->attachTo (holder.tree());
                controller.registerSlider (slider.get());
                controls.push_back (std::move (slider));
            }
        }
    }

    // Gives the value in the parameter's own units, not normalised. The id must exist, as the
    // pointer from the tree is dereferenced unchecked.
    float value (const juce::String& id) { return holder.tree().getRawParameterValue (id)->load(); }
};
} // namespace

TEST (DefaultRulesRandomization, EveryRuleAndExclusionIsRespected)
{
    const qs::test::ScopedRandomizationDistribution curated (0);
    FullRig rig;
    const auto rules = qs::core::buildDefaultRandomizationRules();
    const auto excluded = qs::core::getDefaultExcludedIds();
    ASSERT_EQ (rules.size(), 310u);

    std::map<juce::String, float> defaults;
    // getDefaultValue is normalised while the tree's raw values are not, so the default is
    // converted before the two are compared.
    for (auto* parameter : rig.holder.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            defaults[ranged->paramID] = ranged->convertFrom0to1 (ranged->getDefaultValue());

    std::set<juce::String> moved;
    for (juce::int64 seed = 1; seed <= 100; ++seed)
    {
        rig.controller.fixedSeed = seed;
        rig.controller.randomize ({"all"}, 1.0f);

        for (const auto& id : excluded)
            ASSERT_EQ (rig.value (id), defaults[id]) << "excluded " << id << " moved, seed " << seed;

        for (const auto& [id, rule] : rules)
        {
            auto* parameter = rig.holder.tree().getParameter (id);
            // Has to come before value(), which would dereference null for an id the tree does not
            // know.
            ASSERT_NE (parameter, nullptr) << id;
            const auto value = rig.value (id);
            if (value != defaults[id])
                moved.insert (id);
            // An excluded parameter keeps its default, which need not be a value its rule could
            // draw.
            if (excluded.contains (id))
                continue;

            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            {
                std::set<int> indices;
                // An outcome past the last entry selects the last one: 6 with four choices counts
                // as index 3.
                for (auto k : integerOutcomes (rule))
                    indices.insert (juce::jlimit (0, choice->choices.size() - 1, k));
                EXPECT_TRUE (indices.count ((int)value)) << id << " = " << value << ", seed " << seed;
            }
            else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            {
                std::set<int> states;
                for (auto k : integerOutcomes (rule))
                    states.insert (k != 0 ? 1 : 0);
                EXPECT_TRUE (states.count ((int)value)) << id << " = " << value << ", seed " << seed;
            }
            else
            {
                const auto& range = rig.holder.tree().getParameterRange (id);
                EXPECT_TRUE (sliderValueFits (rule, range, value))
                    << id << " = " << value << ", seed " << seed;
            }
        }
    }

    // The rules are really drawn: every rule with more than one outcome moved its parameter.
    for (const auto& [id, rule] : rules)
    {
        if (excluded.contains (id))
            continue;
        // A single value with a fixed probability between 0 and 1 still has two outcomes, so it
        // must move. A draw equal to the default does not count as a move, hence the many seeds: a
        // rule that gives the default nine times in ten would stay there through all 100 with a
        // chance of about 0.00003.
        const bool single =
            rule.fixedProbability >= 1.0 || (rule.min == rule.max && rule.fixedProbability == 0.0);
        if (!single)
        {
            EXPECT_TRUE (moved.count (id)) << id << " never moved";
        }
    }
}
