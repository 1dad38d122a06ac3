#pragma once

#include <cstdint>
#include <cstring>

namespace qs::dsp
{
// 1 / sqrt(x) by the integer-bit estimate refined by one Newton step (about 0.2 % off).
inline float fastInverseSqrt (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    bits = 1597463007u - (bits >> 1);
    float y;
    std::memcpy (&y, &bits, sizeof y);
    return y * (1.5f - 0.5f * x * y * y);
}
} // namespace qs::dsp
