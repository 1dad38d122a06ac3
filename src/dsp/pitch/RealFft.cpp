/*
 * Turns N real samples into N / 2 complex bins and back through a complex transform of half the
 * size: even samples become real parts, odd samples imaginary parts, and a last stage separates
 * their two spectra. Forward runs fill a from the samples, transform a into b and form the
 * spectrum from b; inverse runs go the other way. Because the steps hand on their state in a and
 * b, one transform must finish before another starts on the same object.
 */
#include "dsp/pitch/RealFft.h"

#include <cmath>

namespace qs::dsp
{
namespace
{
constexpr double pi = 3.141592653589793;
using Complex = std::complex<float>;
} // namespace

void RealFftBase::setSizeWithTwiddleOffset (int n, double offset)
{
    size = n >= 2 ? n : 0;
    half = size / 2;
    complex.setSize (half);
    aRe.assign ((size_t)half, 0.0f);
    aIm.assign ((size_t)half, 0.0f);
    bRe.assign ((size_t)half, 0.0f);
    bIm.assign ((size_t)half, 0.0f);
    // Bins are handled in pairs from both ends, so k goes no further than N / 4, inclusive.
    const auto count = size > 0 ? (size_t)(size / 4 + 1) : 0;
    twiddleRe.assign (count, 0.0f);
    twiddleIm.assign (count, 0.0f);
    for (size_t k = 0; k < count; ++k)
    {
        // The extra quarter turn puts a factor -i into the twiddle, which cancels the i that the
        // odd samples carry as imaginary parts.
        const double angle = -2.0 * pi * ((double)k + offset) / (double)size - 0.5 * pi;
        twiddleRe[k] = (float)std::cos (angle);
        twiddleIm[k] = (float)std::sin (angle);
    }
}

void RealFftBase::runComplexForwardStep (int planStep) noexcept
{
    complex.forwardStep (planStep, aRe.data(), aIm.data(), bRe.data(), bIm.data());
}

void RealFftBase::runComplexInverseStep (int planStep) noexcept
{
    complex.inverseStep (planStep, bRe.data(), bIm.data(), aRe.data(), aIm.data());
}

//==============================================================================
void PackedRealFft::forward (const float* time, Complex* spectrum) noexcept
{
    for (int s = 0; s < getStepCount(); ++s)
        forwardStep (s, time, spectrum);
}

void PackedRealFft::inverse (const Complex* spectrum, float* time) noexcept
{
    for (int s = 0; s < getStepCount(); ++s)
        inverseStep (s, spectrum, time);
}

void PackedRealFft::forwardStep (int step, const float* time, Complex* spectrum) noexcept
{
    if (step == 0)
    {
        for (int j = 0; j < half; ++j)
        {
            aRe[(size_t)j] = time[2 * j];
            aIm[(size_t)j] = time[2 * j + 1];
        }
        return;
    }
    // Steps between the first and the last belong to the complex plan, whose own numbering starts
    // at 0.
    if (step < getStepCount() - 1)
    {
        runComplexForwardStep (step - 1);
        return;
    }
    const int M = half;
    // Bin 0 of b holds the sum of the even samples and the sum of the odd ones. With an unscaled
    // complex transform, 1, 2, 3, 4 gives 4 and 6, so DC is 10 and Nyquist -2.
    spectrum[0] = {bRe[0] + bIm[0], bRe[0] - bIm[0]};
    for (int k = 1; k <= M / 2; ++k)
    {
        const Complex z (bRe[(size_t)k], bIm[(size_t)k]);
        const Complex zc (bRe[(size_t)(M - k)], -bIm[(size_t)(M - k)]);
        // e is the even samples' spectrum and d is i times the odd samples'. At k = M / 2 both
        // writes reach the same bin with the same value, but for rounding.
        const Complex e = (z + zc) * 0.5f, d = (z - zc) * 0.5f;
        const Complex t (twiddleRe[(size_t)k], twiddleIm[(size_t)k]);
        spectrum[k] = e + t * d;
        spectrum[M - k] = std::conj (e - t * d);
    }
}

void PackedRealFft::inverseStep (int step, const Complex* spectrum, float* time) noexcept
{
    const int M = half;
    if (step == 0)
    {
        bRe[0] = spectrum[0].real() + spectrum[0].imag();
        bIm[0] = spectrum[0].real() - spectrum[0].imag();
        for (int k = 1; k <= M / 2; ++k)
        {
            const Complex x = spectrum[k], xc = std::conj (spectrum[M - k]);
            // The halves of the forward stage are left out, so b holds twice the forward's values
            // and the round trip is scaled up accordingly.
            const Complex s = x + xc, d = x - xc;
            const Complex tc (twiddleRe[(size_t)k], -twiddleIm[(size_t)k]);
            const Complex lower = s + tc * d, upper = std::conj (s - tc * d);
            bRe[(size_t)k] = lower.real();
            bIm[(size_t)k] = lower.imag();
            bRe[(size_t)(M - k)] = upper.real();
            bIm[(size_t)(M - k)] = upper.imag();
        }
        return;
    }
    if (step < getStepCount() - 1)
    {
        runComplexInverseStep (step - 1);
        return;
    }
    for (int j = 0; j < M; ++j)
    {
        time[2 * j] = aRe[(size_t)j];
        time[2 * j + 1] = aIm[(size_t)j];
    }
}

//==============================================================================
void HalfBinRealFft::setSize (int n)
{
    setSizeWithTwiddleOffset (n, 0.5);
    rotationRe.assign ((size_t)half, 0.0f);
    rotationIm.assign ((size_t)half, 0.0f);
    for (int m = 0; m < half; ++m)
    {
        // A shift by half a bin multiplies sample n by exp (-pi i n / N); for the even sample n =
        // 2 m that is this rotation, and the half-bin twiddles carry what the odd sample needs
        // beyond it.
        const double angle = -2.0 * pi * (double)m / (double)size;
        rotationRe[(size_t)m] = (float)std::cos (angle);
        rotationIm[(size_t)m] = (float)std::sin (angle);
    }
}

void HalfBinRealFft::forward (const float* time, Complex* spectrum) noexcept
{
    for (int s = 0; s < getStepCount(); ++s)
        forwardStep (s, time, spectrum);
}

void HalfBinRealFft::inverse (const Complex* spectrum, float* time) noexcept
{
    for (int s = 0; s < getStepCount(); ++s)
        inverseStep (s, spectrum, time);
}

void HalfBinRealFft::forwardStep (int step, const float* time, Complex* spectrum) noexcept
{
    const int M = half;
    if (step == 0)
    {
        for (int j = 0; j < M; ++j)
        {
            const float xr = time[2 * j], xi = time[2 * j + 1];
            const float rr = rotationRe[(size_t)j], ri = rotationIm[(size_t)j];
            aRe[(size_t)j] = xr * rr - xi * ri;
            aIm[(size_t)j] = xr * ri + xi * rr;
        }
        return;
    }
    if (step < getStepCount() - 1)
    {
        runComplexForwardStep (step - 1);
        return;
    }
    // Bin k pairs with bin M - 1 - k, so no bin has to be packed as DC is in the other transform.
    // For even M the middle pair is computed twice, at k = M / 2 - 1 and k = M / 2, from the same
    // b; k < M keeps the loop empty at size 0.
    for (int k = 0; k <= M / 2 && k < M; ++k)
    {
        const int p = M - 1 - k;
        const Complex z (bRe[(size_t)k], bIm[(size_t)k]);
        const Complex zc (bRe[(size_t)p], -bIm[(size_t)p]);
        const Complex e = (z + zc) * 0.5f, d = (z - zc) * 0.5f;
        const Complex u (twiddleRe[(size_t)k], twiddleIm[(size_t)k]);
        const Complex upper = std::conj (e - u * d);
        spectrum[k] = e + u * d;
        spectrum[p] = upper;
    }
}

void HalfBinRealFft::inverseStep (int step, const Complex* spectrum, float* time) noexcept
{
    const int M = half;
    if (step == 0)
    {
        for (int k = 0; k <= M / 2 && k < M; ++k)
        {
            const int p = M - 1 - k;
            const Complex x = spectrum[k], xc = std::conj (spectrum[p]);
            const Complex s = x + xc, d = x - xc;
            const Complex uc (twiddleRe[(size_t)k], -twiddleIm[(size_t)k]);
            const Complex lower = s + uc * d, upper = std::conj (s - uc * d);
            bRe[(size_t)k] = lower.real();
            bIm[(size_t)k] = lower.imag();
            bRe[(size_t)p] = upper.real();
            bIm[(size_t)p] = upper.imag();
        }
        return;
    }
    if (step < getStepCount() - 1)
    {
        runComplexInverseStep (step - 1);
        return;
    }
    for (int j = 0; j < M; ++j)
    {
        // conj (r) z
        const float zr = aRe[(size_t)j], zi = aIm[(size_t)j];
        const float rr = rotationRe[(size_t)j], ri = -rotationIm[(size_t)j];
        time[2 * j] = zr * rr - zi * ri;
        time[2 * j + 1] = zr * ri + zi * rr;
    }
}
} // namespace qs::dsp
