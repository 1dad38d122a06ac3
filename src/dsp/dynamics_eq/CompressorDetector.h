#pragma once

#include <array>
#include <limits>

namespace qs::dsp
{
// Per-block detector settings of one compressor.
struct CompressorDetectorSettings
{
    float feedbackBlend = 0.0f; // 0 feed-forward, 1 feedback
    float rmsBlend = 0.5f;      // 0 peak, 1 RMS
    float attackMs = 10.0f;
    float releaseMs = 100.0f;
    int holdSamples = 0;
    bool programRelease = false;
    bool autoAttack = false;
};

// Level detector, envelope, gain computer and hold of one compressor: takes the linked level
// of a sample and returns the linear gain to apply to it.
class CompressorDetector
{
public:
    static constexpr int maxRmsWindow = 512;

    void prepare (double sampleRate);
    void reset();

    float processSample (float linkedLevel, float thresholdDb, float ratio, float kneeDb,
                         const CompressorDetectorSettings& settings);

    // Gain reduction in dB (0 or positive) for a level, threshold, ratio and knee.
    static float gainReductionDb (float levelDb, float thresholdDb, float ratio, float kneeDb);
    // Automatic makeup in dB, limited to 0..24.
    static float autoMakeupDb (float thresholdDb, float ratio, float kneeDb);
    // One-pole coefficient of a ballistics time in ms; 0 below 0.001 ms.
    static float timeConstant (double sampleRate, float timeMs);

    int getRmsWindowLength() const { return rmsLength; }
    float getEnvelope() const { return envelope; }
    float getReleaseWeight() const { return releaseWeight; }
    float getEffectiveReleaseMs() const { return lastReleaseMs; }

private:
    float applyHold (float gain, float env, int holdSamples);
    float rmsStep (float detectorInput);
    void updateConstants (float attackMs, float releaseMs);

    double sampleRate = 44100.0;
    std::array<float, maxRmsWindow> rmsRing{};
    int rmsLength = 64;
    int rmsPosition = 0;
    float rmsSum = 0.0f;

    float envelope = 0.0f;
    float lastAttackMs = -1.0f, lastReleaseMs = -1.0f;
    float attackCoef = 0.0f, releaseCoef = 0.0f;

    // Linear threshold of program release, recomputed only when the threshold moved.
    float programThresholdDb = std::numeric_limits<float>::quiet_NaN();
    float programThresholdGain = 1.0f;

    float previousGain = 1.0f;
    float previousLevel = 0.0f;
    float releaseWeight = 0.0f;

    int holdCounter = 0;
    float heldGain = 1.0f;
    float heldEnvelope = 0.0f;
};
} // namespace qs::dsp
