/*
 * Shifts pitch by cutting windowed grains out of an input ring and adding them into an output ring
 * at a new spacing. For each sample, process stores the input, may set an analysis mark, has
 * placeGrain lay down the grains that reach the sample now due, and then reads and clears that
 * sample. Positions are absolute 64-bit sample counts, wrapped into the power-of-two rings by the
 * mask. prepare must come first, since process returns at once while the mask is 0.
 */
#include "dsp/pitch/PsolaShifter.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp::pitchshift
{
void PsolaShifter::prepare (double newSampleRate, int maxPeriodSamples)
{
    sampleRate = std::max (newSampleRate, 8000.0);
    maxPeriod = periodLimit = std::max (16, maxPeriodSamples);
    std::int64_t size = 1;
    // Smallest power of two above 4 x the longest period + 63, so that a bitwise and with the mask
    // wraps a position: a period of 1000 gives 4063 and a ring of 4096.
    while (size <= 4 * (std::int64_t)maxPeriod + 63)
        size *= 2;
    mask = size - 1;
    for (auto* ring : {&inputLeft, &inputRight, &outputLeft, &outputRight, &windowSum})
        ring->assign ((size_t)size, 0.0f);
    reset();
}

void PsolaShifter::setPeriodLimit (int samples) noexcept
{
    periodLimit = samples >= 16 ? std::min (maxPeriod, samples) : 16;
}

void PsolaShifter::reset() noexcept
{
    for (auto* ring : {&inputLeft, &inputRight, &outputLeft, &outputRight, &windowSum})
        std::fill (ring->begin(), ring->end(), 0.0f);
    marks.fill ({});
    markIndex = -1;
    markCount = 0;
    writeCount = 0;
    markPhase = 0.0;
    nextSynthesis = 0.0;
    currentPeriod = 0.0f;
    pitchRatio = 1.0f;
}

void PsolaShifter::process (float* left, float* right, int numSamples, float period, float ratio) noexcept
{
    if (mask == 0)
        return;
    const float c = period > 0.0f ? period : (float)(sampleRate * 6.0 * 0.001);
    currentPeriod = std::clamp (c, 16.0f, (float)periodLimit);
    pitchRatio = std::clamp (ratio, 0.25f, 4.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto inPosition = (size_t)(writeCount & mask);
        inputLeft[inPosition] = left[i];
        inputRight[inPosition] = right[i];

        markPhase += 1.0 / currentPeriod;
        if (markPhase >= 1.0)
        {
            markPhase -= std::floor (markPhase);
            markIndex = (markIndex + 1) % maxMarks;
            marks[(size_t)markIndex] = {writeCount, currentPeriod};
            markCount = std::min (markCount + 1, maxMarks);
        }

        const std::int64_t out = writeCount - 2 * (std::int64_t)periodLimit;
        ++writeCount;
        if (out < 0)
        {
            left[i] = right[i] = 0.0f;
            continue;
        }
        if (nextSynthesis < (double)out)
            nextSynthesis = (double)out;
        // A grain reaches less than one period to either side of its centre, so placing centres up
        // to one period limit ahead completes the sample at out before it is read.
        while (nextSynthesis <= (double)(out + periodLimit))
            placeGrain ((std::int64_t)std::round (nextSynthesis), out, writeCount - 1);

        const auto p = (size_t)(out & mask);
        // Overlap above 1 is divided out; where grains lie sparsely the sum is below 1 and the
        // gain stays 1, so gaps are not blown up.
        const float gain = 1.0f / std::max (windowSum[p], 1.0f);
        // left and right may be one buffer: read both before writing
        const float l = gain * outputLeft[p], r = gain * outputRight[p];
        left[i] = l;
        right[i] = r;
        outputLeft[p] = outputRight[p] = windowSum[p] = 0.0f;
    }
}

void PsolaShifter::placeGrain (std::int64_t s, std::int64_t a, std::int64_t b) noexcept
{
    double source = (double)s;
    float grainPeriod = currentPeriod;
    bool chosen = false;
    std::int64_t bestDistance = INT64_MAX;

    for (int n = 0, index = markIndex; n < markCount; ++n, index = (index + maxMarks - 1) % maxMarks)
    {
        const auto& mark = marks[(size_t)index];
        // The grain reads up to period x formant ratio past its mark, plus the interpolation, so
        // marks too close to the newest input b are passed over.
        const bool usable = b >= mark.position + (std::int64_t)std::ceil (mark.period * formantRatio) + 2;
        if (!usable)
            continue;
        const std::int64_t distance = std::llabs (s - mark.position);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            source = (double)mark.position;
            grainPeriod = mark.period;
            chosen = true;
        }
        else if (mark.position < s)
        {
            // Going back in time the distance first falls and then grows, so the search can end
            // here.
            break;
        }
    }

    const int E = std::max (2, (int)std::nearbyint (grainPeriod));
    if (!chosen)
        source = (double)std::min (s, b - (std::int64_t)std::ceil (formantRatio * (float)E) - 2);

    const bool resample = std::abs (formantRatio - 1.0f) > 1e-4f;
    const auto d = (std::int64_t)source;
    const double pi = 3.141592653589793;
    for (int k = 1 - E; k <= E - 1; ++k)
    {
        // Positions before a have been output and cleared; adding there would leave residue that
        // sounds when the ring comes round again.
        if (s + k < a)
            continue;
        // Two windows E apart sum to 1: with E = 100, k = 50 and k = -50 both weigh 0.5.
        const auto w = (float)(0.5 * (1.0 + std::cos (pi * k / E)));
        float l, r;
        if (resample)
        {
            const double u = source + (double)formantRatio * k;
            const double floorU = std::floor (u);
            const auto i0 = (std::int64_t)floorU;
            const auto t = (float)(u - floorU);
            l = inputAt (inputLeft, i0) + (inputAt (inputLeft, i0 + 1) - inputAt (inputLeft, i0)) * t;
            r = inputAt (inputRight, i0) + (inputAt (inputRight, i0 + 1) - inputAt (inputRight, i0)) * t;
        }
        else
        {
            l = inputAt (inputLeft, d + k);
            r = inputAt (inputRight, d + k);
        }
        const auto p = (size_t)((s + k) & mask);
        outputLeft[p] += w * l;
        outputRight[p] += w * r;
        windowSum[p] += w;
    }
    // The unrounded period: stepping by E would put the output at ratio x rate / E.
    nextSynthesis += std::max ((double)grainPeriod / pitchRatio, 4.0);
}
} // namespace qs::dsp::pitchshift
