#pragma once

#include <array>
#include <cstddef>

namespace qs::core
{
// 12-bit pitch-class masks of the fifteen scales, relative to the key (bit n = n semitones up).
inline constexpr std::array<int, 15> scaleMasks{0xFFF, 0xAB5, 0x5AD, 0x9AD, 0x6AD, 0x5AB, 0xAD5, 0x6B5,
                                                0x56B, 0x295, 0x4A9, 0x4E9, 0x555, 0x001, 0x081};

// Any index outside 1..14 gives the chromatic mask.
inline int scaleMask (int scaleIndex) noexcept
{
    if (scaleIndex < 1 || scaleIndex >= (int)scaleMasks.size())
        return 0xFFF;
    return scaleMasks[(std::size_t)scaleIndex];
}
} // namespace qs::core
