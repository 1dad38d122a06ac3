#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/core/MonoScratch.h"
#include "dsp/pitch/PsolaShifter.h"
#include "dsp/voice/Talkbox.h"
#include "dsp/voice/VocoderCarrier.h"
#include "dsp/voice/VocoderFilterBank.h"
#include "dsp/voice/VoiceAnalyzer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qs::dsp
{
// The voice shapes a synthetic carrier: a channel vocoder ("Vocoder"), a linear-prediction
// talkbox ("Talkbox"), or the voice held on one pitch by the pitch-synchronous shifter ("Robot",
// which adds latency). The wet signal is level-matched to the dry one and mixed with it.
class Vocoder : public EffectBase
{
public:
    static constexpr int controlPeriod = 32;

    enum Mode
    {
        vocoderMode = 0,
        talkboxMode = 1,
        robotMode = 2
    };

    Vocoder();
    ~Vocoder() override;

    // The identifier of the reference pitch (A4), "tunerBaseFrequency" unless set; set before binding.
    void setReferencePitchId (const juce::String& identifier);

    // The latency of a mode and detection range at the prepared rate: only "Robot" delays.
    int getLatencySamples (int forMode, int forRange) const noexcept;
    // 0 while off, else the latency of the current mode and range.
    int getCurrentLatencySamples() const noexcept;
    int getLatencySamples() const noexcept override { return getCurrentLatencySamples(); }

    qs::core::SmoothedParameterValue release{25.0f}, formant{0.0f}, unvoiced{0.5f}, sibilance{0.5f},
        detune{8.0f}, mix{1.0f};
    std::atomic<int> mode{0}, carrierChoice{0}, note{0}, octave{3}, chord{0}, bands{16}, range{0},
        detector{0};
    std::atomic<float> referencePitch{440.0f};

    // For the panel: written by the audio thread, read by the editor's tick.
    qs::core::RelaxedAtomic<float> voiceNote{-1.0f}, carrierNote{-1.0f};
    qs::core::RelaxedAtomic<int> bandCount{16};
    std::array<qs::core::RelaxedAtomic<float>, VocoderFilterBank::maxBands> bandLevels{};

    int getProcessingMode() const noexcept { return currentMode; }
    int getDryDelay() const noexcept { return dryDelay; }
    const VocoderFilterBank& getFilterBank() const noexcept { return bank; }
    const Talkbox& getTalkbox() const noexcept { return talkbox; }

private:
    void parameterStored (int index, float value) override;
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    void resetModeState() noexcept;
    void updateControl() noexcept;
    void processSamples (float* left, float* right, int numSamples) noexcept;
    void takeAnalysis() noexcept;
    double referenceHz() const noexcept;

    double fs = 44100.0;
    int enabledIndex = -1, modeIndex = -1, carrierIndex = -1, rangeIndex = -1, referenceIndex = -1;

    int controlCounter = 0, currentMode = -1;
    float unvoicedAmount = 0.5f, sibilanceAmount = 0.5f;
    double robotFrequency = 440.0;

    VoiceAnalyzer analysis;
    double detectedPitch = 0.0;
    float detectedPeriod = 0.0f;

    VocoderCarrier carrier;
    VocoderFilterBank bank;
    Talkbox talkbox;
    SibilanceHighPass sibilanceFilter;
    pitchshift::PsolaShifter shifter;

    std::array<float, controlPeriod> wetLeft{}, wetRight{}, sibilanceSignal{};
    std::array<std::vector<float>, 2> dryRings;
    std::uint32_t dryMask = 0, dryWrite = 0;
    int dryDelay = 0;

    double dryPower = 0.0, wetPower = 0.0;
    double powerCoefficient = 0.0;
    float levelGain = 1.0f, levelGainTarget = 1.0f, gainCoefficient = 0.0f;

    MonoScratch mono;
};
} // namespace qs::dsp
