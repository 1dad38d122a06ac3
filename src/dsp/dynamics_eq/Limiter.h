#pragma once

#include "dsp/core/BlockDelayLine.h"
#include "dsp/core/EffectBase.h"
#include "dsp/dynamics_eq/LookAheadGain.h"

#include <juce_dsp/juce_dsp.h>

namespace qs::dsp
{
// Brick-wall output limiter: input drive, 2 ms look-ahead delay and the gain of LookAheadGain.
// No output sample exceeds the threshold.
class Limiter : public EffectBase
{
public:
    static constexpr double lookAheadMs = 2.0;

    Limiter();
    ~Limiter() override;

    // The look-ahead delay in samples while the limiter is on, else 0.
    int getLatencySamples() const noexcept override { return isEnabled() ? lookAheadSamples : 0; }
    int getLookAheadSamples() const noexcept { return lookAheadSamples; }
    int getClipCount() const noexcept { return clipCount.load (std::memory_order_relaxed); }

    qs::core::SmoothedParameterValue inputGain{0.0f}, threshold{-10.0f}, release{100.0f};

private:
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;
    float clampToThreshold (float value, float t) noexcept;

    // The look-ahead delay moves blocks: the drive-scaled input is written, its delayed copy read.
    BlockDelayLine delay;
    juce::AudioBuffer<float> scaled, delayed;
    LookAheadGain gainComputer;
    int lookAheadSamples = 88;
    float rememberedRelease = -1.0f;
    std::atomic<int> clipCount{0};
};
} // namespace qs::dsp
