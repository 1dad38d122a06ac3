#include "dsp/dynamics_eq/FilterBandDenoiser.h"

#include "core/LevelConversions.h"
#include "dsp/dynamics_eq/ExactPower.h"

#include <algorithm>
#include <cmath>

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
        splits.a3[b] = (float)(h * h * a1);
    }
    vectorPower = exactPowerIsVectorised();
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

// Inlined into each of the chunk's code paths.
[[gnu::always_inline]] inline void FilterBandDenoiser::detectAll (Channel& c, float x,
                                                                  BandArray& magnitudes) const noexcept
{
    for (size_t j = 0; j < (size_t)numBands; ++j)
    {
        float y = bandPass.b0[j] * x + c.s1[j];
        y = std::abs (y) <= 1e-8f ? 0.0f : y;
        c.s1[j] = c.s2[j] - bandPass.a1[j] * y;
        c.s2[j] = bandPass.b2[j] * x - bandPass.a2[j] * y;
        magnitudes[j] = std::abs (y);
    }
}

[[gnu::always_inline]] inline void FilterBandDenoiser::splitAll (Channel& c, float x,
                                                                 SplitArray& lows) const noexcept
{
    for (size_t j = 0; j < lows.size(); ++j)
    {
        const float d = x - c.ic2[j];
        const float bp = splits.a1[j] * c.ic1[j] + splits.a2[j] * d;
        const float lp = c.ic2[j] + splits.a2[j] * c.ic1[j] + splits.a3[j] * d;
        c.ic1[j] = 2.0f * bp - c.ic1[j];
        c.ic2[j] = 2.0f * lp - c.ic2[j];
        lows[j] = lp;
    }
}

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
    BandArray magnitudes;
    SplitArray lows;
    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& c = channels[(size_t)ch];
            const float x = io[ch][i];
            detectAll (c, x, magnitudes);
            for (size_t j = 0; j < (size_t)numBands; ++j)
                c.maxima[j] = std::max (c.maxima[j], magnitudes[j]);
            splitAll (c, x, lows); // the split states keep running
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

namespace
{
// out[i] = terms[i][31] + terms[i][0] + terms[i][1] + ... + terms[i][30], added in that order;
// row i of the terms starts at terms + i * stride. Inlined into each of the chunk's code paths.
[[gnu::always_inline]] inline void sumTermsInOrder (const float* terms, size_t stride, float* out,
                                                    int n) noexcept
{
    static_assert (FilterBandDenoiser::numBands == 32, "each row holds 32 terms: the last one first");
    int i = 0;
#if defined(__SSE2__)
    // Four samples side by side; each lane adds its own terms in the same order.
    for (; i + 4 <= n; i += 4)
    {
        const float* row = terms + (size_t)i * stride;
        auto columns = [row, stride] (size_t j, __m128& t0, __m128& t1, __m128& t2, __m128& t3)
        {
            t0 = _mm_loadu_ps (row + j), t1 = _mm_loadu_ps (row + stride + j);
            t2 = _mm_loadu_ps (row + 2 * stride + j), t3 = _mm_loadu_ps (row + 3 * stride + j);
            _MM_TRANSPOSE4_PS (t0, t1, t2, t3);
        };
        __m128 l0, l1, l2, l3;
        columns (28, l0, l1, l2, l3);
        __m128 sum = l3;
        for (size_t j = 0; j < 28; j += 4)
        {
            __m128 t0, t1, t2, t3;
            columns (j, t0, t1, t2, t3);
            sum = _mm_add_ps (sum, t0);
            sum = _mm_add_ps (sum, t1);
            sum = _mm_add_ps (sum, t2);
            sum = _mm_add_ps (sum, t3);
        }
        sum = _mm_add_ps (sum, l0);
        sum = _mm_add_ps (sum, l1);
        sum = _mm_add_ps (sum, l2);
        _mm_storeu_ps (out + i, sum);
    }
#endif
    for (; i < n; ++i)
    {
        const float* row = terms + (size_t)i * stride;
        float sum = row[31];
        for (size_t j = 0; j < 31; ++j)
            sum += row[j];
        out[i] = sum;
    }
}
} // namespace

// One chunk of both channels, written once and compiled for the build's vectors and for wider
// ones; every path rounds each step alike. The channels take turns sample by sample, so that their
// independent recurrences overlap.
struct DenoiseChunk
{
    using Channel = FilterBandDenoiser::Channel;
    using BandArray = FilterBandDenoiser::BandArray;
    using SplitArray = FilterBandDenoiser::SplitArray;
    static constexpr size_t bands = (size_t)FilterBandDenoiser::numBands;
    static constexpr size_t channels = (size_t)FilterBandDenoiser::numChannels;

    [[gnu::always_inline]] static inline void body (FilterBandDenoiser& d, float* const* io, int n,
                                                    const BandArray* limits, float p) noexcept
    {
        // Local copies of the states, which nothing else can alias, so that they stay in registers.
        Channel c[channels] = {d.channels[0], d.channels[1]};
        auto* levels = reinterpret_cast<BandArray*> (d.chunkLevels);
        auto* lows = reinterpret_cast<SplitArray*> (d.chunkLows);
        // The filters first: the band levels and the split outputs depend on the input alone.
        for (int i = 0; i < n; ++i)
            QS_BOTH_CHANNELS for (size_t ch = 0; ch < channels; ++ch)
            {
                const size_t row = (size_t)i * channels + ch;
                d.detectAll (c[ch], io[ch][i], levels[row]);
                d.splitAll (c[ch], io[ch][i], lows[row]);
            }

        // Downward expansion below each band's limit, no change above it; the powers in one pass.
        for (int i = 0; i < n; ++i)
            QS_BOTH_CHANNELS for (size_t ch = 0; ch < channels; ++ch)
            {
                auto& row = levels[(size_t)i * channels + ch];
                const auto& limit = limits[ch];
                for (size_t j = 0; j < bands; ++j)
                    row[j] = (limit[j] > row[j] && limit[j] > 0.000001f) ? row[j] / limit[j] : 1.0f;
            }
        const int values = n * (int)(channels * bands);
        exactPowerOfEach (d.chunkLevels, p, d.chunkLevels, values, d.vectorPower);

        // The gains of each sample replace its targets, so that the terms below read them from rows
        // stored well before.
        for (int i = 0; i < n; ++i)
            QS_BOTH_CHANNELS for (size_t ch = 0; ch < channels; ++ch)
            {
                auto& row = levels[(size_t)i * channels + ch];
                auto& gains = c[ch].gains;
                for (size_t j = 0; j < bands; ++j)
                {
                    const float k = row[j] > gains[j] ? d.attackCoef : d.releaseCoef;
                    gains[j] = (gains[j] - row[j]) * k + row[j];
                }
                row = gains;
            }
        // y = x * gain[N-1] + sum of (gain[j] - gain[j+1]) * LP_j (x), in that order; the first
        // term is stored last, in the lane of the padding split.
        for (int i = 0; i < n; ++i)
            QS_BOTH_CHANNELS for (size_t ch = 0; ch < channels; ++ch)
            {
                const size_t row = ((size_t)i * channels + ch) * bands;
                const float* __restrict gains = d.chunkLevels + row;
                const float* __restrict low = d.chunkLows + row;
                float* __restrict terms = d.chunkTerms + row;
                for (size_t j = 0; j < bands; ++j)
                    terms[j] = (gains[j] - gains[j + 1]) * low[j];
                terms[bands - 1] = io[ch][i] * gains[bands - 1];
            }
        for (size_t ch = 0; ch < channels; ++ch)
        {
            sumTermsInOrder (d.chunkTerms + ch * bands, channels * bands, io[ch], n);
            d.channels[ch] = c[ch];
        }
    }

#if QS_DENOISER_WIDE
    __attribute__ ((target ("avx2"))) static void runAvx2 (FilterBandDenoiser& d, float* const* io, int n,
                                                           const BandArray* limits, float p) noexcept
    {
        body (d, io, n, limits, p);
    }
    __attribute__ ((target ("avx512f"))) static void
    runAvx512 (FilterBandDenoiser& d, float* const* io, int n, const BandArray* limits, float p) noexcept
    {
        body (d, io, n, limits, p);
    }
#endif

    static void run (FilterBandDenoiser& d, float* const* io, int n, const BandArray* limits,
                     float p) noexcept
    {
#if QS_DENOISER_WIDE
        if (d.wideFilters == 2)
            return runAvx512 (d, io, n, limits, p);
        if (d.wideFilters == 1)
            return runAvx2 (d, io, n, limits, p);
#endif
        body (d, io, n, limits, p);
    }
};

void FilterBandDenoiser::processDenoising (float* left, float* right, int numSamples)
{
    const float b = decibelsToGain (thresholdDb);
    const float p = std::max (ratio, 1.0f);
    BandArray limits[numChannels];
    for (size_t ch = 0; ch < (size_t)numChannels; ++ch)
        for (size_t j = 0; j < (size_t)numBands; ++j)
            limits[ch][j] = b * channels[ch].floors[j];
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        float* io[numChannels] = {left + start, right + start};
        DenoiseChunk::run (*this, io, std::min (chunkLength, numSamples - start), limits, p);
    }
}

} // namespace qs::dsp
