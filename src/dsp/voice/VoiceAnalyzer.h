#pragma once

#include "dsp/core/Biquad.h"
#include "dsp/voice/MpmPitchDetector.h"
#include "dsp/voice/YinPitchDetector.h"

#include <array>
#include <cstddef>
#include <vector>

namespace qs::dsp
{
// Level, voicing and pitch of a voice, once per analysis hop: the stereo input is averaged,
// low-passed and decimated to about 12 kHz into a 640-sample ring, and every 64 decimated samples
// the newest frame is measured and, when loud enough, its pitch detected (YIN or MPM) and
// median-filtered over the last three accepted notes. Audio thread only; allocates only in prepare.
class VoiceAnalyzer
{
public:
    static constexpr int ringSize = 640;
    static constexpr int hopSize = 64;
    static constexpr int numRanges = 3;

    struct Range
    {
        int frame;
        float lowHz, highHz, windowHz;
    };
    // Wide, Low, High; any other index behaves as Wide.
    static const Range& rangeFor (int range) noexcept;

    void prepare (double newSampleRate);
    void reset() noexcept;

    // Feeds a stereo block (read only); true when a hop completed in it. Owners cut their blocks
    // so that a hop can only complete on a block's last sample (see samplesUntilHop).
    bool process (const float* left, const float* right, int numSamples) noexcept;
    int samplesUntilHop() const noexcept { return (hopSize - hopCount) * decimation - decimationPhase; }

    // Measures and analyses the newest frame with the current range and detector.
    void analyse() noexcept;

    // The longest period an owner must handle for a range: ceil(sampleRate / window frequency).
    int getWindowSamples (int forRange) const noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getDecimation() const noexcept { return decimation; }
    double getAnalysisRate() const noexcept { return sampleRate / decimation; }

    // Set by the owner before each analysis: 0 Wide, 1 Low, 2 High; 0 YIN, 1 MPM.
    int range = 0;
    int detector = 0;

    // Results, read by the owner after analyse.
    bool voiced = false;
    float frequencyHz = 0.0f; // kept while unvoiced
    int unvoicedCount = 0;
    float levelDb = -120.0f;
    float clarity = 0.0f;

private:
    void notAccepted() noexcept;

    double sampleRate = 44100.0;
    int decimation = 4;
    std::array<Biquad, 2> lowPass;
    int decimationPhase = 0, hopCount = 0;
    std::vector<float> ring = std::vector<float> ((size_t)ringSize, 0.0f);
    std::vector<float> frame = std::vector<float> ((size_t)ringSize, 0.0f);
    int writeIndex = 0, fillCount = 0;
    std::array<YinState, numRanges> yinDetectors;
    MpmPitchDetector mpmDetector;
    std::array<float, 3> noteHistory{};
    int historyCount = 0;
};
} // namespace qs::dsp
