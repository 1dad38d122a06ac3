#pragma once

#include "dsp/pitch/Radix4Fft.h"

#include <vector>

namespace qs::dsp
{
// Complex transform of any size n on split arrays: every factor 2 of n goes to an inner
// power-of-two transform, the odd rest Q (1, 3, 5 or any other) to a final butterfly. Planned once
// per size as an ordered list of steps. Unscaled: inverse after forward multiplies by n.
class ComplexFft
{
public:
    enum class StepKind
    {
        innerDirect,
        gather,
        innerBlock,
        twiddle,
        butterfly3,
        butterfly5,
        butterflyGeneral
    };

    struct Step
    {
        StepKind kind;
        int offset;
    };

    // Allocates every table and buffer for size n (0 leaves an empty object).
    void setSize (int n);
    int getSize() const noexcept { return size; }
    int getStepCount() const noexcept { return (int)plan.size(); }
    int getInnerSize() const noexcept { return innerSize; }
    int getOuterSize() const noexcept { return outerSize; }
    const std::vector<Step>& getPlan() const noexcept { return plan; }

    // One step of the plan; the whole transform is every step in order. The input arrays are
    // never written and must not overlap the output.
    void forwardStep (int step, const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;
    void inverseStep (int step, const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;

    void forward (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;
    void inverse (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;

private:
    template <bool inverseDirection>
    void runStep (int step, const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;
    template <bool inverseDirection> void butterfly3 (float* re, float* im) noexcept;
    template <bool inverseDirection> void butterfly5 (float* re, float* im) noexcept;
    template <bool inverseDirection> void butterflyGeneral (float* re, float* im) noexcept;

    int size = 0, innerSize = 1, outerSize = 0;
    Radix4Fft inner;
    std::vector<float> workRe, workIm;
    std::vector<float> outerRe, outerIm;     // exp(-2 pi i i' j / n), (outerSize - 1) x innerSize
    std::vector<float> generalRe, generalIm; // exp(-2 pi i j / outerSize), general butterfly only
    std::vector<float> generalScratchRe, generalScratchIm;
    std::vector<Step> plan;
};

// A size not below x that the transforms run fast: up to 16 the next power of two, above that a
// multiple 1, 2, 3, 4, 5, 6 or 8 of a power of two p >= 16 with 8 p >= x.
unsigned fftFriendlySize (unsigned x);
} // namespace qs::dsp
