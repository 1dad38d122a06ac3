#pragma once

#include <vector>

namespace qs::dsp
{
// Power-of-two complex transform on split arrays (real parts and imaginary parts apart):
// a recursive, self-sorting decimation-in-time transform of radix-4 passes, with one radix-2
// pass when log2 of the size is odd. Unscaled in both directions; output in natural order.
class Radix4Fft
{
public:
    // Allocates the twiddles and scratch for size m (a power of two, or 0).
    void setSize (int m);
    int getSize() const noexcept { return size; }

    // The input is never written; output must not overlap it.
    void forward (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;
    void inverse (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;

private:
    template <bool inverseDirection>
    void transform (int n, int stride, const float* sr, const float* si, float* dr, float* di, float* tr,
                    float* ti) noexcept;
    template <bool inverseDirection>
    void radix4Pass (int n, int stride, const float* sr, const float* si, float* dr, float* di) noexcept;
    template <bool inverseDirection>
    void run (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;

    int size = 0;
    std::vector<float> twiddleRe, twiddleIm; // exp(-2 pi i k / size), k < 3 size / 4
    std::vector<float> scratchRe, scratchIm;
};
} // namespace qs::dsp
