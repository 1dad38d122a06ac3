/*
 * Drives the input, delays it by the look-ahead and multiplies the delayed signal by gains
 * computed from the undelayed one, so the gain has started to fall before a peak leaves the delay.
 * prepareEffect sizes the delay and the gain window together; processEffect fills the delay, gets
 * one gain per sample shared by both channels and clamps the products. Channel 0 of scaled serves
 * twice in a block, first for the driven input and then for the gains, so the delay must take its
 * copy first.
 */
#include "dsp/dynamics_eq/Limiter.h"

#include "core/LevelConversions.h"
#include "core/SampleGuards.h"
#include "dsp/core/BlockPeaks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qs::dsp
{
namespace
{
float finiteOrZero (float v) noexcept
{
    return std::isfinite (v) ? v : 0.0f;
}
} // namespace

Limiter::Limiter()
{
    auto range = [] (qs::core::SmoothedParameterValue& r, float lo, float hi)
    {
        r.rangeMin = lo;
        r.rangeMax = hi;
    };
    range (inputGain, -24.0f, 12.0f);
    range (threshold, -60.0f, 0.0f);
    range (release, 10.0f, 1000.0f);

    meteringEnabled.store (true);
    addContinuous ("limiterInput", inputGain);
    addContinuous ("limiterThreshold", threshold);
    addContinuous ("limiterRelease", release);
    addSwitch ("limiterEnabled", enableFade.enabled);
}

Limiter::~Limiter() = default;

void Limiter::prepareEffect (double rate, int maximumBlockSize)
{
    // At 44100 Hz this is (int) 88.2, so 88 samples. The lower bound of 1 keeps a delay at very
    // low rates.
    lookAheadSamples = std::max ((int)(lookAheadMs * rate / 1000.0), 1);
    delay.prepare (2, lookAheadSamples, maximumBlockSize);
    scaled.setSize (2, maximumBlockSize);
    delayed.setSize (2, maximumBlockSize);
    // LookAheadGain holds the threshold for a sample delayed by its window length minus 1, so
    // these two lengths must change together.
    gainComputer.prepare (lookAheadSamples + 1);
    // -1 lies outside the release range, so the first processed block computes the coefficient
    // again.
    rememberedRelease = -1.0f;
    gainComputer.setReleaseCoefficient (
        LookAheadGain::releaseCoefficient (release.applyModulation (release.target), rate));
    clipCount.store (0);
}

void Limiter::resetEffect() noexcept
{
    delay.reset();
    gainComputer.reset();
}

// With t = 0.5, -0.6 becomes -0.5. Each changed sample is counted, so one stereo frame can add 2
// to the clip count.
float Limiter::clampToThreshold (float value, float t) noexcept
{
    if (value > t || value < -t)
    {
        clipCount.fetch_add (1, std::memory_order_relaxed);
        return value > 0.0f ? t : -t;
    }
    return value;
}

void Limiter::processEffect (float* left, float* right, int n) noexcept
{
    const float drive = decibelsToGain (inputGain.skip (n));
    if (meteringEnabled.load (std::memory_order_relaxed) || meteringWanted.load (std::memory_order_relaxed))
    {
        // The meter shows the level entering the limiter; a block with a non-finite sample keeps
        // the previous reading (scaling that again would make it drift).
        if (const float peak = finitePeak (left, right, n); peak >= 0.0f)
            inputPeak = peak * drive;
    }
    const float t = decibelsToGain (threshold.skip (n));
    const float releaseMs = release.skip (n);
    if (releaseMs != rememberedRelease)
    {
        rememberedRelease = releaseMs;
        gainComputer.setReleaseCoefficient (LookAheadGain::releaseCoefficient (releaseMs, getSampleRate()));
    }

    const int channels = right != nullptr ? 2 : 1;
    float* io[] = {left, right};
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* x = scaled.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
            x[i] = finiteOrZero (io[ch][i]) * drive;
        delay.write (ch, x, n);
        delay.read (ch, delayed.getWritePointer (ch), n, lookAheadSamples);
    }
    delay.advance (n);

    // The levels make way for the gains.
    auto* gains = scaled.getWritePointer (0);
    const bool unity =
        gainComputer.process (gains, right != nullptr ? scaled.getReadPointer (1) : nullptr, t, gains, n);
    const auto* dl = delayed.getReadPointer (0);
    // A sample of 0.8 that entered under a threshold of 1.0 may leave after it fell to 0.5. The
    // gains can still be 1 then, so such a block goes on to the clamp below.
    if (unity)
    {
        // Unit gains: unless the threshold fell below a delayed sample, the output is the delay's.
        if (largestMagnitude (dl, right != nullptr ? delayed.getReadPointer (1) : nullptr, n) <= t)
        {
            std::copy (dl, dl + n, left);
            if (right != nullptr)
                std::copy (delayed.getReadPointer (1), delayed.getReadPointer (1) + n, right);
            return;
        }
    }
    if (right != nullptr)
    {
        const auto* dr = delayed.getReadPointer (1);
        for (int i = 0; i < n; ++i)
        {
            left[i] = clampToThreshold (gains[i] * dl[i], t);
            right[i] = clampToThreshold (gains[i] * dr[i], t);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            left[i] = clampToThreshold (gains[i] * dl[i], t);
    }
}
} // namespace qs::dsp
