#pragma once

#include "dsp/core/Biquad.h"
#include "dsp/core/EffectBase.h"
#include "dsp/core/LinearRamp.h"
#include "dsp/pitch/PsolaShifter.h"
#include "dsp/voice/VoiceAnalyzer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace qs::dsp
{
// Up to four pitch-shifted harmony voices of a monophonic voice, added to the undelayed dry
// signal. Each voice sits at an interval from the sung note, in scale steps or semitones, is
// pulled onto its target note by the correction amount, glides, is humanised and panned. The
// voices sound while the input is voiced and not sibilant. Control runs once per analysis hop.
class Harmonizer : public EffectBase
{
public:
    static constexpr int numVoices = 4;

    // Humanize random values: a smooth interpolation between random points at a rate.
    struct SmoothRandom
    {
        std::uint32_t state = 1;
        float previous = 0.0f, next = 0.0f, phase = 0.0f, rate = 0.3f;
        float advance (float dt) noexcept;
    };

    struct Voice
    {
        pitchshift::PsolaShifter shifter;
        Biquad highPass;
        std::vector<float> buffer, delayLine;
        int mask = 0, writeIndex = 0;
        LinearRamp leftGain, rightGain, delay;
        bool active = false, hasInterval = false;
        int interval = 0, targetNote = -1;
        float smoothedShift = 0.0f, finalShift = 0.0f, formantShift = 0.0f;
        float detuneSign = 1.0f, detuneDepth = 1.0f, formantOffset = 0.0f;
        SmoothRandom drift, timing, level;
        std::uint32_t scoopState = 1;
        float scoopTime = 0.0f;
        float humanizeDelay = 0.0f;
        float readDelay (float d) const noexcept;
    };

    // The detection and scale settings are read under the shared detection prefix.
    Harmonizer();
    ~Harmonizer() override;

    void prepare (double newSampleRate, int maximumBlockSize) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void processMono (float* samples, int numSamples) noexcept override;

    // note + steps scale degrees under an absolute mask (plain semitones when the note is off it).
    static int stepScaleDegrees (int note, int steps, int mask) noexcept;
    static juce::String getVoicePrefix (int index);

    // Display values, written by the audio thread and read by the editor's tick.
    qs::core::RelaxedAtomic<float> detectedNote{-1.0f};
    qs::core::RelaxedAtomic<int> referenceNote{-1};
    std::array<qs::core::RelaxedAtomic<int>, numVoices> voiceTargetNotes{-1, -1, -1, -1};

    const Voice& getVoice (int index) const noexcept { return voices[(size_t)index]; }

private:
    struct VoiceParameters
    {
        std::atomic<int> interval{0};
        qs::core::SmoothedParameterValue level{0.0f}, pan{0.0f};
    };

    void prepareEffect (double rate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;
    void processChunk (float* left, float* right, int m) noexcept;
    void updateVoices() noexcept;
    void updateVoiceGains (bool snap) noexcept;
    void seedVoice (int index) noexcept;
    void startVoice (Voice& voice) noexcept;
    float readParameter (qs::core::SmoothedParameterValue& reader) noexcept;
    float referenceHz() const noexcept;

    std::array<VoiceParameters, numVoices> voiceParameters;
    qs::core::SmoothedParameterValue correction{0.6f}, glide{40.0f}, humanize{0.5f}, formant{0.5f},
        width{1.0f}, dry{1.0f}, wet{0.8f};
    std::atomic<int> mode{0}, key{0}, scale{1}, range{0}, detector{0};
    std::array<std::atomic<int>, 12> noteOverrides{};
    int rangeIndex = -1;
    std::atomic<float> referencePitch{440.0f};

    int hopLength = 256;
    VoiceAnalyzer analyzer;
    Biquad sibilanceFilter;
    double fullEnergy = 0.0, highEnergy = 0.0;
    bool gateOpen = false, previousGate = false;
    float gateEnvelope = 0.0f, attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    int lastReferenceNote = -1;
    float period = 0.0f;
    std::array<Voice, numVoices> voices;
    LinearRamp dryRamp, wetRamp;
    std::vector<float> monoInput, wetLeft, wetRight, scratch, monoRight;
};
} // namespace qs::dsp
