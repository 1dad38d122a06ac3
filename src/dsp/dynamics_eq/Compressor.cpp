/*
 * Compresses a mono or stereo block in place: the detector turns the linked level of a sample into
 * a gain, and the output blends the compressed signal, raised by the makeup, with the untouched
 * input. A stored parameter that affects the makeup merely raises makeupDirty; the next processed
 * block sets the new makeup target before the readers advance. Stereo advances threshold, ratio
 * and knee per sample and takes the other settings once per block, while mono advances its
 * smoothed parameters per sample.
 */
#include "dsp/dynamics_eq/Compressor.h"

#include "core/LevelConversions.h"

#include <cmath>
#include <limits>

namespace qs::dsp
{
Compressor::Compressor()
{
    guardsNonFinite = true;
    // Limits of the parameters, so that an unbound compressor runs on its construction values.
    auto range = [] (qs::core::SmoothedParameterValue& r, float lo, float hi)
    {
        r.rangeMin = lo;
        r.rangeMax = hi;
    };
    range (threshold, -64.0f, 0.0f);
    range (ratio, 1.0f, 20.0f);
    range (attack, 0.1f, 100.0f);
    range (release, 10.0f, 1000.0f);
    range (knee, 0.0f, 12.0f);
    range (makeup, -96.0f, 64.0f);
    range (makeupListener, -96.0f, 64.0f);
    range (feedbackBlend, 0.0f, 1.0f);
    range (rmsBlend, 0.0f, 1.0f);
    range (parallelMix, 0.0f, 1.0f);
    range (hold, 0.0f, 600.0f);
    range (width, 0.0f, 2.0f);

    // Indices are kept for the parameters that parameterStored compares; storing any of the others
    // leaves the makeup as it is.
    thresholdIndex = addContinuous ("Threshold", threshold);
    ratioIndex = addContinuous ("Ratio", ratio);
    addContinuous ("Attack", attack);
    addContinuous ("Release", release);
    makeupIndex = addContinuous ("Makeup", makeupListener);
    autoMakeupIndex = addSwitch ("AutoMakeup", autoMakeup);
    kneeIndex = addContinuous ("Knee", knee);
    addContinuous ("FeedforwardBackward", feedbackBlend);
    addContinuous ("PeakRms", rmsBlend);
    addContinuous ("ParallelMix", parallelMix);
    addContinuous ("Hold", hold);
    addSwitch ("ProgramRelease", programRelease);
    addSwitch ("AutoAttack", autoAttack);
    addContinuous ("Width", width);
}

Compressor::~Compressor() = default;

void Compressor::parameterStored (int index, float value)
{
    // The raw value is written before the flag's release store, so a block that sees the flag
    // through its acquiring exchange also sees this value.
    if (index == makeupIndex)
        rawMakeup.exchange (value);
    if (index == thresholdIndex || index == ratioIndex || index == makeupIndex || index == autoMakeupIndex ||
        index == kneeIndex)
        makeupDirty.store (true, std::memory_order_release);
}

void Compressor::recomputeMakeup()
{
    // Works from the modulated targets, not from values still being smoothed, so the makeup heads
    // straight for the gain that fits the final settings.
    if (autoMakeup.load())
        makeup.target = CompressorDetector::autoMakeupDb (threshold.applyModulation (threshold.target),
                                                          ratio.applyModulation (ratio.target),
                                                          knee.applyModulation (knee.target));
    else
        makeup.target = rawMakeup.load();
}

void Compressor::stateAttached()
{
    // The recompute comes after the attach, so the target left standing is the computed one.
    makeup.attach (getTree(), getParameterId (makeupIndex));
    recomputeMakeup();
}

void Compressor::prepareEffect (double rate, int)
{
    makeupDirty.store (false);
    recomputeMakeup();
    makeup.prepare (rate);
    detector.prepare (rate);
}

void Compressor::resetEffect() noexcept
{
    detector.reset();
    inputLevel = 0.0f;
    outputLevel = 0.0f;
}

int Compressor::holdSamples (float holdMs) const noexcept
{
    // Fractions are cut off: 0.5 ms at 44100 Hz is 22.05, which gives 22 samples.
    return (int)((float)getSampleRate() * holdMs * 0.001f);
}

void Compressor::processEffect (float* left, float* right, int numSamples) noexcept
{
    // The flag is cleared before the recompute, so a change arriving meanwhile raises it again and
    // is handled by the next block.
    if (makeupDirty.exchange (false, std::memory_order_acq_rel))
        recomputeMakeup();
    if (right != nullptr)
        processStereoBlock (left, right, numSamples);
    else
        processMonoBlock (left, numSamples);
}

void Compressor::processStereoBlock (float* left, float* right, int n) noexcept
{
    float lastIn = 0.0f, lastOut = 0.0f;
    CompressorDetectorSettings s;
    s.feedbackBlend = feedbackBlend.skip (n);
    s.rmsBlend = rmsBlend.skip (n);
    s.releaseMs = release.skip (n);
    s.attackMs = attack.skip (n);
    s.holdSamples = holdSamples (hold.skip (n));
    const float mix = parallelMix.skip (n);
    const float makeupGain = decibelsToGain (makeup.skip (n));
    const float w = width.skip (n);
    s.programRelease = programRelease.load (std::memory_order_relaxed);
    s.autoAttack = autoAttack.load (std::memory_order_relaxed);
    // A mix of 1 makes this 0 and passes the input alone; a mix of 0 leaves the compressed signal
    // with its full makeup.
    const float wet = makeupGain * (1.0f - mix);

    for (int i = 0; i < n; ++i)
    {
        const float t = threshold.getNextValue();
        // The louder channel sets one gain for both, so gain changes do not shift the stereo
        // image.
        const float x = std::max (std::abs (left[i]), std::abs (right[i]));
        const float g = detector.processSample (x, t, ratio.getNextValue(), knee.getNextValue(), s);
        const float l = g * left[i] * wet + left[i] * mix;
        const float r = g * right[i] * wet + right[i] * mix;
        // Width scales the side part after the blend, so it acts on the dry signal too. With l = 1
        // and r = 0, width 0 gives 0.5 on both channels, 1 changes nothing and 2 gives 1.5 and
        // -0.5.
        const float mid = (l + r) * 0.5f;
        const float side = (l - r) * 0.5f * w;
        left[i] = mid + side;
        right[i] = mid - side;
        lastIn = x;
        lastOut = std::max (std::abs (left[i]), std::abs (right[i]));
    }
    // An empty block keeps the last published levels instead of showing 0.
    if (n > 0)
    {
        inputLevel = lastIn;
        outputLevel = lastOut;
    }
}

void Compressor::processMonoBlock (float* samples, int n) noexcept
{
    float lastIn = 0.0f, lastOut = 0.0f;
    CompressorDetectorSettings s;
    s.programRelease = programRelease.load (std::memory_order_relaxed);
    s.autoAttack = autoAttack.load (std::memory_order_relaxed);
    // The makeup is mostly steady: its gain is only recomputed when the dB value moved.
    float makeupDb = std::numeric_limits<float>::quiet_NaN();
    float makeupGain = 1.0f;
    for (int i = 0; i < n; ++i)
    {
        s.feedbackBlend = feedbackBlend.getNextValue();
        s.rmsBlend = rmsBlend.getNextValue();
        s.releaseMs = release.getNextValue();
        s.attackMs = attack.getNextValue();
        s.holdSamples = holdSamples (hold.getNextValue());
        const float mix = parallelMix.getNextValue();
        const float nextMakeupDb = makeup.getNextValue();
        // A negated equality, because makeupDb starts each block as NaN, which equals nothing: the
        // first sample therefore computes the gain.
        if (!(nextMakeupDb == makeupDb))
        {
            makeupDb = nextMakeupDb;
            makeupGain = decibelsToGain (makeupDb);
        }

        const float t = threshold.getNextValue();
        const float x = samples[i];
        const float g =
            detector.processSample (std::abs (x), t, ratio.getNextValue(), knee.getNextValue(), s);
        samples[i] = g * x * makeupGain * (1.0f - mix) + x * mix;
        lastIn = std::abs (x);
        lastOut = std::abs (samples[i]);
    }
    if (n > 0)
    {
        inputLevel = lastIn;
        outputLevel = lastOut;
    }
}
} // namespace qs::dsp
