#pragma once

#include "dsp/pitch/ComplexFft.h"

#include <complex>
#include <vector>

namespace qs::dsp
{
// What both real transforms of even size N share: a complex transform of N / 2 points, two split
// scratch buffers and N / 4 + 1 post-stage twiddles. A spectrum is N / 2 (real, imaginary) pairs.
// The transform is cut into stepCount steps (pre-stage, the complex plan, post-stage) that run
// in order on one object; forward and inverse run them all.
class RealFftBase
{
public:
    int getSize() const noexcept { return size; }
    int getStepCount() const noexcept { return complex.getStepCount() + 2; }

protected:
    // Sizes everything; the twiddles are exp(i (-2 pi (k + offset) / N - pi / 2)).
    void setSizeWithTwiddleOffset (int n, double offset);
    void runComplexForwardStep (int planStep) noexcept;
    void runComplexInverseStep (int planStep) noexcept;

    int size = 0, half = 0;
    ComplexFft complex;
    std::vector<float> aRe, aIm, bRe, bIm;
    std::vector<float> twiddleRe, twiddleIm;
};

// Real transform with bin 0 holding DC (real part) and Nyquist (imaginary part).
class PackedRealFft : public RealFftBase
{
public:
    // N even and at least 2, or 0.
    void setSize (int n) { setSizeWithTwiddleOffset (n, 0.0); }

    void forward (const float* time, std::complex<float>* spectrum) noexcept;
    void inverse (const std::complex<float>* spectrum, float* time) noexcept;
    void forwardStep (int step, const float* time, std::complex<float>* spectrum) noexcept;
    void inverseStep (int step, const std::complex<float>* spectrum, float* time) noexcept;
};

// Real transform whose bins lie half a bin up: bin k is the frequency (k + 0.5) / N.
class HalfBinRealFft : public RealFftBase
{
public:
    // N even and at least 2, or 0.
    void setSize (int n);

    void forward (const float* time, std::complex<float>* spectrum) noexcept;
    void inverse (const std::complex<float>* spectrum, float* time) noexcept;
    void forwardStep (int step, const float* time, std::complex<float>* spectrum) noexcept;
    void inverseStep (int step, const std::complex<float>* spectrum, float* time) noexcept;

private:
    std::vector<float> rotationRe, rotationIm; // exp(-2 pi i m / N), m < N / 2
};
} // namespace qs::dsp
