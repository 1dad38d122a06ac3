#pragma once

#include "dsp/core/EffectBase.h"

#include <juce_dsp/juce_dsp.h>

namespace qs::dsp
{
// Band-pass wah: one resonant band-pass per channel whose centre sits between MinFreq and MaxFreq
// by the pedal position, gliding there through a one-pole smoother; the coefficients are computed
// every 8 samples.
class Wah : public EffectBase
{
public:
    static constexpr int updateInterval = 8;

    Wah();
    ~Wah() override;

    float getCentreFrequency() const noexcept { return centreFrequency; }
    int getUpdateCounter() const noexcept { return updateCounter; }

    qs::core::SmoothedParameterValue position{0.5f}, q{5.0f}, minFreq{400.0f}, maxFreq{2500.0f}, mix{1.0f};

private:
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;
    void updateCoefficients() noexcept;
    float limitCentre (float hz) const noexcept;

    float centreFrequency = 1000.0f;
    juce::dsp::IIR::Filter<float> leftFilter, rightFilter;
    int updateCounter = 0;
};
} // namespace qs::dsp
