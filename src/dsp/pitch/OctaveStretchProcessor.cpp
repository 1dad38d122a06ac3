/*
 * Mixes octave-shifted copies of a stereo signal, all made by one stretch engine, with a dry
 * signal that can be delayed to match the engine's latency. Pitch, tonality and formant settings
 * are copied into the running engine; block, interval and split settings take effect only when a
 * new engine is built. Building happens under rebuildMutex, and the finished engine is exchanged
 * under engineLock. process and reset only try that spin lock, so neither waits for a swap.
 * prepare has to run first, as rebuildIfRequested does nothing before it.
 */
#include "dsp/pitch/OctaveStretchProcessor.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp::pitchshift
{
OctaveStretchProcessor::EngineSize OctaveStretchProcessor::engineSizeFor (double rate, int b, int i) noexcept
{
    const auto fs = (double)(float)rate;
    EngineSize size;
    // A value of 0 or less means automatic. With neither given, the sizes are 120 ms and 30 ms;
    // with one given, the other follows at a ratio of 4 to 1, so an interval of 100 gives a block
    // of 400.
    if (b <= 0 && i <= 0)
    {
        size.blockSamples = (int)(fs * 0.12);
        size.intervalSamples = (int)(fs * 0.03);
    }
    else if (b <= 0)
    {
        size.intervalSamples = std::max (i, 16);
        size.blockSamples = 4 * size.intervalSamples;
    }
    else if (i <= 0)
    {
        size.blockSamples = std::max (b, 64);
        size.intervalSamples = std::max (size.blockSamples / 4, 16);
    }
    else
    {
        size.blockSamples = std::max (b, 64);
        // An interval longer than the block falls back to a quarter of it: block 1000 with
        // interval 2000 gives 250.
        size.intervalSamples = std::max (i > b ? b / 4 : i, 16);
    }
    return size;
}

OctaveStretchProcessor::OctaveStretchProcessor() = default;

OctaveStretchProcessor::~OctaveStretchProcessor() = default;

std::unique_ptr<StretchEngine> OctaveStretchProcessor::buildEngine() const
{
    const auto size = engineSizeFor (sampleRate, blockSamplesSetting.load(), intervalSamplesSetting.load());
    auto built = std::make_unique<StretchEngine>();
    built->configure (size.blockSamples, size.intervalSamples, splitComputationSetting.load());
    built->reset();
    // Settings go in before the engine is handed over, so its first block already runs with them.
    applyEngineSettings (*built);
    return built;
}

void OctaveStretchProcessor::applyEngineSettings (StretchEngine& target) const noexcept
{
    const float fs = (float)sampleRate;
    const float factor = formantFactor.load();
    target.formantFactor = factor;
    target.inverseFormantFactor = 1.0f / factor;
    target.formantCompensate = formantCompensate.load();
    // The engine takes frequencies as fractions of the sample rate, here and for the tonality
    // limit.
    target.formantBase = formantBaseHz.load() / fs;

    const float semitones = transposeSemitones.load();
    const float limit = tonalityLimitHz.load() / fs;
    for (int k = 0; k < numOctaves; ++k)
    {
        // Index 2 is the copy without an octave shift. At 0 semitones, index 0 gets the factor
        // 0.25 and index 1 gets 0.5.
        const float transpose = std::pow (2.0f, (semitones + 12.0f * (float)(k - 2)) / 12.0f);
        target.transposeFactor[(size_t)k] = transpose;
        // Dividing by the root raises the limit for lowered copies: a factor of 0.25 doubles it. A
        // limit of 0 or less becomes 1, which lies beyond Nyquist at 0.5.
        target.tonalityLimit[(size_t)k] = limit > 0.0f ? limit / std::sqrt (transpose) : 1.0f;
    }
}

void OctaveStretchProcessor::swapEngine (std::unique_ptr<StretchEngine> newEngine)
{
    const int newLatency = newEngine != nullptr ? newEngine->getLatencySamples() : 0;
    // A power of two lets dryMask wrap the indices: latency 5760 with blocks of 512 needs 6272
    // samples and gets 8192. One vector holds both channels, left in the first half and right in
    // the second.
    size_t size = 1;
    while (size < (size_t)std::max (newLatency + maximumBlockSize, 1))
        size *= 2;
    std::vector<float> newLine (2 * size, 0.0f);
    {
        // Allocation is done by now, so the lock covers only swaps and a few stores, and the audio
        // thread misses as little as possible.
        const juce::SpinLock::ScopedLockType hold (engineLock);
        std::swap (engine, newEngine);
        std::swap (dryLine, newLine);
        dryMask = size - 1;
        dryWriteIndex = 0;
        latency.store (newLatency, std::memory_order_release);
    }
    // the old engine and line go here, outside the lock
}

void OctaveStretchProcessor::snapRamps() noexcept
{
    const int rampLength = (int)std::floor (sampleRate * 0.005);
    for (int k = 0; k < numOctaves; ++k)
    {
        const float level = octaveLevels[(size_t)k].load();
        // Gates and ramps start at their final values, so playback after preparation does not fade
        // in.
        gates[(size_t)k].current = gates[(size_t)k].target = level >= silentLevel ? 1.0f : 0.0f;
        levelRamps[(size_t)k].setLength (rampLength);
        levelRamps[(size_t)k].snapTo (level);
    }
    dryRamp.setLength (rampLength);
    dryRamp.snapTo (dryLevel.load());
}

void OctaveStretchProcessor::prepare (double newSampleRate, int newMaximumBlockSize)
{
    const int blockSize = std::max (1, newMaximumBlockSize);
    // With an unchanged setup the engine is kept and only cleared; a rebuild still waiting is
    // triggered again instead of being done here.
    if (prepared && newSampleRate == sampleRate && blockSize == maximumBlockSize)
    {
        reset();
        snapRamps();
        if (rebuildRequested.load())
            rebuildTrigger.trigger();
        return;
    }

    sampleRate = newSampleRate;
    maximumBlockSize = blockSize;
    // Takes a gate from 0 to 1 in 5.8 ms, about 278 samples at 48 kHz.
    gateStep = 1.0f / ((float)sampleRate * 0.0058f);
    {
        const std::lock_guard<std::mutex> hold (rebuildMutex);
        // Cleared before the settings are read, so a request that arrives during the build stays
        // pending and leads to another one.
        rebuildRequested = false;
        auto built = buildEngine();
        for (auto& buffer : outputBuffers)
            buffer.assign (2 * (size_t)maximumBlockSize, 0.0f);
        swapEngine (std::move (built));
    }
    prepared = true;
    snapRamps();
}

void OctaveStretchProcessor::rebuildIfRequested()
{
    if (!prepared)
        return;
    bool swapped = false;
    {
        const std::lock_guard<std::mutex> hold (rebuildMutex);
        if (rebuildRequested.exchange (false))
        {
            swapEngine (buildEngine());
            swapped = true;
        }
    }
    // Called after rebuildMutex is released, so the callback can enter prepare or
    // rebuildIfRequested without locking the mutex twice.
    if (swapped && onEngineRebuilt)
        onEngineRebuilt();
}

bool OctaveStretchProcessor::reset() noexcept
{
    // Returns false with nothing cleared when the lock is taken; the caller has to try again if it
    // needs the reset.
    const juce::SpinLock::ScopedTryLockType hold (engineLock);
    if (!hold.isLocked())
        return false;
    if (engine != nullptr)
        engine->reset();
    std::fill (dryLine.begin(), dryLine.end(), 0.0f);
    dryWriteIndex = 0;
    return true;
}

void OctaveStretchProcessor::engineSettingsChanged() noexcept
{
    // The release pairs with the acquire in process, so whoever sees the flag also sees the
    // settings stored before it.
    pendingEngineUpdate.store (true, std::memory_order_release);
    // Only the message thread waits for the lock; every other caller leaves it to process.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        const juce::SpinLock::ScopedLockType hold (engineLock);
        if (engine != nullptr)
            applyEngineSettings (*engine);
    }
}

void OctaveStretchProcessor::setTransposeSemitones (float semitones) noexcept
{
    storeEngineSetting (transposeSemitones, semitones);
}

void OctaveStretchProcessor::setTonalityLimit (float hz) noexcept
{
    storeEngineSetting (tonalityLimitHz, hz);
}

void OctaveStretchProcessor::setFormantFactor (float factor) noexcept
{
    storeEngineSetting (formantFactor, factor);
}

void OctaveStretchProcessor::setFormantCompensate (bool on) noexcept
{
    storeEngineSetting (formantCompensate, on);
}

void OctaveStretchProcessor::setFormantBase (float hz) noexcept
{
    storeEngineSetting (formantBaseHz, hz);
}

void OctaveStretchProcessor::setBlockSamples (int samples) noexcept
{
    storeRebuildSetting (blockSamplesSetting, samples);
}

void OctaveStretchProcessor::setIntervalSamples (int samples) noexcept
{
    storeRebuildSetting (intervalSamplesSetting, samples);
}

void OctaveStretchProcessor::setSplitComputation (bool on) noexcept
{
    storeRebuildSetting (splitComputationSetting, on);
}

void OctaveStretchProcessor::process (float* left, float* right, int numSamples) noexcept
{
    const juce::SpinLock::ScopedTryLockType hold (engineLock);
    // Without the lock or an engine the block goes out as it came in. left and right both have to
    // be valid buffers.
    if (!hold.isLocked() || engine == nullptr || numSamples <= 0)
        return;
    if (pendingEngineUpdate.exchange (false, std::memory_order_acquire))
        applyEngineSettings (*engine);

    std::array<float, numOctaves> levels{};
    bool anyActive = false;
    for (size_t k = 0; k < (size_t)numOctaves; ++k)
    {
        levels[k] = octaveLevels[k].load (std::memory_order_relaxed);
        levelRamps[k].setTarget (levels[k]);
        bool active = levels[k] >= silentLevel;
        gates[k].target = active ? 1.0f : 0.0f;
        // An octave turned down stays active until its gate has closed and its level ramp has
        // ended, so it fades instead of being cut.
        if (!active)
            active = gates[k].current > silentLevel || levelRamps[k].isRamping();
        engine->outputActive[k] = active;
        anyActive = anyActive || active;
    }
    const float dry = dryLevel.load (std::memory_order_relaxed);
    const bool delayed =
        delayDry.load (std::memory_order_relaxed) && latency.load (std::memory_order_relaxed) > 0;
    dryRamp.setTarget (dry);

    const size_t lineLength = dryMask + 1;
    float* lineLeft = dryLine.data();
    float* lineRight = dryLine.data() + lineLength;
    const auto delay = (size_t)latency.load (std::memory_order_relaxed);
    auto nextDry = [&] (float l, float r)
    {
        // The line is written even when the dry signal is not delayed, so that switching the delay
        // on finds real history.
        lineLeft[dryWriteIndex] = l;
        lineRight[dryWriteIndex] = r;
        std::pair<float, float> value{l, r};
        if (delayed)
        {
            // The unsigned difference may wrap below 0 and the mask brings it back: index 100 with
            // delay 5760 in a line of 8192 reads 2532.
            const size_t readIndex = (dryWriteIndex - delay) & dryMask;
            value = {lineLeft[readIndex], lineRight[readIndex]};
        }
        dryWriteIndex = (dryWriteIndex + 1) & dryMask;
        return value;
    };

    // With every octave silent the engine is skipped altogether, while the dry path and its line
    // keep running.
    if (!anyActive)
    {
        for (int j = 0; j < numSamples; ++j)
        {
            const auto [dl, dr] = nextDry (left[j], right[j]);
            const float gain = dry < silentLevel && !dryRamp.isRamping() ? 0.0f : dryRamp.getNextValue();
            left[j] = gain * dl;
            right[j] = gain * dr;
        }
        return;
    }

    StretchEngine::OutputBuffers outputs;
    for (size_t k = 0; k < (size_t)numOctaves; ++k)
    {
        float* buffer = outputBuffers[k].data();
        std::fill (buffer, buffer + numSamples, 0.0f);
        // The second channel starts at maximumBlockSize, so numSamples must not exceed the
        // prepared size. Clearing makes an octave the engine leaves unwritten add nothing.
        std::fill (buffer + maximumBlockSize, buffer + maximumBlockSize + numSamples, 0.0f);
        outputs[k] = {buffer, buffer + maximumBlockSize};
    }
    const float* inputs[] = {left, right};
    // Has to run before the loop below, which overwrites the input arrays with the mix.
    engine->process (inputs, numSamples, outputs, numSamples);

    for (int j = 0; j < numSamples; ++j)
    {
        float sumLeft = 0.0f, sumRight = 0.0f;
        for (size_t k = 0; k < (size_t)numOctaves; ++k)
        {
            auto& gate = gates[k];
            // Moves linearly towards the target; min and max stop the last step from overshooting.
            gate.current = gate.current < gate.target ? std::min (gate.target, gate.current + gateStep)
                                                      : std::max (gate.target, gate.current - gateStep);
            // The level ramp advances even for a silent octave, so that it stays in step with the
            // block.
            const float gain = levelRamps[k].getNextValue() * gate.current;
            if (gain >= silentLevel)
            {
                sumLeft += gain * outputs[k][0][j];
                sumRight += gain * outputs[k][1][j];
            }
        }
        // Reads the input of this sample just before the mix replaces it.
        const auto [dl, dr] = nextDry (left[j], right[j]);
        const float dryGain = dryRamp.getNextValue();
        left[j] = dryGain * dl + sumLeft;
        right[j] = dryGain * dr + sumRight;
    }
}
} // namespace qs::dsp::pitchshift
