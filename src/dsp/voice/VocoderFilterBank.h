#pragma once

#include "dsp/core/BiquadDesigns.h"

#include <array>
#include <cstddef>

namespace qs::dsp
{
// Channel vocoder of 8 to 32 logarithmically spaced bands from 100 Hz to 8 kHz: the envelope of
// each analysis band of the (pre-emphasised) voice plays the same band of the carrier; the two
// highest bands always play noise. The synthesis bands can be shifted by a formant in octaves.
class VocoderFilterBank
{
public:
    static constexpr int maxBands = 32;
    static constexpr int minBands = 8;

    struct Band
    {
        Biquad analysis1, analysis2, synthesis1, synthesis2;
        float envelope = 0.0f;
        void clear() noexcept;
    };

    void prepare (double sampleRate) noexcept;
    // Clears filter states, envelopes and the pre-emphasis and marks the bank as not built.
    void reset() noexcept;
    void setReleaseCoefficient (float coefficient) noexcept { releaseCoefficient = coefficient; }

    // Control-rate upkeep: builds for a new band count, else follows the formant.
    void update (int numBands, float formantOctaves) noexcept;

    // The pre-emphasised modulator sample.
    float preEmphasise (float modulator) noexcept;
    // One output sample from the pre-emphasised modulator, the carrier and the noise sample.
    float process (float emphasised, float carrier, float noise) noexcept;

    int getBuiltCount() const noexcept { return builtCount; }
    float getEnvelope (int band) const noexcept { return bands[(std::size_t)band].envelope; }
    double getAnalysisCentre (int band) const noexcept;
    double getSynthesisCentre (int band) const noexcept;
    double getQ() const noexcept { return q; }

private:
    void build (int numBands, float formantOctaves) noexcept;
    void designSynthesisFilters (float formantOctaves) noexcept;

    double rate = 44100.0;
    std::array<Band, maxBands> bands{};
    int builtCount = -1;
    float builtFormant = 0.0f;
    double ratio = 1.0, q = 1.0;
    float emphasisB0 = 1.0f, emphasisB1 = 0.0f, emphasisA1 = 0.0f, emphasisState = 0.0f;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
};

// The voice above 6 kHz: a fourth-order Butterworth high-pass (two sections), the corner limited
// to 0.45 of the rate.
class SibilanceHighPass
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    float process (float x) noexcept { return second.process (first.process (x)); }
    double getCornerHz() const noexcept { return corner; }

private:
    Biquad first, second;
    double corner = 6000.0;
};
} // namespace qs::dsp
