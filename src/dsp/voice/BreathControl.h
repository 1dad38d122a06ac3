#pragma once

#include "dsp/core/Biquad.h"
#include "dsp/core/EffectBase.h"
#include "dsp/core/MonoScratch.h"
#include "dsp/voice/VoiceAnalyzer.h"

#include <array>
#include <vector>

namespace qs::dsp
{
// Finds the breaths between sung or spoken phrases (level against the recent voice, share of
// energy above a boundary, flatness and learned shape of a seven-band spectrum, voicing) and
// turns them down, by a fixed amount or to a set distance below the voice.
class BreathControl : public EffectBase
{
public:
    static constexpr int numBands = 7;
    static constexpr int maxRingFrames = 8;

    enum DetectorState
    {
        idle = 0,
        onset = 1,
        breath = 2,
        release = 3
    };

    BreathControl();
    ~BreathControl() override;

    // The deepest applied reduction of the last block in dB, at most 0 (0 while bypassed).
    float getReductionDb() const noexcept { return enableFade.active ? reductionMeterDb.load() : 0.0f; }
    // The same for the panel's tick on the message thread, without the audio thread's fade state.
    float getMeteredReductionDb() const noexcept { return reductionMeterDb.load(); }
    int getDetectorState() const noexcept { return detectorState; }
    float getGateWeight() const noexcept { return gateWeight; }
    int getRingLength() const noexcept { return ringLength; }
    float getBandCentre (int band) const noexcept { return bandCentres[(size_t)band]; }
    int getLearnedFrames() const noexcept { return learnedCount; }

    qs::core::SmoothedParameterValue reductionDb{-12.0f}, targetDb{-30.0f}, sensitivity{0.5f};
    std::atomic<float> boundary{4500.0f}, minLengthMs{60.0f}, holdMs{30.0f}, fadeInMs{25.0f},
        fadeOutMs{10.0f}, adapt{0.3f};
    std::atomic<int> mode{0}, tone{0}, listen{0}, range{0}, detector{0};

private:
    void parameterStored (int index, float value) override;
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    void processSamples (float* left, float* right, int start, int numSamples) noexcept;
    void analyseFrame() noexcept;
    void setBoundary() noexcept;
    void rampTo (float value, int lengthSamples) noexcept;
    int samplesFor (float milliseconds) const noexcept;

    struct FrameSums
    {
        double total = 0.0, high = 0.0;
        std::array<double, numBands> bands{};
        int count = 0;
    };

    double fs = 44100.0;
    int toneIndex = -1, listenIndex = -1;
    VoiceAnalyzer analysis;

    std::array<Biquad, 2> boundaryHighPass{};
    float designedBoundary = -1.0f;
    std::array<Biquad, numBands> bandFilters{};
    std::array<float, numBands> bandCentres{};

    FrameSums frame;
    std::array<FrameSums, maxRingFrames> ring{};
    int ringLength = 4, ringIndex = 0;

    float voiceLevel = -120.0f, noiseFloor = -120.0f, breathReference = -120.0f;
    float timeSinceVoice = 1000.0f;
    bool previousVoiced = false;

    int detectorState = idle;
    float stateTimer = 0.0f, releaseTimer = 0.0f, minimumLength = 0.0f;

    float reductionTarget = 0.0f, smoothedReduction = 0.0f, smoothingCoefficient = 1.0f;
    std::array<float, numBands> learnedShape{};
    int learnedCount = 0;

    float gateWeight = 0.0f, rampStart = 0.0f, rampTarget = 0.0f;
    int rampLength = 0, rampProgress = 0;

    float toneCoefficient = 0.0f;
    std::array<float, 2> toneState{};

    qs::core::RelaxedAtomic<float> reductionMeterDb{0.0f};
    float blockDeepest = 0.0f;
    MonoScratch mono;
};
} // namespace qs::dsp
