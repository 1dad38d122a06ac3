#pragma once

#include "dsp/dynamics_eq/Compressor.h"
#include "dsp/dynamics_eq/ThreeBandCrossover.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>

namespace qs::dsp
{
// The chain's compressor effect: single-band (the master compressor alone) or three-band (a
// crossover into low, mid and high compressors with output gain and solo, summed, high-passed at
// 20 Hz, then the master compressor).
class MultibandCompressor : public EffectBase
{
public:
    enum Band
    {
        low = 0,
        mid = 1,
        high = 2,
        master = 3
    };

    MultibandCompressor();
    ~MultibandCompressor() override;

    void processMono (float* samples, int numSamples) noexcept override;
    void processStereo (float* left, float* right, int numSamples) noexcept override;
    void reset() noexcept override;
    // The compressor's level is its full-band compressor's output.
    void requestMetering() noexcept override { setMeteringActive (true); }
    float getOutputLevelDb() const noexcept override { return getLevelDb(); }

    Compressor& getCompressor (int band) noexcept { return compressors[(size_t)std::clamp (band, 0, 3)]; }

    // Meters and state for the panel and the processor's level readings.
    float getBandInputLevelDb (int band) const noexcept;
    float getBandOutputLevelDb (int band) const noexcept;
    float getLevelDb() const noexcept;
    float getInputLevelDb() const noexcept;
    void setMeteringActive (bool on) noexcept;
    void requestFadeRestart() noexcept;

    std::atomic<int> mode{0};
    qs::core::SmoothedParameterValue lowMidSplit{200.0f}, midHighSplit{3000.0f};
    std::array<qs::core::SmoothedParameterValue, 3> bandOutput{qs::core::SmoothedParameterValue{0.0f},
                                                               qs::core::SmoothedParameterValue{0.0f},
                                                               qs::core::SmoothedParameterValue{0.0f}};
    std::array<std::atomic<float>, 3> bandGain{1.0f, 1.0f, 1.0f};
    std::array<std::atomic<bool>, 3> bandSolo{false, false, false};

private:
    void parameterStored (int index, float value) override;
    void stateAttached() override;
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    void requestCrossoverDesign() noexcept;
    void designCrossoverIfRequested() noexcept;
    void resetAll() noexcept;

    std::array<Compressor, 4> compressors;
    ThreeBandCrossover crossover;
    std::array<juce::dsp::IIR::Filter<float>, 2> highPass20;
    juce::AudioBuffer<float> lowBand, midBand, highBand;
    std::atomic<bool> crossoverDirty{true};
    int enabledIndex = -1, lowMidIndex = -1, midHighIndex = -1;
    std::array<int, 3> outputIndex{};
};
} // namespace qs::dsp
