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
} // namespace qs::dsp
