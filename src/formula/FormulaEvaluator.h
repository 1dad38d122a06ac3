/*
 * Defines the operation codes of the formula stack machine and the small number routines it is
 * built from: truth tests, 32-bit integer conversion, random numbers, value noise and list
 * picking. Apart from nextRandom, which updates the state passed to it, the inline functions only
 * compute from their arguments, so equal seeds and positions give equal noise.
 */
#pragma once

#include "formula/MathFormula.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qs::dsp::mathformula
{
// Operation codes of the stack machine.
enum OpCode : std::uint8_t
{
    opConstant = 0,
    opVariable = 1,
    opNegate = 2,
    opNot = 3,
    opAdd = 4,
    opSubtract = 5,
    opMultiply = 6,
    opDivide = 7,
    opModulo = 8,
    opPower = 9,
    opLess = 10,
    opLessEqual = 11,
    opGreater = 12,
    opGreaterEqual = 13,
    opEqual = 14,
    opNotEqual = 15,
    opAnd = 16,
    opOr = 17,
    opSelect = 18,
    // From here to opRint each code takes one operand; getOperandCount tests that range, so the
    // run must stay unbroken.
    opSin = 19,
    opCos = 20,
    opTri = 21,
    opSaw = 22,
    opSqr = 23,
    opAbs = 24,
    opFloor = 25,
    opCeil = 26,
    opRound = 27,
    opFrac = 28,
    opSign = 29,
    opExp = 30,
    opLog = 31,
    opSqrt = 32,
    opTanh = 33,
    opAsin = 34,
    opAcos = 35,
    opAtan = 36,
    opLog2 = 37,
    opTan = 38,
    opRint = 39,
    opMin = 40,
    opMax = 41,
    opClamp = 42,
    opRandom = 43,
    opNoise = 44,
    opBitAnd = 45,
    opBitOr = 46,
    opBitXor = 47,
    opShiftLeft = 48,
    opShiftRight = 49,
    opShiftRightLogical = 50,
    opBitNot = 51,
    opRemainder = 52,
    opPick = 53,
    opStore = 54,
    opLoad = 55,
    opDiscard = 56
};

// The result of every code that takes operands (a deepest); NaN for the codes evaluate handles itself.
double applyOperation (int code, double a, double b, double c) noexcept;

int getOperandCount (int code) noexcept;

inline bool isTrue (double v) noexcept
{
    return v != 0.0 && !std::isnan (v);
}

// ECMAScript ToInt32.
inline std::int32_t toInt32 (double v) noexcept
{
    if (!std::isfinite (v))
        return 0;
    constexpr double twoTo32 = 4294967296.0;
    // Wraps instead of saturating: 4294967301 becomes 5, and -1 becomes 4294967295, whose bits
    // read as -1 again.
    auto m = std::fmod (std::trunc (v), twoTo32);
    if (m < 0.0)
        m += twoTo32;
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (m));
}

inline std::uint32_t toShiftCount (double v) noexcept
{
    return static_cast<std::uint32_t> (toInt32 (v)) & 31u;
}

// xorshift32; a zero state starts from 0x9E3779B9.
inline double nextRandom (std::uint32_t& state) noexcept
{
    auto s = state != 0 ? state : 0x9E3779B9u;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    state = s;
    // s lies between 1 and 4294967295 here, so the result stays strictly between -1 and 1.
    return static_cast<double> (s) * (1.0 / 2147483648.0) - 1.0;
}

inline std::uint64_t splitMix (std::uint64_t v) noexcept
{
    auto z = v + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline std::uint64_t hashSeed (std::uint32_t seed) noexcept
{
    return seed == 0 ? 0 : splitMix (seed);
}

inline double hashToUnit (std::uint64_t h, std::int64_t n) noexcept
{
    return static_cast<double> (splitMix (h ^ static_cast<std::uint64_t> (n)) >> 11) *
               (1.0 / 4503599627370496.0) -
           1.0;
}

// Smooth noise through fixed values at the whole numbers. At x = 2.5 the weight is 0.25 * 2 = 0.5,
// which gives the mean of the values at 2 and 3; at x = 2 it is 0. The limit on x keeps the
// conversion to a 64-bit integer in range.
inline double valueNoise (double x, std::uint64_t h) noexcept
{
    if (!std::isfinite (x) || std::abs (x) > 1.0e15)
        return std::numeric_limits<double>::quiet_NaN();
    const auto fl = std::floor (x);
    const auto i = static_cast<std::int64_t> (fl);
    const auto f = x - fl;
    const auto u = hashToUnit (h, i);
    const auto w = hashToUnit (h, i + 1);
    return u + (w - u) * f * f * (3.0 - 2.0 * f);
}

// Picks value number floor(index) of n values, wrapping in both directions.
inline double pickFromList (const double* values, int n, double index) noexcept
{
    const auto j = std::isfinite (index) ? std::floor (index) : 0.0;
    // With n = 3, index -1 gives -1 + 3 = 2 and index 4.7 gives 4 - 3 = 1. The clamp below catches
    // rounding with huge indexes; n must be at least 1.
    auto k = std::trunc (j - std::floor (j / n) * n);
    k = k < 0.0 ? 0.0 : (k > n - 1 ? n - 1 : k);
    return values[static_cast<int> (k)];
}
} // namespace qs::dsp::mathformula
