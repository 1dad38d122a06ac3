/*
 * Lets the sound of one voice ring on after a switch to another, by collecting tails in buffers
 * apart from the effect's own output. activateVoice stores the old voice's values and decides from
 * the state whether it rings or is cleared. processStereo then renders the ringing voices and the
 * active one in blocks, and processTails adds the collected tails to a destination afterwards. The
 * derived effect supplies the rendering, while the state, the clearing gain and the tail flag are
 * shared with it.
 */
#include "dsp/modulation_space/SpilloverEffect.h"

#include "core/SampleGuards.h"

#include <algorithm>

namespace qs::dsp
{
SpilloverEffect::SpilloverEffect()
{
    keepsPeaksAcrossPrepare = true;
}

SpilloverEffect::~SpilloverEffect() = default;

// Sizes the buffers for at least one sample; every block handled later must fit this size, which
// processStereo ensures by cutting longer calls.
void SpilloverEffect::prepareSpillover (int maximumBlockSize)
{
    const auto size = (size_t)std::max (1, maximumBlockSize);
    for (auto* buffer : {&tailLeft, &tailRight, &renderLeft, &renderRight})
        buffer->assign (size, 0.0f);
    activeVoice = 0;
}

void SpilloverEffect::updateFilters() noexcept
{
    toneFilters (activeVoice)
        .setTargets (hpfFreq.applyModulation (hpfFreq.target), lpfFreq.applyModulation (lpfFreq.target),
                     filterQ.applyModulation (filterQ.target));
}

void SpilloverEffect::resumeToneFilters (int voice) noexcept
{
    // These indices rely on storedReaders listing the two filter frequencies and then the Q as its
    // entries 4 to 6.
    const auto& stored = status[(size_t)voice].stored;
    toneFilters (voice).setTargets (stored[4], stored[5], stored[6]);
}

// The stored values and the last wet gain survive, so the voice can still be restored with its
// settings.
void SpilloverEffect::resetVoice (int voice) noexcept
{
    clearVoice (voice);
    auto& s = status[(size_t)voice];
    s.ringing = false;
    s.peak = 0.0f;
    s.silentSamples = 0;
}

void SpilloverEffect::ring (int voice) noexcept
{
    auto& s = status[(size_t)voice];
    s.ringing = true;
    // Stands for a sounding voice until renderRingingVoices puts the measured peak here.
    s.peak = 1.0f;
    s.silentSamples = 0;
}

void SpilloverEffect::resetVoices() noexcept
{
    for (int k = 0; k < voiceCount; ++k)
        resetVoice (k);
    state = steady;
    clearingGain = 0.0f;
    tailsUsed = false;
}

// Keeps the targets and not the momentary smoothed values, so a switch in the middle of a glide
// saves where it was heading.
void SpilloverEffect::storeVoiceValues (int voice) noexcept
{
    const auto readers = storedReaders();
    auto& stored = status[(size_t)voice].stored;
    for (size_t i = 0; i < readers.size(); ++i)
        stored[i] = readers[i]->target;
}

void SpilloverEffect::restoreVoiceValues (int voice) noexcept
{
    const auto readers = storedReaders();
    const auto& stored = status[(size_t)voice].stored;
    for (size_t i = 0; i < readers.size(); ++i)
    {
        readers[i]->target = stored[i];
        // Without the snap the voice would glide in from the values of the one just left.
        readers[i]->snapToTarget();
    }
}

void SpilloverEffect::activateVoice (int slot, bool resume) noexcept
{
    if (slot < 0 || slot >= voiceCount || slot == activeVoice)
        return;

    const int old = std::clamp (activeVoice, 0, voiceCount - 1);
    // Has to come before restoreVoiceValues, which overwrites the same parameters with those of
    // the new voice.
    storeVoiceValues (old);
    switch (state)
    {
    // A resumed voice is still sounding an earlier tail, so it rings on whatever the spillover
    // switch says.
    case resumed:
        ring (old);
        break;
    case steady:
        if (spillover.load (std::memory_order_relaxed) && enableFade.active)
            ring (old);
        else
            resetVoice (old);
        break;
    // What is left in this voice is a tail on its way out, so it is dropped and not kept ringing.
    case clearing:
        resetVoice (old);
        break;
    default: // fresh: already cleared
        break;
    }

    activeVoice = slot;
    if (resume)
        restoreVoiceValues (slot);
    restartTrackers();

    auto& s = status[(size_t)slot];
    if (s.ringing)
    {
        s.ringing = false;
        s.peak = 0.0f;
        s.silentSamples = 0;
        if (resume)
        {
            // The tail and its settings are taken up again as they were; rampShares then moves the
            // sound from the tails to the output as the ramp rises.
            state = resumed;
            clearingGain = 0.0f;
            resumeVoice (slot);
        }
        else
        {
            // An ownerless tail taken because no silent slot was free: faded out first.
            state = clearing;
            clearingGain = 1.0f;
        }
    }
    else
    {
        resetVoice (slot);
        state = fresh;
        clearingGain = 0.0f;
    }
}

// The first user in a block clears the buffers and later ones add to them, so every writer must
// call this before adding. A block without tails is spared the clearing.
void SpilloverEffect::useTails (int n) noexcept
{
    if (tailsUsed)
        return;
    std::fill (tailLeft.begin(), tailLeft.begin() + n, 0.0f);
    std::fill (tailRight.begin(), tailRight.begin() + n, 0.0f);
    tailsUsed = true;
}

// Splits the wet signal for one sample between tails and output. It also ends the fade-in: a ramp
// of 1 or more makes the voice steady for the samples that follow.
SpilloverEffect::Shares SpilloverEffect::rampShares (float g, bool spilloverOn) noexcept
{
    if (g >= 1.0f)
    {
        state = steady;
        return {0.0f, 1.0f};
    }
    // The two shares add up to 1, so the resumed sound keeps its level while it moves over: a ramp
    // of 0.3 leaves 0.7 in the tails.
    if (state == resumed)
        return {1.0f - g, g};
    // A fresh voice was cleared and has no earlier sound to put in the tails.
    if (state == fresh)
        return {0.0f, 1.0f};
    return {spilloverOn ? 1.0f - g : 0.0f, g};
}

// Stands in for processActive when the effect does not run in this block, so that a resumed or
// clearing voice is still heard through the tails. The voice gets silence as input, and
// renderVoice has already applied its gain.
void SpilloverEffect::addActiveTail (const float* ramp, int tailChannels, int n) noexcept
{
    renderVoice (activeVoice, tailChannels, n);
    useTails (n);
    for (int k = 0; k < n; ++k)
    {
        float d = 0.0f;
        if (state == clearing)
        {
            d = clearingGain;
            clearingGain = std::max (0.0f, clearingGain - 1.0f / 256.0f);
        }
        else if (state == resumed && ramp != nullptr)
        {
            const float g = ramp[k];
            if (g >= 1.0f)
                state = steady;
            else
                d = 1.0f - g;
        }
        tailLeft[(size_t)k] += d * renderLeft[(size_t)k];
        if (tailChannels == 2)
            tailRight[(size_t)k] += d * renderRight[(size_t)k];
    }
}

void SpilloverEffect::endOfBlock (const float* ramp, int n) noexcept
{
    // A clearing fade that has reached zero leaves the voice free for the new sound.
    const bool clearingDone = state == clearing && clearingGain <= 0.0f;
    // With spillover off and the ramp ending at zero, the voice is emptied so that its old sound
    // cannot come back with the next fade-in.
    const bool silentWithoutSpillover = state == steady && !spillover.load (std::memory_order_relaxed) &&
                                        ramp != nullptr && n > 0 && ramp[n - 1] <= 0.0f;
    if (clearingDone || silentWithoutSpillover)
    {
        state = fresh;
        clearingGain = 0.0f;
        resetVoice (activeVoice);
    }
}

void SpilloverEffect::renderRingingVoices (int tailChannels, int n) noexcept
{
    // About ten seconds, 479952 samples at 48000 Hz.
    const int silenceLimit = (int)(getSampleRate() * 9.999);
    for (int k = 0; k < voiceCount; ++k)
    {
        auto& s = status[(size_t)k];
        if (k == activeVoice || !s.ringing)
            continue;
        const float peak = renderVoice (k, tailChannels, n);
        useTails (n);
        for (int i = 0; i < n; ++i)
            tailLeft[(size_t)i] += renderLeft[(size_t)i];
        if (tailChannels == 2)
            for (int i = 0; i < n; ++i)
                tailRight[(size_t)i] += renderRight[(size_t)i];

        s.peak = peak;
        if (peak < silenceThreshold)
        {
            // Only silence without a break counts, since one louder block sets the count back to
            // zero. This spares voices whose tail swells again after a quiet stretch.
            s.silentSamples += n;
            if (s.silentSamples >= silenceLimit)
                resetVoice (k);
        }
        else
        {
            s.silentSamples = 0;
        }
    }
}

// Both buffers can be checked even with mono tails, because useTails clears both.
bool SpilloverEffect::tailsNonFinite (int n) const noexcept
{
    for (int i = 0; i < n; ++i)
        if (isNonFinite (tailLeft[(size_t)i]) || isNonFinite (tailRight[(size_t)i]))
            return true;
    return false;
}

void SpilloverEffect::processTails (float* left, float* right, int n) const noexcept
{
    if (!tailsUsed || left == nullptr)
        return;
    // The buffers hold one prepared block at most, so a longer request gets tails for its first
    // part only.
    n = std::min (n, (int)tailLeft.size());
    const bool oneDestination = right == nullptr || right == left;
    for (int i = 0; i < n; ++i)
    {
        const float l = tailLeft[(size_t)i];
        const float r = monoTails ? l : tailRight[(size_t)i];
        // Two tail channels are averaged into a single destination: 0.4 and 0.2 add 0.3.
        if (oneDestination)
            left[i] += monoTails ? l : (l + r) * 0.5f;
        else
        {
            left[i] += l;
            right[i] += r;
        }
    }
}

void SpilloverEffect::processStereo (float* left, float* right, int numSamples) noexcept
{
    // The ramp serves one call only. It is taken and forgotten before the early return, so that a
    // later call cannot read a pointer meant for this one.
    const float* ramp = rampGains;
    rampGains = nullptr;
    const int maximum = getMaximumBlockSize();
    if (maximum <= 0 || left == nullptr)
        return; // not prepared: pass through
    // The same buffer passed twice is handled as one channel, or it would be processed twice in
    // place.
    if (right == left)
        right = nullptr;
    // Tone filters in feedback loops and silent tails ring down into subnormal numbers.
    const juce::ScopedNoDenormals noDenormals;

    // Longer calls than prepared go in pieces; only the last piece's tails reach the tail bus.
    for (int start = 0; start < numSamples; start += maximum)
    {
        const int n = std::min (maximum, numSamples - start);
        processSpilloverBlock (left + start, right != nullptr ? right + start : nullptr, n,
                               ramp != nullptr ? ramp + start : nullptr);
    }
}

void SpilloverEffect::processSpilloverBlock (float* left, float* right, int n, const float* ramp) noexcept
{
    tailsUsed = false;
    const int tailChannels = tailChannelsFor (right != nullptr);
    monoTails = tailChannels == 1;

    // Clearing may go on only while the ramp is still at zero on the block's last sample; a last
    // value of 0.1 ends it here.
    if (state == clearing && (ramp == nullptr || n <= 0 || !(ramp[n - 1] <= 0.0f)))
    {
        // The fade-in has begun: a voice still being cleared is cut off.
        state = fresh;
        clearingGain = 0.0f;
        resetVoice (activeVoice);
    }

    beforeVoices();
    // Runs before the check below, so old tails go on sounding even when the effect itself does
    // not run in this block.
    renderRingingVoices (tailChannels, n);

    if (!enableFade.beginBlock (left, n, right))
    {
        if ((state == resumed || state == clearing) && ramp != nullptr)
        {
            addActiveTail (ramp, tailChannels, n);
            endOfBlock (ramp, n);
        }
        // The tails are a sum, so the voice at fault is unknown and all are cleared. resetVoices
        // also drops the tail flag, which keeps processTails from adding the bad samples.
        if (tailsUsed && tailsNonFinite (n))
            resetVoices();
        return;
    }

    const bool metering = meteringRequested();
    if (metering)
    {
        // A peak that is not finite is skipped, and the meter keeps its previous value.
        const float peak = blockPeak (left, right, n);
        if (!isNonFinite (peak))
            inputPeak = peak;
    }

    processActive (left, right, n, ramp);

    if (metering)
    {
        const float peak = blockPeak (left, right, n);
        if (!isNonFinite (peak))
            outputPeak = peak;
    }

    bool bad = zeroNonFinite (left, n);
    // The call stands left of the or, so the right channel is cleaned even when the left was
    // already bad.
    if (right != nullptr)
        bad = zeroNonFinite (right, n) || bad;
    // Zeroing the output is not enough, since a bad value inside a voice's feedback would return
    // in the next block.
    if (bad || (tailsUsed && tailsNonFinite (n)))
        resetVoices();

    enableFade.endBlock (left, n, right);
}
} // namespace qs::dsp
