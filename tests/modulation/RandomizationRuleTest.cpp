/*
 * Checks how a RandomizationRule is built, validated and drawn from. The draw tests are mostly
 * deterministic: a second generator started from the same seed replays the stream, so the expected
 * value and the number of steps taken can be worked out exactly. Three tests look at frequencies
 * over many draws instead. The step counts matter as much as the values, since an extra or missing
 * step would shift every later draw from the same generator.
 */
#include <gtest/gtest.h>

#include "modulation/RandomizationRule.h"

#include <cmath>
#include <limits>
#include <map>

using qs::RandomizationRule;

namespace
{
constexpr juce::int64 testSeed = 1234567;

// The u in [0, 1) and raw bits of the n-th step of a generator started from testSeed.
double uniformAt (int step)
{
    // The loop runs step + 1 times, so step 0 is the first draw of the sequence.
    juce::Random r (testSeed);
    double u = 0;
    for (int i = 0; i <= step; ++i)
        u = r.nextDouble();
    return u;
}

// A seed whose first step gives a u on the wanted side of a threshold.
juce::int64 seedWithFirstDraw (bool below, double threshold)
{
    // The search has no upper limit, so the threshold must lie strictly between 0 and 1; otherwise
    // one side might never be hit.
    for (juce::int64 seed = 1;; ++seed)
    {
        juce::Random r (seed);
        const auto u = r.nextDouble();
        if ((u < threshold) == below)
            return seed;
    }
}

// Counts how far a generator has moved by stepping a fresh one until their states match. It finds
// 0 to 9 steps; anything further gives -1, which fails the callers' comparisons.
int stepsTaken (juce::Random& used, juce::int64 seed)
{
    juce::Random fresh (seed);
    for (int n = 0; n < 10; ++n)
    {
        if (fresh.getSeed() == used.getSeed())
            return n;
        fresh.nextInt();
    }
    return -1;
}
} // namespace

TEST (RandomizationRule, ConstructorsFillTheRecord)
{
    // The ends are passed in reverse, and range puts them in order.
    const auto r = RandomizationRule::range (5, -2);
    EXPECT_EQ (r.min, -2);
    EXPECT_EQ (r.max, 5);
    EXPECT_EQ (r.power, 1);
    EXPECT_EQ (r.fixedProbability, 0);
    EXPECT_TRUE (r.allowedValues.empty());

    const auto f = RandomizationRule::fixed (3.5);
    EXPECT_EQ (f.min, 3.5);
    EXPECT_EQ (f.max, 3.5);

    // The list keeps its order and repeats, because repeats carry weight in a draw. The range
    // spans the smallest to the largest entry, here 2 to 9.
    const auto o = RandomizationRule::oneOf ({4, 2, 2, 9});
    EXPECT_EQ (o.allowedValues, (std::vector<double>{4, 2, 2, 9}));
    EXPECT_EQ (o.min, 2);
    EXPECT_EQ (o.max, 9);

    const auto empty = RandomizationRule::oneOf ({});
    EXPECT_EQ (empty.min, 0);
    EXPECT_EQ (empty.max, 1);

    // A probability of 1.7 is cut to 1, and -0.5 further down is raised to 0.
    const auto c = RandomizationRule::chance (1.7);
    EXPECT_EQ (c.min, 0);
    EXPECT_EQ (c.max, 0);
    EXPECT_EQ (c.fixedValue, 1);
    EXPECT_EQ (c.fixedProbability, 1);
    EXPECT_TRUE (c.isValid()) << "a switch keeps its fixed value 1 outside its range 0..0";

    const auto w = qs::withFixedValue (RandomizationRule::range (0, 25), 0, -0.5);
    EXPECT_EQ (w.fixedValue, 0);
    EXPECT_EQ (w.fixedProbability, 0);
    EXPECT_EQ (w.max, 25);
}

TEST (RandomizationRule, ValidationRejectsBrokenRules)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* what;
        RandomizationRule rule;
        bool valid;
    };

    // Starts from a valid rule and changes one field, so a rejected case can be blamed on that
    // field alone.
    auto with = [] (auto change)
    {
        RandomizationRule r = RandomizationRule::range (0, 10);
        change (r);
        return r;
    };

    const Case cases[] = {
        {"plain range", RandomizationRule::range (0, 10), true},
        {"max below min", with ([] (auto& r) { r.max = -1; }), false},
        {"power zero", with ([] (auto& r) { r.power = 0; }), false},
        {"negative power", with ([] (auto& r) { r.power = -1; }), false},
        {"probability above one", with ([] (auto& r) { r.fixedProbability = 1.5; }), false},
        {"negative probability", with ([] (auto& r) { r.fixedProbability = -0.1; }), false},
        {"allowed value outside",
         with (
             [] (auto& r) {
                 r.allowedValues = {2, 11};
             }),
         false},
        {"allowed value inside",
         with (
             [] (auto& r) {
                 // Both ends of the range count as inside.
                 r.allowedValues = {0, 10};
             }),
         true},
        {"allowed NaN", with ([&] (auto& r) { r.allowedValues = {nan}; }), false},
        {"infinite max", with ([&] (auto& r) { r.max = inf; }), false},
        {"NaN min", with ([&] (auto& r) { r.min = nan; }), false},
        {"NaN power", with ([&] (auto& r) { r.power = nan; }), false},
        {"infinite fixed value", with ([&] (auto& r) { r.fixedValue = inf; }), false},
        {"fixed value outside range", with ([] (auto& r) { r.fixedValue = 99; }), true},
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.rule.isValid(), c.valid) << c.what;
}

TEST (RandomizationRule, CertainFixedValueTakesOneStepPerDraw)
{
    auto rule = qs::withFixedValue (RandomizationRule::range (0, 10), 7, 1);
    juce::Random random (testSeed);
    // At probability 1 the chance step settles the result, and no second step is taken for the
    // range.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (rule.draw (random), 7);
    EXPECT_EQ (stepsTaken (random, testSeed), 5);

    juce::Random ints (testSeed);
    EXPECT_EQ (rule.drawInteger (ints), 7);
    EXPECT_EQ (stepsTaken (ints, testSeed), 1);
}

TEST (RandomizationRule, DrawFollowsTheCurveOfItsRange)
{
    const auto u = uniformAt (0);

    juce::Random a (testSeed);
    EXPECT_DOUBLE_EQ (RandomizationRule::range (2, 24).draw (a), 2 + 22 * u);
    EXPECT_EQ (stepsTaken (a, testSeed), 1) << "no chance draw without a fixed probability";

    auto curvedRule = RandomizationRule::range (2, 24);
    // A power above 1 pulls values towards the minimum: u = 0.25 gives 0.125 and so 4.75, where
    // the straight line gives 7.5.
    curvedRule.power = 1.5;
    juce::Random b (testSeed);
    EXPECT_DOUBLE_EQ (curvedRule.draw (b), 2 + 22 * std::pow (u, 1.5));

    // A range of zero width still uses up a step, so the stream moves on as it does for a wider
    // range.
    juce::Random c (testSeed);
    EXPECT_EQ (RandomizationRule::fixed (5).draw (c), 5);
    EXPECT_EQ (stepsTaken (c, testSeed), 1) << "draw always takes its second step";
}

TEST (RandomizationRule, DrawWithAMappingCurvesTheTravel)
{
    RandomizationRule::ValueMapping mapping;
    mapping.toProportion = [] (double v) { return std::sqrt (v / 100.0); };
    mapping.fromProportion = [] (double p) { return 100.0 * p * p; };

    const auto u = uniformAt (0);
    juce::Random random (testSeed);
    // The ends 4 and 64 sit at proportions 0.2 and 0.8. With u = 0.5 the proportion is 0.5 and the
    // value 25, while an unmapped draw would give 34.
    const auto a = std::sqrt (0.04);
    const auto b = std::sqrt (0.64);
    EXPECT_NEAR (RandomizationRule::range (4, 64).draw (random, mapping),
                 100.0 * std::pow (a + (b - a) * u, 2), 1e-9);

    RandomizationRule::ValueMapping half;
    half.toProportion = mapping.toProportion;
    juce::Random plain (testSeed);
    EXPECT_DOUBLE_EQ (RandomizationRule::range (4, 64).draw (plain, half), 4 + 60 * u)
        << "a mapping with one function counts as none";
}

TEST (RandomizationRule, AllowedValuesSplitTheUnsignedRangeEvenly)
{
    const auto rule = RandomizationRule::oneOf ({1, 2, 4});
    std::map<double, int> seen;
    juce::Random random (testSeed);
    for (int i = 0; i < 3000; ++i)
    {
        // Copies the current state to look at the next bits without moving random, so it must come
        // before the draw.
        juce::Random probe (random.getSeed());
        const auto bits = (juce::uint32)probe.nextInt();
        // Multiplying by the count and keeping the upper 32 bits gives an index from 0 to 2: bits
        // 0x80000000 give 1, the value 2. The unsigned cast places negative integers in the upper
        // half, and 64 bits keep the product from overflowing.
        const auto expected = rule.allowedValues[(size_t)(((juce::uint64)bits * 3) >> 32)];
        const auto value = rule.draw (random);
        ASSERT_EQ (value, expected);
        ++seen[value];
    }
    // One third of 3000 is 1000; 120 is between four and five standard deviations.
    for (double v : {1.0, 2.0, 4.0})
        EXPECT_NEAR (seen[v], 1000, 120) << v;

    juce::Random ints (testSeed);
    for (int i = 0; i < 50; ++i)
    {
        const auto n = rule.drawInteger (ints);
        EXPECT_TRUE (n == 1 || n == 2 || n == 4) << n;
    }
}

TEST (RandomizationRule, DuplicatedAllowedValueDoublesItsChance)
{
    // Two of the three equally likely slots hold 2, hence 2/3.
    const auto rule = RandomizationRule::oneOf ({2, 2, 3});
    juce::Random random (99);
    int twos = 0;
    constexpr int draws = 30000;
    for (int i = 0; i < draws; ++i)
        twos += rule.drawInteger (random) == 2 ? 1 : 0;
    EXPECT_NEAR ((double)twos / draws, 2.0 / 3.0, 0.015);
}

TEST (RandomizationRule, DrawIntegerHandlesRangesWithoutWholeNumbers)
{
    struct Case
    {
        double min, max;
        int expected;
    };
    // 2.5 gives 2, so a half is not simply rounded up.
    for (const auto& c : {Case{0.2, 0.8, 0}, Case{2.5, 2.5, 2}, Case{3.5, 3.6, 4}, Case{5, 5, 5}})
    {
        juce::Random random (testSeed);
        auto rule = RandomizationRule::range (c.min, c.max);
        EXPECT_EQ (rule.drawInteger (random), c.expected) << c.min << ".." << c.max;
        // For 0.2..0.8 the ceiling 1 exceeds the floor 0: no whole number to choose, so the
        // generator is not touched. 5..5 holds one and takes its step.
        const bool hasWholeNumber = std::ceil (c.min) <= std::floor (c.max);
        EXPECT_EQ (stepsTaken (random, testSeed), hasWholeNumber ? 1 : 0);
    }
}

TEST (RandomizationRule, DrawIntegerSplitsASwitchAtTheCurve)
{
    for (double power : {1.0, 2.0})
    {
        // The switch flips where u to the given power reaches 0.5. With power 2 that is u = 0.707,
        // so u = 0.6 gives 0, although it gives 1 with power 1.
        const auto threshold = power == 1.0 ? 0.5 : std::sqrt (0.5);
        auto rule = RandomizationRule::range (0, 1);
        rule.power = power;
        for (bool below : {true, false})
        {
            const auto seed = seedWithFirstDraw (below, threshold);
            juce::Random random (seed);
            EXPECT_EQ (rule.drawInteger (random), below ? 0 : 1) << "power " << power;
        }
    }
}

TEST (RandomizationRule, ChanceSwitchDrawsOnWithItsProbability)
{
    // The range is 0..0 and the fixed value 1, so the probability alone decides between off and
    // on.
    const auto rule = RandomizationRule::chance (0.3);
    juce::Random random (7);
    int ons = 0;
    constexpr int draws = 20000;
    for (int i = 0; i < draws; ++i)
    {
        const auto v = rule.drawInteger (random);
        // Values other than 0 and 1 would spoil the sum, which serves as the count of ons.
        ASSERT_TRUE (v == 0 || v == 1);
        ons += v;
    }
    EXPECT_NEAR ((double)ons / draws, 0.3, 0.015);
}
