/*
 * Sweeps a chain of all-pass stages on each path with an LFO and mixes the result with the input.
 * For every sample, processEffect reads the smoothed parameters and the clock's phases, and
 * sweepWet calls back into cutoffOf and runPath for the paths it needs. Stage states, feedback and
 * the cached cutoff and gain are kept per path, so a path must keep its number from one sample to
 * the next.
 */
#include "dsp/modulation_space/Phaser.h"

#include "dsp/modulation_space/BlockReader.h"
#include "dsp/modulation_space/LfoShapes.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace qs::dsp
{
Phaser::Phaser()
{
    guardsNonFinite = true;
    // The calls down to RateLinked follow the order of enum Index, because parameterStored and
    // getParameterId work with those numbers; a parameter added here needs its place there too.
    addContinuous ("MinFrequency", minFrequency);
    addContinuous ("MaxFrequency", maxFrequency);
    addContinuous ("Feedback", feedback);
    addContinuous ("Mix", mix);
    addChoice ("Stages", stages);
    addChoice ("Waveform", waveform);
    addContinuous ("LeftRate", leftRate);
    addContinuous ("RightRate", rightRate);
    addChoice ("Mode", mode);
    addEnabledSwitch();
    addSwitch ("TempoSync", tempoSync);
    addChoice ("LeftNoteValue", leftNoteValue, 0, noteValueCount - 1);
    addChoice ("RightNoteValue", rightNoteValue, 0, noteValueCount - 1);
    addSwitch ("RateLinked", rateLinked);

    // No cutoff from cutoffOf lies below 20, so -1 makes the first sample of each path compute its
    // gain.
    pathCutoff.fill (-1.0f);
}

Phaser::~Phaser() = default;

void Phaser::updateSyncedRates() noexcept
{
    rates.update (clock.sync);
}

void Phaser::updateTempo (double bpm) noexcept
{
    rates.tempoChanged (clock, bpm);
}

void Phaser::parameterStored (int index, float)
{
    if (index == tempoSyncIndex)
        rates.syncSwitched (clock.sync, getTree(), getParameterId (leftRateIndex),
                            getParameterId (rightRateIndex));
    else if (index == leftNoteIndex || index == rightNoteIndex)
        rates.noteChanged (clock.sync);
}

void Phaser::prepareEffect (double rate, int)
{
    clock.prepare (rate);
    // The same cutoff needs another gain at another rate, and runPath would otherwise go on using
    // the cached one.
    pathCutoff.fill (-1.0f); // the gains follow the new rate
}

// Cached cutoffs and gains stay, since they depend on the rate and not on the signal.
void Phaser::resetEffect() noexcept
{
    for (auto& chain : stageChains)
        for (auto& stage : chain)
            stage.s = 0.0f;
    feedbackMemory.fill (0.0f);
}

float Phaser::cutoffOf (float sweep, float lo, float hi) const noexcept
{
    // Maps a sweep of -1 to lo and 1 to hi; a sweep of 0 between 200 and 2000 Hz gives 1100 Hz.
    const float c = (sweep + 1.0f) * 0.5f * (hi - lo) + lo;
    const float upper = (float)(0.49 * getSampleRate());
    // The upper limit, 23520 Hz at a rate of 48000, keeps the tangent in runPath short of its pole
    // at half the rate. A NaN fails the first comparison and becomes 20 Hz.
    return c >= 20.0f ? (c <= upper ? c : upper) : 20.0f;
}

float Phaser::runPath (int path, float x, float cutoff, int usedStages, float fb) noexcept
{
    auto& chain = stageChains[(size_t)path];
    auto& g = pathGain[(size_t)path];
    if (!(cutoff == pathCutoff[(size_t)path]))
    {
        pathCutoff[(size_t)path] = cutoff;
        const auto t = (float)std::tan (juce::MathConstants<double>::pi * (double)cutoff / getSampleRate());
        // At 48000 Hz a cutoff of 1000 Hz gives t of about 0.0655 and a gain of about 0.0615.
        g = t / (1.0f + t);
    }
    // The memory still holds the previous sample's output, so the loop has a delay of one sample.
    float s = x - feedbackMemory[(size_t)path];
    for (int k = 0; k < usedStages; ++k)
        s = chain[(size_t)k].process (s, g);
    feedbackMemory[(size_t)path] = softLimitAbove4 (fb * s);
    return s;
}

void Phaser::processEffect (float* left, float* right, int n) noexcept
{
    // Stage counts outside the parameter's range use every stage there is, or at least one.
    const int used = std::clamp (stages.load (std::memory_order_relaxed), 1, maxStages);
    const int currentMode = mode.load (std::memory_order_relaxed);
    const int shape = waveform.load (std::memory_order_relaxed);
    // Both rates are read once per block, unlike the four parameters below, which advance with
    // every sample.
    const float rL = leftRate.applyModulation (leftRate.target);
    const float rR = rightRate.applyModulation (rightRate.target);
    clock.beginBlock (rL, rR, tempoSync.load (std::memory_order_relaxed), getSampleRate());
    const bool linked = rateLinked.load (std::memory_order_relaxed);
    const bool stereo = right != nullptr;

    BlockReader feedbackReader (feedback), mixReader (mix), lowReader (minFrequency),
        highReader (maxFrequency);
    for (int i = 0; i < n; ++i)
    {
        const float fb = feedbackReader.next();
        const float m = mixReader.next();
        const float lo = lowReader.next();
        const float hi = highReader.next();
        const float pL = clock.nextLeftPhase();
        const float pR = stereo ? clock.nextRightPhase() : 0.0f;
        const float xL = left[i];
        const float xR = stereo ? right[i] : 0.0f;
        const auto [wetL, wetR] = sweepWet (currentMode, shape, pL, pR, linked, stereo, xL, xR,
                                            [&] (int path, float sweep, float x) {
                                                return runPath (path, x, cutoffOf (sweep, lo, hi), used, fb);
                                            });

        // A linear mix: at m = 0.25 the output is three quarters input. The input was copied to xL
        // before this line overwrites it.
        left[i] = (1.0f - m) * xL + m * wetL;
        if (stereo)
            right[i] = (1.0f - m) * xR + m * wetR;
        clock.endSample();
    }

    // Only the stages that ran in this block can have changed, so the rest are left alone.
    for (auto& chain : stageChains)
        for (int k = 0; k < used; ++k)
            chain[(size_t)k].s = flushTiny (chain[(size_t)k].s);
    for (auto& memory : feedbackMemory)
        memory = flushTiny (memory);
}
} // namespace qs::dsp
