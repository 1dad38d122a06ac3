/*
 * Shifts pitch in the time domain by reading a ring buffer at a different speed from the one it is
 * written at. A head that drifts too close to the write position, or too far behind it, is
 * replaced by the second head, placed where the waveform matches best and faded in. The setters
 * publish ratio, crossfade length and latency through atomics that process loads once per block.
 * Until prepare has sized the rings, process returns without touching the audio.
 */
#include "dsp/pitch/SpliceShifter.h"

#include "dsp/core/FastInverseSqrt.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace qs::dsp::pitchshift
{
namespace
{
constexpr float halfPi = 1.5707963267948966f;

} // namespace

int SpliceShifter::latencyCap (double rate) noexcept
{
    // Ten crossfades of 20 ms, the longest setCrossfadeMs accepts: 9600 samples at 48 kHz.
    return 10 * std::max (32, (int)(rate * 20.0 / 1000.0));
}

int SpliceShifter::latencyFor (float ratio, int crossfade, double rate) noexcept
{
    const float r = ratio;
    // Counts the latency in crossfades, and treats a ratio and its inverse alike. Ratio 1 gives 4,
    // ratio 2 gives 6, and ratios 4 and 0.25 give 10, which at a 20 ms crossfade just meets the
    // cap.
    const int k = std::max (4, (int)std::ceil (2.0f * std::max (1.0f / std::max (r, 0.001f), r) + 2.0f));
    return std::min (k * crossfade, latencyCap (rate));
}

void SpliceShifter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    nominalSpan = (int)std::lround (sampleRate * 341.3333333333333 / 1000.0);
    // A power of two lets the indices wrap with a mask. At 44.1 kHz the span is 15053 samples and
    // the ring 16384.
    size = juce::nextPowerOfTwo (nominalSpan);
    mask = size - 1;
    ringLeft.assign ((size_t)size, 0.0f);
    ringRight.assign ((size_t)size, 0.0f);
    // Run again with the stored setting because the sample count depends on the new rate. It comes
    // before reset, which places the head by the latency.
    setCrossfadeMs (crossfadeMs.load());
    // A time constant of 3 ms for the ratio: at 48 kHz each sample closes 1/144 of the gap.
    smoothingCoefficient = (float)(1.0 - 1.0 / (sampleRate * 0.003));
    reset();
}

void SpliceShifter::reset() noexcept
{
    std::fill (ringLeft.begin(), ringLeft.end(), 0.0f);
    std::fill (ringRight.begin(), ringRight.end(), 0.0f);
    writeIndex = 0;
    if (size == 0)
        return;
    // The write index is 0, so this puts the head one latency behind it, wrapped into the ring.
    heads[0] = {(float)((size - getLatencySamples()) & mask), 1.0f, true};
    heads[1] = {0.0f, 0.0f, false};
    currentHead = 0;
    crossfadeProgress = 0.0f;
    crossfading = false;
    smoothedRatio = targetRatio.load (std::memory_order_relaxed);
}

void SpliceShifter::setSemitones (float value) noexcept
{
    // A non-finite value counts as no shift. The clamp keeps the ratio within 0.25 to 4.
    const float s = std::isfinite (value) ? std::clamp (value, -24.0f, 24.0f) : 0.0f;
    semitones.store (s, std::memory_order_relaxed);
    targetRatio.store (std::exp2 (s / 12.0f), std::memory_order_relaxed);
    updateLatency();
}

void SpliceShifter::setCrossfadeMs (float ms) noexcept
{
    const float clamped = std::isfinite (ms) ? std::clamp (ms, 1.0f, 20.0f) : 5.0f;
    crossfadeMs.store (clamped, std::memory_order_relaxed);
    crossfadeSamples.store (std::max (32, (int)(clamped * sampleRate / 1000.0)), std::memory_order_relaxed);
    updateLatency();
}

void SpliceShifter::updateLatency() noexcept
{
    latency.store (
        latencyFor (targetRatio.load (std::memory_order_relaxed), getCrossfadeSamples(), sampleRate),
        std::memory_order_relaxed);
}

// Cubic interpolation through four neighbouring samples, passing exactly through x0 at t = 0 and
// x1 at t = 1. It looks one sample back and two ahead, and the added size keeps the index from
// going negative at the start of the ring.
float SpliceShifter::readCubic (const std::vector<float>& ring, float q) const noexcept
{
    const int j = (int)q;
    const float t = q - (float)j;
    const float xm = ring[(size_t)((j + size - 1) & mask)];
    const float x0 = ring[(size_t)(j & mask)];
    const float x1 = ring[(size_t)((j + 1) & mask)];
    const float x2 = ring[(size_t)((j + 2) & mask)];
    const float a = 1.5f * (x0 - x1) + 0.5f * (x2 - xm);
    const float b = xm - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c = 0.5f * (x1 - xm);
    return ((a * t + b) * t + c) * t + x0;
}

// Tries whole-sample lags around target and scores each by normalised correlation with what the
// playing head is about to read. Only the left channel is compared; both channels use the result,
// so they stay aligned.
float SpliceShifter::findSplicePosition (int target, float playing) const noexcept
{
    const int x = getCrossfadeSamples();
    const int w = std::min (x, 128);
    const int m = std::min (w, 64);
    const int e = (int)playing;
    float bestScore = -2.0f;
    int bestLag = 0;
    for (int lag = -w; lag <= w; ++lag)
    {
        const int h = (target + size + lag) & mask;
        float euu = 0.0f, evv = 0.0f, euv = 0.0f;
        for (int i = 0; i < m; ++i)
        {
            const float u = ringLeft[(size_t)((h + i) & mask)];
            const float v = ringLeft[(size_t)((e + i) & mask)];
            euu += u * u;
            evv += v * v;
            euv += u * v;
        }
        const float product = euu * evv;
        // Scores lie roughly between -1 and 1, so the first lag always beats the initial -2. Near
        // silence scores 0 instead of dividing by almost nothing, and on a tie the earlier lag is
        // kept.
        const float score = product > 1e-16f ? euv * fastInverseSqrt (product) : 0.0f;
        if (score > bestScore)
        {
            bestScore = score;
            bestLag = lag;
        }
    }
    return (float)((target + size + bestLag) & mask);
}

void SpliceShifter::process (float* left, float* right, int numSamples) noexcept
{
    if (size == 0)
        return;
    const int x = getCrossfadeSamples();
    const int delay = getLatencySamples();
    const float ratioTarget = targetRatio.load (std::memory_order_relaxed);
    const float follow = 1.0f - smoothingCoefficient;
    const float progressStep = 1.0f / (float)x;
    const float sizeF = (float)size;

    for (int i = 0; i < numSamples; ++i)
    {
        smoothedRatio += (ratioTarget - smoothedRatio) * follow;
        const float ratio = smoothedRatio;
        ringLeft[(size_t)writeIndex] = left[i];
        ringRight[(size_t)writeIndex] = right[i];

        // At unity the delayed input is copied without interpolation, but a running crossfade is
        // finished first. The head follows along, so a later shift starts from the sample now
        // playing.
        if (std::abs (ratio - 1.0f) < 0.0001f && !crossfading)
        {
            const int d = (writeIndex - delay + size) & mask;
            left[i] = ringLeft[(size_t)d];
            right[i] = ringRight[(size_t)d];
            heads[currentHead].position = (float)d;
            writeIndex = (writeIndex + 1) & mask;
            continue;
        }

        auto& current = heads[currentHead];
        auto& other = heads[1 - currentHead];
        if (crossfading)
        {
            crossfadeProgress += progressStep;
            // Sine and cosine gains keep the sum of their squares at 1; halfway both are 0.707.
            // Progress is a fraction, so a new crossfade length in the next block changes its
            // speed without a jump.
            const float theta = std::min (1.0f, crossfadeProgress) * halfPi;
            other.gain = std::sin (theta);
            current.gain = std::cos (theta);
            if (crossfadeProgress >= 1.0f)
            {
                crossfading = false;
                crossfadeProgress = 0.0f;
                current.active = false;
                current.gain = 0.0f;
                other.gain = 1.0f;
                // The roles swap here, but current and other still name the old heads. The
                // outgoing one is now inactive at zero gain, so the loop below skips it.
                currentHead = 1 - currentHead;
            }
        }

        float outLeft = 0.0f, outRight = 0.0f;
        for (auto& head : heads)
        {
            if (!head.active && head.gain < 0.0001f)
                continue;
            outLeft += readCubic (ringLeft, head.position) * head.gain;
            outRight += readCubic (ringRight, head.position) * head.gain;
            // Both heads move at the same ratio during a crossfade, which keeps the matched
            // waveforms in step.
            head.position += ratio;
            while (head.position >= sizeF)
                head.position -= sizeF;
            while (head.position < 0.0f)
                head.position += sizeF;
        }

        if (!crossfading)
        {
            auto& playing = heads[currentHead];
            const float p = playing.position;
            float d = (float)writeIndex - p;
            if (d < 0.0f)
                d += sizeF;
            // With a crossfade of 240 samples at 48 kHz, a fast head is replaced once it is less
            // than 480 samples behind, a slow one once it is more than 15904 behind. The margin
            // leaves the old head material to play while it fades.
            const bool catchingUp = ratio > 1.0f && d < (float)(2 * x);
            const bool fallingBehind = ratio < 1.0f && d > (float)(nominalSpan - 2 * x);
            if (catchingUp || fallingBehind)
            {
                const int target = (writeIndex - delay + size) & mask;
                auto& next = heads[1 - currentHead];
                next.position = findSplicePosition (target, p);
                // The new head starts silent and is first heard on the next sample, when the
                // crossfade takes its first step.
                next.gain = 0.0f;
                next.active = true;
                crossfadeProgress = 0.0f;
                crossfading = true;
            }
        }

        writeIndex = (writeIndex + 1) & mask;
        left[i] = outLeft;
        right[i] = outRight;
    }
}
} // namespace qs::dsp::pitchshift
