#include "dsp/dynamics_eq/FilterBandDenoiser.h"

#include "core/LevelConversions.h"

#include <algorithm>
#include <cmath>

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
    learnProgress.store (0.0f);
    learnRequested.store (true, std::memory_order_release);
}

bool FilterBandDenoiser::isLearning() const
{
    return learning.load (std::memory_order_acquire) || learnRequested.load (std::memory_order_acquire);
}

void FilterBandDenoiser::beginLearnIfRequested()
{
    if (!learnRequested.exchange (false, std::memory_order_acq_rel))
        return;
    learnedCount = 0;
    for (auto& c : channels)
        c.maxima.fill (0.0f);
    learning.store (true, std::memory_order_release);
}

void FilterBandDenoiser::detectAll (Channel& c, float x, BandArray& magnitudes) const noexcept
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

void FilterBandDenoiser::splitAll (Channel& c, float x, SplitArray& lows) const noexcept
{
    for (size_t j = 0; j < (size_t)numSplits; ++j)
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

void FilterBandDenoiser::processDenoising (float* left, float* right, int numSamples)
{
    const float b = decibelsToGain (thresholdDb);
    const float p = std::max (ratio, 1.0f);
    float* io[numChannels] = {left, right};
    BandArray magnitudes, targets, limits;
    SplitArray lows;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& c = channels[(size_t)ch];
        for (size_t j = 0; j < (size_t)numBands; ++j)
            limits[j] = b * c.floors[j];

        float* samples = io[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            detectAll (c, x, magnitudes);

            // Downward expansion below each band's limit, no change above it.
            for (size_t j = 0; j < (size_t)numBands; ++j)
            {
                const float e = magnitudes[j];
                const float limit = limits[j];
                targets[j] = (limit > e && limit > 0.000001f) ? std::pow (e / limit, p) : 1.0f;
            }
            for (size_t j = 0; j < (size_t)numBands; ++j)
            {
                const float k = targets[j] > c.gains[j] ? attackCoef : releaseCoef;
                c.gains[j] = (c.gains[j] - targets[j]) * k + targets[j];
            }

            splitAll (c, x, lows);
            float y = x * c.gains[numBands - 1];
            for (size_t j = 0; j < (size_t)numSplits; ++j)
                y += (c.gains[j] - c.gains[j + 1]) * lows[j];
            samples[i] = y;
        }
    }
}
} // namespace qs::dsp
