#pragma once

#include "dsp/core/Biquad.h"
#include "dsp/core/EffectBase.h"
#include "dsp/pitch/PsolaShifter.h"
#include "dsp/voice/VoiceAnalyzer.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace qs::dsp
{
// Formant shifter: moves the formants of a voice independently of its pitch (or with it, with
// Link on) through one pitch-synchronous shifter driven by the shared voice analysis. An
// anti-alias low-pass is blended in when the formants move up; the processed signal is mixed with
// the input delayed by the shifter's latency, which the effect reports.
class Throat : public EffectBase
{
public:
    // "Range" and "Detector" are read under the shared detection prefix.
    Throat();
    ~Throat() override;

    void prepare (double newSampleRate, int maximumBlockSize) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    // 0 while off; otherwise twice the analysis window of the range. Any thread.
    int getLatencySamples() const noexcept override;

    // Display values, written by the audio thread and read by the editor's tick.
    qs::core::RelaxedAtomic<float> detectedNote{-1.0f};
    qs::core::RelaxedAtomic<float> displayFormantRatio{1.0f};

    float getPitchRatio() const noexcept { return pitchRatio; }
    float getFormantRatio() const noexcept { return formantRatio; }
    float getBlend() const noexcept { return blend; }
    float getPeriod() const noexcept { return period; }
    float getLowPassCutoff() const noexcept { return lowPassCutoff; }

private:
    void prepareEffect (double rate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;
    void analyseHop() noexcept;
    void updateRatios() noexcept;
    float referenceHz() const noexcept;
    int windowFor (int rangeIndex) const noexcept;

    qs::core::SmoothedParameterValue formant{0.0f}, pitch{0.0f}, mix{1.0f};
    std::atomic<bool> link{false};
    std::atomic<int> range{0}, detector{0};
    std::atomic<float> referencePitch{440.0f};
    int enabledIndex = -1, rangeIndex = -1;

    VoiceAnalyzer analyzer;
    pitchshift::PsolaShifter shifter;
    float period = 0.0f;
    bool voicedHold = false;
    std::uint32_t generator = 1;
    float pitchRatio = 1.0f, formantRatio = 1.0f, blend = 0.0f, designedRatio = -1.0f, lowPassCutoff = 0.0f;
    Biquad lowPass[2];
    std::vector<float> ringLeft, ringRight, scratch, dryLeft, dryRight;
    int ringMask = 0, ringWrite = 0;
};
} // namespace qs::dsp
