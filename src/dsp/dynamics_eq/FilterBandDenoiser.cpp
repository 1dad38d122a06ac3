#include "dsp/dynamics_eq/FilterBandDenoiser.h"

#include "core/LevelConversions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QS_DENOISER_WIDE 1
#endif
// The channel loops unrolled, so that both channels' states stay in registers.
#if defined(__GNUC__) && !defined(__clang__)
#define QS_BOTH_CHANNELS _Pragma ("GCC unroll 2")
#else
#define QS_BOTH_CHANNELS
#endif

namespace qs::dsp
{
void FilterBandDenoiser::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    learnLength = (int)sampleRate;
    recomputeCoefficients();
}

void FilterBandDenoiser::recomputeCoefficients()
{
    attackCoef = std::exp (-1.0f / ((float)sampleRate * attackMs / 1000.0f));
    releaseCoef = std::exp (-1.0f / ((float)sampleRate * releaseMs / 1000.0f));
}

void FilterBandDenoiser::setParameters (float newThresholdDb, float newRatio, float newAttackMs,
                                        float newReleaseMs)
{
    thresholdDb = newThresholdDb;
    ratio = newRatio;
    const bool timesChanged = newAttackMs != attackMs || newReleaseMs != releaseMs;
    attackMs = newAttackMs;
    releaseMs = newReleaseMs;
    if (timesChanged)
        recomputeCoefficients();
}

void FilterBandDenoiser::design()
{
    const double pi = 3.141592653589793;
    const double fmax = std::min (sampleRate * 0.5 * 0.95, 20000.0);
    const double octaves = std::log2 (fmax / 20.0);
    const double perOctave = (double)numBands / octaves;

    reset();
    for (auto& c : channels)
    {
        c.floors.fill (0.001f);
        c.maxima.fill (0.0f);
    }

    const double q =
        1.0 / (std::pow (2.0, 1.0 / (2.0 * perOctave)) - std::pow (2.0, -1.0 / (2.0 * perOctave)));
    bandQ = (float)q;
    for (int j = 0; j < numBands; ++j)
    {
        const double fc = std::clamp (20.0 * std::pow (2.0, j / perOctave), 20.0, fmax);
        centres[(size_t)j] = (float)fc;
        const double t = std::tan (pi * fc / sampleRate);
        const double norm = 1.0 + t / q + t * t;
        const auto b = (size_t)j;
        bandPass.b0[b] = (float)((t / q) / norm);
        bandPass.b2[b] = -bandPass.b0[b];
        bandPass.a1[b] = (float)(2.0 * (t * t - 1.0) / norm);
        bandPass.a2[b] = (float)((1.0 - t / q + t * t) / norm);
    }
    for (int j = 0; j < numBands - 1; ++j)
    {
        const double fs = std::clamp (20.0 * std::pow (2.0, (j + 0.5) / perOctave), 1.0, 0.45 * sampleRate);
        const double h = std::tan (pi * fs / sampleRate);
        const auto b = (size_t)j;
        const double a1 = 1.0 / ((h + std::sqrt (2.0)) * h + 1.0);
        splits.a1[b] = (float)a1;
        splits.a2[b] = (float)(a1 * h);
        splits.h[b] = (float)h;
    }
#if QS_DENOISER_WIDE
    wideFilters = __builtin_cpu_supports ("avx512f") ? 2 : __builtin_cpu_supports ("avx2") ? 1 : 0;
#endif
    designed = true;
}

void FilterBandDenoiser::reset()
{
    for (auto& c : channels)
    {
        c.s1.fill (0.0f);
        c.s2.fill (0.0f);
        c.gains.fill (0.0f);
        c.ic1.fill (0.0f);
        c.ic2.fill (0.0f);
    }
}

void FilterBandDenoiser::startLearning()
{
    // The audio thread resets the counters and accumulators when it takes the request; the
    // request is written last.
    learnProgress.store (0.0f, std::memory_order_relaxed);
    learnRequested.store (true, std::memory_order_release);
}

bool FilterBandDenoiser::isLearning() const
{
    return learning.load (std::memory_order_acquire) || learnRequested.load (std::memory_order_acquire);
}

void FilterBandDenoiser::beginLearnIfRequested()
{
    if (!learnRequested.load (std::memory_order_acquire))
        return;
    // Learning is on before the request goes, so that isLearning never reads false in between;
    // a request made meanwhile is this restart.
    learning.store (true, std::memory_order_release);
    learnedCount = 0;
    learnProgress.store (0.0f, std::memory_order_relaxed);
    for (auto& c : channels)
        c.maxima.fill (0.0f);
    learnRequested.store (false, std::memory_order_release);
}

namespace
{
// Eight floats side by side in the compiler's vector extension: every code path lowers the same
// operations to its own registers, so that each lane rounds alike.
using Lanes = float __attribute__ ((vector_size (32)));
using LaneBits = std::uint32_t __attribute__ ((vector_size (32)));
using LaneInts = std::int32_t __attribute__ ((vector_size (32)));
constexpr size_t laneCount = 8;

// Always inlined and never seen outside this file, so no call passes them in registers of a
// size the caller's target lacks.
#define QS_LANES [[gnu::always_inline]] inline
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

QS_LANES Lanes load (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

QS_LANES void store (float* p, Lanes v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

QS_LANES Lanes absOf (Lanes v) noexcept
{
    return (Lanes)((LaneBits)v & 0x7fffffffu);
}

// log2 of positive floats, about -127 for 0. The mantissa is taken to sqrt(0.5)..sqrt(2), where
// the polynomial keeps within 8.4e-6 of the logarithm's value.
QS_LANES Lanes log2Of (Lanes x) noexcept
{
    const auto bits = (LaneBits)x;
    const auto k = (LaneInts)(bits - 0x3f3504f3u) >> 23;
    const Lanes t = (Lanes)(bits - ((LaneBits)k << 23)) - 1.0f;
    Lanes q = t * -0x1.9e49d6p-3f + 0x1.4480f6p-2f;
    q = q * t - 0x1.77bb64p-2f;
    q = q * t + 0x1.eb719cp-2f;
    q = q * t - 0x1.714092p-1f;
    q = q * t + 0x1.7154d0p+0f;
    return __builtin_convertvector(k, Lanes) + t * q;
}

// 2^y for y up to about 0, within 3.5e-6 of its value; 0 below 2^-125.
QS_LANES Lanes exp2Of (Lanes y) noexcept
{
    // Adding 1.5 * 2^23 rounds y to a whole number n, which the sum's low bits hold.
    const float shifter = 0x1.8p23f;
    const Lanes sum = y + shifter;
    const Lanes f = y - (sum - shifter);
    Lanes q = f * 0x1.3cbf60p-7f + 0x1.ca1ce2p-5f;
    q = q * f + 0x1.ebfa4cp-3f;
    q = q * f + 0x1.62e0c2p-1f;
    q = q * f + 1.0f;
    const auto scaled = (Lanes)((LaneBits)q + ((LaneBits)sum << 23));
    return y >= -125.0f ? scaled : 0.0f;
}

// x^n for a whole n from 1, by squaring.
QS_LANES Lanes wholePower (Lanes x, int n) noexcept
{
    Lanes result = x;
    for (n -= 1; n > 0; n >>= 1)
    {
        if ((n & 1) != 0)
            result *= x;
        x *= x;
    }
    return result;
}

// out[i] = ((p0 + p4) + (p1 + p5)) + ((p2 + p6) + (p3 + p7)) of the eight partial sums of row i;
// row i starts at partials + i * stride.
[[gnu::always_inline]] inline void sumPartials (const float* partials, size_t stride, float* out,
                                                int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // Four rows side by side; each lane adds its own row in the same order.
    for (; i + 4 <= n; i += 4)
    {
        const float* row = partials + (size_t)i * stride;
        __m128 r0 = _mm_add_ps (_mm_loadu_ps (row), _mm_loadu_ps (row + 4));
        __m128 r1 = _mm_add_ps (_mm_loadu_ps (row + stride), _mm_loadu_ps (row + stride + 4));
        __m128 r2 = _mm_add_ps (_mm_loadu_ps (row + 2 * stride), _mm_loadu_ps (row + 2 * stride + 4));
        __m128 r3 = _mm_add_ps (_mm_loadu_ps (row + 3 * stride), _mm_loadu_ps (row + 3 * stride + 4));
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        _mm_storeu_ps (out + i, _mm_add_ps (_mm_add_ps (r0, r1), _mm_add_ps (r2, r3)));
    }
#endif
    for (; i < n; ++i)
    {
        const float* p = partials + (size_t)i * stride;
        out[i] = ((p[0] + p[4]) + (p[1] + p[5])) + ((p[2] + p[6]) + (p[3] + p[7]));
    }
}
} // namespace

// The per-sample work on both channels, written once and compiled for the build's vectors and for
// wider ones; every path rounds each step alike.
struct DenoiseChunk
{
    using Channel = FilterBandDenoiser::Channel;
    using BandArray = FilterBandDenoiser::BandArray;
    using SplitArray = FilterBandDenoiser::SplitArray;
    using Limits = FilterBandDenoiser::Limits;
    static constexpr size_t bands = (size_t)FilterBandDenoiser::numBands;
    static constexpr size_t channels = (size_t)FilterBandDenoiser::numChannels;
    static_assert (bands % laneCount == 0, "the bands fill whole vectors");

    // Eight detection band-passes from band j. The states are held negated, which saves the
    // band-pass's negations (b2 = -b0, b1 = 0) and rounds alike.
    QS_LANES static Lanes detect (const FilterBandDenoiser& d, Channel& c, size_t j, float x) noexcept
    {
        const Lanes bx = load (&d.bandPass.b0[j]) * x;
        Lanes y = bx - load (&c.s1[j]);
        y = absOf (y) <= 1e-8f ? 0.0f : y;
        store (&c.s1[j], load (&c.s2[j]) + load (&d.bandPass.a1[j]) * y);
        store (&c.s2[j], bx + load (&d.bandPass.a2[j]) * y);
        return y;
    }

    // Eight split low-passes from split j; their outputs.
    QS_LANES static Lanes split (const FilterBandDenoiser& d, Channel& c, size_t j, float x) noexcept
    {
        const Lanes ic1 = load (&c.ic1[j]), ic2 = load (&c.ic2[j]);
        const Lanes bp = load (&d.splits.a1[j]) * ic1 + load (&d.splits.a2[j]) * (x - ic2);
        const Lanes lp = ic2 + load (&d.splits.h[j]) * bp;
        store (&c.ic1[j], 2.0f * bp - ic1);
        store (&c.ic2[j], 2.0f * lp - ic2);
        return lp;
    }

    [[gnu::always_inline]] static inline void learn (FilterBandDenoiser& d, Channel& c, float x) noexcept
    {
        for (size_t j = 0; j < bands; j += laneCount)
        {
            const Lanes e = absOf (detect (d, c, j, x));
            const Lanes m = load (&c.maxima[j]);
            store (&c.maxima[j], m < e ? e : m);
            split (d, c, j, x); // the split states keep running
        }
    }

    [[gnu::always_inline]] static inline void denoise (FilterBandDenoiser& d, float* const* io, int n,
                                                       const Limits* limits, float p) noexcept
    {
        // A whole ratio up to 16 takes its power by multiplying.
        const int power = (p == std::floor (p) && p <= 16.0f) ? (int)p : 0;
        // Local copies of the states, which nothing else can alias, so that they stay in registers.
        Channel c[channels] = {d.channels[0], d.channels[1]};
        const float attack = d.attackCoef, release = d.releaseCoef;
        // Downward expansion below each band's limit, (level / limit)^p, no change above it; each
        // band's gain follows its target with the attack or the release. The channels take turns
        // sample by sample, so that their independent recurrences overlap.
        for (int i = 0; i < n; ++i)
            QS_BOTH_CHANNELS for (size_t ch = 0; ch < channels; ++ch)
            {
                const size_t row = ((size_t)i * channels + ch) * bands;
                const float x = io[ch][i];
                auto& s = c[ch];
                for (size_t j = 0; j < bands; j += laneCount)
                {
                    const Lanes e = absOf (detect (d, s, j, x));
                    const Lanes limit = load (&limits[ch].levels[j]);
                    Lanes expanded = power > 0 ? wholePower (e * load (&limits[ch].inverseLevels[j]), power)
                                               : exp2Of (p * (log2Of (e) - load (&limits[ch].logLevels[j])));
                    expanded = expanded < 1.0f ? expanded : 1.0f;
                    const Lanes target = limit > e ? expanded : 1.0f;
                    const Lanes gain = load (&s.gains[j]);
                    const Lanes k = target > gain ? attack : release;
                    const Lanes next = (gain - target) * k + target;
                    store (&s.gains[j], next);
                    store (d.chunkGains + row + j, next);
                    store (d.chunkLows + row + j, split (d, s, j, x));
                }
            }

        // y = x * gain[N-1] + sum of (gain[j] - gain[j+1]) * LP_j (x), the terms added in eight
        // partial sums: partial l holds terms l, l + 8, l + 16 and l + 24. The rows of gains are
        // read a lane apart, well after they were stored; the padding split's term is replaced.
        for (int i = 0; i < n; ++i)
            QS_BOTH_CHANNELS for (size_t ch = 0; ch < channels; ++ch)
            {
                const size_t row = (size_t)i * channels + ch;
                const float* gains = d.chunkGains + row * bands;
                const float* low = d.chunkLows + row * bands;
                Lanes t[bands / laneCount];
                for (size_t q = 0; q < bands / laneCount; ++q)
                {
                    const size_t j = q * laneCount;
                    t[q] = (load (gains + j) - load (gains + j + 1)) * load (low + j);
                }
                t[bands / laneCount - 1][laneCount - 1] = io[ch][i] * gains[bands - 1];
                store (d.chunkPartials + row * laneCount, (t[0] + t[1]) + (t[2] + t[3]));
            }
        for (size_t ch = 0; ch < channels; ++ch)
        {
            sumPartials (d.chunkPartials + ch * laneCount, channels * laneCount, io[ch], n);
            d.channels[ch] = c[ch];
        }
    }

#if QS_DENOISER_WIDE
    __attribute__ ((target ("avx2"))) static void denoiseAvx2 (FilterBandDenoiser& d, float* const* io, int n,
                                                               const Limits* limits, float p) noexcept
    {
        denoise (d, io, n, limits, p);
    }
    __attribute__ ((target ("avx512f"))) static void
    denoiseAvx512 (FilterBandDenoiser& d, float* const* io, int n, const Limits* limits, float p) noexcept
    {
        denoise (d, io, n, limits, p);
    }
#endif

    static void run (FilterBandDenoiser& d, float* const* io, int n, const Limits* limits, float p) noexcept
    {
#if QS_DENOISER_WIDE
        if (d.wideFilters == 2)
            return denoiseAvx512 (d, io, n, limits, p);
        if (d.wideFilters == 1)
            return denoiseAvx2 (d, io, n, limits, p);
#endif
        denoise (d, io, n, limits, p);
    }
};

void FilterBandDenoiser::process (float* left, float* right, int numSamples)
{
    if (!designed)
        design();
    beginLearnIfRequested();
    if (learning.load (std::memory_order_relaxed))
        processLearning (left, right, numSamples);
    else
        processDenoising (left, right, numSamples);

    // Decaying split and detector states are flushed before they turn subnormal.
    auto flush = [] (auto& states)
    {
        for (auto& v : states)
            if (std::abs (v) <= 1.0e-15f)
                v = 0.0f;
    };
    for (auto& c : channels)
    {
        flush (c.ic1);
        flush (c.ic2);
        flush (c.s1);
        flush (c.s2);
    }
}

void FilterBandDenoiser::processLearning (float* left, float* right, int numSamples)
{
    float* io[numChannels] = {left, right};
    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            DenoiseChunk::learn (*this, channels[(size_t)ch], io[ch][i]);
            io[ch][i] = 0.0f;
        }

        ++learnedCount;
        if (learnedCount >= learnLength)
        {
            for (auto& c : channels)
                for (size_t j = 0; j < (size_t)numBands; ++j)
                {
                    c.floors[j] = std::max (c.maxima[j], 0.000001f);
                    c.maxima[j] = 0.0f;
                }
            learnedCount = 0;
            learnProgress.store (1.0f, std::memory_order_relaxed);
            learning.store (false, std::memory_order_release);
            // The rest of the block is denoised with the new floors.
            processDenoising (left + i + 1, right + i + 1, numSamples - i - 1);
            return;
        }
    }
    learnProgress.store ((float)learnedCount / (float)std::max (learnLength, 1), std::memory_order_relaxed);
}

void FilterBandDenoiser::processDenoising (float* left, float* right, int numSamples)
{
    const float b = decibelsToGain (thresholdDb);
    const float p = std::max (ratio, 1.0f);
    // A limit at or below 0.000001 expands nothing: it reads as 0, below every level.
    Limits limits[numChannels];
    for (size_t ch = 0; ch < (size_t)numChannels; ++ch)
        for (size_t j = 0; j < (size_t)numBands; ++j)
        {
            const float limit = b * channels[ch].floors[j];
            limits[ch].levels[j] = limit > 0.000001f ? limit : 0.0f;
            limits[ch].logLevels[j] = limit > 0.000001f ? (float)std::log2 ((double)limit) : 0.0f;
            limits[ch].inverseLevels[j] = limit > 0.000001f ? 1.0f / limit : 0.0f;
        }
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        float* io[numChannels] = {left + start, right + start};
        DenoiseChunk::run (*this, io, std::min (chunkLength, numSamples - start), limits, p);
    }
}

#undef QS_LANES
} // namespace qs::dsp
