/*
 * Sweeps a short delay in each channel with an LFO and feeds its output back in. processEffect
 * fixes the rates for the block, hands them to the clock in beginBlock, then for each sample
 * passes the phases to sweepWet, which calls back into runPath for the delay paths it needs.
 * lastDelay and glideRemaining carry over between samples: where each path stood and how much of a
 * glide is left.
 */
#include "dsp/modulation_space/Flanger.h"

#include "dsp/modulation_space/BlockReader.h"
#include "dsp/modulation_space/LfoShapes.h"

#include <algorithm>

namespace qs::dsp
{
Flanger::Flanger()
{
    guardsNonFinite = true;
    addContinuous ("MinDelay", minDelay);
    addContinuous ("MaxDelay", maxDelay);
    addContinuous ("Feedback", feedback);
    addContinuous ("Mix", mix);
    addChoice ("Waveform", waveform);
    addEnabledSwitch();
    addContinuous ("LeftRate", leftRate);
    addContinuous ("RightRate", rightRate);
    addChoice ("Mode", mode);
    addSwitch ("TempoSync", tempoSync);
    addChoice ("LeftNoteValue", leftNoteValue, 0, noteValueCount - 1);
    addChoice ("RightNoteValue", rightNoteValue, 0, noteValueCount - 1);
    addSwitch ("RateLinked", rateLinked);
}

Flanger::~Flanger() = default;

void Flanger::updateTempo (double bpm) noexcept
{
    // A NaN tempo is no tempo: 20 bpm like any other below the range.
    clock.storeTempo (bpm >= 20.0 ? std::min (bpm, 300.0) : 20.0);
}

void Flanger::prepareEffect (double rate, int)
{
    clock.prepare (rate);
    // 240 samples at 48 kHz, and at least 1 at any rate.
    glideLength = std::max (1, (int)(0.005 * rate));
    // The first block that follows the host after a prepare therefore starts a glide.
    wasFollowing = false;
    // 66 ms; the constant in single precision makes 48 kHz hold 3168 samples.
    maxDelaySamples = 1 - (int)(rate * (double)-0.066f);
    for (auto& line : delayLines)
        line.setMaximumDelayInSamples (maxDelaySamples);
}

void Flanger::resetEffect() noexcept
{
    for (auto& line : delayLines)
        line.reset();
    lastDelay.fill (0.0f);
    glideRemaining = 0;
}

inline float Flanger::runPath (int path, float x, float sweep, float lo, float hi, float fb,
                               double rate) noexcept
{
    auto& last = lastDelay[(size_t)path];
    // Sweep -1 gives lo and +1 gives hi, in milliseconds: between 1 and 15 ms, sweep 0 is 8 ms,
    // 384 samples at 48 kHz.
    float t = (float)(((sweep + 1.0f) * 0.5f * (hi - lo) + lo) * 0.001 * rate);
    // Covers the remaining distance in equal parts: from 100 to a fixed 200 with 4 samples left it
    // gives 125, 150, 175, 200, so it arrives just as the count ends.
    if (glideRemaining > 0)
        t = last + (t - last) / (float)glideRemaining;
    last = t;

    auto& line = delayLines[(size_t)path];
    // At least one sample (also for a NaN), at most the line; the floor of a positive delay is
    // its integer part.
    const float d = std::min (t >= 1.0f ? t : 1.0f, (float)line.getMaximumDelayInSamples());
    const int whole = (int)d;
    line.setSplitDelay (d, whole, d - (float)whole);
    // Read before the write, since the delayed output is part of what goes back in.
    const float y = line.popSample();
    line.pushSample (flushTiny (softLimitAbove4Inline (y * fb + x)));
    return y;
}

void Flanger::processEffect (float* left, float* right, int n) noexcept
{
    const int currentMode = mode.load (std::memory_order_relaxed);
    const int shape = waveform.load (std::memory_order_relaxed);
    const bool linked = rateLinked.load (std::memory_order_relaxed);
    const bool synced = tempoSync.load (std::memory_order_relaxed);
    const bool stereo = right != nullptr;

    float rL, rR;
    if (synced)
    {
        rL = std::clamp (tempoSyncedRate (clock.sync, leftNoteValue.load()), 0.01f, 20.0f);
        rR = std::clamp (tempoSyncedRate (clock.sync, rightNoteValue.load()), 0.01f, 20.0f);
    }
    else
    {
        rL = leftRate.applyModulation (leftRate.target);
        rR = rightRate.applyModulation (rightRate.target);
    }
    leftRateInUse = rL;
    rightRateInUse = rR;
    clock.beginBlock (rL, rR, synced, getSampleRate());

    const bool following = clock.isFollowing();
    // Only the change to following starts a glide. On leaving, the clock runs on from the last
    // locked phase it stored.
    if (following && !wasFollowing)
        glideRemaining = glideLength;
    wasFollowing = following;

    const double rate = getSampleRate();
    BlockReader feedbackReader (feedback), mixReader (mix), lowReader (minDelay), highReader (maxDelay);
    for (int i = 0; i < n; ++i)
    {
        const float fb = feedbackReader.next();
        const float m = mixReader.next();
        const float lo = lowReader.next();
        const float hi = highReader.next();
        const float pL = clock.nextLeftPhase();
        // Runs on with linked rates too, although sweepWet then uses the left phase for both
        // sides.
        const float pR = stereo ? clock.nextRightPhase() : 0.0f;
        const float xL = left[i];
        const float xR = stereo ? right[i] : 0.0f;
        const auto [wetL, wetR] = sweepWet (currentMode, shape, pL, pR, linked, stereo, xL, xR,
                                            [&] (int path, float sweep, float x)
                                            { return runPath (path, x, sweep, lo, hi, fb, rate); });

        left[i] = (1.0f - m) * xL + m * wetL;
        if (stereo)
            right[i] = (1.0f - m) * xR + m * wetR;
        // Counted once per sample after the paths have run, so they share the same glide fraction.
        if (glideRemaining > 0)
            --glideRemaining;
        // Comes after both phases, because a locked clock derives them from the same sample count.
        clock.endSample();
    }
}
} // namespace qs::dsp
