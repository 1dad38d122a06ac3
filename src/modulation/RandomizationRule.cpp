/*
 * Builds randomisation rules and draws values from them. A draw first spends a generator step on
 * the chance of the fixed value, if there is one; a miss spends one more on a listed value or a
 * point in the range, so the number of steps depends on the rule. The draws do not call isValid
 * themselves.
 */
#include "modulation/RandomizationRule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qs
{
namespace
{
double limitProbability (double p)
{
    // NaN and infinities pass through unclamped so that isValid can reject them.
    return std::isfinite (p) ? std::clamp (p, 0.0, 1.0) : p;
}

// Whole numbers beyond the int range are held at its ends rather than overflowing.
int toInt (double wholeNumber)
{
    constexpr auto lowest = (double)std::numeric_limits<int>::min();
    constexpr auto highest = (double)std::numeric_limits<int>::max();
    return (int)std::clamp (wholeNumber, lowest, highest);
}

int roundHalfToEven (double x)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return toInt (std::nearbyint (x));
}

// One step of the generator, as the raw unsigned 32 bits and as u in [0, 1).
struct Draw
{
    juce::uint32 bits;
    double u;
};

Draw nextDraw (juce::Random& random)
{
    const auto bits = (juce::uint32)random.nextInt();
    return {bits, bits / 4294967296.0};
}

size_t pickIndex (juce::uint32 bits, size_t count)
{
    // Multiply and shift scales the bits to 0..count - 1: half of the 32-bit range with three
    // entries gives 1.
    return (size_t)(((juce::uint64)bits * (juce::uint64)count) >> 32);
}

double curve (double u, double power)
{
    return power == 1.0 ? u : std::pow (u, power);
}
} // namespace

RandomizationRule RandomizationRule::range (double a, double b)
{
    RandomizationRule rule;
    rule.min = std::min (a, b);
    rule.max = std::max (a, b);
    return rule;
}

RandomizationRule RandomizationRule::fixed (double value)
{
    RandomizationRule rule;
    rule.min = value;
    rule.max = value;
    return rule;
}

RandomizationRule RandomizationRule::oneOf (const std::vector<double>& values)
{
    RandomizationRule rule;
    rule.allowedValues = values;
    if (!values.empty())
    {
        const auto [lo, hi] = std::minmax_element (values.begin(), values.end());
        rule.min = *lo;
        rule.max = *hi;
    }
    return rule;
}

RandomizationRule RandomizationRule::chance (double probability)
{
    // With both ends at 0, a miss draws 0 and a hit draws 1.
    RandomizationRule rule;
    rule.min = 0.0;
    rule.max = 0.0;
    rule.fixedValue = 1.0;
    rule.fixedProbability = limitProbability (probability);
    return rule;
}

RandomizationRule withFixedValue (RandomizationRule rule, double value, double probability)
{
    rule.fixedValue = value;
    rule.fixedProbability = limitProbability (probability);
    return rule;
}

bool RandomizationRule::isValid() const
{
    for (auto v : allowedValues)
        if (!std::isfinite (v) || v < min || v > max)
            return false;

    if (!(std::isfinite (min) && std::isfinite (max) && std::isfinite (power) && std::isfinite (fixedValue) &&
          std::isfinite (fixedProbability)))
        return false;

    return max >= min && power > 0.0 && fixedProbability >= 0.0 && fixedProbability <= 1.0;
}

double RandomizationRule::draw (juce::Random& random, const ValueMapping& mapping) const
{
    // u stays below 1, so a probability of 1 always hits.
    if (fixedProbability > 0.0 && fixedProbability > nextDraw (random).u)
        return fixedValue;

    const auto d = nextDraw (random);

    if (!allowedValues.empty())
        return allowedValues[pickIndex (d.bits, allowedValues.size())];

    const auto base = curve (d.u, power);

    if (mapping.toProportion && mapping.fromProportion)
    {
        const auto a = mapping.toProportion (min);
        const auto b = mapping.toProportion (max);
        return mapping.fromProportion (a + (b - a) * base);
    }

    return min + (max - min) * base;
}

int RandomizationRule::drawInteger (juce::Random& random) const
{
    if (fixedProbability > 0.0 && fixedProbability > nextDraw (random).u)
        return roundHalfToEven (fixedValue);

    if (!allowedValues.empty())
        return roundHalfToEven (allowedValues[pickIndex (nextDraw (random).bits, allowedValues.size())]);

    // Only whole numbers inside the range count: 0.5 to 3.2 gives 1 to 3. A range of 1.2 to 1.8
    // holds none and falls back to min rounded, here 1.
    const auto lo = toInt (std::ceil (min));
    const auto hi = toInt (std::floor (max));

    if (hi < lo)
        return roundHalfToEven (min);

    const auto base = curve (nextDraw (random).u, power);
    // 64 bits, as the distance between the int limits overflows an int.
    const auto span = (juce::int64)hi - lo;
    // With lo 1, hi 3 and base 0.5, k is 1 and the result 2. The limit below covers a base that
    // pow rounds up to 1.
    const auto k = (juce::int64) ((double)(span + 1) * base);
    return (int)(lo + std::min (k, span));
}
} // namespace qs
