/*
 * Connects the effect's parameters to three pitch shifting paths and runs the selected one.
 * Changed parameters reach the shifters through parameterStored; processEffect then passes on
 * smoothed pitch, octave levels and dry level once per block, before the audio runs. The smooth
 * and peaks paths mix their dry signal themselves, while the splice path chains the splice shifter
 * and the octaver and gets its dry signal from a ring buffer here. Latency depends on the selected
 * path, so changes are reported to the owner through onLatencyChanged.
 */
#include "dsp/pitch/PitchShifter.h"

#include "core/SampleGuards.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
PitchShifter::PitchShifter() : EffectBase ("ps")
{
    guardsNonFinite = true;
    resetsAfterSkippedBlocks = true;

    // The returned indices are kept because parameterStored and parameterChanged tell the
    // parameters apart by them.
    enabledIndex = addEnabledSwitch();
    algorithmIndex = addChoice ("Algorithm", algorithm);
    semitonesIndex = addContinuous ("Semitones", semitones);
    octaveIndices[0] = addContinuous ("OctMinus2", octMinus2);
    octaveIndices[1] = addContinuous ("OctMinus1", octMinus1);
    octaveIndices[2] = addContinuous ("OctBase", octBase);
    octaveIndices[3] = addContinuous ("OctPlus1", octPlus1);
    octaveIndices[4] = addContinuous ("OctPlus2", octPlus2);
    crossfadeIndex = addContinuous ("ResampleCrossfadeMs", crossfadeMs);
    delayDryIndex = addSwitch ("SmoothDelayDry", delayDry);
    blockIndex = addChoice ("SmoothBlockSamples", blockSamples, 0, 10000);
    intervalIndex = addChoice ("SmoothIntervalSamples", intervalSamples, 0, 5000);
    splitIndex = addSwitch ("SmoothSplitComputation", splitComputation);
    tonalityIndex = addContinuous ("SmoothTonalityLimit", tonalityLimit);
    formantFactorIndex = addContinuous ("SmoothFormantFactor", formantFactor);
    formantCompensateIndex = addSwitch ("SmoothFormantCompensate", formantCompensate);
    formantBaseIndex = addContinuous ("SmoothFormantBase", formantBase);
    smoothDryIndex = addContinuous ("SmoothDry", smoothDry);
    // Listened to; the sound takes its dry settings from SmoothDry and SmoothDelayDry.
    addContinuous ("OctaverDry", octaverDry);
    addSwitch ("OctaverDelayDry", octaverDelayDry);
    peaksLatencyIndex = addContinuous ("PeaksLatencyMs", peaksLatencyMs, 2.0f, 40.0f);
    peaksTransientIndex = addContinuous ("PeaksTransientReset", peaksTransientReset, 0.0f, 4.0f);
    peaksTonalityIndex = addContinuous ("PeaksTonalityLimit", peaksTonalityLimit, 1000.0f, 24000.0f);
    peaksTimbreIndex = addContinuous ("PeaksTimbre", peaksTimbre, 0.0f, 1.0f);

    semitones.setRange (-24.0f, 24.0f);
    crossfadeMs.setRange (2.0f, 20.0f);
    tonalityLimit.setRange (0.0f, 20000.0f);
    formantFactor.setRange (0.5f, 2.0f);
    formantBase.setRange (0.0f, 500.0f);
    // The stretch processor's own fields start at 0 for both of these, so the starting values are
    // handed over here.
    stretch.setTonalityLimit (8000.0f);
    stretch.setFormantBase (100.0f);
    // Both shifters can change their latency later, after a rebuild on the message thread, without
    // any parameter change at that moment.
    stretch.onEngineRebuilt = [this] { notifyLatency(); };
    peaksShifter.onLatencyChanged = [this] { notifyLatency(); };
}

PitchShifter::~PitchShifter()
{
    // The callbacks capture this, so they are removed before the members are destroyed.
    stretch.onEngineRebuilt = nullptr;
    peaksShifter.onLatencyChanged = nullptr;
    detachFromState();
}

void PitchShifter::notifyLatency() const
{
    if (onLatencyChanged)
        onLatencyChanged();
}

void PitchShifter::parameterStored (int index, float value)
{
    // Both shifters get the raw value here; while audio runs, processEffect replaces it with the
    // smoothed one for the selected path.
    if (index == semitonesIndex)
    {
        spliceShifter.setSemitones (value);
        stretch.setTransposeSemitones (value);
    }
    else if (index == crossfadeIndex)
        spliceShifter.setCrossfadeMs (value);
    else if (index == blockIndex)
        stretch.setBlockSamples (blockSamples.load());
    else if (index == intervalIndex)
        stretch.setIntervalSamples (intervalSamples.load());
    else if (index == splitIndex)
        stretch.setSplitComputation (splitComputation.load());
    else if (index == tonalityIndex)
        stretch.setTonalityLimit (value);
    else if (index == formantFactorIndex)
        stretch.setFormantFactor (value);
    else if (index == formantCompensateIndex)
        stretch.setFormantCompensate (formantCompensate.load());
    else if (index == formantBaseIndex)
        stretch.setFormantBase (value);
    else if (index == delayDryIndex)
    {
        // Two paths mix their own dry signal and need a copy; the splice path reads delayDry
        // directly in addDrySplice.
        stretch.delayDry.store (delayDry.load());
        peaksShifter.delayDry.store (delayDry.load());
    }
    else if (index == peaksLatencyIndex)
        peaksShifter.setLatencyMs (value);
    else if (index == peaksTransientIndex)
        peaksShifter.transientReset.store (value);
    else if (index == peaksTonalityIndex)
        peaksShifter.tonalityLimit.store (value);
    else if (index == peaksTimbreIndex)
        peaksShifter.timbre.store (value);
    else if (index == smoothDryIndex)
    {
        stretch.dryLevel.store (value);
        peaksShifter.dryLevel.store (value);
    }
    else
    {
        for (int v = 0; v < 5; ++v)
        {
            if (index != octaveIndices[v])
                continue;
            // The octaver keeps its unshifted voice apart from its four levels, so slots above the
            // middle move down by one: v = 3 goes to level 2 and v = 4 to level 3.
            if (v == 2)
                octaver.baseLevel.store (value);
            else
                octaver.levels[(size_t)(v < 2 ? v : v - 1)].store (value);
            stretch.octaveLevels[(size_t)v].store (value);
            peaksShifter.levels[(size_t)v].store (value);
        }
    }
}

void PitchShifter::parameterChanged (const juce::String& parameterID, float newValue)
{
    EffectBase::parameterChanged (parameterID, newValue);
    // The enabled switch and the algorithm decide which latency getLatencySamples returns.
    // PeaksLatencyMs is not listed because peaksShifter reports its latency through its own
    // callback.
    for (const int index : {semitonesIndex, enabledIndex, algorithmIndex, crossfadeIndex})
        if (parameterID == getParameterId (index))
        {
            notifyLatency();
            return;
        }
}

void PitchShifter::readAllParameters()
{
    auto* state = getTree();
    if (state == nullptr)
        return;
    // Replays the stored values through the path of a normal change, so the shifters receive them
    // too. Parameters the state does not know are skipped.
    for (int i = 0; i < getNumParameters(); ++i)
        if (auto* raw = state->getRawParameterValue (getParameterId (i)))
            parameterChanged (getParameterId (i), raw->load());
}

int PitchShifter::getLatencySamples() const noexcept
{
    // A disabled effect reports no delay, whatever the selected path would need.
    if (!isEnabled())
        return 0;
    switch (algorithm.load (std::memory_order_relaxed))
    {
    case splice:
    // Algorithm 3 has no case of its own in processEffect and runs the splice path, so it reports
    // that latency.
    case 3:
        return spliceShifter.getLatencySamples();
    case smooth:
        return stretch.getLatencySamples();
    case peaks:
        return peaksShifter.latencySamples.load (std::memory_order_relaxed);
    default:
        return 0;
    }
}

void PitchShifter::prepareEffect (double rate, int maximumBlockSize)
{
    octaver.prepare (rate, maximumBlockSize);
    stretch.prepare (rate, maximumBlockSize);
    spliceShifter.prepare (rate);
    peaksShifter.prepare (rate, maximumBlockSize);
    const auto block = (size_t)maximumBlockSize;
    dryLeft.assign (block, 0.0f);
    dryRight.assign (block, 0.0f);
    scratch.assign (block, 0.0f);
    dryRamp.setLength ((int)std::floor (rate * 0.005));
    dryRamp.snapTo (smoothDry.target.load());
    // One more than the longest latency: the current sample is written before the delayed one is
    // read, so a delay of latencyCap needs latencyCap + 1 slots.
    ringSize = pitchshift::SpliceShifter::latencyCap (rate) + 1;
    ringLeft.assign ((size_t)ringSize, 0.0f);
    ringRight.assign ((size_t)ringSize, 0.0f);
}

void PitchShifter::resetEffect() noexcept
{
    octaver.reset();
    spliceShifter.reset();
    stretch.reset();
    peaksShifter.reset();
    std::fill (ringLeft.begin(), ringLeft.end(), 0.0f);
    std::fill (ringRight.begin(), ringRight.end(), 0.0f);
    dryWriteIndex = 0;
    // The zeroed ring counts as history for the current latency, so a delayed dry signal starts
    // with silence and not with undelayed input. At a latency of 100 this is 101, which passes the
    // test in addDrySplice from the first sample.
    dryFilled = std::min (ringSize, spliceShifter.getLatencySamples() + 1);
}

void PitchShifter::processEffect (float* left, float* right, int numSamples) noexcept
{
    const int n = std::min (numSamples, (int)scratch.size());
    // The shifters need two separate channels to work in place, so mono input is doubled into
    // scratch, and the right result is dropped.
    if (right == nullptr)
    {
        std::copy (left, left + n, scratch.begin());
        right = scratch.data();
    }

    const int selected = algorithm.load (std::memory_order_relaxed);
    // One pitch value holds for the whole block, and only the selected shifter receives it.
    const float s = semitones.skip (n);
    if (selected == smooth)
        stretch.setTransposeSemitones (s);
    else if (selected == peaks)
        peaksShifter.semitones.store (s, std::memory_order_relaxed);
    else
        spliceShifter.setSemitones (s);

    qs::core::SmoothedParameterValue* readers[5] = {&octMinus2, &octMinus1, &octBase, &octPlus1, &octPlus2};
    for (int v = 0; v < 5; ++v)
    {
        // The levels go to every path, selected or not, so a change of algorithm starts with the
        // current ones.
        const float level = readers[v]->skip (n);
        if (v == 2)
            octaver.baseLevel.store (level, std::memory_order_relaxed);
        else
            octaver.levels[(size_t)(v < 2 ? v : v - 1)].store (level, std::memory_order_relaxed);
        stretch.octaveLevels[(size_t)v].store (level, std::memory_order_relaxed);
        peaksShifter.levels[(size_t)v].store (level, std::memory_order_relaxed);
    }
    const float dry = smoothDry.skip (n);
    stretch.dryLevel.store (dry, std::memory_order_relaxed);
    peaksShifter.dryLevel.store (dry, std::memory_order_relaxed);
    // This ramp is advanced only in addDrySplice; the other paths ramp their dry level themselves.
    dryRamp.setTarget (dry);

    // Taken before the shifters overwrite the channels, since addDrySplice needs the unshifted
    // input.
    std::copy (left, left + n, dryLeft.begin());
    std::copy (right, right + n, dryRight.begin());

    switch (selected)
    {
    case smooth:
        stretch.process (left, right, n);
        break;
    case peaks:
        // A non-finite sample would stay in the spectral engine's history past any reset.
        zeroNonFinite (left, n);
        zeroNonFinite (right, n);
        peaksShifter.process (left, right, n);
        break;
    default:
        // The order matters: the octaver makes its copies from the transposed signal, and the dry
        // signal joins last so that it is neither transposed nor doubled in octaves.
        spliceShifter.process (left, right, n);
        octaver.process (left, right, n);
        addDrySplice (left, right, n);
        break;
    }
}

void PitchShifter::addDrySplice (float* left, float* right, int numSamples) noexcept
{
    const int latency = spliceShifter.getLatencySamples();
    const bool delayed = delayDry.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        // Written even when the dry signal is not delayed, so switching the delay on finds recent
        // input in the ring.
        ringLeft[(size_t)dryWriteIndex] = dryLeft[(size_t)i];
        ringRight[(size_t)dryWriteIndex] = dryRight[(size_t)i];
        const float g = dryRamp.getNextValue();
        float dl = dryLeft[(size_t)i], dr = dryRight[(size_t)i];
        // If the latency outgrows the history, the dry signal stays undelayed until enough samples
        // are in: going from 101 filled slots to a latency of 300 takes 200 more samples.
        if (delayed && latency > 0 && latency < dryFilled)
        {
            // One wrap is enough because latency is below dryFilled, which never exceeds ringSize.
            // With ringSize 1001, write index 10 and latency 50, the index goes from -40 to 961.
            int index = dryWriteIndex - latency;
            if (index < 0)
                index += ringSize;
            dl = ringLeft[(size_t)index];
            dr = ringRight[(size_t)index];
        }
        left[i] += g * dl;
        right[i] += g * dr;
        if (++dryWriteIndex >= ringSize)
            dryWriteIndex = 0;
        // Stops at ringSize, from where on each write replaces the oldest sample.
        if (dryFilled < ringSize)
            ++dryFilled;
    }
}
} // namespace qs::dsp
