#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace qs
{
// How one parameter is drawn when it is randomised: a range with a curve, a chance of one fixed
// value, or a short list of allowed values. Numbers are in the parameter's own units.
struct RandomizationRule
{
    // Optional mapping between a control's values and its 0..1 travel; with both set, the curve
    // acts on the travel between the positions of min and max.
    struct ValueMapping
    {
        std::function<double (double)> toProportion;
        std::function<double (double)> fromProportion;
    };

    double min = 0.0;
    double max = 1.0;
    double power = 1.0;
    double fixedProbability = 0.0;
    double fixedValue = 0.0;
    std::vector<double> allowedValues;

    static RandomizationRule range (double a, double b);
    static RandomizationRule fixed (double value);
    static RandomizationRule oneOf (const std::vector<double>& values);
    static RandomizationRule chance (double probability);

    bool isValid() const;

    double draw (juce::Random& random, const ValueMapping& mapping = {}) const;
    int drawInteger (juce::Random& random) const;
};

// A copy of the rule that takes the value with the given chance (limited to 0..1).
RandomizationRule withFixedValue (RandomizationRule rule, double value, double probability);
} // namespace qs
