#pragma once

#include <cstdint>
#include <cstring>

namespace qs::dsp
{
// Infinite or NaN, recognised by the exponent bits (all ones); unaffected by fast-math flags.
inline bool isNonFinite (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return (bits & 0x7f800000u) == 0x7f800000u;
}

// Replaces infinite and NaN samples by 0; true when there was one.
inline bool zeroNonFinite (float* samples, int numSamples) noexcept
{
    bool found = false;
    for (int i = 0; i < numSamples; ++i)
    {
        if (isNonFinite (samples[i]))
        {
            samples[i] = 0.0f;
            found = true;
        }
    }
    return found;
}
} // namespace qs::dsp
