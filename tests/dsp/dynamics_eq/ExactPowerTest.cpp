#include <gtest/gtest.h>

#include "dsp/dynamics_eq/ExactPower.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

using qs::dsp::exactPowerIsVectorised;
using qs::dsp::exactPowerOfEach;

namespace
{
float fromBits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

std::uint32_t bitsOf (float f)
{
    std::uint32_t bits;
    std::memcpy (&bits, &f, sizeof bits);
    return bits;
}
} // namespace

TEST (ExactPower, VectorFormIsUsedWhereTheProcessorHasIt)
{
#if defined(__GLIBC__) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
    {
        EXPECT_TRUE (exactPowerIsVectorised());
    }
#endif
}

TEST (ExactPower, EveryResultIsStdPowBitForBit)
{
    const bool vectorised = exactPowerIsVectorised();
    // Bases from +0 through 1 in a fine stride of bit patterns (normal and subnormal, and those
    // whose power underflows), then the cases the library treats apart.
    std::vector<float> bases;
    for (std::uint32_t bits = 0; bits <= 0x3f800000u; bits += 251u)
        bases.push_back (fromBits (bits));
    for (const float special :
         {0.0f, -0.0f, 1.0f, 1.5f, 3.0e38f, -0.5f, INFINITY, NAN, 1.0e-45f, 1.17549435e-38f})
        bases.push_back (special);
    // Powers near the underflow boundaries at exponent 10: 2^-14.9 to 2^-15.1.
    for (int i = 0; i < 4000; ++i)
        bases.push_back (std::exp2 (-14.9f - 0.2f * (float)i / 4000.0f));

    std::vector<float> out (bases.size());
    // Once as the tests run, once with denormals flushed as on the audio thread.
    for (const bool flushDenormals : {false, true})
    {
        std::optional<juce::ScopedNoDenormals> noDenormals;
        if (flushDenormals)
            noDenormals.emplace();
        for (const float exponent : {1.0f, 1.5f, 2.5f, 3.0f, 10.0f, 37.3f, 100.0f, 0.0f, NAN})
        {
            exactPowerOfEach (bases.data(), exponent, out.data(), (int)bases.size(), vectorised);
            int mismatches = 0;
            for (size_t i = 0; i < bases.size() && mismatches < 5; ++i)
            {
                const float expected = std::pow (bases[i], exponent);
                if (bitsOf (expected) != bitsOf (out[i]))
                {
                    ++mismatches;
                    ADD_FAILURE() << "pow (" << bases[i] << ", " << exponent << "): " << out[i]
                                  << " instead of " << expected
                                  << (flushDenormals ? " (denormals flushed)" : "");
                }
            }
        }
    }
}
