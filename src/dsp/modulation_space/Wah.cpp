/*
 * Blends each channel with a band-pass whose centre follows the pedal. The sample loop runs both
 * filters and, through a counter that carries on across blocks, recomputes their coefficients at a
 * fixed interval. Each recomputation advances the range, position and Q smoothers, glides the
 * centre one step and writes the same values to both sides. Preparation puts the centre straight
 * on its target, so playback does not begin with a sweep.
 */
#include "dsp/modulation_space/Wah.h"

#include <algorithm>

namespace qs::dsp
{
Wah::Wah()
{
    guardsNonFinite = true;
    addContinuous ("Position", position);
    addContinuous ("Q", q);
    addContinuous ("MinFreq", minFreq);
    addContinuous ("MaxFreq", maxFreq);
    addContinuous ("Mix", mix);
    addEnabledSwitch();

    // Each filter owns its coefficients; both always receive the same values.
    leftFilter.coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    rightFilter.coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    updateCoefficients();
    resetEffect(); // sizes the filters' state for the second order outside the audio thread
}

Wah::~Wah() = default;

float Wah::limitCentre (float hz) const noexcept
{
    // Also below Nyquist at low rates, where the band-pass design would fail.
    const float upper = std::min (20000.0f, (float)(0.49 * getSampleRate()));
    // Written so that a NaN fails the first comparison and becomes 20 Hz; it would otherwise stay
    // in the recursive centre for good.
    return hz >= 20.0f ? (hz < upper ? hz : upper) : 20.0f;
}

void Wah::updateCoefficients() noexcept
{
    const float low = minFreq.getNextValue();
    const float pedal = position.getNextValue();
    const float high = maxFreq.getNextValue();
    const float target = low + pedal * (high - low);
    // Each update covers a tenth of the remaining distance: from 1000 Hz towards 2000 Hz the
    // centre goes to 1100, then 1190.
    centreFrequency = limitCentre (0.1f * target + 0.9f * centreFrequency);

    const float resonance = q.getNextValue();
    const auto values =
        juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (getSampleRate(), centreFrequency, resonance);
    *leftFilter.coefficients = values;
    *rightFilter.coefficients = values;
}

void Wah::prepareEffect (double, int)
{
    const float low = minFreq.applyModulation (minFreq.target);
    const float pedal = position.applyModulation (position.target);
    const float high = maxFreq.applyModulation (maxFreq.target);
    centreFrequency = limitCentre (low + pedal * (high - low));
    updateCounter = 0;
    updateCoefficients();
}

void Wah::resetEffect() noexcept
{
    leftFilter.reset();
    rightFilter.reset();
}

void Wah::processEffect (float* left, float* right, int n) noexcept
{
    // A narrow band-pass rings down into subnormal numbers within a block.
    const juce::ScopedNoDenormals noDenormals;
    // The mix advances by the whole block at once, so one value holds for all n samples.
    const float m = mix.skip (n);
    for (int i = 0; i < n; ++i)
    {
        if (updateCounter == 0)
            updateCoefficients();
        updateCounter = (updateCounter + 1) % updateInterval;

        const float yL = leftFilter.processSample (left[i]);
        left[i] = yL * m + left[i] * (1.0f - m);
        if (right != nullptr)
        {
            const float yR = rightFilter.processSample (right[i]);
            right[i] = right[i] * (1.0f - m) + yR * m;
        }
    }
    leftFilter.snapToZero();
    rightFilter.snapToZero();
}
} // namespace qs::dsp
