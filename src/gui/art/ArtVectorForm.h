#pragma once

// The art's pixel loops have AVX2 forms where GCC builds for x86-64 Linux; whether the machine runs
// them is asked once. The C++ library's configuration names the C library, whatever was included
// before this header.
#include <cstddef>

#if defined(__GLIBC__) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QS_ART_VECTOR 1
#include <immintrin.h>
#endif

namespace qs::gui
{
// Whether this machine runs the art's AVX2 forms.
inline bool artVectorFormRuns() noexcept
{
#if QS_ART_VECTOR
    static const bool available = __builtin_cpu_supports ("avx2");
    return available;
#else
    return false;
#endif
}
} // namespace qs::gui
