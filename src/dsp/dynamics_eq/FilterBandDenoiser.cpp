#include "dsp/dynamics_eq/FilterBandDenoiser.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
void FilterBandDenoiser::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    learnLength = (int) sampleRate;
    recomputeCoefficients();
}

void FilterBandDenoiser::recomputeCoefficients()
{
    attackCoef = std::exp (-1.0f / ((float) sampleRate * attackMs / 1000.0f));
    releaseCoef = std::exp (-1.0f / ((float) sampleRate * releaseMs / 1000.0f));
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
    const double perOctave = (double) numBands / octaves;

    for (auto& c : channels)
    {
        c.floors.fill (0.001f);
        c.gains.fill (0.0f);
        c.maxima.fill (0.0f);
        c.s1.fill (0.0f);
        c.s2.fill (0.0f);
        c.ic1.fill (0.0f);
        c.ic2.fill (0.0f);
    }

    const double q = 1.0 / (std::pow (2.0, 1.0 / (2.0 * perOctave)) - std::pow (2.0, -1.0 / (2.0 * perOctave)));
    bandQ = (float) q;
    for (int j = 0; j < numBands; ++j)
    {
        const double fc = std::clamp (20.0 * std::pow (2.0, j / perOctave), 20.0, fmax);
        centres[(size_t) j] = (float) fc;
        const double t = std::tan (pi * fc / sampleRate);
        const double norm = 1.0 + t / q + t * t;
        auto& bp = bandPass[(size_t) j];
        bp.b0 = (float) ((t / q) / norm);
        bp.b2 = -bp.b0;
        bp.a1 = (float) (2.0 * (t * t - 1.0) / norm);
        bp.a2 = (float) ((1.0 - t / q + t * t) / norm);
    }
    for (int j = 0; j < numBands - 1; ++j)
    {
        const double fs = std::clamp (20.0 * std::pow (2.0, (j + 0.5) / perOctave), 1.0, 0.45 * sampleRate);
        const double h = std::tan (pi * fs / sampleRate);
        auto& s = splits[(size_t) j];
        const double a1 = 1.0 / ((h + std::sqrt (2.0)) * h + 1.0);
        s.a1 = (float) a1;
        s.a2 = (float) (a1 * h);
        s.a3 = (float) (h * h * a1);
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
    if (! learnRequested.exchange (false, std::memory_order_acq_rel))
        return;
    learnedCount = 0;
    for (auto& c : channels)
        c.maxima.fill (0.0f);
    learning.store (true, std::memory_order_release);
}

inline float FilterBandDenoiser::detect (Channel& c, int j, float x)
{
    const auto& bp = bandPass[(size_t) j];
    auto& s1 = c.s1[(size_t) j];
    auto& s2 = c.s2[(size_t) j];
    float y = bp.b0 * x + s1;
    if (std::abs (y) <= 1e-8f)
        y = 0.0f;
    s1 = -bp.a1 * y + s2; // b1 is 0
    s2 = bp.b2 * x - bp.a2 * y;
    return y;
}

void FilterBandDenoiser::process (float* left, float* right, int numSamples)
{
    if (! designed)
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
    float* io[numChannels] = { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& c = channels[(size_t) ch];
            const float x = io[ch][i];
            for (int j = 0; j < numBands; ++j)
                c.maxima[(size_t) j] = std::max (c.maxima[(size_t) j], std::abs (detect (c, j, x)));
            for (int j = 0; j < numBands - 1; ++j)
            {
                const auto& s = splits[(size_t) j];
                const float d = x - c.ic2[(size_t) j];
                const float bp = s.a1 * c.ic1[(size_t) j] + s.a2 * d;
                const float lp = c.ic2[(size_t) j] + s.a2 * c.ic1[(size_t) j] + s.a3 * d;
                c.ic1[(size_t) j] = 2.0f * bp - c.ic1[(size_t) j];
                c.ic2[(size_t) j] = 2.0f * lp - c.ic2[(size_t) j];
            }
            io[ch][i] = 0.0f;
        }

        ++learnedCount;
        if (learnedCount >= learnLength)
        {
            for (auto& c : channels)
                for (int j = 0; j < numBands; ++j)
                {
                    c.floors[(size_t) j] = std::max (c.maxima[(size_t) j], 0.000001f);
                    c.maxima[(size_t) j] = 0.0f;
                }
            learnedCount = 0;
            learnProgress.store (1.0f, std::memory_order_relaxed);
            learning.store (false, std::memory_order_release);
            // The rest of the block is denoised with the new floors.
            for (int ch = 0; ch < numChannels; ++ch)
                io[ch] += i + 1;
            processDenoising (io[0], io[1], numSamples - i - 1);
            return;
        }
    }
    learnProgress.store ((float) learnedCount / (float) std::max (learnLength, 1), std::memory_order_relaxed);
}

void FilterBandDenoiser::processDenoising (float* left, float* right, int numSamples)
{
    const float b = thresholdDb > -100.0f ? std::pow (10.0f, thresholdDb / 20.0f) : 0.0f;
    const float p = std::max (ratio, 1.0f);
    float* io[numChannels] = { left, right };

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& c = channels[(size_t) ch];
        std::array<float, numBands> limits;
        for (int j = 0; j < numBands; ++j)
            limits[(size_t) j] = b * c.floors[(size_t) j];

        float* samples = io[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            for (int j = 0; j < numBands; ++j)
            {
                const float e = std::abs (detect (c, j, x));
                const float limit = limits[(size_t) j];
                const float target = (limit > e && limit > 0.000001f) ? std::pow (e / limit, p) : 1.0f;
                auto& g = c.gains[(size_t) j];
                const float k = target > g ? attackCoef : releaseCoef;
                g = (g - target) * k + target;
            }

            float y = x * c.gains[numBands - 1];
            for (int j = 0; j < numBands - 1; ++j)
            {
                const auto& s = splits[(size_t) j];
                const float d = x - c.ic2[(size_t) j];
                const float bp = s.a1 * c.ic1[(size_t) j] + s.a2 * d;
                const float lp = c.ic2[(size_t) j] + s.a2 * c.ic1[(size_t) j] + s.a3 * d;
                c.ic1[(size_t) j] = 2.0f * bp - c.ic1[(size_t) j];
                c.ic2[(size_t) j] = 2.0f * lp - c.ic2[(size_t) j];
                y += (c.gains[(size_t) j] - c.gains[(size_t) j + 1]) * lp;
            }
            samples[i] = y;
        }
    }
}
} // namespace qs::dsp
