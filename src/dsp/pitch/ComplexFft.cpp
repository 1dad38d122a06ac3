/*
 * Computes a complex Fourier transform by splitting the size into a power of two L and an odd rest
 * Q. For Q above 1 the plan gathers the input by stride into Q blocks, transforms each one,
 * rotates all but the first by twiddle factors and joins them with a Q-point butterfly. forward
 * and inverse run the whole plan; the step calls let a caller spread it over time, in order and
 * with the same arrays throughout. The blocks wait in shared work buffers between steps, so one
 * object can carry only one transform at a time.
 */
#include "dsp/pitch/ComplexFft.h"

#include <cmath>

namespace qs::dsp
{
namespace
{
constexpr double pi = 3.141592653589793;
}

void ComplexFft::setSize (int n)
{
    size = n > 0 ? n : 0;
    innerSize = 1;
    outerSize = size;
    plan.clear();
    // Has to return before the loop below: with outerSize 0 the test for an even number would hold
    // forever.
    if (size == 0)
    {
        inner.setSize (0);
        workRe.clear();
        workIm.clear();
        return;
    }
    // Moves every factor 2 into the inner size: 48 ends as 16 x 3, 1024 as 1024 x 1, 28 as 4 x 7.
    while (outerSize % 2 == 0)
    {
        innerSize *= 2;
        outerSize /= 2;
    }

    workRe.assign ((size_t)size, 0.0f);
    workIm.assign ((size_t)size, 0.0f);
    inner.setSize (innerSize);

    // Block 0 would have only factors of 1, so the table starts at block 1 and holds one row less
    // than there are blocks.
    const auto outerCount = (size_t)((outerSize - 1) * innerSize);
    outerRe.assign (outerCount, 0.0f);
    outerIm.assign (outerCount, 0.0f);
    for (int j = 1; j < outerSize; ++j)
        for (int i = 0; i < innerSize; ++i)
        {
            const double angle = -2.0 * pi * (double)i * (double)j / (double)size;
            const auto index = (size_t)(i + innerSize * (j - 1));
            outerRe[index] = (float)std::cos (angle);
            outerIm[index] = (float)std::sin (angle);
        }

    // The butterflies for 3 and 5 carry their constants in code; any other odd size above 1 needs
    // a table of roots and a scratch copy.
    const bool general = outerSize != 1 && outerSize != 3 && outerSize != 5;
    generalRe.assign (general ? (size_t)outerSize : 0, 0.0f);
    generalIm.assign (general ? (size_t)outerSize : 0, 0.0f);
    generalScratchRe.assign (general ? (size_t)outerSize : 0, 0.0f);
    generalScratchIm.assign (general ? (size_t)outerSize : 0, 0.0f);
    if (general)
        for (int j = 0; j < outerSize; ++j)
        {
            const double angle = -2.0 * pi * (double)j / (double)outerSize;
            generalRe[(size_t)j] = (float)std::cos (angle);
            generalIm[(size_t)j] = (float)std::sin (angle);
        }

    if (outerSize == 1)
    {
        // A pure power of two needs no regrouping, so its single step goes straight from input to
        // output and leaves the work buffers alone.
        plan.push_back ({StepKind::innerDirect, 0});
        return;
    }
    // The order is binding: the blocks read what gather stored, and twiddle and butterfly work in
    // place on what the blocks wrote. Size 12 (4 x 3) gives six steps: gather, three blocks at
    // offsets 0, 4 and 8, twiddle, butterfly.
    plan.push_back ({StepKind::gather, 0});
    plan.push_back ({StepKind::innerBlock, 0});
    for (int j = 1; j < outerSize; ++j)
        plan.push_back ({StepKind::innerBlock, j * innerSize});
    // The offset skips block 0, which matches the table's missing first row.
    plan.push_back ({StepKind::twiddle, innerSize});
    plan.push_back ({outerSize == 3   ? StepKind::butterfly3
                     : outerSize == 5 ? StepKind::butterfly5
                                      : StepKind::butterflyGeneral,
                     0});
}

void ComplexFft::forwardStep (int step, const float* inRe, const float* inIm, float* outRe,
                              float* outIm) noexcept
{
    runStep<false> (step, inRe, inIm, outRe, outIm);
}

void ComplexFft::inverseStep (int step, const float* inRe, const float* inIm, float* outRe,
                              float* outIm) noexcept
{
    runStep<true> (step, inRe, inIm, outRe, outIm);
}

void ComplexFft::forward (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    for (int s = 0; s < (int)plan.size(); ++s)
        runStep<false> (s, inRe, inIm, outRe, outIm);
}

void ComplexFft::inverse (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    for (int s = 0; s < (int)plan.size(); ++s)
        runStep<true> (s, inRe, inIm, outRe, outIm);
}

template <bool inverseDirection>
void ComplexFft::runStep (int step, const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    // The index is not checked; it has to lie between 0 and getStepCount() - 1.
    const auto& entry = plan[(size_t)step];
    const int L = innerSize, Q = outerSize;
    switch (entry.kind)
    {
    case StepKind::innerDirect:
        if (inverseDirection)
            inner.inverse (inRe, inIm, outRe, outIm);
        else
            inner.forward (inRe, inIm, outRe, outIm);
        break;
    case StepKind::gather:
        // block k holds every Q-th value from k on
        for (int k = 0; k < Q; ++k)
        {
            // With L = 4 and Q = 3, block 1 receives inputs 1, 4, 7 and 10.
            float* wr = workRe.data() + k * L;
            float* wi = workIm.data() + k * L;
            for (int i = 0; i < L; ++i)
            {
                wr[i] = inRe[Q * i + k];
                wi[i] = inIm[Q * i + k];
            }
        }
        break;
    case StepKind::innerBlock:
        if (inverseDirection)
            inner.inverse (workRe.data() + entry.offset, workIm.data() + entry.offset, outRe + entry.offset,
                           outIm + entry.offset);
        else
            inner.forward (workRe.data() + entry.offset, workIm.data() + entry.offset, outRe + entry.offset,
                           outIm + entry.offset);
        break;
    case StepKind::twiddle:
    {
        // The inverse uses the conjugate factors, so one table serves both directions with the
        // imaginary part negated.
        const float sign = inverseDirection ? -1.0f : 1.0f;
        float* re = outRe + entry.offset;
        float* im = outIm + entry.offset;
        const int count = (Q - 1) * L;
        for (int v = 0; v < count; ++v)
        {
            const float wr = outerRe[(size_t)v], wi = sign * outerIm[(size_t)v];
            const float xr = re[v], xi = im[v];
            re[v] = xr * wr - xi * wi;
            im[v] = xr * wi + xi * wr;
        }
        break;
    }
    case StepKind::butterfly3:
        butterfly3<inverseDirection> (outRe, outIm);
        break;
    case StepKind::butterfly5:
        butterfly5<inverseDirection> (outRe, outIm);
        break;
    case StepKind::butterflyGeneral:
        butterflyGeneral<inverseDirection> (outRe, outIm);
        break;
    }
}

template <bool inverseDirection> void ComplexFft::butterfly3 (float* re, float* im) noexcept
{
    const int L = innerSize;
    // The sine of 120 degrees; its sign alone turns the forward butterfly into the inverse one.
    const float s = (inverseDirection ? -1.0f : 1.0f) * (float)std::sqrt (0.75);
    float *r0 = re, *r1 = re + L, *r2 = re + 2 * L;
    float *i0 = im, *i1 = im + L, *i2 = im + 2 * L;
    for (int i = 0; i < L; ++i)
    {
        const float sumR = r1[i] + r2[i], sumI = i1[i] + i2[i];
        const float difR = r1[i] - r2[i], difI = i1[i] - i2[i];
        // The middle terms need the old r0 and i0, so they are taken before the sums are added
        // there. The factor -0.5 is the cosine of 120 degrees.
        const float midR = r0[i] - 0.5f * sumR, midI = i0[i] - 0.5f * sumI;
        r0[i] += sumR;
        i0[i] += sumI;
        // forward: mid - i s dif, mid + i s dif
        r1[i] = midR + s * difI;
        i1[i] = midI - s * difR;
        r2[i] = midR - s * difI;
        i2[i] = midI + s * difR;
    }
}

template <bool inverseDirection> void ComplexFft::butterfly5 (float* re, float* im) noexcept
{
    const int L = innerSize;
    // The cosines of 72 and 144 degrees; s1 and s2 are the matching sines. Outputs 1 and 4, like 2
    // and 3, are mirror pairs, so each pair shares its a and b terms and differs only in the sign
    // of b.
    constexpr float c1 = 0.309017f, c2 = -0.809017f;
    const float sign = inverseDirection ? -1.0f : 1.0f;
    const float s1 = sign * 0.95105654f, s2 = sign * 0.58778524f;
    float *r0 = re, *r1 = re + L, *r2 = re + 2 * L, *r3 = re + 3 * L, *r4 = re + 4 * L;
    float *i0 = im, *i1 = im + L, *i2 = im + 2 * L, *i3 = im + 3 * L, *i4 = im + 4 * L;
    for (int i = 0; i < L; ++i)
    {
        const float t1r = r1[i] + r4[i], t1i = i1[i] + i4[i];
        const float t2r = r2[i] + r3[i], t2i = i2[i] + i3[i];
        const float t3r = r1[i] - r4[i], t3i = i1[i] - i4[i];
        const float t4r = r2[i] - r3[i], t4i = i2[i] - i3[i];
        const float a1r = r0[i] + c1 * t1r + c2 * t2r, a1i = i0[i] + c1 * t1i + c2 * t2i;
        const float a2r = r0[i] + c2 * t1r + c1 * t2r, a2i = i0[i] + c2 * t1i + c1 * t2i;
        const float b1r = s1 * t3r + s2 * t4r, b1i = s1 * t3i + s2 * t4i;
        const float b2r = s2 * t3r - s1 * t4r, b2i = s2 * t3i - s1 * t4i;
        // Overwrites the first input only now, after a1 and a2 have used it.
        r0[i] += t1r + t2r;
        i0[i] += t1i + t2i;
        // forward: Y1 = a1 - i b1, Y4 = a1 + i b1, Y2 = a2 - i b2, Y3 = a2 + i b2
        r1[i] = a1r + b1i;
        i1[i] = a1i - b1r;
        r4[i] = a1r - b1i;
        i4[i] = a1i + b1r;
        r2[i] = a2r + b2i;
        i2[i] = a2i - b2r;
        r3[i] = a2r - b2i;
        i3[i] = a2i + b2r;
    }
}

template <bool inverseDirection> void ComplexFft::butterflyGeneral (float* re, float* im) noexcept
{
    const int L = innerSize, Q = outerSize;
    const float sign = inverseDirection ? -1.0f : 1.0f;
    float* yr = generalScratchRe.data();
    float* yi = generalScratchIm.data();
    for (int i = 0; i < L; ++i)
    {
        // Works on a copy of the column, since every output needs all Q inputs and the results are
        // written over them.
        for (int m = 0; m < Q; ++m)
        {
            yr[m] = re[i + m * L];
            yi[m] = im[i + m * L];
        }
        float sumR = 0.0f, sumI = 0.0f;
        for (int m = 0; m < Q; ++m)
        {
            sumR += yr[m];
            sumI += yi[m];
        }
        re[i] = sumR;
        im[i] = sumI;
        for (int k = 1; k < Q; ++k)
        {
            float accR = yr[0], accI = yi[0];
            for (int m = 1; m < Q; ++m)
            {
                // The roots repeat after Q, so the exponent is reduced to stay in the table: for Q
                // = 7, k = 3 and m = 5, 15 becomes 1.
                const auto w = (size_t)((k * m) % Q);
                const float wr = generalRe[w], wi = sign * generalIm[w];
                accR += yr[m] * wr - yi[m] * wi;
                accI += yr[m] * wi + yi[m] * wr;
            }
            re[i + k * L] = accR;
            im[i + k * L] = accI;
        }
    }
}

// Finds the smallest multiple the header allows by rounding x up to units of p. For 700, p becomes
// 128 and 6 units give 768. For 800 the result would be 7 units, which is not an allowed multiple,
// so it moves up to 8 and returns 1024. Small values end on a single unit: 5 gives 8 and 10 gives
// 16.
unsigned fftFriendlySize (unsigned x)
{
    if (x == 0)
        return 0;
    unsigned p = 1;
    while (p < x)
    {
        p *= 2;
        if (p >= 16)
            break;
    }
    while (8 * p < x)
        p *= 2;
    const unsigned q = (x + p - 1) / p;
    return q == 7 ? 8 * p : q * p;
}
} // namespace qs::dsp
