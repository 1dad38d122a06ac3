/*
 * Measures the level of the voice in logarithmically spaced bands and imposes those levels on the
 * same bands of an excitation signal. Each band has two cascaded analysis filters, an envelope
 * follower and two cascaded synthesis filters, whose centres can be shifted to move the formants.
 * Update must run after a reset before there is any output, and the modulator is meant to pass
 * through the pre-emphasis before it enters process. A separate steep high-pass extracts the
 * sibilance.
 */
#include "dsp/voice/VocoderFilterBank.h"

#include "dsp/core/OnePoleCoefficient.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double lowestCentre = 100.0;
constexpr double centreSpan = 80.0; // 100 Hz to 8 kHz
} // namespace

void VocoderFilterBank::Band::clear() noexcept
{
    for (auto* f : {&analysis1, &analysis2, &synthesis1, &synthesis2})
        f->reset();
    envelope = 0.0f;
}

void VocoderFilterBank::prepare (double sampleRate) noexcept
{
    rate = std::max (sampleRate, 8000.0);
    // First-order high-frequency boost, unity at DC: a zero near 1 kHz and a pole near 16 kHz.
    const double z = std::tan (pi * std::min (0.45 * rate, 1000.0) / rate);
    // The limits keep the pole below half the sample rate: at 8 kHz it moves from 16 kHz to 3.6
    // kHz.
    const double p = std::tan (pi * std::clamp (std::min (0.45 * rate, 16000.0), 10.0, 0.45 * rate) / rate);
    const double norm = 1.0 / p + 1.0;
    emphasisB0 = (float)((1.0 / z + 1.0) / norm);
    emphasisB1 = (float)((1.0 - 1.0 / z) / norm);
    emphasisA1 = (float)((1.0 - 1.0 / p) / norm);
    attackCoefficient = (float)onePoleDecay (0.003, rate);
    reset();
}

void VocoderFilterBank::reset() noexcept
{
    for (auto& band : bands)
        band.clear();
    emphasisState = 0.0f;
    // Forces the next update to rebuild. Until then process loops over no bands and returns 0.
    builtCount = -1;
}

double VocoderFilterBank::getAnalysisCentre (int band) const noexcept
{
    return lowestCentre * std::pow (ratio, (double)band);
}

double VocoderFilterBank::getSynthesisCentre (int band) const noexcept
{
    return std::clamp (getAnalysisCentre (band) * std::pow (2.0, (double)builtFormant), 20.0, 0.45 * rate);
}

void VocoderFilterBank::update (int numBands, float formantOctaves) noexcept
{
    const int n = std::clamp (numBands, minBands, maxBands);
    // A new band count changes every filter, while a formant shift affects only the synthesis
    // side. Tiny shifts are ignored to save redesigning the filters at each control update.
    if (n != builtCount)
        build (n, formantOctaves);
    else if (std::abs (formantOctaves - builtFormant) > 1.0e-4f)
        designSynthesisFilters (formantOctaves);
}

void VocoderFilterBank::build (int numBands, float formantOctaves) noexcept
{
    // Clears the bands that drop out, so they don't return later with old filter state or
    // envelopes.
    for (int k = numBands; k < maxBands; ++k)
        bands[(size_t)k].clear();
    // Dividing by the number of gaps puts the last centre at 8 kHz. With 16 bands the ratio is
    // 80^(1/15), about 1.34, and q is about 3.4, which makes neighbouring bands meet at their
    // geometric mean.
    ratio = std::pow (centreSpan, 1.0 / (numBands - 1));
    q = std::sqrt (ratio) / (ratio - 1.0);
    for (int k = 0; k < numBands; ++k)
    {
        auto& band = bands[(size_t)k];
        setBandPass (band.analysis1, std::clamp (getAnalysisCentre (k), 10.0, 0.45 * rate), q, rate);
        copyCoefficients (band.analysis2, band.analysis1);
    }
    builtCount = numBands;
    designSynthesisFilters (formantOctaves);
}

void VocoderFilterBank::designSynthesisFilters (float formantOctaves) noexcept
{
    // Stored first because getSynthesisCentre reads it in the loop below.
    builtFormant = formantOctaves;
    for (int k = 0; k < builtCount; ++k)
    {
        auto& band = bands[(size_t)k];
        setBandPass (band.synthesis1, getSynthesisCentre (k), q, rate);
        copyCoefficients (band.synthesis2, band.synthesis1);
    }
}

float VocoderFilterBank::preEmphasise (float modulator) noexcept
{
    const float y = emphasisB0 * modulator + emphasisState;
    emphasisState = emphasisB1 * modulator - emphasisA1 * y;
    return y;
}

float VocoderFilterBank::process (float emphasised, float carrier, float noise) noexcept
{
    float sum = 0.0f;
    const int n = builtCount;
    for (int k = 0; k < n; ++k)
    {
        auto& band = bands[(size_t)k];
        const float a = std::abs (band.analysis2.process (band.analysis1.process (emphasised)));
        float env = band.envelope;
        // The coefficient is the share of the old distance that remains: from 0.5 towards 1 with
        // 0.9, the envelope becomes 0.55. Rising levels use the fixed attack, falling ones the
        // release setting.
        env = (env - a) * (a > env ? attackCoefficient : releaseCoefficient) + a;
        // Cuts off the endless decay, which would otherwise reach slow denormal numbers.
        band.envelope = env < 1.0e-9f ? 0.0f : env;
        // The top two bands are driven by noise, so consonants stay clear even when the carrier
        // has little energy up there.
        const float excitation = k < n - 2 ? carrier : noise;
        sum += band.synthesis2.process (band.synthesis1.process (excitation)) * band.envelope;
    }
    return sum;
}

void SibilanceHighPass::prepare (double sampleRate) noexcept
{
    const double rate = std::max (sampleRate, 8000.0);
    corner = std::clamp (6000.0, 10.0, 0.45 * rate);
    // These two Q values make the pair a fourth-order Butterworth high-pass, flat above the
    // corner.
    setHighPass (first, corner, 0.54, rate);
    setHighPass (second, corner, 1.31, rate);
    reset();
}

void SibilanceHighPass::reset() noexcept
{
    first.reset();
    second.reset();
}
} // namespace qs::dsp
