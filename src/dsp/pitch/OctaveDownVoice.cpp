/*
 * Lowers pitch by letting two read heads fall behind the write position of a ring while they
 * cross-fade. Each sample is written first, then both heads are read, mixed and advanced by the
 * rate. When a fade ends the heads swap roles, and the next sample calls choosePosition to move
 * the now silent head to a fresh lag behind the input. That search compares waveforms so that the
 * new head continues the playing one in phase. prepare has to size the ring first; until then the
 * output is 0.
 */
#include "dsp/pitch/OctaveDownVoice.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace qs::dsp::pitchshift
{
void OctaveDownVoice::prepare (double sampleRate)
{
    basePeriod = (int)std::lround (sampleRate * 60.0 / 1000.0);
    const int wanted = std::max (1, (int)std::lround (sampleRate / 3000.0));
    decimation = juce::nextPowerOfTwo (wanted);
    const int e = (int)std::ceil (sampleRate * 25.0 / 1000.0);
    coarseLags = e / decimation + 2;
    referenceBlocks = std::max (4, e / (2 * decimation));
    fineLength = std::max (32, (int)std::lround (sampleRate * 0.0015));
    // Covers the longest search span plus the distance a head drifts back. At 48 kHz the
    // decimation is 16, with 77 coarse lags and 37 reference blocks, so 7700 samples are needed
    // and the ring takes 8192. The power of two lets mask wrap every index.
    const int needed =
        decimation * (e / decimation + referenceBlocks + 4) + 2 * basePeriod + minimumLag + 10 + fineLength;
    size = juce::nextPowerOfTwo (needed);
    mask = size - 1;
    ring.assign ((size_t)size, 0.0f);
    referenceSums.assign ((size_t)referenceBlocks, 0.0f);
    candidateSums.assign ((size_t)(referenceBlocks + coarseLags), 0.0f);
    scores.assign ((size_t)coarseLags, 0.0f);
    fineReference.assign ((size_t)fineLength, 0.0f);
    fineCandidates.assign ((size_t)(2 * decimation + fineLength + 1), 0.0f);
    fineErrors.assign ((size_t)(2 * decimation + 1), 0.0f);
    setRate (rate);
    reset();
}

void OctaveDownVoice::setRate (double ratio) noexcept
{
    rate = std::clamp (ratio, 0.01, 0.99);
    // A head loses 1 - rate samples per sample and sounds for two periods, one fading in and one
    // fading out. This length makes it drift by about basePeriod in that time at any rate: at 48
    // kHz basePeriod is 2880, and the period is 2880 for rate 0.5 and 1920 for 0.25.
    period = std::max (1, (int)std::lround ((basePeriod / (1.0 - rate)) * 0.5));
    inverseTwoL = 1.0f / (2.0f * (float)period);
}

void OctaveDownVoice::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    // The first sample steps this on to index 0.
    writeIndex = size - 1;
    current = 0;
    count = 0;
    heads[0] = 0.0;
    heads[1] = size > 0 ? (double)(((size - minimumLag - basePeriod / 2) % size + size) % size) : 0.0;
}

float OctaveDownVoice::read (double q) const noexcept
{
    const int j = (int)q;
    const float a = ring[(size_t)j];
    const float b = ring[(size_t)((j + 1) & mask)];
    return a + (b - a) * (float)(q - j);
}

float OctaveDownVoice::processSample (float x) noexcept
{
    if (size == 0)
        return 0.0f;
    writeIndex = (writeIndex + 1) & mask;
    ring[(size_t)writeIndex] = x;
    if (count == 0)
        choosePosition();

    // Fast raised cosine, 0 -> 1 over the period.
    const float phi = (float)count * inverseTwoL;
    // phi runs from 0 to 0.5, so y runs from -0.25 to 0.25 and s1, a parabola close to cos(2 pi
    // phi), from 1 to -1. The next line bends it nearer to the cosine; g passes 0, 0.5 and 1.
    const float y = phi - (std::floor (phi + 0.25f) + 0.25f);
    const float s1 = 16.0f * y * (std::abs (y) - 0.5f);
    const float s2 = 0.225f * s1 * (std::abs (s1) - 1.0f) + s1;
    const float g = 0.5f - 0.5f * s2;

    const float out = read (heads[1 - current]) * (1.0f - g) + read (heads[current]) * g;
    for (auto& head : heads)
    {
        head += rate;
        if (head >= size)
            head -= size;
    }
    if (++count >= period)
    {
        count = 0;
        // The head that takes over as current has just faded to nearly nothing, so moving it on
        // the next sample is not heard as a jump.
        current = 1 - current;
    }
    return out;
}

void OctaveDownVoice::choosePosition() noexcept
{
    const int d_ = decimation;
    const int g_ = referenceBlocks;
    const int c_ = coarseLags;
    // Lag of the playing head behind the newest sample, unwrapped when the head sits ahead of the
    // write index in the ring.
    double b = writeIndex - heads[1 - current];
    if (b < 0.0)
        b += size;
    const int d = (int)b;

    // Sums over short runs stand in for a low-passed, decimated signal, which makes the coarse
    // search cheap. Both sets run backwards in time, from the playing head and from the shortest
    // allowed lag.
    for (int i = 0; i < g_; ++i)
    {
        float sum = 0.0f;
        for (int o = 0; o < d_; ++o)
            sum += ring[(size_t)((writeIndex - d - d_ * i - o) & mask)];
        referenceSums[(size_t)i] = sum;
    }
    for (int j = 0; j < g_ + c_; ++j)
    {
        float sum = 0.0f;
        for (int o = 0; o < d_; ++o)
            sum += ring[(size_t)((writeIndex - minimumLag - d_ * j - o) & mask)];
        candidateSums[(size_t)j] = sum;
    }
    float er = 0.0f, ec = 0.0f;
    for (int i = 0; i < g_; ++i)
    {
        er += referenceSums[(size_t)i] * referenceSums[(size_t)i];
        ec += candidateSums[(size_t)i] * candidateSums[(size_t)i];
    }
    float maximum = 0.0f;
    int bestLag = -1;
    for (int j = 0; j < c_; ++j)
    {
        const float m = ec * er;
        float score = 0.0f;
        // Silence has no usable correlation and scores 0; if no lag scores above 0, the head
        // simply goes to minimumLag.
        if (m > 1e-12f)
        {
            float dot = 0.0f;
            for (int i = 0; i < g_; ++i)
                dot += referenceSums[(size_t)i] * candidateSums[(size_t)(j + i)];
            score = dot / std::sqrt (m);
        }
        scores[(size_t)j] = score;
        if (score > maximum)
        {
            maximum = score;
            bestLag = j;
        }
        // Slides the energy window one block along instead of summing it anew; the floor keeps
        // rounding errors from making it negative.
        ec = std::max (0.0f, ec - candidateSums[(size_t)j] * candidateSums[(size_t)j] +
                                 candidateSums[(size_t)(j + g_)] * candidateSums[(size_t)(j + g_)]);
    }

    double f = minimumLag;
    if (bestLag >= 0)
    {
        int k = bestLag;
        // Takes the shortest lag that is a local peak within 90 percent of the best, since a
        // periodic signal matches almost as well at each further period and a short lag keeps the
        // delay low.
        if (c_ > 2)
            for (int j = 1; j <= c_ - 2; ++j)
                if (scores[(size_t)j] >= 0.9f * maximum && scores[(size_t)j] >= scores[(size_t)(j - 1)] &&
                    scores[(size_t)j] >= scores[(size_t)(j + 1)])
                {
                    k = j;
                    break;
                }

        // Searches one coarse step to either side, but not below minimumLag. With a step of 16 and
        // k = 3 it tries lags 34 to 66; with k = 0 only 2 to 18.
        const int o = std::max (minimumLag, minimumLag + d_ * k - d_);
        const int q = d_ + 1 + (minimumLag + d_ * k - o);
        for (int l = 0; l < fineLength; ++l)
            fineReference[(size_t)l] = ring[(size_t)((writeIndex - d - l) & mask)];
        for (int l = 0; l < fineLength + q - 1; ++l)
            fineCandidates[(size_t)l] = ring[(size_t)((writeIndex - o - l) & mask)];
        float ef = 0.0f;
        for (int l = 0; l < fineLength; ++l)
            ef += fineCandidates[(size_t)l] * fineCandidates[(size_t)l];
        int best = 0;
        for (int l = 0; l < q; ++l)
        {
            float dot = 0.0f;
            for (int n = 0; n < fineLength; ++n)
                dot += fineReference[(size_t)n] * fineCandidates[(size_t)(l + n)];
            // Squared difference without the reference energy, which is the same for every lag and
            // cannot change the order.
            fineErrors[(size_t)l] = ef - 2.0f * dot;
            if (fineErrors[(size_t)l] < fineErrors[(size_t)best])
                best = l;
            if (l + fineLength < fineLength + q - 1)
                ef = std::max (0.0f, ef - fineCandidates[(size_t)l] * fineCandidates[(size_t)l] +
                                         fineCandidates[(size_t)(l + fineLength)] *
                                             fineCandidates[(size_t)(l + fineLength)]);
        }
        double u = 0.0;
        if (best > 0 && best < q - 1)
        {
            const float e0 = fineErrors[(size_t)(best - 1)], e1 = fineErrors[(size_t)best],
                        e2 = fineErrors[(size_t)(best + 1)];
            // Places the minimum between samples with a parabola through three errors: 4, 1 and 2
            // give an offset of 0.25. At the ends of the range a neighbour is missing and the
            // offset stays 0.
            const float curvature = e0 - 2.0f * e1 + e2;
            if (curvature > 0.0f)
                u = std::clamp ((e0 - e2) * 0.5 / curvature, -0.5, 0.5);
        }
        // b - d returns the fraction that was cut off when the playing head's lag was rounded down
        // for the comparison.
        f = std::max (1.0, o + best + u + (b - d));
    }
    double position = writeIndex - f;
    if (position < 0.0)
        position += size;
    heads[current] = position;
}
} // namespace qs::dsp::pitchshift
