#pragma once

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
// A linear ramp towards a target over a fixed number of steps (a length of 0 jumps). A new
// target equal to the present one within single-precision tolerance is ignored.
class LinearRamp
{
public:
    void setLength (int steps) noexcept { length = std::max (0, steps); }
    int getLength() const noexcept { return length; }

    // Current and target both, no ramp.
    void snapTo (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    void setTarget (float value) noexcept
    {
        const float tolerance =
            std::max (1.1754944e-38f, 1.1920929e-7f * std::max (std::abs (value), std::abs (target)));
        if (std::abs (value - target) <= tolerance)
            return;
        target = value;
        if (length > 0)
        {
            remaining = length;
            step = (target - current) / (float)length;
        }
        else
        {
            current = target;
            remaining = 0;
        }
    }

    float getNextValue() noexcept
    {
        if (remaining <= 0)
            return target;
        if (--remaining == 0)
            current = target;
        else
            current += step;
        return current;
    }

    bool isRamping() const noexcept { return remaining > 0; }
    float getTarget() const noexcept { return target; }
    float getCurrent() const noexcept { return current; }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = 0, length = 0;
};
} // namespace qs::dsp
