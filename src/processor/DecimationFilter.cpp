/*
 * Sets up the two filter stages and the phase counter that push runs on, and turns a pair of rates
 * into a whole decimation factor.
 */
#include "processor/DecimationFilter.h"

#include <cmath>

namespace qs::dsp
{
void DecimationFilter::prepare (double sampleRate, int newFactor, double cutoffRatio)
{
    factor = std::max (1, newFactor);
    if (newFactor > 1)
    {
        auto cutoff = sampleRate / factor * cutoffRatio;
        cutoff = cutoff < 9.999 ? 9.999 : std::min (cutoff, sampleRate * 0.45);
        stage1.coefficients =
            juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, (float)cutoff, 0.5412f);
        stage2.coefficients =
            juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, (float)cutoff, 1.3066f);
    }
    stage1.reset();
    stage2.reset();
    // From phase 0 the first sample kept is the factor-th one pushed.
    phase = 0;
}

int DecimationFilter::factorFor (double sampleRate, double analysisRate)
{
    // 48000 / 11025 is about 4.35 and gives 4.
    return std::max (1, (int)std::nearbyint (sampleRate / analysisRate));
}
} // namespace qs::dsp
