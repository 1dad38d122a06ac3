#pragma once

#include "dsp/core/BiquadDesigns.h"
#include "dsp/core/EffectBase.h"
#include "dsp/core/MonoScratch.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qs::dsp
{
// Up to four delayed, drifting, optionally detuned and tape-wobbled copies of the input, each
// band-limited, softly saturated and panned, added on top of the untouched dry signal.
class Doubler : public EffectBase
{
public:
    static constexpr int maxVoices = 4;
    static constexpr int controlPeriod = 32;

    Doubler();
    ~Doubler() override;

    // A value that moves linearly from one control update to the next.
    struct Ramp
    {
        float current = 0.0f, target = 0.0f, step = 0.0f;

        void advance() noexcept { current += step; }
        // The previous target becomes the current value; with snap, both jump to the new value.
        void moveTo (float newTarget, bool snap) noexcept;
    };

    struct VoiceState
    {
        std::uint32_t noise = 1;
        float noiseA = 0.0f, noiseB = 0.0f;
        float baseDelay = 0.0f, driftDepth = 0.0f, wowDepth = 0.0f, flutterDepth = 0.0f;
        double wowPhase = 0.0, flutterPhase = 0.0;
        Ramp delay, gain, detuneMix;
        double detunePhase = 0.0, detuneIncrement = 0.0;
        Biquad lowPass;
    };

    struct PanWeights
    {
        float left, right, side;
    };

    qs::core::SmoothedParameterValue delayMs{14.0f}, spreadMs{9.0f}, drift{0.5f}, detuneCents{7.0f},
        wow{0.3f}, flutter{0.2f}, lowCut{150.0f}, highCut{9000.0f}, drive{0.0f}, width{1.0f}, mix{0.5f};
    std::atomic<int> style{0}, voices{2};
    std::atomic<bool> monoSafe{false};

    const VoiceState& getVoice (int v) const noexcept { return voiceStates[(size_t)v]; }
    const PanWeights& getPanWeights (int v) const noexcept { return panTable[(size_t)v]; }
    float getMaximumDelaySamples() const noexcept { return maximumDelay; }

private:
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    void processSamples (float* left, float* right, int numSamples) noexcept;
    void updateControl (bool snap) noexcept;
    float readDelay (float delaySamples) const noexcept;
    float nextDrift (VoiceState& voice) const noexcept;

    double rate = 44100.0;
    std::vector<float> line;
    std::uint32_t mask = 0;
    std::uint32_t writeIndex = 0;
    float maximumDelay = 0.26f * 44100.0f;
    float detuneWindow = 0.05f * 44100.0f;
    float largestStep = 1.0f / (0.02f * 44100.0f);
    float depthCoefficient = 0.0f, noiseCoefficient = 0.0f, noiseGain = 1.0f;

    Biquad lowCutFilter;
    float designedLowCut = -1.0f, designedHighCut = -1.0f;
    std::array<VoiceState, maxVoices> voiceStates{};
    std::array<PanWeights, maxVoices> panTable{};
    Ramp driveRamp, widthRamp, mixRamp, monoSafeRamp;
    int countdown = 0;
    bool firstUpdate = true;
    MonoScratch mono;
};
} // namespace qs::dsp
