#include "processor/OutputHighPass.h"

#include "core/SampleGuards.h"

namespace qs::dsp
{
void OutputHighPass::prepare (double sampleRate, bool on)
{
    auto coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, 20.0f);
    filters[0].coefficients = coefficients;
    filters[1].coefficients = coefficients;
    mix.reset ((int)std::floor (sampleRate * 0.01));
    mix.setCurrentAndTargetValue (on ? 1.0f : 0.0f);
    resetFilters();
}

void OutputHighPass::resetFilters() noexcept
{
    filters[0].reset();
    filters[1].reset();
}

void OutputHighPass::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    const int c = juce::jmin (numChannels, 2);
    if (c <= 0)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mix.getNextValue();
        for (int k = 0; k < c; ++k)
        {
            const float x = channels[k][i];
            const float y = filters[k].processSample (x);
            if (m != 0.0f) // dry stays bit-identical
                channels[k][i] = x + (y - x) * m;
        }
    }

    bool found = false;
    for (int k = 0; k < c; ++k)
        found = zeroNonFinite (channels[k], numSamples) || found;
    if (found)
        resetFilters();
}
} // namespace qs::dsp
