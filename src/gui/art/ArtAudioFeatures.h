#pragma once

#include "dsp/pitch/RealFft.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <complex>
#include <cstdint>
#include <vector>

namespace qs::gui
{
// What the art reads of the processor's output: the stereo history ring, handed in by the editor.
class ArtAudioSource
{
public:
    static constexpr int historyLength = 16384;
    virtual ~ArtAudioSource() = default;
    // Samples recorded so far (the ring is full from historyLength on).
    virtual std::int64_t getRecordedCount() const noexcept = 0;
    // The newest n samples of both channels, oldest first, without a lock.
    virtual void copyLatest (float* left, float* right, int n) const noexcept = 0;
};

// One frame's audio features, read by every art mode and the finish effect.
struct ArtAudioFeatures
{
    std::int32_t valid = 0;
    float level = 0, rms = 0, peak = 0;
    float bands[24] = {}, rawBands[24] = {};
    float spectrum[256] = {};
    float centroid = 0, spread = 0, flatness = 0, flux = 0;
    float onsetEnvelope = 0;
    std::int32_t onsetCount = 0;
    float onsetCentroid = 0.5f;
    float chroma[12] = {};
    float pitchHz = 0, pitchConfidence = 0, pitchClass = 0, octave = 0, pitchPosition = 0;
    float correlation = 0, sideRatio = 0, balance = 0;
    float wave[512] = {}, left[256] = {}, right[256] = {}, mono[2048] = {};
    double sampleRate = 44100.0;
};

class ArtAudioAnalyser
{
public:
    static constexpr int fftSize = 2048;

    ArtAudioAnalyser();

    // Message thread: the page's setters.
    void setSource (const ArtAudioSource* newSource) noexcept { source.store (newSource); }
    void setSampleRate (double rate) noexcept
    {
        if (rate > 1000.0)
            sampleRate.store (rate);
    }
    void setFallbackLevel (float level) noexcept { fallbackLevel.store (juce::jlimit (0.0f, 1.0f, level)); }

    void fillNeutral (ArtAudioFeatures& out);
    void compute (float dt, bool analyse, ArtAudioFeatures& out);

private:
    std::atomic<const ArtAudioSource*> source{nullptr};
    std::atomic<double> sampleRate{44100.0};
    std::atomic<float> fallbackLevel{0.0f};

    dsp::PackedRealFft fft;
    std::vector<std::complex<float>> spectrumBins;
    std::vector<float> window, left, right, mono, work, magnitudes, previousMagnitudes;
    float levelEnvelope = 0, rmsEnvelope = 0;
    float bandState[24] = {}, spectrumState[256] = {};
    float averageFlux = 0, onsetEnvelope = 0, timeSinceOnset = 1.0f;
    std::int32_t onsetCount = 0;
    float onsetCentroid = 0.5f;
};

void computeArtAudioFeatures (ArtAudioAnalyser& analyser, float dt, bool analyse, ArtAudioFeatures& out);
} // namespace qs::gui
