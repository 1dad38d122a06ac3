/*
 * Samples a function at evenly spaced points and reads it back by linear interpolation or as an
 * average over an interval. The owner calls configure, fills the values and then calls finalize,
 * which builds the running integral that the averages depend on. With anti-aliasing, process
 * averages between the previous and current input through extendedMean, which hands the part
 * inside the range to mean. An unconfigured table returns 0.
 */
#include "dsp/dynamics_eq/ShaperLookupTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qs::dsp
{
void ShaperLookupTable::configure (double newRange, int newCount)
{
    range = newRange;
    count = newCount;
    roughFraction = 0.0;
    // A range of 1 with 4 intervals gives a step of 0.5 and points at -1, -0.5, 0, 0.5 and 1.
    step = count > 0 ? (range + range) / count : 0.0;
    inverseStep = step > 0.0 ? 1.0 / step : 0.0;
    const auto size = (size_t)std::max (0, count + 1);
    values.assign (size, 0.0);
    integral.assign (size, 0.0);
}

void ShaperLookupTable::finalize()
{
    if (count <= 0)
        return;
    integral[0] = 0.0;
    // Trapezoids are exact for the straight lines that interpolate draws, so the integral and the
    // lookup describe the same curve.
    for (int i = 1; i <= count; ++i)
        integral[(size_t)i] =
            integral[(size_t)i - 1] + (values[(size_t)i - 1] + values[(size_t)i]) * (step * 0.5);

    roughFraction = 0.0;
    if (count > 1)
    {
        int rough = 0, total = 0;
        for (int i = 1; i < count; i += 2)
        {
            // Neighbours of 0 around a point of 0.1 give 0.1 * 0.25 = 0.025, which counts as
            // rough. Stopping below count keeps the right neighbour inside the table.
            const double d =
                std::abs (values[(size_t)i] - (values[(size_t)i - 1] + values[(size_t)i + 1]) * 0.5) * 0.25;
            rough += d > roughThreshold ? 1 : 0;
            ++total;
        }
        roughFraction = (double)rough / (double)total;
    }
}

int ShaperLookupTable::cellOf (double v) const noexcept
{
    const double position = (range + v) * inverseStep;
    // The negated test also sends NaN to cell 0, before a cast to int that would be undefined for
    // it.
    if (!(position >= 0.0))
        return 0;
    // The right end belongs to the last cell, because interpolate also reads the value after the
    // cell.
    if (position >= (double)(count - 1))
        return count - 1;
    return (int)position;
}

double ShaperLookupTable::interpolate (int cell, double v) const noexcept
{
    const double v0 = values[(size_t)cell];
    const double v1 = values[(size_t)cell + 1];
    return v0 + (v1 - v0) * ((v - (cell * step - range)) * inverseStep);
}

double ShaperLookupTable::lookup (double x) const noexcept
{
    if (count <= 0)
        return 0.0;
    x = std::clamp (x, -range, range);
    return interpolate (cellOf (x), x);
}

double ShaperLookupTable::mean (double a, double b) const noexcept
{
    if (count <= 0)
        return 0.0;
    if (a > b)
        std::swap (a, b);
    const int ja = cellOf (a), jb = cellOf (b);
    // Over a straight line the mean is the value at the midpoint. This also covers a == b, so the
    // division below never meets an empty interval.
    if (ja == jb)
        return interpolate (ja, (a + b) * 0.5);

    const double xa1 = (ja + 1) * step - range;
    const double xb = jb * step - range;
    // Partial first cell, whole cells from the integral, partial last cell. For the function |x|
    // with step 0.5, the interval from -0.25 to 0.75 gives 0.03125 + 0.125 + 0.15625 = 0.3125.
    const double head = (interpolate (ja, a) + values[(size_t)ja + 1]) * (xa1 - a) * 0.5;
    const double middle = integral[(size_t)jb] - integral[(size_t)ja + 1];
    const double tail = (values[(size_t)jb] + interpolate (jb, b)) * (b - xb) * 0.5;
    return (head + middle + tail) / (b - a);
}

double ShaperLookupTable::extendedMean (double a, double b) const noexcept
{
    if (count <= 0)
        return 0.0;
    if (a > b)
        std::swap (a, b);
    if (a >= -range && b <= range)
        return mean (a, b);
    // Equal inputs beyond the range leave no length to divide by, so the held end value is
    // returned.
    if (!(b - a > 0.0))
        return lookup (a);

    double sum = 0.0;
    // Taking the nearer of the two limits handles an interval that lies wholly beyond one end; hi
    // > lo then fails and only the end value counts.
    if (a < -range)
        sum += (std::min (-range, b) - a) * values.front();
    if (b > range)
        sum += (b - std::max (range, a)) * values.back();
    const double lo = std::max (a, -range), hi = std::min (b, range);
    if (hi > lo)
        sum += mean (lo, hi) * (hi - lo);
    return sum / (b - a);
}

// The caller must store x as the previous input after each call, since the state is const here.
double ShaperLookupTable::process (bool antiAliasing, const State& state, double x) const noexcept
{
    if (!antiAliasing || !state.hasPrevious)
        return lookup (x);
    if (count <= 0)
        return 0.0;
    return extendedMean (x, state.previousInput);
}
} // namespace qs::dsp
