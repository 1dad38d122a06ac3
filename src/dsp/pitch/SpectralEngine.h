#pragma once

#include "dsp/pitch/RealFft.h"

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

namespace qs::dsp::spectral
{
// Streaming short-time spectrum for one or more channels: overlapping frames are described as
// complex amplitudes on a table of bands (warped narrow bands at the bottom, bin-spaced bands
// above), a client rewrites the spectrum once per hop, and inverse FFT with normalised overlap-add
// turns it back into audio. Input to output delay is exactly latencySamples. No locks, no threads;
// only configure allocates.
class SpectralEngine
{
public:
    struct Settings
    {
        float latencyMs = 10.0f;
        float overlap = 4.0f;
        float bandDensity = 20.0f;
        float frequencySmoothing = 20.0f;
        float emphasisDb = 12.0f;
        bool trackWarpedOnly = true;
    };

    class Client
    {
    public:
        virtual ~Client() = default;
        // Once per hop, after analysis and tracking, with the output spectra zeroed.
        virtual void processFrame (SpectralEngine& engine) noexcept = 0;
        // Asked before going idle in silence; true keeps the engine running.
        virtual bool keepAwake (SpectralEngine& engine) noexcept = 0;
    };

    void configure (int channels, double rate, const Settings& settings);
    // One pointer per channel each; inputs and outputs may be the same buffers.
    void process (const float* const* inputs, float* const* outputs, int numSamples, Client& client) noexcept;
    void reset() noexcept;
    void resetToIdle() noexcept;
    bool isConfigured() const noexcept { return numBands > 0; }
    bool isIdle() const noexcept { return idle; }

    float bandPosition (float frequency) const noexcept;
    int bandIndex (float frequency) const noexcept;

    // Adds a component at a frequency into a channel's output spectrum, split over two bins.
    void spreadComponent (int channel, float re, float im, float frequency) noexcept;
    void spreadBands (int channel, const float* re, const float* im, const float* frequencies) noexcept;
    // spreadBands into channels 0 and 1 at the same frequencies, in one pass; two channels or more.
    void spreadBandsToBoth (const float* re0, const float* im0, const float* re1, const float* im1,
                            const float* frequencies) noexcept;
    template <std::size_t N>
    void spreadBandValues (float* const (&out)[N], const float* const (&values)[N],
                           const float* frequencies) noexcept;

    float* bandReOf (int channel) noexcept { return bandRe.data() + (size_t)channel * (size_t)numBands; }
    float* bandImOf (int channel) noexcept { return bandIm.data() + (size_t)channel * (size_t)numBands; }
    const float* bandReOf (int channel) const noexcept
    {
        return bandRe.data() + (size_t)channel * (size_t)numBands;
    }
    const float* bandImOf (int channel) const noexcept
    {
        return bandIm.data() + (size_t)channel * (size_t)numBands;
    }
    const float* frequencyEstimateOf (int channel) const noexcept
    {
        return bandFrequencyEstimate.data() + (size_t)channel * (size_t)numBands;
    }
    float* outputReOf (int channel) noexcept
    {
        return outputRe.data() + (size_t)channel * (size_t)paddedBins;
    }
    float* outputImOf (int channel) noexcept
    {
        return outputIm.data() + (size_t)channel * (size_t)paddedBins;
    }

    int numChannels = 0;
    float sampleRate = 48000.0f;
    int latencySamples = 0, hop = 0, frameLength = 0, fftSize = 0, numBins = 0, paddedBins = 0;
    float frameRate = 0.0f;
    float bandDensity = 20.0f;
    float fftGain = 1.0f;
    // Passes of the band-gain refinement; the client sets its own after configure.
    int iterations = 4;
    std::array<float, 6> kernel{};
    int kernelHalfWidth = 2;
    int numBands = 0, numTrackedBands = 0;
    std::vector<float> bandFrequency, bandWidth;

private:
    struct Emphasis
    {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        float run (float x) noexcept
        {
            const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    int centre() const noexcept { return latencySamples - hop; }
    void designWindows();
    void computeWindowKernel();
    void buildBands (bool trackWarpedOnly);
    void computeBandRotation (float frequencySmoothing);
    void designEmphasis (float gainDb);
    void runFrame (Client& client) noexcept;
    bool secondAnalysisMatchesFirst() const noexcept;
    void analyseChannel (int channel) noexcept;
    void synthesiseChannel (int channel) noexcept;
    void accumulateNormalisation() noexcept;
    void advanceOutput (int count) noexcept;
    void fillMirrors (float* re, float* im) const noexcept;
    void foldAndConvolve (float* in, float* out, bool imaginary) noexcept;

    // Band tracking (per channel and frame).
    void trackBands (int channel) noexcept;
    // Energy of the residual left by the present gains; divided, the residual bins are also
    // divided by the spread track powers for the next refinement.
    float residualEnergy (bool divided) noexcept;
    float valueAtBand (const float* x, int band) const noexcept
    {
        const int i = bandBin[(size_t)band] + 5;
        return x[i] + (x[i + 1] - x[i]) * bandFraction[(size_t)band];
    }
    // valueAtBand of x (and of y unless null) for bands from .. to - 1.
    void gatherBands (const float* x, const float* y, float* outX, float* outY, int from,
                      int to) const noexcept;
    // Adds each tracked band's value into x split over its two bins, as valueAtBand reads them.
    void spreadTracked (float* x, const float* values) const noexcept;

    std::vector<float> analysisWindow, synthesisWindow;
    std::vector<int> bandBin;
    std::vector<float> bandFraction;
    std::vector<float> rotationCos, rotationSin, bandMix, bandKeep, bandDecay;
    std::vector<Emphasis> preEmphasis, deEmphasis;
    std::vector<float> preCompensation, postCompensation;

    PackedRealFft fft;
    std::vector<float> inputRing, outputRing, normalisationRing, timeBuffer;
    std::vector<std::complex<float>> packedSpectrum;
    std::vector<float> spectrumRe, spectrumIm;
    std::vector<float> paddedRe, paddedIm;
    std::vector<float> outputRe, outputIm;
    std::vector<float> scratchRe, scratchIm;

    std::vector<float> bandRe, bandIm, bandFrequencyEstimate, spreadPosition;
    std::vector<float> trackRe, trackIm, trackPower, predictedRe, predictedIm, crossIm, powerSum;
    std::vector<float> innovationRe, innovationIm, gainRe, gainIm, gainReBackup, gainImBackup;
    std::vector<float> gatheredBandsA, gatheredBandsB; // band values read out of bins, per frame
    std::vector<float> denominator, residualRe, residualIm, convolutionReData, convolutionImData;
    float* convolutionRe() noexcept { return convolutionReData.data(); }
    float* convolutionIm() noexcept { return convolutionImData.data(); }

    int writePosition = 0, readPosition = 0, hopPosition = 0;
    std::int64_t silentCount = 0;
    bool idle = true;
};
} // namespace qs::dsp::spectral
