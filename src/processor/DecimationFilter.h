#pragma once

#include <juce_dsp/juce_dsp.h>

namespace qs::dsp
{
// A fourth-order Butterworth low-pass (two biquads) that keeps every factor-th sample, for the
// tuner ring and the key detection.
struct DecimationFilter
{
    juce::dsp::IIR::Filter<float> stage1;
    juce::dsp::IIR::Filter<float> stage2;
    int factor = 1;
    int phase = 0;

    // With factor > 1 the cutoff is sampleRate / factor x cutoffRatio, kept within 9.999 Hz and
    // 0.45 x sampleRate; with factor 1 the stages are left as they were.
    void prepare (double sampleRate, int newFactor, double cutoffRatio);

    // Passes one sample; true when it is kept, with the kept value in out.
    bool push (float x, float& out) noexcept
    {
        if (factor <= 1)
        {
            out = x;
            return true;
        }
        const auto y = stage2.processSample (stage1.processSample (x));
        if (++phase < factor)
            return false;
        phase = 0;
        out = y;
        return true;
    }

    // The decimation factor nearest to sampleRate / analysisRate (ties to even), at least 1.
    static int factorFor (double sampleRate, double analysisRate);
};
} // namespace qs::dsp
