/*
 * Records the live signal into one loop buffer and mixes that loop back on top of it, in place.
 * Parameter triggers are posted to a queue that ends in the same press methods the panel calls;
 * these set three switches, and applySwitches turns the switches into one loop state. The audio
 * callback feeds the recording and the ring first and adds the loop afterwards. Where both locks
 * are needed, swapLock is taken before lock, and a running file load is cancelled before either,
 * because the loader writes into the same buffer.
 */
#include "dsp/modulation_space/Looper.h"

#include "dsp/core/BlockPeaks.h"

#include <cmath>

namespace qs::dsp
{
// A NaN fails the comparison and gives 0 as well. For example, -20 dB gives 10^-1 = 0.1.
float loopGainFactor (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
}

Looper::Looper()
{
    enableFade.enabled = true; // always in the chain; the output stage picks it by the looper mode
    rules.resetRegionAndSpeedWhenRecordingEnds = true;
    recordTrigger = addTrigger ("looperRecord");
    playTrigger = addTrigger ("looperPlay");
    reverseTrigger = addTrigger ("looperReverse");
    addContinuous ("looperGain", gainReader);
    halfTrigger = addTrigger ("looperHalfSpeed");
    doubleTrigger = addTrigger ("looperDoubleSpeed");
}

Looper::~Looper()
{
    // The loader's chunk callback captures this and writes to the loop, so loading is stopped
    // while both still exist.
    fileLoader.cancel();
    detachFromState();
}

void Looper::stateAttached()
{
    recordSwitch = false;
    playSwitch = false;
    reverseSwitch = false;
}

void Looper::parameterStored (int, float value)
{
    // The only continuous entry is the gain.
    gainDb = value;
    // Converted once per change, so that processEffect just loads a ready factor.
    gainFactor = loopGainFactor (value);
}

void Looper::triggered (int index)
{
    // Posted, not run here: pressing record can allocate a buffer and wait for locks, which must
    // not happen on the audio thread.
    commands.post (index);
}

void Looper::runCommand (int index)
{
    if (index == recordTrigger)
        pressRecord();
    else if (index == playTrigger)
        pressPlay();
    else if (index == reverseTrigger)
        pressReverse();
    else if (index == halfTrigger)
        speedDown();
    else if (index == doubleTrigger)
        speedUp();
}

// Pressing a switch that is on turns it off and starts no other; with all three off the loop
// stops. While playing, pressRecord sets record and clears play, so the loop goes straight to
// recording.
void Looper::toggle (std::atomic<bool>& on, std::atomic<bool>& other1, std::atomic<bool>& other2)
{
    const auto now = !on.load();
    on = now;
    if (now)
    {
        other1 = false;
        other2 = false;
    }
    applySwitches();
}

void Looper::pressRecord()
{
    toggle (recordSwitch, playSwitch, reverseSwitch);
}
void Looper::pressPlay()
{
    toggle (playSwitch, recordSwitch, reverseSwitch);
}
void Looper::pressReverse()
{
    toggle (reverseSwitch, recordSwitch, playSwitch);
}

void Looper::speedDown() noexcept
{
    // The index stays within 0 to 4; at either end another press changes nothing.
    loop.speedIndex = std::max (0, loop.speedIndex.load() - 1);
}
void Looper::speedUp() noexcept
{
    loop.speedIndex = std::min (4, loop.speedIndex.load() + 1);
}

void Looper::growForRecording()
{
    // A buffer that is already large enough is kept, together with its samples and its tail.
    if (loop.buffer.getNumSamples() >= capacity && loop.buffer.getNumChannels() >= 2)
        return;
    fileLoader.cancel();
    juce::AudioBuffer<float> grown;
    grown.setSize (2, capacity, false, true, false);
    {
        const juce::ScopedLock swapping (swapLock);
        const juce::ScopedLock sl (lock);
        std::swap (grown, loop.buffer);
        // The old loop's samples are gone: no tail reads the new, silent buffer.
        loop.tailCount = 0;
        loop.track.invalidate();
    }
}

void Looper::applySwitches()
{
    const auto target = recordSwitch    ? Loop::recording
                        : playSwitch    ? Loop::playing
                        : reverseSwitch ? Loop::playingBackwards
                                        : Loop::stopped;
    // Done before lock is taken below, because growing allocates and the audio thread would skip
    // blocks meanwhile. A recording already under way is not prepared a second time.
    if (target == Loop::recording && loop.state.load() != Loop::recording)
    {
        fileLoader.cancel();
        growForRecording();
    }
    const juce::ScopedLock sl (lock);
    loop.changeState (target, ring, fadeLength, rules);
}

void Looper::prepareEffect (double rate, int)
{
    fadeLength = loopFadeLength (rate);
    // 199 seconds at 48000 Hz give 9552000 samples per channel.
    capacity = (int)std::trunc (loopSeconds * rate);
    // Allocated outside the locks, swapped in under them, freed after them.
    juce::AudioBuffer<float> resized;
    if (loop.buffer.getNumSamples() != capacity || loop.buffer.getNumChannels() != 2)
    {
        fileLoader.cancel();
        resized.setSize (2, capacity, false, true, false);
    }
    const juce::ScopedLock swapping (swapLock);
    const juce::ScopedLock sl (lock);
    // If the old buffer already fits, resized is still empty; swapping it in would leave the loop
    // without memory.
    if (resized.getNumSamples() == capacity && resized.getNumChannels() == 2)
        std::swap (resized, loop.buffer);
    loop.empty();
    recordSwitch = false;
    playSwitch = false;
    reverseSwitch = false;
    ring.reset (fadeLength);
}

void Looper::processEffect (float* left, float* right, int n) noexcept
{
    // The audio thread never waits here. When another thread holds the lock, the live signal
    // passes unchanged, the loop stands still and the ring misses this block.
    const juce::ScopedTryLock sl (lock);
    if (!sl.isLocked())
        return;

    const auto meter = metering.load (std::memory_order_relaxed);
    if (meter)
    {
        const auto peak = finitePeak (left, right, n);
        // A negative or NaN peak is not stored, so the meter keeps its last level.
        if (peak >= 0.0f)
            inputLevel.store (peak, std::memory_order_relaxed);
    }

    loop.beginBlock();
    if (loop.blockState() != Loop::recording)
        ring.write (left, right, n); // only a recording can change the state within the block
    else
        for (int i = 0; i < n; ++i)
        {
            const auto l = left[i];
            const float* r = right != nullptr ? right + i : nullptr;
            // Recording goes sample by sample because record can refuse one in the middle of a
            // block. The loop then stops at that sample, before the ring receives it.
            if (loop.blockState() == Loop::recording && !loop.record (l, r, capacity))
            {
                // If the switch stayed on, the next press of record would turn it off instead of
                // starting a recording.
                recordSwitch = false;
                loop.changeState (Loop::stopped, ring, fadeLength, rules);
            }
            ring.write (l, r != nullptr ? *r : l);
        }

    const auto gain = gainFactor.load (std::memory_order_relaxed);
    const auto stereo = right != nullptr;
    // Read after the recording pass, which may have changed the state within this block.
    const auto state = loop.blockState();
    const auto sounding = loop.tailCount > 0 || state == Loop::playing || state == Loop::playingBackwards;
    for (int i = 0; sounding && i < n; ++i)
    {
        float tl = 0.0f, tr = 0.0f, ml = 0.0f, mr = 0.0f;
        loop.addTail (tl, tr, gain, rules);
        loop.nextSample (ml, mr, gain, stereo, fadeLength);
        left[i] += tl + ml;
        if (right != nullptr)
            right[i] += tr + mr;
    }
    loop.endBlock();

    if (meter)
    {
        const auto peak = finitePeak (left, right, n);
        if (peak >= 0.0f)
            outputLevel.store (peak, std::memory_order_relaxed);
    }
}

juce::Result Looper::exportWav (const juce::File& file)
{
    juce::AudioBuffer<float> copy;
    double rate = 0.0;
    int n = 0;
    {
        const juce::ScopedLock sl (lock);
        // While a file is still loading, available is below the loop length, and the export holds
        // just what has arrived.
        n = std::min (loop.loopLength.load(), loop.available.load());
        if (n <= 0)
            return juce::Result::fail ("there is no recording");
        copy.setSize (loop.buffer.getNumChannels(), n, false, true, false);
        // The copy starts out zeroed, so a source flagged as cleared needs no copying.
        if (!loop.buffer.hasBeenCleared())
            for (int ch = 0; ch < copy.getNumChannels(); ++ch)
                copy.copyFrom (ch, 0, loop.buffer, ch, 0, n);
        rate = getSampleRate();
    }
    return qs::writeWavFile (file, copy, n, rate);
}

bool Looper::loadAudioFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || file.isDirectory())
        return false;
    fileLoader.cancel(); // no chunk of an earlier load may reach the new callback
    const juce::ScopedLock swapping (swapLock);
    const juce::ScopedLock sl (lock);
    loop.state = Loop::stopped;
    loop.tailCount = 0;
    // Nothing counts as available while the load starts; the old count comes back if it fails.
    const auto previousAvailable = loop.available.exchange (0);
    // Set before loading starts, so that the first chunk already finds this callback.
    fileLoader.onChunkLoaded = [this]
    {
        loop.available.store (fileLoader.getSamplesLoaded(), std::memory_order_release);
        loop.overviewOutdated = true;
    };
    if (!fileLoader.startLoading (file, loop.buffer, capacity))
    {
        loop.available = previousAvailable;
        return false;
    }
    loop.loopLength = loop.recordCount = fileLoader.getTotalSamples();
    auto loaded = fileLoader.getSamplesLoaded();
    auto seen = loop.available.load();
    // Raises the count and never lowers it. If the callback has published 8192 and loaded is 4096,
    // nothing is stored; if it publishes between the check and the exchange, the exchange fails,
    // refreshes seen and the test is made again.
    while (loaded > seen && !loop.available.compare_exchange_weak (seen, loaded))
    {
    }
    loop.playPosition = 0.0;
    loop.regionStart = 0.0f;
    loop.regionEnd = 1.0f;
    loop.speedIndex = 2;
    loop.overviewOutdated = true;
    loop.snapshot.count = 0;
    loop.bakedLength = 0;
    ++loop.version;
    return true;
}

void Looper::setRegionStart (float fraction) noexcept
{
    // The bounds can meet but not cross: with the end at 0.6, a start of 0.8 becomes 0.6.
    loop.regionStart = std::clamp (fraction, 0.0f, loop.regionEnd.load());
    loop.overviewOutdated = true;
}

void Looper::setRegionEnd (float fraction) noexcept
{
    loop.regionEnd = std::clamp (fraction, loop.regionStart.load(), 1.0f);
    loop.overviewOutdated = true;
}

void Looper::buildOverview (int columns)
{
    // Not under the audio thread's lock, which a long scan would keep from it for blocks: the
    // samples below the published available count are written; only a swap must be kept out.
    const juce::ScopedTryLock sl (swapLock);
    if (!sl.isLocked())
    {
        loop.overviewOutdated = true; // asked again at the next paint
        return;
    }
    loop.buildOverview (columns);
}

double Looper::getPositionSeconds() const noexcept
{
    const auto rate = getSampleRate();
    if (rate <= 0.0)
        return 0.0;
    // During a recording this is the length recorded so far: 96000 samples at 48000 Hz read as 2
    // seconds.
    return (loop.state.load (std::memory_order_relaxed) == Loop::recording
                ? (double)loop.recordCount.load (std::memory_order_relaxed)
                : loop.playPosition.load (std::memory_order_relaxed)) /
           rate;
}
} // namespace qs::dsp
