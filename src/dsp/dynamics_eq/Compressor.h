#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/dynamics_eq/CompressorDetector.h"

namespace qs::dsp
{
// Single-band compressor: the band and master unit of the multiband compressor. Its on/off fade
// is switched by its owner; it has no "Enabled" parameter of its own.
class Compressor : public EffectBase
{
public:
    Compressor();
    ~Compressor() override;

    // Sets the effective makeup reader's target from auto makeup or the raw makeup. Audio thread
    // or while not processing: parameter changes only request it (see makeupDirty).
    void recomputeMakeup();

    // Linear levels of the last sample processed (stereo: the larger of both channels), written by
    // the audio thread once per block and read by the panel's meters.
    qs::core::RelaxedAtomic<float> inputLevel{0.0f};
    qs::core::RelaxedAtomic<float> outputLevel{0.0f};

    qs::core::SmoothedParameterValue threshold{-20.0f}, ratio{4.0f}, attack{10.0f}, release{100.0f},
        knee{6.0f}, makeup{0.0f}, feedbackBlend{0.0f}, rmsBlend{0.5f}, parallelMix{1.0f}, hold{0.0f},
        width{1.0f};
    std::atomic<float> rawMakeup{0.0f};
    // Receives the "Makeup" parameter; the effective makeup reader above is bound to the same
    // identifier (for its range and modulation) but its target comes from recomputeMakeup.
    qs::core::SmoothedParameterValue makeupListener{0.0f};
    std::atomic<bool> autoMakeup{true}, programRelease{false}, autoAttack{false};

private:
    void parameterStored (int index, float value) override;
    void stateAttached() override;
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    void processStereoBlock (float* left, float* right, int numSamples) noexcept;
    void processMonoBlock (float* samples, int numSamples) noexcept;
    int holdSamples (float holdMs) const noexcept;

    CompressorDetector detector;
    // Set by the parameter thread; the next processed block recomputes the makeup, so that the
    // readers' modulation look-up is never run from two threads at once.
    std::atomic<bool> makeupDirty{false};
    int thresholdIndex = -1, ratioIndex = -1, makeupIndex = -1, autoMakeupIndex = -1, kneeIndex = -1;
};
} // namespace qs::dsp
