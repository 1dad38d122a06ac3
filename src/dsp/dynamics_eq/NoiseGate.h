#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/dynamics_eq/FilterBandDenoiser.h"

#include <memory>
#include <vector>

namespace qs::dsp
{
// Noise reduction of the input stage: a shell around the filter-band denoiser. A learn that has
// started completes even while the gate is switched off.
class NoiseGate : public EffectBase
{
public:
    NoiseGate();
    ~NoiseGate() override;

    FilterBandDenoiser& getDenoiser() noexcept { return *denoiser; }

private:
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;
    bool processesWhileOff() const noexcept override;

    std::unique_ptr<FilterBandDenoiser> denoiser;
    std::vector<float> scratch;
    // The denoiser's settings, handed over at the start of every block.
    qs::core::SmoothedParameterValue ratio{10.0f}, attack{1.0f}, release{100.0f}, threshold{6.0f};
};
} // namespace qs::dsp
