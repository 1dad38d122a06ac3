#include "core/SampleGuards.h"

namespace qs::dsp
{
// Runs on every metered or guarded block; where the loader picks clones, one in wider vectors.
// ThreadSanitizer cannot start with a clone resolver, which runs before it is set up.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) &&                   \
    !defined(__SANITIZE_THREAD__)
__attribute__ ((target_clones ("avx2", "default")))
#endif
std::int32_t
largestMagnitudeBits (const float* samples, int numSamples) noexcept
{
    std::int32_t largest = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        std::int32_t bits;
        std::memcpy (&bits, samples + i, sizeof bits);
        bits &= 0x7fffffff;
        largest = bits > largest ? bits : largest;
    }
    return largest;
}
} // namespace qs::dsp
