/*
 * Filters up to two channels, blends the result with the dry signal by a smoothed mix, and zeroes
 * non-finite samples. prepare sets both filters and the ramp length before process runs;
 * setEnabled only moves the mix target, which process then follows.
 */
#include "processor/OutputHighPass.h"

#include "core/SampleGuards.h"

namespace qs::dsp
{
void OutputHighPass::prepare (double sampleRate, bool on)
{
    const auto coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, 20.0f);
    const auto* c = coefficients->getRawCoefficients();
    for (auto& filter : filters)
    {
        filter.b0 = c[0];
        filter.b1 = c[1];
        filter.b2 = c[2];
        filter.a1 = c[3];
        filter.a2 = c[4];
    }
    // The ramp length has to be set before the value: 480 steps at 48 kHz.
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

    if (!mix.isSmoothing() && mix.getCurrentValue() == 0.0f)
    {
        // Off: the filters keep running for when it is switched on; dry stays bit-identical. The two
        // channels' recursions run side by side.
        auto left = filters[0], right = filters[1];
        const float* x0 = channels[0];
        const float* x1 = c == 2 ? channels[1] : nullptr;
        if (x1 != nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                left.process (x0[i]);
                right.process (x1[i]);
            }
            // The loops ran on local copies, so the filter memory has to be written back.
            filters[1] = right;
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                left.process (x0[i]);
        }
        filters[0] = left;
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Taken once per sample and shared by both channels, so that they fade together.
            const float m = mix.getNextValue();
            for (int k = 0; k < c; ++k)
            {
                const float x = channels[k][i];
                const float y = filters[k].process (x);
                if (m != 0.0f) // dry stays bit-identical
                    channels[k][i] = x + (y - x) * m;
            }
        }
    }

    bool found = false;
    // The call stands before the "or", so the second channel is still checked when the first had a
    // hit.
    for (int k = 0; k < c; ++k)
        found = zeroNonFinite (channels[k], numSamples) || found;
    // A non-finite value in the recursion's memory would keep coming back in later blocks.
    if (found)
        resetFilters();
}
} // namespace qs::dsp
