/*
 * Shifts the pitch and formants of a stereo signal by resynthesis from a tracked period. Each
 * block is cut into slices that end no later than the next analysis hop. A slice feeds the
 * analyzer, is stored for the delayed dry path, gets low-passed when formants are raised, passes
 * through the shifter and is mixed with the dry signal. Only then does a completed hop update the
 * period and ratios, so they apply from the following slice.
 */
#include "dsp/voice/Throat.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
Throat::Throat() : EffectBase ("throat")
{
    guardsNonFinite = true;
    resetsAfterSkippedBlocks = true;
    const int referenceIndex = addValue ("tunerBaseFrequency", referencePitch);
    enabledIndex = addEnabledSwitch();
    addContinuous ("Formant", formant);
    addContinuous ("Pitch", pitch);
    addSwitch ("Link", link);
    addContinuous ("Mix", mix);
    // The index is kept because parameterChanged compares identifiers with it to notice latency
    // changes.
    rangeIndex = addChoice ("Range", range, 0, 2);
    readUnderSharedPrefix (rangeIndex);
    readUnderSharedPrefix (addChoice ("Detector", detector, 0, 1));
    setWholeIdentifier (referenceIndex, "tunerBaseFrequency");
    formant.setRange (-12.0f, 12.0f);
    pitch.setRange (-12.0f, 12.0f);
}

Throat::~Throat()
{
    // Detaching here happens while this class's members still exist; in the base destructor they
    // would already be gone.
    detachFromState();
}

float Throat::referenceHz() const noexcept
{
    const float value = referencePitch.load (std::memory_order_relaxed);
    // The finite test must come first, because std::clamp passes NaN through unchanged.
    return std::isfinite (value) ? std::clamp (value, 400.0f, 500.0f) : 440.0f;
}

int Throat::windowFor (int rangeValue) const noexcept
{
    return analyzer.getWindowSamples (std::clamp (rangeValue, 0, 2));
}

int Throat::getLatencySamples() const noexcept
{
    // Two windows of the chosen range, the same amount by which processEffect delays the dry
    // signal when the shifter accepts that window as its period limit.
    return isEnabled() ? 2 * windowFor (range.load (std::memory_order_relaxed)) : 0;
}

void Throat::parameterChanged (const juce::String& parameterID, float newValue)
{
    EffectBase::parameterChanged (parameterID, newValue);
    // Range and the enabled switch are the two parameters getLatencySamples depends on.
    if (parameterID == getParameterId (rangeIndex) || parameterID == getParameterId (enabledIndex))
        updateLatency();
}

void Throat::prepare (double newSampleRate, int maximumBlockSize)
{
    EffectBase::prepare (std::max (newSampleRate, 8000.0), maximumBlockSize);
}

void Throat::prepareEffect (double rate, int maximumBlockSize)
{
    analyzer.prepare (rate);
    const int longest = (int)std::ceil (analyzer.getSampleRate() / 40.0);
    shifter.prepare (rate, longest);
    // The ring must be longer than the largest delay, and a power of two lets ringMask wrap the
    // index. An analyzer rate of 48 kHz gives longest = 1200, so 2401 is rounded up to 4096.
    const int length = juce::nextPowerOfTwo (2 * longest + 1);
    ringLeft.assign ((size_t)length, 0.0f);
    ringRight.assign ((size_t)length, 0.0f);
    ringMask = length - 1;
    scratch.assign ((size_t)maximumBlockSize, 0.0f);
    dryLeft.assign ((size_t)maximumBlockSize, 0.0f);
    dryRight.assign ((size_t)maximumBlockSize, 0.0f);
}

void Throat::resetEffect() noexcept
{
    analyzer.reset();
    shifter.reset();
    std::fill (ringLeft.begin(), ringLeft.end(), 0.0f);
    std::fill (ringRight.begin(), ringRight.end(), 0.0f);
    ringWrite = 0;
    lowPass[0].reset();
    lowPass[1].reset();
    // No clamped ratio can equal -1, so the updateRatios call below is forced to redesign both
    // filters.
    designedRatio = -1.0f;
    voicedHold = false;
    // The seed must not be zero, since the xorshift steps in analyseHop would then stay at zero. A
    // fixed value makes the jitter repeat after each reset.
    generator = 0x510C4619u;
    period = (float)(0.006 * getSampleRate() * 0.94497806);
    updateRatios();
    detectedNote = -1.0f;
}

void Throat::updateRatios() noexcept
{
    pitchRatio = std::exp2 (pitch.applyModulation (pitch.target.load (std::memory_order_relaxed)) / 12.0f);
    float r = std::exp2 (formant.applyModulation (formant.target.load (std::memory_order_relaxed)) / 12.0f);
    // When linked, the formants follow the pitch: a pitch of +7 semitones with formant 0 gives
    // about 1.5, while +12 gives 2 and is limited to 1.7 below.
    if (link.load (std::memory_order_relaxed))
        r *= pitchRatio;
    r = std::clamp (r, 0.6f, 1.7f);
    formantRatio = r;
    shifter.formantRatio = std::clamp (r, 0.5f, 2.0f);
    displayFormantRatio = r;
    if (r != designedRatio)
    {
        designedRatio = r;
        const double rate = getSampleRate();
        // Content at the cutoff, scaled by r, lands at or below half the sample rate: r = 1.25
        // gives 0.4 of the rate. Under about 1.11 the 0.45 limit takes over.
        const double cutoff = std::clamp (std::min (0.5 / r, 0.45) * rate, 10.0, 0.49 * rate);
        lowPassCutoff = (float)cutoff;
        for (auto& filter : lowPass)
            filter.setLowPass (cutoff, 0.7071067811865476, rate);
    }
    // Fades the filter in between ratios 1.0 and 1.1, so 1.05 gives half; lowered formants bypass
    // it.
    blend = std::clamp ((r - 1.0f) / 0.1f, 0.0f, 1.0f);
}

void Throat::analyseHop() noexcept
{
    analyzer.range = std::clamp (range.load (std::memory_order_relaxed), 0, 2);
    analyzer.detector = std::clamp (detector.load (std::memory_order_relaxed), 0, 1);
    analyzer.analyse();
    if (analyzer.voiced && analyzer.frequencyHz > 0.0f)
    {
        voicedHold = true;
        period = (float)(analyzer.getSampleRate() / analyzer.frequencyHz);
        detectedNote = 12.0f * std::log2 (analyzer.frequencyHz / referenceHz()) + 69.0f;
    }
    else if (!voicedHold || analyzer.unvoicedCount > 4)
    {
        voicedHold = false;
        generator ^= generator << 13;
        generator ^= generator >> 17;
        generator ^= generator << 5;
        // Maps the generator to -1..1, so the unvoiced period varies by 15 percent around 6 ms:
        // 244.8 to 331.2 samples at 48 kHz. A new draw on each such hop avoids a steady buzz.
        const double u = (double)generator * 2.0 / 4294967295.0 - 1.0;
        period = (float)((1.0 + 0.15 * u) * (0.006 * getSampleRate()));
        detectedNote = -1.0f;
    }
    updateRatios();
}

void Throat::processEffect (float* left, float* right, int numSamples) noexcept
{
    if (right == nullptr)
    {
        // Mono input runs through the same stereo path on a copy, whose output is discarded.
        std::copy (left, left + numSamples, scratch.begin());
        right = scratch.data();
    }
    shifter.setPeriodLimit (windowFor (range.load (std::memory_order_relaxed)));
    const int delay = 2 * shifter.getPeriodLimit();

    for (int p = 0; p < numSamples;)
    {
        const int m = std::min ({getMaximumBlockSize(), analyzer.samplesUntilHop(), numSamples - p});
        float* l = left + p;
        float* r = right + p;
        const bool hop = analyzer.process (l, r, m);

        for (int i = 0; i < m; ++i)
        {
            // The dry signal has to be stored before the filters below overwrite the buffers in
            // place.
            ringLeft[(size_t)ringWrite] = l[i];
            ringRight[(size_t)ringWrite] = r[i];
            const auto from = (size_t)((ringWrite - delay) & ringMask);
            dryLeft[(size_t)i] = ringLeft[from];
            dryRight[(size_t)i] = ringRight[from];
            ringWrite = (ringWrite + 1) & ringMask;
            // The filter runs even at zero blend, so its state is current when the blend rises.
            l[i] += (lowPass[0].process (l[i]) - l[i]) * blend;
            r[i] += (lowPass[1].process (r[i]) - r[i]) * blend;
        }
        shifter.process (l, r, m, period, pitchRatio);
        for (int i = 0; i < m; ++i)
        {
            // Drawn once per frame and used for both channels, which keeps them equally mixed and
            // the smoothing at its proper speed.
            const float wet = mix.getNextValue();
            l[i] = (1.0f - wet) * dryLeft[(size_t)i] + wet * l[i];
            r[i] = (1.0f - wet) * dryRight[(size_t)i] + wet * r[i];
        }
        if (hop)
            analyseHop();
        p += m;
    }
}
} // namespace qs::dsp
