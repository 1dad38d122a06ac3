/*
 * Turns the newest 2048 stereo samples into one frame of level, spectrum, rhythm, stereo and pitch
 * features. The atomic source, rate and fallback level may be set from elsewhere, but the work
 * buffers and envelopes are plain members, so only one thread at a time may run compute. Each call
 * cleans and measures the samples, transforms their windowed mono mix, and derives the later
 * features from those magnitudes. Envelopes and the previous magnitudes carry over between calls,
 * which makes the result depend on dt as well as on the audio.
 */
#include "gui/art/ArtAudioFeatures.h"

#include "gui/art/ArtLayer.h"

#include <algorithm>
#include <cmath>

namespace qs::gui
{
namespace
{
// Maps -60 dB to 0 dB onto 0 to 1: 0.1 is -20 dB and gives 0.667. The floor keeps log10 away from
// zero.
float normalise (float m)
{
    return juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (std::max (m, 0.000001f)) + 60.0f) / 60.0f);
}
} // namespace

ArtAudioAnalyser::ArtAudioAnalyser()
    : spectrumBins (fftSize / 2), window (fftSize), left (fftSize), right (fftSize), mono (fftSize),
      work (fftSize), magnitudes (fftSize / 2), previousMagnitudes (fftSize / 2)
{
    fft.setSize (fftSize);
    for (int i = 0; i < fftSize; ++i)
        window[(size_t)i] =
            (float)(0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (fftSize - 1)));
}

// Resets out before filling it in. The level envelope takes the fallback too, so that analysis,
// once it resumes, falls from the level last shown rather than from an old one.
void ArtAudioAnalyser::fillNeutral (ArtAudioFeatures& out)
{
    out = ArtAudioFeatures();
    out.valid = 0;
    out.level = fallbackLevel.load();
    out.sampleRate = sampleRate.load();
    levelEnvelope = out.level;
}

void computeArtAudioFeatures (ArtAudioAnalyser& analyser, float dt, bool analyse, ArtAudioFeatures& out)
{
    analyser.compute (dt, analyse, out);
}

void ArtAudioAnalyser::compute (float dt, bool analyse, ArtAudioFeatures& out)
{
    const auto* src = source.load();
    // Waits for a full history ring, although only its newest fftSize samples are read below.
    if (!analyse || src == nullptr || src->getRecordedCount() < ArtAudioSource::historyLength)
    {
        fillNeutral (out);
        return;
    }
    // Bounds every decay below: a zero or negative step would freeze or grow the envelopes, and a
    // long stall counts as half a second.
    dt = juce::jlimit (0.001f, 0.5f, dt);
    const double rate = sampleRate.load();
    out.sampleRate = rate;
    out.valid = 1;

    constexpr int n = fftSize;
    src->copyLatest (left.data(), right.data(), n);
    float peak = 0;
    double midEnergy = 0, sideEnergy = 0, ll = 0, rr = 0, lr = 0;
    for (int i = 0; i < n; ++i)
    {
        // A NaN or infinite sample counts as silence; one alone would otherwise stay in the
        // envelopes and spoil every bin. The cleaned values are written back because out.left and
        // out.right are copied from these buffers.
        const float l = std::isfinite (left[(size_t)i]) ? left[(size_t)i] : 0.0f;
        const float r = std::isfinite (right[(size_t)i]) ? right[(size_t)i] : 0.0f;
        const float m = (l + r) * 0.5f, s = (l - r) * 0.5f;
        mono[(size_t)i] = m;
        peak = std::max ({peak, std::abs (l), std::abs (r)});
        midEnergy += (double)m * m;
        sideEnergy += (double)s * s;
        ll += (double)l * l;
        rr += (double)r * r;
        lr += (double)l * r;
        left[(size_t)i] = l;
        right[(size_t)i] = r;
    }

    out.peak = std::min (peak, 1.0f);
    const float release = std::exp (-dt / 0.15f);
    // Rises at once and falls with a 0.15 s time constant. The envelope itself is not capped, so a
    // peak of 2 holds out.level at 1 for about 0.1 s.
    levelEnvelope = peak > levelEnvelope ? peak : levelEnvelope * release;
    out.level = std::min (levelEnvelope, 1.0f);
    // The factor of root two brings a full-scale sine, whose RMS is 0.707, to 1. It measures the
    // mono mix, so opposite channels cancel to 0.
    const float rmsNow = (float)std::sqrt (midEnergy / n) * 1.41421f;
    rmsEnvelope = rmsNow > rmsEnvelope ? rmsNow : rmsEnvelope * release;
    out.rms = std::min (rmsEnvelope, 1.0f);

    if (ll + rr <= 0.000000001)
        out.correlation = out.sideRatio = out.balance = 0.0f;
    else
    {
        // Equal channels give 1, inverted ones -1, and one silent channel 0. The small term avoids
        // a division by zero in that last case.
        out.correlation = (float)(lr / std::sqrt (ll * rr + 1.0e-12));
        out.sideRatio = (float)juce::jlimit (0.0, 1.0, std::sqrt (sideEnergy / (midEnergy + 1.0e-9)));
        out.balance = (float)((std::sqrt (rr) - std::sqrt (ll)) / (std::sqrt (rr) + std::sqrt (ll) + 1.0e-9));
    }

    std::copy (mono.end() - 512, mono.end(), out.wave);
    std::copy (left.end() - 256, left.end(), out.left);
    std::copy (right.end() - 256, right.end(), out.right);
    std::copy (mono.begin(), mono.end(), out.mono);

    for (int i = 0; i < n; ++i)
        work[(size_t)i] = mono[(size_t)i] * window[(size_t)i];
    fft.forward (work.data(), spectrumBins.data());
    magnitudes[0] = std::abs (spectrumBins[0].real()) / 512.0f; // bin 0 packs DC and Nyquist
    for (int b = 1; b < n / 2; ++b)
        magnitudes[(size_t)b] = std::abs (spectrumBins[(size_t)b]) / 512.0f;
    const float u = (float)(rate / n);

    // Bin 0 is left out because it is packed. At 44100 Hz a bin is 21.5 Hz wide, so the range is
    // bins 1 to 743; the limit of 1022 leaves room for last to be at least first + 1.
    int first = (int)(40.0f / u);
    if (first <= 0)
        first = 1;
    if (first >= 1023)
        first = 1022;
    int last = std::min (1023, (int)(std::min (0.47f * (float)rate, 16000.0f) / u));
    last = std::max (last, first + 1);

    const float spectrumFall = 1.0f - std::exp (-dt / 0.12f);
    for (int k = 0; k < 256; ++k)
    {
        const float w = ((float)k + 0.5f) / 256.0f;
        // Position 0 to 1 as a fractional bin, from 40 Hz to 16 kHz in equal ratios (400 = 16000 /
        // 40).
        const auto F = [u] (float t) { return 40.0f * std::pow (400.0f, juce::jlimit (0.0f, 1.0f, t)) / u; };
        const float lo = F (w - 1.0f / 512.0f), hi = F (w + 1.0f / 512.0f);
        float m = 0;
        // Low points lie closer together than the bins, so they interpolate between two; higher
        // ones span several and take the loudest, so that a narrow peak is not missed. Index stops
        // at 1022 because index + 1 is read.
        if (hi - lo < 1.0f)
        {
            const float position = F (w);
            const int index = juce::jlimit (0, 1022, (int)position);
            const float frac = juce::jlimit (0.0f, 1.0f, position - (float)index);
            m = magnitudes[(size_t)index] +
                (magnitudes[(size_t)index + 1] - magnitudes[(size_t)index]) * frac;
        }
        else
            for (int b = std::max (0, (int)lo); b <= std::min (1023, (int)hi); ++b)
                m = std::max (m, magnitudes[(size_t)b]);
        const float v = normalise (m);
        spectrumState[k] =
            v > spectrumState[k] ? v : spectrumState[k] + (v - spectrumState[k]) * spectrumFall;
        out.spectrum[k] = spectrumState[k];
    }

    const float bandFall = 1.0f - std::exp (-dt / 0.2f);
    for (int k = 0; k < 24; ++k)
    {
        const int lo = juce::jlimit (0, 1023, (int)(40.0f * std::pow (400.0f, (float)k / 24.0f) / u));
        // Both ends are included, so neighbouring bands can share a bin: at 44100 Hz band 0 sums
        // bins 1 to 2 and band 1 bins 2 to 3.
        const int hi = std::max (
            lo, juce::jlimit (0, 1023, (int)(40.0f * std::pow (400.0f, (float)(k + 1) / 24.0f) / u)));
        double energy = 0;
        for (int b = lo; b <= hi; ++b)
            energy += (double)magnitudes[(size_t)b] * magnitudes[(size_t)b];
        out.rawBands[k] = normalise ((float)std::sqrt (energy));
        bandState[k] = out.rawBands[k] > bandState[k]
                           ? out.rawBands[k]
                           : bandState[k] + (out.rawBands[k] - bandState[k]) * bandFall;
        out.bands[k] = bandState[k];
    }

    double power = 0, weighted = 0, sumM = 0, sumLog = 0, rise = 0, riseWeighted = 0;
    for (int b = first; b <= last; ++b)
    {
        const double m = magnitudes[(size_t)b], p = logFrequencyPosition ((float)b * u);
        power += m * m;
        weighted += m * m * p;
        sumM += m;
        sumLog += std::log (m + 1.0e-9);
        // Only bins that grew since the last analysed frame count towards the flux; decaying sound
        // adds nothing.
        const double up = std::max (0.0, m - (double)previousMagnitudes[(size_t)b]);
        rise += up;
        riseWeighted += up * p;
    }
    const int binCount = last - first + 1;
    out.centroid = power > 1.0e-9 ? (float)(weighted / power) : 0.0f;
    if (power > 1.0e-9)
    {
        double deviation = 0;
        for (int b = first; b <= last; ++b)
        {
            const double m = magnitudes[(size_t)b], d = logFrequencyPosition ((float)b * u) - out.centroid;
            deviation += m * m * d * d;
        }
        out.spread = (float)juce::jlimit (0.0, 1.0, 2.5 * std::sqrt (deviation / power));
    }
    else
        out.spread = 0;
    // Geometric mean over arithmetic mean: near 1 when all bins are alike, near 0 when a few stand
    // out.
    out.flatness = (binCount > 0 && sumM > 0.000001)
                       ? (float)juce::jlimit (0.0, 1.0, std::exp (sumLog / binCount) / (sumM / binCount))
                       : 0.0f;
    // The share of magnitude that is new, scaled down below a level of 0.25: a share of 0.5 at
    // level 0.1 gives 0.2. It needs out.level from above.
    out.flux =
        sumM > 0.0001 ? (float)juce::jlimit (0.0, 1.0, rise / sumM * std::min (1.0, 4.0 * out.level)) : 0.0f;
    // Must follow the flux loop, which still compares against the old magnitudes.
    std::copy (magnitudes.begin(), magnitudes.end(), previousMagnitudes.begin());

    timeSinceOnset += dt;
    averageFlux += (1.0f - std::exp (-dt)) * (out.flux - averageFlux);
    // The bar follows the recent average, which already includes this frame: an average of 0.1
    // asks for more than 0.22. The fixed 0.1 rules in steady sound, and onsets must lie over 60 ms
    // apart.
    const float threshold = 1.8f * averageFlux + 0.04f;
    if (out.flux > std::max (threshold, 0.1f) && timeSinceOnset > 0.06f)
    {
        ++onsetCount;
        onsetEnvelope = 1.0f;
        timeSinceOnset = 0.0f;
        onsetCentroid = rise > 1.0e-9 ? (float)(riseWeighted / rise) : out.centroid;
    }
    else
        onsetEnvelope *= std::exp (-4.0f * dt);
    out.onsetEnvelope = onsetEnvelope;
    out.onsetCount = onsetCount;
    out.onsetCentroid = onsetCentroid;

    std::fill (std::begin (out.chroma), std::end (out.chroma), 0.0f);
    const int chromaLast = std::min ((int)(5000.0f / u), last);
    for (int b = first; b <= chromaLast; ++b)
    {
        // Semitones above C (16.3516 Hz is C0), so 440 Hz gives 57, which wraps to 9.
        float c = std::fmod (12.0f * std::log2 ((float)b * u / 16.3516f), 12.0f);
        if (c < 0)
            c += 12.0f;
        // Rounding can reach 12, as from 11.6, which belongs to class 0 again.
        const int index = ((int)std::nearbyint (c)) % 12;
        out.chroma[index] += magnitudes[(size_t)b] * magnitudes[(size_t)b];
    }
    const float largest = *std::max_element (std::begin (out.chroma), std::end (out.chroma));
    if (largest > 1.0e-9f)
        for (auto& c : out.chroma)
            c = std::sqrt (c / largest);

    int best = -1;
    float bestProduct = 0;
    // Only bins that are themselves loud enough compete: otherwise a pure tone's winner is a
    // subharmonic bin made of leakage, which then fails the level test and no pitch is found.
    for (int b = first; b <= std::min ((int)(2000.0f / u), 340); ++b)
    {
        if (normalise (magnitudes[(size_t)b]) <= 0.2f)
            continue;
        // A fundamental has strength at two and three times its frequency as well, so the product
        // favours it over its own overtones.
        const float product =
            magnitudes[(size_t)b] * magnitudes[(size_t)(2 * b)] * magnitudes[(size_t)(3 * b)];
        if (product > bestProduct)
        {
            bestProduct = product;
            best = b;
        }
    }
    if (best >= 1 && normalise (magnitudes[(size_t)best]) > 0.2f)
    {
        const float a = magnitudes[(size_t)best - 1], m = magnitudes[(size_t)best],
                    c = magnitudes[(size_t)best + 1];
        // Fits a parabola through the peak and its neighbours: 0.5, 1 and 0.7 give d = -0.8 and an
        // offset of 0.125 bins. A nearly flat top keeps the bin's centre.
        const float d = a - 2.0f * m + c;
        const float offset = std::abs (d) > 1.0e-9f ? juce::jlimit (-0.5f, 0.5f, (a - c) * 0.5f / d) : 0.0f;
        out.pitchHz = ((float)best + offset) * u;
        out.pitchConfidence = juce::jlimit (0.0f, 1.0f, (1.0f - out.flatness) * normalise (m));
        // Finite because best is at least 1 and the offset at least -0.5, so pitchHz stays above
        // zero. Below C0 the octave is negative, hence the wrap of pitchClass.
        out.octave = std::log2 (out.pitchHz / 16.3516f);
        out.pitchClass = std::fmod (12.0f * out.octave, 12.0f);
        if (out.pitchClass < 0)
            out.pitchClass += 12.0f;
        out.pitchPosition = logFrequencyPosition (out.pitchHz);
    }
    else
        out.pitchHz = out.pitchConfidence = out.pitchClass = out.octave = out.pitchPosition = 0.0f;
}
} // namespace qs::gui
