#pragma once

#include "dsp/core/Biquad.h"
#include "dsp/core/EffectBase.h"
#include "dsp/core/MonoScratch.h"
#include "dsp/core/StateVariableSection.h"
#include "dsp/voice/VoiceAnalyzer.h"

#include <array>
#include <vector>

namespace qs::dsp
{
// Sibilance reduction: a high-passed sidechain and a sibilance likelihood (share of high energy,
// voice clarity) drive a soft-knee gain computer with attack, hold and release, applied to the
// upper band of a Linkwitz-Riley split, the whole signal, a bell or a high shelf. An optional
// look-ahead (up to 10 ms) is the effect's latency.
class DeEsser : public EffectBase
{
public:
    static constexpr int controlPeriod = 32;

    DeEsser();
    ~DeEsser() override;

    // The look-ahead while on: round (clamp (Lookahead, 0, 10) ms x rate), a non-finite setting as 0.
    int getLatencySamples() const noexcept override;

    // The deepest reduction of the last block in dB (0 while bypassed).
    float getReductionDb() const noexcept { return enableFade.active ? reductionMeterDb.load() : 0.0f; }
    // The same for the panel's tick on the message thread, without the audio thread's fade state.
    float getMeteredReductionDb() const noexcept { return reductionMeterDb.load(); }

    qs::core::SmoothedParameterValue frequency{5500.0f}, highCut{20000.0f}, threshold{0.0f}, ratio{4.0f},
        range{6.0f}, sensitivity{0.5f}, mix{1.0f};
    std::atomic<float> knee{6.0f}, attack{0.5f}, hold{10.0f}, release{60.0f}, lookahead{0.0f};
    std::atomic<int> mode{0}, reduction{0}, listen{0};

private:
    void parameterStored (int index, float value) override;
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    void updateControl() noexcept;
    void designFilters (float newFrequency, float newHighCut) noexcept;
    void processSamples (float* left, float* right, int start, int numSamples) noexcept;
    int lookaheadSamples() const noexcept;
    bool stateIsFinite() const noexcept;

    struct DetectionPath
    {
        Biquad highPass1, highPass2, lowPass1, lowPass2, highCut;
    };
    struct OutputPath
    {
        Biquad lowPass1, lowPass2, highPass1, highPass2;
        StateVariableState bell, shelf;
    };
    struct Bands
    {
        float x, low, high, bell, shelf, sidechain;
    };
    static float outputFor (const Bands& bands, int reductionMode, int listenMode, float gain,
                            float mixNow) noexcept;

    double fs = 44100.0;
    int enabledIndex = -1, lookaheadIndex = -1;

    Biquad highPassDesign, lowPassDesign, highCutDesign;
    StateVariableCoefficients bellDesign, shelfDesign;
    bool highCutOn = false;
    float designedFrequency = -1.0f, designedHighCut = -1.0f;
    std::array<DetectionPath, 2> detection{};
    std::array<OutputPath, 2> output{};

    float envelope = 0.0f, highPower = 0.0f, lowPower = 0.0f;
    float envelopeAttack = 1.0f, envelopeRelease = 1.0f, powerCoefficient = 1.0f;

    // Voice-level tracker, at the control rate.
    bool trackerActive = false;
    float trackedLevel = 0.0f, referenceLevel = 0.0f, trackingCoefficient = 1.0f;
    int maxHoldCountdown = 0, dropCounter = 0, maxHoldBlocks = 1, dropBlocks = 1;

    // Sibilance decision.
    bool sibilant = false;
    int sibilantBlocks = 0, minimumOnBlocks = 1;
    float sibilanceWeight = 0.0f;

    // Gain computer.
    float thresholdDb = 0.0f, ratioValue = 4.0f, halfKnee = 3.0f, rangeDb = 6.0f;
    float attackCoefficient = 1.0f, releaseCoefficient = 1.0f;
    int holdLength = 0, thresholdMode = 0;
    float reductionState = 0.0f, blockMaximum = 0.0f;
    int holdCountdown = 0;
    float previousMix = 1.0f, currentMix = 1.0f;
    int countdown = 0, periodPosition = 0;

    std::array<std::vector<float>, 2> rings;
    int writeIndex = 0, currentDelay = 0, previousDelay = 0, delayFade = 0, fadeLength = 32;
    int activeReduction = 0, activeListen = 0, previousReduction = 0, previousListen = 0, modeFade = 0;

    VoiceAnalyzer analysis;
    float lastClarity = 0.0f;
    bool lastLevelAudible = false;

    qs::core::RelaxedAtomic<float> reductionMeterDb{0.0f};
    MonoScratch mono;
};
} // namespace qs::dsp
