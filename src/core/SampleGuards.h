#pragma once

#include <algorithm>
#include <bit>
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

// The bits of the largest |sample|, compared as integers: for magnitudes their order is the
// numbers' order, and at or above 0x7f800000 the block holds an infinite or NaN sample.
std::int32_t largestMagnitudeBits (const float* samples, int numSamples) noexcept;

// The largest |sample| of a and of b (either may be null; b equal to a counts once). Non-finite
// (isNonFinite) exactly when one of the samples is.
inline float largestMagnitude (const float* a, const float* b, int numSamples) noexcept
{
    std::int32_t bits = a != nullptr ? largestMagnitudeBits (a, numSamples) : 0;
    if (b != nullptr && b != a)
        bits = std::max (bits, largestMagnitudeBits (b, numSamples));
    return std::bit_cast<float> (bits);
}

// Replaces infinite and NaN samples by 0; true when there was one.
inline bool zeroNonFinite (float* samples, int numSamples) noexcept
{
    // A scan that vectorises first (the largest magnitude's bits reach the exponent's all-ones
    // only for a non-finite sample); the repair runs only when it finds something.
    if (largestMagnitudeBits (samples, numSamples) < 0x7f800000)
        return false;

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
