/*
 * Cuts each spectral frame into peaks and moves them in frequency by turning phasors that persist
 * from frame to frame. PeakAnalysis sums band power over the channels and splits it into touching
 * runs. ShiftVoice lets each peak write one phasor and the output frequencies into its own bands,
 * then finishFrame blends phasors between neighbours and restores their magnitudes, and the write
 * methods multiply the engine's bands by the result. The order per frame is analyse,
 * TimbreEnvelope::update where an envelope is used, a shift method, then a write method. Array
 * sizes come from the engine's band count, so prepare must follow its configure.
 */
#include "dsp/pitch/SpectralPeaks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qs::dsp::spectral
{
namespace
{
inline float magnitude (float re, float im) noexcept
{
    return std::sqrt (re * re + im * im);
}

// smoothAcrossBands over several arrays in one pair of passes. Each step is a = k a + c v with
// k = 1 - c; four bands at a time, the step's powers of k carry the band before into each of the
// four, so that only one multiply-add per four bands waits on the one before.
template <std::size_t N> void smoothTogether (float* const (&values)[N], int count, float width) noexcept
{
    // Written as a negated test so that a NaN width also leaves the values alone.
    if (!(width > 1e-18f) || count <= 1)
        return;
    // A width of 4 bands gives c = 0.2 and k = 0.8. They add up to 1, so a constant array comes
    // out unchanged.
    const float c = 1.0f / (width + 1.0f);
    const float k = 1.0f - c;
    float a[N];
    for (std::size_t n = 0; n < N; ++n)
        a[n] = values[n][count - 1];

    // Backward over bands count - 2 down to 0; the loose ones at the top first.
    int i = count - 2;
#if defined(__SSE2__)
    // Single steps run until i + 1 is a multiple of 4, so that the blocks below end exactly at
    // band 0. With count = 10 only band 8 is done here, then bands 4 to 7 and 0 to 3 go as blocks.
    for (; (i + 1) % 4 != 0; --i)
        for (std::size_t n = 0; n < N; ++n)
            values[n][i] = a[n] = k * a[n] + c * values[n][i];
    const float k2 = k * k;
    const __m128 vc = _mm_set1_ps (c), vk = _mm_set1_ps (k), vk2 = _mm_set1_ps (k2);
    const __m128 down = _mm_setr_ps (k2 * k2, k2 * k, k2, k); // lane 0 is four bands below the carry
    const __m128 up = _mm_setr_ps (k, k2, k2 * k, k2 * k2);
    __m128 carry[N];
    for (std::size_t n = 0; n < N; ++n)
        carry[n] = _mm_set1_ps (a[n]);
    for (; i >= 3; i -= 4)
        for (std::size_t n = 0; n < N; ++n)
        {
            float* p = values[n] + i - 3;
            __m128 y = _mm_mul_ps (vc, _mm_loadu_ps (p));
            // Moving by one lane and then by two builds the recursion inside the block: lane 0
            // becomes c (v0 + k v1 + k2 v2 + k2 k v3). Zeros move in at the top, so the carry is
            // still to be added.
            y = _mm_add_ps (y, _mm_mul_ps (vk, _mm_castsi128_ps (_mm_srli_si128 (_mm_castps_si128 (y), 4))));
            y = _mm_add_ps (y, _mm_mul_ps (vk2, _mm_castsi128_ps (_mm_srli_si128 (_mm_castps_si128 (y), 8))));
            y = _mm_add_ps (y, _mm_mul_ps (down, carry[n]));
            _mm_storeu_ps (p, y);
            // Lane 0 is the lowest band, the last one a backward pass reaches, so it feeds the
            // next block.
            carry[n] = _mm_shuffle_ps (y, y, _MM_SHUFFLE (0, 0, 0, 0));
        }
    for (std::size_t n = 0; n < N; ++n)
        a[n] = _mm_cvtss_f32 (carry[n]);
#endif
    // With SSE2 the blocks leave i at -1 and this loop has nothing to do; without it, the loop is
    // the whole backward pass.
    for (; i >= 0; --i)
        for (std::size_t n = 0; n < N; ++n)
            values[n][i] = a[n] = k * a[n] + c * values[n][i];

    // Forward over bands 1 to count - 1 (band 0 already holds the carry).
    i = 1;
#if defined(__SSE2__)
    for (std::size_t n = 0; n < N; ++n)
        carry[n] = _mm_set1_ps (a[n]);
    // The mirror image of the backward blocks: lanes move up and lane 3 is the carry. Blocks start
    // at band 1, and up to three bands are left for the loop after them.
    for (; i + 4 <= count; i += 4)
        for (std::size_t n = 0; n < N; ++n)
        {
            float* p = values[n] + i;
            __m128 y = _mm_mul_ps (vc, _mm_loadu_ps (p));
            y = _mm_add_ps (y, _mm_mul_ps (vk, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (y), 4))));
            y = _mm_add_ps (y, _mm_mul_ps (vk2, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (y), 8))));
            y = _mm_add_ps (y, _mm_mul_ps (up, carry[n]));
            _mm_storeu_ps (p, y);
            carry[n] = _mm_shuffle_ps (y, y, _MM_SHUFFLE (3, 3, 3, 3));
        }
    for (std::size_t n = 0; n < N; ++n)
        a[n] = _mm_cvtss_f32 (carry[n]);
#endif
    for (; i < count; ++i)
        for (std::size_t n = 0; n < N; ++n)
            values[n][i] = a[n] = k * a[n] + c * values[n][i];
}
} // namespace

void smoothAcrossBands (float* values, int count, float width) noexcept
{
    float* const one[1] = {values};
    smoothTogether (one, count, width);
}

// The phasor at maxBand must be read before the loop, which overwrites it. Its magnitude is
// replaced by gain, not multiplied, so gains don't build up over the frames.
void Peak::applyShift (float shiftHz, float gain, float radiansPerHz, const float* bandFrequencies,
                       float* phasorRe, float* phasorIm, float* outputFrequency) const noexcept
{
    // The extra phase a shift gathers in one hop. At 400 frames per second a 100 Hz shift gives a
    // quarter turn.
    const float phi = shiftHz * radiansPerHz;
    const float c = std::cos (phi), s = std::sin (phi);
    const float r0 = phasorRe[maxBand], i0 = phasorIm[maxBand];
    float nr = c * r0 - s * i0;
    float ni = c * i0 + s * r0;
    const float m2 = nr * nr + ni * ni;
    if (m2 >= 1e-30f)
    {
        const float scale = gain / std::sqrt (m2);
        nr *= scale;
        ni *= scale;
    }
    else
    {
        // A phasor that is practically zero, as after a reset, has no usable direction, so it
        // starts again at phase 0.
        nr = gain;
        ni = 0.0f;
    }
    for (int b = startBand; b < endBand; ++b)
    {
        phasorRe[b] = nr;
        phasorIm[b] = ni;
        outputFrequency[b] = shiftHz + bandFrequencies[b];
    }
}

void PeakAnalysis::prepare (const SpectralEngine& engine)
{
    numBands = engine.numBands;
    power.assign ((size_t)numBands, 0.0f);
    frequency.assign ((size_t)numBands, 0.0f);
    // Each peak takes at least one band, so one entry per band is enough for the densest frame and
    // analyse needn't allocate.
    peaks.assign ((size_t)numBands, Peak{});
    numPeaks = 0;
}

void PeakAnalysis::analyse (const SpectralEngine& engine) noexcept
{
    const int n = numBands;
    const float* re0 = engine.bandReOf (0);
    const float* im0 = engine.bandImOf (0);
    const float* f0 = engine.frequencyEstimateOf (0);
    for (int b = 0; b < n; ++b)
    {
        // The tiny floor keeps silent bands above zero for the divisions that follow.
        power[(size_t)b] = re0[b] * re0[b] + im0[b] * im0[b] + 1e-30f;
        frequency[(size_t)b] = f0[b];
    }
    for (int c = 1; c < engine.numChannels; ++c)
    {
        const float* re = engine.bandReOf (c);
        const float* im = engine.bandImOf (c);
        const float* f = engine.frequencyEstimateOf (c);
        for (int b = 0; b < n; ++b)
        {
            power[(size_t)b] += re[b] * re[b] + im[b] * im[b];
            // A running mean in which each channel counts equally, whatever its power: 100 Hz and
            // 104 Hz give 100 + 4 / 2 = 102 Hz.
            frequency[(size_t)b] += (f[b] - frequency[(size_t)b]) / (float)(c + 1);
        }
    }

    const float w = smoothingPercent * 0.01f * engine.bandDensity;
    if (w >= 1e-18f)
    {
        // Frequency is smoothed as power times frequency and divided by the smoothed power
        // afterwards, so strong bands dominate the estimate of weak neighbours. Both arrays need
        // the same width for that quotient to be a mean.
        for (int b = 0; b < n; ++b)
            frequency[(size_t)b] *= power[(size_t)b];
        float* const both[2] = {power.data(), frequency.data()};
        smoothTogether (both, n, w);
        for (int b = 0; b < n; ++b)
            frequency[(size_t)b] /= power[(size_t)b] + 1e-30f;
    }

    numPeaks = 0;
    int start = 0;
    while (start < n)
    {
        // Climbs to the local maximum. Equal neighbours count as climbing, so a flat top is
        // represented by its last band.
        int k = start;
        while (k + 1 < n && power[(size_t)k + 1] >= power[(size_t)k])
            ++k;
        int end = k + 1;
        while (end < n)
        {
            if (power[(size_t)end] <= power[(size_t)end - 1])
            {
                ++end;
                continue;
            }
            // Power rises again at end, so end - 1 is the trough. It goes to the next peak if the
            // band above it is stronger than the band below it: for 5 3 2 4 the 2 moves to the
            // right, for 5 3 2 2.5 it stays on the left. The maximum itself is never given away,
            // as at least one falling band lies between.
            if (end > 2 && power[(size_t)end] > power[(size_t)end - 2])
                --end;
            break;
        }
        float sum = 0.0f, weighted = 0.0f;
        for (int b = start; b < end; ++b)
        {
            sum += power[(size_t)b];
            weighted += power[(size_t)b] * frequency[(size_t)b];
        }
        // The frequency is the power-weighted mean: powers 1 and 3 at 100 and 104 Hz give 103 Hz.
        // The next run starts where this one ends, so the peaks cover all bands without gaps.
        peaks[(size_t)numPeaks++] = {start, end, k, sum, weighted / (sum + 1e-30f)};
        start = end;
    }
}

void TimbreEnvelope::prepare (const SpectralEngine& engine)
{
    envelope.assign ((size_t)engine.numBands, 0.0f);
}

void TimbreEnvelope::update (const SpectralEngine& engine, const float* power) noexcept
{
    const int n = (int)envelope.size();
    if (n == 0)
        return;
    const float a = std::max (1e-6f, width) * engine.bandDensity;
    // Power falls by e^-2 over a bands, which is e^-1 in amplitude. With a = 20, d is about 0.905
    // per band.
    const float d = std::exp (-2.0f / a);
    for (int b = 0; b < n; ++b)
        envelope[(size_t)b] = power[b] + 1e-30f;
    // The two passes let every band hold up its neighbours on both sides with that decay, so dips
    // between peaks are filled while the peaks stay as they are.
    for (int b = 1; b < n; ++b)
        envelope[(size_t)b] = std::max (envelope[(size_t)b], d * envelope[(size_t)b - 1]);
    for (int b = n - 1; b >= 1; --b)
        envelope[(size_t)b - 1] = std::max (envelope[(size_t)b - 1], d * envelope[(size_t)b]);
    for (auto& v : envelope)
        v = std::sqrt (v);
    // Smoothing is done on amplitudes. The second root then leaves the envelope on a fourth root
    // of power scale, which shiftPeaksLimited undoes by squaring its ratio.
    smoothAcrossBands (envelope.data(), n, a * 0.71f);
    for (auto& v : envelope)
        v = std::sqrt (v);
}

void ShiftVoice::prepare (const SpectralEngine& engine)
{
    const auto n = (size_t)engine.numBands;
    for (auto* v : {&phasorRe, &phasorIm, &outputFrequency, &previousPower, &weightedPower, &transient,
                    &targetMagnitude, &smoothedMagnitude, &shiftedRe, &shiftedIm, &secondRe, &secondIm})
        v->assign (n, 0.0f);
    lowCutBand = engine.bandPosition (120.0f);
    reset (engine);
}

void ShiftVoice::reset (const SpectralEngine& engine) noexcept
{
    std::fill (phasorRe.begin(), phasorRe.end(), 0.0f);
    std::fill (phasorIm.begin(), phasorIm.end(), 0.0f);
    std::fill (previousPower.begin(), previousPower.end(), 0.0f);
    // The shorter length guards the copy if the engine's band count differs from the one this
    // voice was prepared for.
    const auto n = std::min (outputFrequency.size(), engine.bandFrequency.size());
    std::copy (engine.bandFrequency.begin(), engine.bandFrequency.begin() + (std::ptrdiff_t)n,
               outputFrequency.begin());
}

// Expects this frame's phasors, as the peaks wrote them, and the same frame's power. The
// magnitudes are set aside first, because weighting and smoothing change them and only the
// resulting direction is wanted.
void ShiftVoice::finishFrame (const SpectralEngine& engine, const float* power) noexcept
{
    const int n = (int)phasorRe.size();
    for (int b = 0; b < n; ++b)
        targetMagnitude[(size_t)b] = magnitude (phasorRe[(size_t)b], phasorIm[(size_t)b]);
    for (int b = 0; b < n; ++b)
    {
        float p = power[b];
        if ((float)b < lowCutBand)
        {
            // The weight is zero up to half of lowCutBand and reaches full power at it, so low
            // bands hardly count as transients. With lowCutBand = 10, band 7 gets 0.4 squared, or
            // 0.16.
            const float ramp = std::max (0.0f, 2.0f * (float)b / lowCutBand - 1.0f);
            p *= ramp * ramp;
        }
        weightedPower[(size_t)b] = p;
    }
    if (powerSmoothing > 0.0f)
    {
        smoothAcrossBands (weightedPower.data(), n, powerSmoothing * engine.bandDensity);
        for (auto& v : weightedPower)
            v = std::max (0.0f, v);
    }
    for (int b = 0; b < n; ++b)
    {
        const float wp = weightedPower[(size_t)b];
        // The share of the power that is new since the last frame, squared, within 0 to 1. A rise
        // from 1 to 4 gives 0.75 squared, about 0.56; falling power gives 0. After a reset the
        // previous power is zero, so bands with signal count as full transients.
        const float t = std::max (0.0f, wp - previousPower[(size_t)b]) / (wp + 1e-30f);
        transient[(size_t)b] = t * t;
        previousPower[(size_t)b] = wp;
    }
    // The lower limit keeps comp + 1 above zero for the division further down.
    const float comp = std::max (-0.99f, magnitudeCompensation);
    const float r = std::max (0.0f, transientReset);
    if (comp != 0.0f)
        for (int b = 0; b < n; ++b)
            targetMagnitude[(size_t)b] += (targetMagnitude[(size_t)b] - phasorRe[(size_t)b]) *
                                          transient[(size_t)b] * (r * comp / (r + 1.0f));
    if (transientBoost != 0.0f)
        for (int b = 0; b < n; ++b)
            targetMagnitude[(size_t)b] *= 1.0f + transientBoost * transient[(size_t)b];
    for (int b = 0; b < n; ++b)
    {
        // A transient pulls the phasor towards the positive real axis, where the output keeps the
        // input's own phase. With r = 2, a full transient and target 1, a phasor of -1 becomes +1.
        // The power factor lets strong bands lead the smoothing.
        phasorRe[(size_t)b] =
            (phasorRe[(size_t)b] + r * transient[(size_t)b] * targetMagnitude[(size_t)b]) * power[b];
        phasorIm[(size_t)b] *= power[b];
    }
    const float w = smoothingPercent * 0.01f * engine.bandDensity;
    if (comp != 0.0f)
    {
        // Magnitudes are smoothed with the same width as the phasors, so comparing the two shows
        // how far neighbouring phases cancel.
        for (int b = 0; b < n; ++b)
            smoothedMagnitude[(size_t)b] = magnitude (phasorRe[(size_t)b], phasorIm[(size_t)b]);
        float* const three[3] = {smoothedMagnitude.data(), phasorRe.data(), phasorIm.data()};
        smoothTogether (three, n, w);
    }
    else
    {
        float* const two[2] = {phasorRe.data(), phasorIm.data()};
        smoothTogether (two, n, w);
    }
    const float t = comp < 0.0f ? comp / (comp + 1.0f) : comp;
    for (int b = 0; b < n; ++b)
    {
        const float m = magnitude (phasorRe[(size_t)b], phasorIm[(size_t)b]);
        // Takes out the power weight and brings back the target magnitude. The small constant lets
        // near-silent bands fade towards zero instead of being blown up.
        float factor = targetMagnitude[(size_t)b] / (m + 1e-15f);
        if (comp != 0.0f)
        {
            const float sm = smoothedMagnitude[(size_t)b];
            // Equals 1 where the neighbours agree in phase (m = sm). With sm = 1 and m = 0.5, t =
            // 0.8 gives 1 / (0.2 + 0.4), about 1.67, while a negative t lowers the band.
            factor *= sm / ((1.0f - t) * sm + m * t + 1e-30f);
        }
        phasorRe[(size_t)b] *= factor;
        phasorIm[(size_t)b] *= factor;
    }
}

// Multiplies each band by its phasor. The phasors are shared by all channels, so phase differences
// between channels survive the shift.
void ShiftVoice::writeOutput (SpectralEngine& engine, int outChannel, int bandChannel, float gain) noexcept
{
    const int n = (int)phasorRe.size();
    const float* xr = engine.bandReOf (bandChannel);
    const float* xi = engine.bandImOf (bandChannel);
    for (int b = 0; b < n; ++b)
    {
        const float pr = phasorRe[(size_t)b] * gain, pi = phasorIm[(size_t)b] * gain;
        shiftedRe[(size_t)b] = xr[b] * pr - xi[b] * pi;
        shiftedIm[(size_t)b] = xi[b] * pr + xr[b] * pi;
    }
    engine.spreadBands (outChannel, shiftedRe.data(), shiftedIm.data(), outputFrequency.data());
}

void ShiftVoice::writeBothOutputs (SpectralEngine& engine, float gain) noexcept
{
    // The paired call needs two channels, so mono goes through writeOutput and zero channels write
    // nothing.
    if (engine.numChannels < 2)
    {
        for (int c = 0; c < engine.numChannels; ++c)
            writeOutput (engine, c, c, gain);
        return;
    }
    const int n = (int)phasorRe.size();
    const float* xr0 = engine.bandReOf (0);
    const float* xi0 = engine.bandImOf (0);
    const float* xr1 = engine.bandReOf (1);
    const float* xi1 = engine.bandImOf (1);
    for (int b = 0; b < n; ++b)
    {
        const float pr = phasorRe[(size_t)b] * gain, pi = phasorIm[(size_t)b] * gain;
        shiftedRe[(size_t)b] = xr0[b] * pr - xi0[b] * pi;
        shiftedIm[(size_t)b] = xi0[b] * pr + xr0[b] * pi;
        secondRe[(size_t)b] = xr1[b] * pr - xi1[b] * pi;
        secondIm[(size_t)b] = xi1[b] * pr + xr1[b] * pi;
    }
    engine.spreadBandsToBoth (shiftedRe.data(), shiftedIm.data(), secondRe.data(), secondIm.data(),
                              outputFrequency.data());
}

// shiftsHz must hold one entry per peak of this analysis. The peaks cover every band, so no phasor
// is left at last frame's angle.
void ShiftVoice::shiftPeaks (const SpectralEngine& engine, const PeakAnalysis& analysis,
                             const float* shiftsHz) noexcept
{
    const float radiansPerHz = 6.2831855f / engine.frameRate;
    for (int i = 0; i < analysis.numPeaks; ++i)
        analysis.peaks[(size_t)i].applyShift (shiftsHz[i], 1.0f, radiansPerHz, analysis.frequency.data(),
                                              phasorRe.data(), phasorIm.data(), outputFrequency.data());
    finishFrame (engine, analysis.power.data());
}

void ShiftVoice::shiftPeaksLimited (const SpectralEngine& engine, const PeakAnalysis& analysis,
                                    float semitones, float tonalityLimit, const float* envelope,
                                    float timbre) noexcept
{
    const float ratio = std::exp2 (semitones / 12.0f);
    const float limit = std::max (1.0f, tonalityLimit);
    const float top = std::max (15000.0f, limit * ratio + limit);
    // Peaks below h get the full ratio; from there a straight line leads to top, where the shift
    // has shrunk to nothing. An octave up with a limit of 8000 Hz gives h = 5657, top = 24000 and
    // slope 0.69, so a peak at 10000 Hz lands near 14318 Hz instead of 20000.
    const float h = limit / std::sqrt (ratio);
    const float slope = (top - h * ratio) / (top - h);
    const float radiansPerHz = 6.2831855f / engine.frameRate;
    const int last = engine.numBands - 1;
    for (int i = 0; i < analysis.numPeaks; ++i)
    {
        const auto& peak = analysis.peaks[(size_t)i];
        const float f = peak.frequency;
        const float t = f < h ? f * ratio : (f <= top ? (f - h) * slope + h * ratio : f);
        float gain = 1.0f;
        if (envelope != nullptr && timbre > 0.0f)
        {
            // Compares the envelope where the peak lands with where it came from. The clamp keeps
            // targets beyond the last band inside the array.
            const float et = envelope[std::clamp ((int)engine.bandPosition (t), 0, last)];
            const float ef = envelope[std::clamp ((int)engine.bandPosition (f), 0, last)];
            // With timbre = 1, et = 0.5 and ef = 1, g is about 0.50 and the amplitude gain about
            // 0.25, so a peak moved under a lower envelope gets quieter. A timbre near 0 leaves
            // the gain near 1.
            const float g = et / (timbre * 0.99f * (ef - et) + et + 1e-30f);
            gain = g * g;
        }
        peak.applyShift (t - f, gain, radiansPerHz, analysis.frequency.data(), phasorRe.data(),
                         phasorIm.data(), outputFrequency.data());
    }
    finishFrame (engine, analysis.power.data());
}
} // namespace qs::dsp::spectral
