#pragma once

#include "dsp/pitch/SpectralEngine.h"

#include <vector>

namespace qs::dsp::spectral
{
// Edge-preserving smoothing of a band array: one backward and one forward one-pole pass.
void smoothAcrossBands (float* values, int count, float width) noexcept;

// A run of bands around one local maximum of the band power.
struct Peak
{
    int startBand = 0;
    int endBand = 0; // one past the last band
    int maxBand = 0;
    float power = 0.0f;
    float frequency = 0.0f;

    // Advances the peak's phasor (taken from its strongest band) for a frequency shift and gives
    // every band of the peak that phasor at magnitude gain and its shifted output frequency.
    void applyShift (float shiftHz, float gain, float radiansPerHz, const float* bandFrequencies,
                     float* phasorRe, float* phasorIm, float* outputFrequency) const noexcept;
};

// Band power and frequency over all channels, cut into peaks.
class PeakAnalysis
{
public:
    void prepare (const SpectralEngine& engine);
    void analyse (const SpectralEngine& engine) noexcept;

    float smoothingPercent = 1.0f;
    int numBands = 0;
    std::vector<float> power, frequency;
    std::vector<Peak> peaks;
    int numPeaks = 0;
};

// A smooth upper envelope of the band power, for keeping the timbre of shifted peaks.
class TimbreEnvelope
{
public:
    void prepare (const SpectralEngine& engine);
    void update (const SpectralEngine& engine, const float* power) noexcept;

    float width = 1.0f;
    std::vector<float> envelope;
};

// One shifted output: per-band phasors continued from frame to frame, written into the engine's
// output spectrum at the shifted frequencies.
class ShiftVoice
{
public:
    void prepare (const SpectralEngine& engine);
    void reset (const SpectralEngine& engine) noexcept;
    void finishFrame (const SpectralEngine& engine, const float* power) noexcept;
    void writeOutput (SpectralEngine& engine, int outChannel, int bandChannel, float gain) noexcept;
    // writeOutput of each of the first two channels into itself.
    void writeBothOutputs (SpectralEngine& engine, float gain) noexcept;
    void shiftPeaks (const SpectralEngine& engine, const PeakAnalysis& analysis,
                     const float* shiftsHz) noexcept;
    // Envelope may be null.
    void shiftPeaksLimited (const SpectralEngine& engine, const PeakAnalysis& analysis, float semitones,
                            float tonalityLimit, const float* envelope, float timbre) noexcept;

    float smoothingPercent = 1.0f;
    float magnitudeCompensation = 0.8f;
    float transientReset = 2.0f;
    float transientBoost = 0.0f;
    float powerSmoothing = 1.0f;
    float lowCutBand = 0.0f;

    std::vector<float> phasorRe, phasorIm, outputFrequency, previousPower, weightedPower, transient,
        targetMagnitude, smoothedMagnitude, shiftedRe, shiftedIm, secondRe, secondIm;
};
} // namespace qs::dsp::spectral
