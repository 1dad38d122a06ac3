#pragma once

#include <vector>

namespace qs::dsp
{
// A memoryless shaping function sampled over [-range, range] with its running integral, read
// plainly (linear interpolation) or with first-order antiderivative anti-aliasing: the mean of the
// function over the segment the signal travelled since the previous sample.
class ShaperLookupTable
{
public:
    // The caller's memory of the previous input; process only reads it.
    struct State
    {
        double previousInput = 0.0;
        bool hasPrevious = false;
    };

    // Sizes the table (allocates): count intervals, count + 1 values, all 0. Then write `values`
    // and call finalize.
    void configure (double newRange, int newCount);
    // Builds the integral and the rough fraction from `values`.
    void finalize();

    double lookup (double x) const noexcept;
    // Mean of the interpolant over [a, b], both inside the range.
    double mean (double a, double b) const noexcept;
    // Mean over [a, b] for any a and b; the function is held constant beyond the ends.
    double extendedMean (double a, double b) const noexcept;
    double process (bool antiAliasing, const State& state, double x) const noexcept;

    double getRange() const noexcept { return range; }
    int getCount() const noexcept { return count; }
    double getStep() const noexcept { return step; }
    // Share of odd points that leave the line through their neighbours by more than the threshold.
    double getRoughFraction() const noexcept { return roughFraction; }

    std::vector<double> values;

private:
    int cellOf (double v) const noexcept;
    double interpolate (int cell, double v) const noexcept;

    double range = 0.0;
    int count = 0;
    double step = 0.0;
    double inverseStep = 0.0;
    double roughFraction = 0.0;
    double roughThreshold = 0.0001;
    std::vector<double> integral;
};
} // namespace qs::dsp
