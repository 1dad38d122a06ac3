/*
 * Records, plays and layers audio loops in numbered slots on top of the passing signal. Commands
 * change a slot's state under the processing lock; the audio callback only tries that lock, and
 * leaves the input untouched when it is held. Buffers are replaced under a second lock, taken
 * before the first, so that waveform scans can run without holding up audio. With tied buffers
 * slot 0 is the master: a start asked for in another slot waits until a playing master wraps, when
 * the playing slots are also lined up with it.
 */
#include "dsp/modulation_space/AdvancedLooper.h"

#include "dsp/core/BlockPeaks.h"
#include "dsp/modulation_space/Looper.h"

#include <cmath>

namespace qs::dsp
{
namespace
{
bool isPlaying (int state) noexcept
{
    return state == Loop::playing || state == Loop::playingBackwards;
}

// Raises the count to the value unless it is already higher.
void raiseTo (std::atomic<int>& count, int value) noexcept
{
    // A failed exchange puts the current count into seen and the test runs again: with 8192
    // already stored, an older 4096 changes nothing.
    auto seen = count.load();
    while (value > seen && !count.compare_exchange_weak (seen, value))
    {
    }
}
} // namespace

AdvancedLooper::AdvancedLooper()
{
    enableFade.enabled = true; // always in the chain; the output stage picks it by the looper mode
    rules.resetRegionAndSpeedWhenRecordingEnds = false;
    rules.bringTailIntoRegionBeforeRead = true;
    recordTrigger = addTrigger ("advLoopRecord");
    playTrigger = addTrigger ("advLoopPlay");
    reverseTrigger = addTrigger ("advLoopReverse");
    halfTrigger = addTrigger ("advLoopHalfSpeed");
    doubleTrigger = addTrigger ("advLoopDoubleSpeed");
    nextTrigger = addTrigger ("advLoopSlotNext");
    previousTrigger = addTrigger ("advLoopSlotPrev");
    mainGainIndex = addContinuous ("advLoopMainGain", mainGainReader);
    addSwitch ("advLoopTiedBuffers", tiedBuffers);
    // parameterStored() turns an index back into a slot by subtracting firstSlotGainIndex, so the
    // slot gains must get consecutive indices: nothing else may be registered between them.
    for (int i = 0; i < numSlots; ++i)
    {
        const auto index = addContinuous ("advLoopGain" + juce::String (i), slotGainReaders[(size_t)i]);
        if (i == 0)
            firstSlotGainIndex = index;
    }
}

AdvancedLooper::~AdvancedLooper()
{
    // The loader goes first: its chunk callback holds this and writes to the slots, which are
    // about to be destroyed.
    fileLoader.cancel();
    detachFromState();
}

void AdvancedLooper::parameterStored (int index, float value)
{
    if (index == mainGainIndex)
        setMainGain (value);
    else if (index >= firstSlotGainIndex && index < firstSlotGainIndex + numSlots)
        setSlotGain (index - firstSlotGainIndex, value);
}

void AdvancedLooper::triggered (int index)
{
    commands.post (index);
}

void AdvancedLooper::runCommand (int index)
{
    if (index == recordTrigger)
        toggleRecord();
    else if (index == playTrigger)
        togglePlay();
    else if (index == reverseTrigger)
        toggleReverse();
    else if (index == halfTrigger)
        speedDown();
    else if (index == doubleTrigger)
        speedUp();
    else if (index == nextTrigger)
        selectNextSlot();
    else if (index == previousTrigger)
        selectPreviousSlot();
}

void AdvancedLooper::setMainGain (float decibels) noexcept
{
    mainGainDb = decibels;
    mainGainFactor = loopGainFactor (decibels);
}

void AdvancedLooper::setSlotGain (int slot, float decibels) noexcept
{
    if (!valid (slot))
        return;
    slots[(size_t)slot].gainDb = decibels;
    slots[(size_t)slot].gainFactor = loopGainFactor (decibels);
}

void AdvancedLooper::setSlotReturn (int slot, bool on) noexcept
{
    if (valid (slot))
        slots[(size_t)slot].returns = on;
}

bool AdvancedLooper::getSlotReturn (int slot) const noexcept
{
    return valid (slot) && slots[(size_t)slot].returns.load();
}

void AdvancedLooper::setSlotRegion (int slot, float start, float end) noexcept
{
    if (!valid (slot))
        return;
    auto& loop = slots[(size_t)slot].loop;
    // The start is stored first and then bounds the end: 0.8 and 0.5 give 0.8 and 0.8, an empty
    // region rather than a reversed one.
    loop.regionStart = std::clamp (start, 0.0f, 1.0f);
    loop.regionEnd = std::clamp (end, loop.regionStart.load(), 1.0f);
    loop.overviewOutdated = true;
}

int AdvancedLooper::recordingLimit (int slot) const noexcept
{
    // A tied slot may record no longer than the master loop; for slot 0 itself, or while the
    // master is empty, the full capacity applies. processEffect() works out the same limit for its
    // block, so the two must change together.
    const auto master = slots[0].loop.loopLength.load (std::memory_order_relaxed);
    if (tiedBuffers.load (std::memory_order_relaxed) && slot > 0 && master > 0)
        return master;
    return capacity;
}

void AdvancedLooper::clearPending (int slot) noexcept
{
    // A negative slot clears whatever is pending, a real one only its own action, so clearing one
    // slot leaves another's queued start alone.
    if (slot < 0 || pendingSlot.load (std::memory_order_relaxed) == slot)
    {
        pendingAction.store (0, std::memory_order_relaxed);
        pendingSlot.store (-1, std::memory_order_relaxed);
    }
}

// Neither checks the slot nor locks: callers hold the processing lock and pass a valid slot. On
// the audio thread it runs in the middle of a block.
void AdvancedLooper::changeSlotState (int slot, int state) noexcept
{
    slots[(size_t)slot].loop.changeState (state, ring, fadeLength, rules);
}

void AdvancedLooper::setSlotState (int slot, int state)
{
    if (!valid (slot))
        return;
    if (state == Loop::recording && loadingSlot == slot)
        fileLoader.cancel();
    const juce::ScopedLock sl (lock);
    changeSlotState (slot, state);
}

// Makes the buffer ready first, mostly outside the locks, then decides under the processing lock.
// A running recording is stopped; otherwise one starts at once or, when tied to a playing master,
// at the master's next wrap.
void AdvancedLooper::toggleRecord()
{
    const auto s = currentSlot.load();
    auto& loop = slots[(size_t)s].loop;
    if (loop.state != Loop::recording)
    {
        if (loadingSlot == s)
        {
            fileLoader.cancel(); // the loader must not write into a buffer that is swapped out
            loadingSlot = -1;
        }
        const auto limit = recordingLimit (s);
        if (loop.buffer.getNumSamples() < limit || loop.buffer.getNumChannels() < 2)
        {
            // The grown buffer keeps the old samples, so a loop that plays on until the recording
            // starts (or its release tail) reads no unwritten samples.
            juce::AudioBuffer<float> grown;
            // Allocated and filled without a lock so that audio keeps running; under the locks
            // there is little more than a swap. The old buffer ends up in grown and is freed after
            // both locks are released.
            grown.setSize (2, limit, false, true, false);
            const auto keep = std::min (loop.buffer.getNumSamples(), limit);
            if (keep > 0 && !loop.buffer.hasBeenCleared())
                for (int ch = 0; ch < 2; ++ch)
                    grown.copyFrom (ch, 0, loop.buffer, std::min (ch, loop.buffer.getNumChannels() - 1), 0,
                                    keep);
            {
                // Both locks in this order, as in prepareEffect() and loadSlotFile(): the first
                // keeps overview scans out, the second the audio block. Taking them the other way
                // round somewhere could deadlock.
                const juce::ScopedLock swapping (swapLock);
                const juce::ScopedLock sl (lock);
                std::swap (grown, loop.buffer);
                loop.track.invalidate();
                ++loop.version;
            }
        }
    }

    const juce::ScopedLock sl (lock);
    // The state is read again because the audio thread may have ended the recording since the
    // first look, for instance when the limit was reached.
    if (loop.state == Loop::recording)
    {
        changeSlotState (s, Loop::stopped);
        clearPending();
    }
    else if (tiedBuffers.load() && s > 0 && slots[0].loop.loopLength.load() > 0 &&
             isPlaying (slots[0].loop.state.load()))
    {
        // Left for syncTiedSlots(): with a master of 96000 samples played forward in full at
        // normal speed and now at 70000, recording begins 26000 samples later. There is one
        // pending slot, so a later request replaces this one.
        pendingAction = Loop::recording;
        pendingSlot = s;
    }
    else
    {
        changeSlotState (s, Loop::recording);
    }
}

void AdvancedLooper::togglePlayback (int state)
{
    const juce::ScopedLock sl (lock);
    const auto s = currentSlot.load();
    auto& loop = slots[(size_t)s].loop;
    // Asking for the direction already running stops the slot; asking for the other one switches
    // over without a stop in between. A slot with no loop ignores the request.
    if (loop.state == state)
    {
        changeSlotState (s, Loop::stopped);
        clearPending();
    }
    else if (loop.loopLength > 0)
    {
        if (tiedBuffers.load() && s > 0 && slots[0].loop.loopLength.load() > 0 &&
            isPlaying (slots[0].loop.state.load()))
        {
            pendingAction = state;
            pendingSlot = s;
        }
        else
        {
            changeSlotState (s, state);
        }
    }
}

void AdvancedLooper::togglePlay()
{
    togglePlayback (Loop::playing);
}
void AdvancedLooper::toggleReverse()
{
    togglePlayback (Loop::playingBackwards);
}

void AdvancedLooper::speedDown()
{
    const juce::ScopedLock sl (lock);
    // Reading and storing the index are two steps, so the lock is needed to keep simultaneous
    // changes from losing one.
    auto& index = slots[(size_t)currentSlot.load()].loop.speedIndex;
    index = std::max (0, index.load() - 1);
}

void AdvancedLooper::speedUp()
{
    const juce::ScopedLock sl (lock);
    auto& index = slots[(size_t)currentSlot.load()].loop.speedIndex;
    index = std::min (4, index.load() + 1);
}

// Slots are meant to fill without gaps: the first empty slot is the highest that can be chosen.
// With loops in slots 0 and 1 only, the limit is 2.
int AdvancedLooper::getSelectableSlotLimit() const noexcept
{
    for (int i = 0; i < numSlots - 1; ++i)
        if (slots[(size_t)i].loop.loopLength <= 0)
            return i;
    return numSlots - 1;
}

void AdvancedLooper::selectSlot (int n)
{
    const juce::ScopedLock sl (lock);
    if (!valid (n) || n > getSelectableSlotLimit())
        return;
    const auto c = currentSlot.load();
    // processEffect() feeds input to the current slot alone, so a recording left behind would get
    // no more samples; it is stopped first.
    if (n != c && slots[(size_t)c].loop.state == Loop::recording)
        changeSlotState (c, Loop::stopped);
    currentSlot = n;
}

void AdvancedLooper::selectNextSlot()
{
    // selectSlot() takes this lock again, which works because juce::CriticalSection is re-entrant.
    // Holding it here keeps the current slot and the limit from changing in between.
    const juce::ScopedLock sl (lock);
    auto target = currentSlot.load() + 1;
    if (target > getSelectableSlotLimit())
        target = 0;
    selectSlot (target);
}

void AdvancedLooper::selectPreviousSlot()
{
    const juce::ScopedLock sl (lock);
    auto target = currentSlot.load() - 1;
    if (target < 0)
        target = getSelectableSlotLimit();
    selectSlot (target);
}

void AdvancedLooper::prepareEffect (double rate, int maximumBlockSize)
{
    fadeLength = loopFadeLength (rate);
    capacity = (int)std::trunc (loopSeconds * rate);
    const juce::ScopedLock swapping (swapLock);
    for (auto& slot : slots)
    {
        // A buffer of the right size is kept, but the slots are emptied below in any case. A load
        // has to stop before the buffer it fills is resized.
        if (slot.loop.buffer.getNumSamples() != capacity || slot.loop.buffer.getNumChannels() != 2)
        {
            fileLoader.cancel();
            loadingSlot = -1;
            slot.loop.buffer.setSize (2, capacity, false, true, false);
        }
    }
    const auto returnLength = std::max (returnSamples, maximumBlockSize);
    if (returnBuffer.getNumSamples() != returnLength || returnBuffer.getNumChannels() != 2)
        returnBuffer.setSize (2, returnLength);
    returnBuffer.clear();
    hasReturn = false;

    const juce::ScopedLock sl (lock);
    for (auto& slot : slots)
    {
        slot.loop.empty();
        slot.returns = false;
    }
    ring.reset (fadeLength);
}

void AdvancedLooper::syncTiedSlots() noexcept
{
    const auto action = pendingAction.load (std::memory_order_relaxed);
    const auto pending = pendingSlot.load (std::memory_order_relaxed);
    // The queued change happens right after the sample on which the master wrapped, and before the
    // alignment below, which looks at the slots' states.
    if (action != 0 && valid (pending))
        changeSlotState (pending, action);
    clearPending();

    const auto& master = slots[0].loop;
    const auto lm = master.blockLoopLength();
    const auto fm = master.regionStart.load (std::memory_order_relaxed);
    const auto sm = loopSpeedFactor (master.speedIndex.load (std::memory_order_relaxed));
    const auto pm = master.blockPlayPosition();
    for (int i = 1; i < numSlots; ++i)
    {
        auto& loop = slots[(size_t)i].loop;
        if (!isPlaying (loop.blockState()))
            continue;
        const auto li = loop.blockLoopLength();
        const auto bi = (int)std::trunc ((double)li * loop.regionStart.load (std::memory_order_relaxed));
        const auto ri = (int)std::trunc ((double)li * loop.regionEnd.load (std::memory_order_relaxed)) - bi;
        // An empty region has nothing to play, and fmod by zero would give NaN.
        if (ri <= 0)
            continue;
        const auto si = loopSpeedFactor (loop.speedIndex.load (std::memory_order_relaxed));
        // The master's distance from its region start, divided by its speed, is the time since
        // then in output samples; it is converted to this slot's speed and folded into its region.
        // With the master 100 samples in at factor 1, and a slot at factor 2 whose region is 150
        // samples from 1000, fmod(200, 150) = 50 and the target is 1050.
        const auto target = bi + std::fmod ((pm - std::trunc ((double)lm * fm)) / sm * si, (double)ri);
        // A slot already in place is left alone, so tied loops that wrap together with the master
        // run on without a jump.
        if (std::abs (loop.blockPlayPosition() - target) >= 1.0e-9)
            loop.jumpTo (target);
    }
}

void AdvancedLooper::processEffect (float* left, float* right, int n) noexcept
{
    // The audio thread must not wait. When another thread holds the lock, the block passes with
    // its input unchanged, and hasReturn is cleared so that the previous block's return is not
    // taken for a new one.
    const juce::ScopedTryLock sl (lock);
    if (!sl.isLocked())
    {
        hasReturn = false;
        return;
    }

    const auto meter = metering.load (std::memory_order_relaxed);
    if (meter)
    {
        const auto peak = finitePeak (left, right, n);
        if (peak >= 0.0f)
            inputLevel.store (peak, std::memory_order_relaxed);
    }
    std::array<float, numSlots> peaks{};

    // The slots' shared state is copied in here and published when the block ends, however it ends.
    struct Block
    {
        std::array<Slot, numSlots>& slots;
        const std::array<float, numSlots>& peaks;
        bool meter;
        // block is declared after sl and so destroyed before it: the slots are written back while
        // the lock is still held, on the early return too.
        ~Block()
        {
            for (size_t j = 0; j < slots.size(); ++j)
            {
                slots[j].loop.endBlock();
                if (meter)
                    slots[j].peak.store (peaks[j], std::memory_order_relaxed);
            }
        }
    } block{slots, peaks, meter};

    const auto c = currentSlot.load (std::memory_order_relaxed);
    const auto tied = tiedBuffers.load (std::memory_order_relaxed);
    const auto mainGain = mainGainFactor.load (std::memory_order_relaxed);
    std::array<float, numSlots> gains{};
    std::array<bool, numSlots> returning{};
    bool anyReturn = false;
    for (int j = 0; j < numSlots; ++j)
    {
        gains[(size_t)j] = slots[(size_t)j].gainFactor.load (std::memory_order_relaxed) * mainGain;
        // Read once per block: the return pointers below are set only when one of these flags is
        // true, so a switch thrown during the block cannot lead to a null pointer.
        returning[(size_t)j] = slots[(size_t)j].returns.load (std::memory_order_relaxed);
        anyReturn = anyReturn || returning[(size_t)j];
        slots[(size_t)j].loop.beginBlock();
    }
    n = anyReturn ? std::min (n, returnBuffer.getNumSamples()) : n;
    float* returnLeft = anyReturn ? returnBuffer.getWritePointer (0) : nullptr;
    float* returnRight = anyReturn ? returnBuffer.getWritePointer (1) : nullptr;
    if (anyReturn)
    {
        std::fill (returnLeft, returnLeft + n, 0.0f);
        std::fill (returnRight, returnRight + n, 0.0f);
    }
    hasReturn = anyReturn;
    const auto stereo = right != nullptr;
    bool active = false;
    for (const auto& slot : slots)
        active = active || slot.loop.blockState() != Loop::stopped || slot.loop.tailCount > 0;
    if (!active)
    {
        // Nothing records or sounds: only the pre-roll ring follows the input.
        ring.write (left, right, n);
        if (meter)
            outputLevel.store (inputLevel.load (std::memory_order_relaxed), std::memory_order_relaxed);
        return;
    }

    // Slot 0 records only as the current slot, so the limit holds for the block.
    const auto master = slots[0].loop.blockLoopLength();
    const auto limit = tied && c > 0 && master > 0 ? master : capacity;
    auto& current = slots[(size_t)c].loop;
    for (int i = 0; i < n; ++i)
    {
        // Taken before the loops are added to the same buffer, so the recording and the ring get
        // the input alone, without the playback.
        const auto l = left[i];
        const float* r = right != nullptr ? right + i : nullptr;
        // When record() returns false, a tied slot goes straight on as a playing loop, while slot
        // 0 or an untied slot stops.
        if (current.blockState() == Loop::recording && !current.record (l, r, limit))
            changeSlotState (c, tied && c > 0 ? Loop::playing : Loop::stopped);
        ring.write (l, r != nullptr ? *r : l);

        float outL = 0.0f, outR = 0.0f;
        bool masterWrapped = false;
        for (int j = 0; j < numSlots; ++j)
        {
            auto& loop = slots[(size_t)j].loop;
            // Comes before the playing test because a stopped slot can still have a release tail
            // to sound.
            loop.addTail (outL, outR, gains[(size_t)j], rules);
            if (!isPlaying (loop.blockState()))
                continue;
            float slotL = 0.0f, slotR = 0.0f;
            const auto wrappedNow = loop.nextSample (slotL, slotR, gains[(size_t)j], stereo, fadeLength);
            if (j == 0)
                masterWrapped = wrappedNow;
            if (meter)
                peaks[(size_t)j] = std::max ({peaks[(size_t)j], std::abs (slotL), std::abs (slotR)});
            if (returning[(size_t)j])
            {
                returnLeft[i] += slotL;
                returnRight[i] += slotR;
            }
            else
            {
                outL += slotL;
                outR += slotR;
            }
        }
        left[i] += outL;
        if (right != nullptr)
            right[i] += outR;
        // Done after the slots have all been advanced for this sample, so the alignment compares
        // positions at one common moment.
        if (tied && masterWrapped)
            syncTiedSlots();
    }

    if (meter)
    {
        const auto peak = finitePeak (left, right, n);
        if (peak >= 0.0f)
            outputLevel.store (peak, std::memory_order_relaxed);
    }
}

bool AdvancedLooper::loadSlotFile (int slot, const juce::File& file)
{
    if (!valid (slot) || file.getFullPathName().isEmpty() || file.isDirectory())
        return false;
    fileLoader.cancel();
    const juce::ScopedLock swapping (swapLock);
    const juce::ScopedLock sl (lock);
    auto& loop = slots[(size_t)slot].loop;
    loop.state = Loop::stopped;
    loop.tailCount = 0;
    clearPending (slot);
    // With the count at 0 none of the old content passes as loaded audio. It is kept aside to be
    // put back if the load cannot start; the slot then has its old loop but stays stopped.
    const auto previousAvailable = loop.available.exchange (0);
    loadingSlot = slot;
    // Must be in place before loading starts so that the first chunk already counts. It takes no
    // lock itself, so it need not wait for this method to release them.
    fileLoader.onChunkLoaded = [this, slot]
    {
        raiseTo (slots[(size_t)slot].loop.available, fileLoader.getSamplesLoaded());
        slots[(size_t)slot].loop.overviewOutdated = true;
    };
    if (!fileLoader.startLoading (file, loop.buffer, capacity))
    {
        loop.available = previousAvailable;
        loadingSlot = -1;
        return false;
    }
    loop.loopLength = loop.recordCount = fileLoader.getTotalSamples();
    // Chunk callbacks may have raised the count already, and a plain store could lower it again.
    raiseTo (loop.available, fileLoader.getSamplesLoaded());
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

juce::Result AdvancedLooper::saveSlotToWavFile (int slot, const juce::File& file)
{
    const auto nothing = juce::Result::fail ("there is no recording");
    if (!valid (slot))
        return nothing;
    juce::AudioBuffer<float> copy;
    int n = 0;
    {
        const juce::ScopedLock sl (lock);
        const auto& loop = slots[(size_t)slot].loop;
        // A file still loading is saved as far as it has come: 96000 of 480000 samples give a file
        // of 96000. The copy is made under the lock and written after its release, so the disk
        // does not hold up audio.
        n = std::min (loop.loopLength.load(), loop.available.load());
        if (n <= 0)
            return nothing;
        copy.setSize (loop.buffer.getNumChannels(), n, false, true, false);
        if (!loop.buffer.hasBeenCleared())
            for (int ch = 0; ch < copy.getNumChannels(); ++ch)
                copy.copyFrom (ch, 0, loop.buffer, ch, 0, n);
    }
    return qs::writeWavFile (file, copy, n, getSampleRate());
}

bool AdvancedLooper::saveAllSlots (const juce::File& folder)
{
    if (!folder.isDirectory())
        return false;
    bool anyWritten = false, allWritten = true;
    for (int i = 0; i < numSlots; ++i)
    {
        if (slots[(size_t)i].loop.loopLength <= 0)
            continue;
        const auto ok =
            saveSlotToWavFile (i, folder.getChildFile ("slot_" + juce::String (i + 1) + ".wav")).wasOk();
        anyWritten = anyWritten || ok;
        allWritten = allWritten && ok;
    }
    // A failed slot does not keep the others from being written but makes the result false, as
    // does having nothing to write.
    return anyWritten && allWritten;
}

juce::Result AdvancedLooper::saveToWavFile (const juce::File& file)
{
    const juce::ScopedLock sl (lock);
    int length = 0, channels = 2;
    for (const auto& slot : slots)
    {
        const auto n = std::min (slot.loop.loopLength.load(), slot.loop.available.load());
        if (n <= 0)
            continue;
        length = std::max (length, n);
        channels = std::max (channels, slot.loop.buffer.getNumChannels());
    }
    if (length <= 0)
        return juce::Result::fail ("there is no recording");

    juce::AudioBuffer<float> mix (channels, length);
    mix.clear();
    bool added = false;
    for (const auto& slot : slots)
    {
        // Each loop is added once from its first sample, without its region, speed or repeats:
        // with loops of 48000 and 96000 samples, the second half holds the longer one alone.
        const auto n = std::min (slot.loop.loopLength.load(), slot.loop.available.load());
        if (n <= 0 || slot.loop.buffer.hasBeenCleared())
            continue;
        const auto gain = slot.gainFactor.load();
        for (int ch = 0; ch < slot.loop.buffer.getNumChannels(); ++ch)
            mix.addFrom (ch, 0, slot.loop.buffer, ch, 0, n, gain);
        added = true;
    }
    if (added)
        mix.applyGain (mainGainFactor.load());
    return qs::writeWavFile (file, mix, length, getSampleRate());
}

void AdvancedLooper::clearSlot (int slot)
{
    if (!valid (slot))
        return;
    const juce::ScopedLock sl (lock);
    if (loadingSlot == slot)
    {
        // Cancelled before the slot is emptied, since a later chunk would raise its available
        // count again.
        fileLoader.cancel();
        loadingSlot = -1;
    }
    clearPending (slot);
    slots[(size_t)slot].loop.empty();
    slots[(size_t)slot].returns = false;
}

float AdvancedLooper::getSlotAvailableFraction (int slot) const noexcept
{
    if (!valid (slot))
        return 1.0f;
    const auto& loop = slots[(size_t)slot].loop;
    const auto length = loop.loopLength.load (std::memory_order_relaxed);
    // An empty slot counts as complete, which also avoids a division by zero; 96000 of 480000
    // samples give 0.2.
    return length > 0 ? (float)loop.available.load (std::memory_order_relaxed) / (float)length : 1.0f;
}

void AdvancedLooper::buildSlotOverview (int slot, int columns)
{
    if (!valid (slot) || columns < 1)
        return;
    // The audio thread's lock is not taken: a scan would keep it from its blocks.
    const juce::ScopedTryLock sl (swapLock);
    // Swapping a buffer, resizing it and starting a load take this lock too, so a scan that holds
    // it cannot have its buffer replaced midway.
    if (!sl.isLocked())
    {
        slots[(size_t)slot].loop.overviewOutdated = true; // asked again at the next paint
        return;
    }
    slots[(size_t)slot].loop.buildOverview (columns);
}

int AdvancedLooper::getOverallState() const noexcept
{
    // States outside, slots inside: a recording slot outranks a playing one whatever their
    // numbers.
    for (const int wanted : {Loop::recording, Loop::playing, Loop::playingBackwards})
        for (const auto& slot : slots)
            if (slot.loop.state.load (std::memory_order_relaxed) == wanted)
                return wanted;
    return Loop::stopped;
}

float AdvancedLooper::getSlotPlayPosition (int slot) const noexcept
{
    return valid (slot) ? slots[(size_t)slot].loop.getPositionFraction (capacity) : 0.0f;
}

double AdvancedLooper::getSlotLengthSeconds (int slot) const noexcept
{
    const auto rate = getSampleRate();
    return valid (slot) && rate > 0.0
               ? slots[(size_t)slot].loop.loopLength.load (std::memory_order_relaxed) / rate
               : 0.0;
}

double AdvancedLooper::getCurrentPositionSeconds() const noexcept
{
    const auto rate = getSampleRate();
    if (rate <= 0.0)
        return 0.0;
    // While recording, the position is the number of samples taken so far, otherwise the place in
    // the loop; neither is corrected for playback speed.
    const auto& loop = slots[(size_t)currentSlot.load()].loop;
    return (loop.state.load (std::memory_order_relaxed) == Loop::recording
                ? (double)loop.recordCount.load (std::memory_order_relaxed)
                : loop.playPosition.load (std::memory_order_relaxed)) /
           rate;
}
} // namespace qs::dsp
