/*
 * Turns posted settings, held notes, transport and audio rings into one offset per parameter,
 * recomputed at control ticks. Setters and queries that look a parameter up in the table do so
 * under the engine lock, while the sample path walks a list of atomic pointers and takes no engine
 * lock. New settings wait in a pending copy until the parameter's next evaluation collects them.
 * Per block the rings are written first, the player ring last, and then process() counts samples
 * down to the next tick, where each listed parameter combines its sources and stores the result.
 */
#include "modulation/ModulationEngine.h"

#include "core/ModulationEngineTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qs::modulation
{
namespace
{
constexpr std::uint64_t mask48 = (1ull << 48) - 1u;

// Steps a linear congruential generator modulo 2^48. The product may wrap at 64 bits without harm,
// because the low 48 bits kept by the mask stay exact.
float nextNoteRandom (std::uint64_t& state) noexcept
{
    state = (state * 0x5DEECE66Dull + 11u) & mask48;
    const auto u = (double)(std::uint32_t) (state >> 16) / 4294967296.0;
    // The cap keeps the result below 1: the largest 32-bit fraction would round up to 1.0f in the
    // narrowing to float.
    return (float)std::min (u, 0.9999999);
}

bool programReads (const qs::dsp::mathformula::CompiledFormula& program, int variable) noexcept
{
    return (program.variableMask & (1u << variable)) != 0;
}

// Blocking spin; message thread only.
void lockPending (std::atomic<bool>& flag) noexcept
{
    // After 20 failed tries each further one yields, so that the holder gets processor time to
    // finish its copy. The tick side tries this lock once and never spins.
    int tries = 0;
    for (;;)
    {
        bool expected = false;
        if (flag.compare_exchange_weak (expected, true, std::memory_order_acquire))
            return;
        if (++tries > 20)
            juce::Thread::yield();
    }
}
} // namespace

ModulationEngine::ModulationEngine()
{
    // A clock-based start that holds until prepare() or reset() puts the state derived from the
    // seed in its place.
    noteRandomState = (std::uint64_t)juce::Time::getHighResolutionTicks() & mask48;
}

float ModulationEngine::ratioValue (int index) noexcept
{
    // Index 4, the default of the global ratio, is the neutral factor 1. An index outside the
    // table takes the nearest end.
    static constexpr float ratios[] = {0.0f, 0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
    return ratios[std::clamp (index, 0, 7)];
}

float ModulationEngine::noteValueCyclesPerBeat (int index) noexcept
{
    // Cycles per beat, slowest first: index 0 needs 16 beats for one cycle, index 7 one beat, and
    // index 15 runs eight cycles in a beat.
    static constexpr float cycles[] = {1.0f / 16.0f, 1.0f / 8.0f, 1.0f / 4.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f,
                                       0.75f,        1.0f,        4.0f / 3.0f, 1.5f,        2.0f, 8.0f / 3.0f,
                                       3.0f,         4.0f,        6.0f,        8.0f};
    return cycles[std::clamp (index, 0, 15)];
}

//==============================================================================
void ModulationEngine::deriveFormulaRandom (ParameterState& state) noexcept
{
    // Folds both halves of the 64-bit engine seed into 32 bits and mixes in the parameter's own
    // seed, so parameters with different seeds usually start differently and the same pair of
    // seeds gives the same start again. The set low bit keeps the value from being zero.
    const auto engineSeed = (std::uint64_t)seed;
    state.formulaRandom = (std::uint32_t) ((engineSeed ^ (engineSeed >> 32) ^ state.seed) | 1u);
}

void ModulationEngine::registerParameter (const juce::String& id, juce::NormalisableRange<float> range,
                                          bool semitoneUnits, const std::atomic<float>* rateScale,
                                          const std::atomic<float>* depthScale)
{
    const juce::SpinLock::ScopedLockType lock (engineLock);
    auto& slot = parameterTable[id];
    // Only the first registration builds a state. A repeated one keeps the state with its
    // settings, links and running values and just replaces the range, units and scale pointers
    // below.
    if (slot == nullptr)
    {
        slot = std::make_unique<ParameterState>();
        slot->id = id;
        slot->seed = (std::uint32_t)id.hashCode() | 1u;
        deriveFormulaRandom (*slot);
        // Before prepare() there is no real rate to hand over; prepare() then sets it for every
        // state in the table.
        if (prepared)
        {
            slot->follower.highPass.sampleRate = sampleRate;
            slot->follower.lowPass.sampleRate = sampleRate;
        }
        updateFollowerCoefficients (*slot);
        const int count = listedCount.load (std::memory_order_relaxed);
        // A parameter beyond the list's capacity still has a table entry and accepts settings, but
        // no control tick evaluates it.
        if (count < maxListedParameters)
        {
            processingList[(size_t)count].store (slot.get(), std::memory_order_relaxed);
            // The pointer is stored before the count is released, so a thread that reads the new
            // count with acquire also finds the pointer and the state behind it filled in.
            listedCount.store (count + 1, std::memory_order_release);
        }
    }
    slot->range = range;
    slot->semitoneUnits = semitoneUnits;
    slot->rateScale = rateScale;
    slot->depthScale = depthScale;
    qs::core::noteModulationBindingsChanged();
}

// The engine keeps the pointer and reads through it at evaluation, so the value must outlive that
// use. Null means the parameter is never switched off this way; an unknown identifier is ignored.
void ModulationEngine::setEnableParameter (const juce::String& id, const std::atomic<float>* value)
{
    const juce::SpinLock::ScopedLockType lock (engineLock);
    const auto found = parameterTable.find (id);
    if (found != parameterTable.end())
        found->second->enable = value;
    qs::core::noteModulationBindingsChanged();
}

// Rebuilds the flag from all listed parameters, because switching one envelope off says nothing
// about the others. The scan stops at the first parameter that uses one.
void ModulationEngine::refreshUsesSignalEnvelope() noexcept
{
    bool any = false;
    for (int i = 0; i < getNumListedParameters() && !any; ++i)
        if (auto* state = getListedParameter (i))
            any = state->usesEnvelope.load (std::memory_order_relaxed);
    wantsAudio.store (any, std::memory_order_relaxed);
}

void ModulationEngine::postSettings (const juce::String& id, const ModulationSettings& settings)
{
    const juce::SpinLock::ScopedLockType lock (engineLock);
    const auto found = parameterTable.find (id);
    if (found == parameterTable.end())
        return;
    auto& state = *found->second;
    // The pending copy is written only while this flag is held, so takePending cannot read it half
    // written. If two posts arrive between ticks, only the later one is seen.
    lockPending (state.pendingLock);
    state.pending = settings;
    state.pendingFlag.store (true, std::memory_order_release);
    state.pendingLock.store (false, std::memory_order_release);
    // The same condition as envActive in evaluateParameter; the two must stay equal, or the engine
    // would ask for audio nobody follows, or follow audio nobody asked for.
    state.usesEnvelope.store (settings.envEnabled && settings.envAmount > 0.001f, std::memory_order_relaxed);
    refreshUsesSignalEnvelope();
}

// Posts default settings instead of erasing the state: the processing list and the link leaders
// hold raw pointers to it, so a state must stay alive as long as the engine.
void ModulationEngine::clearSettings (const juce::String& id)
{
    postSettings (id, ModulationSettings{}); // no envelope in the defaults: the flags follow
    const juce::SpinLock::ScopedLockType lock (engineLock);
    const auto found = parameterTable.find (id);
    if (found != parameterTable.end())
        found->second->linkLeader.store (nullptr, std::memory_order_relaxed);
}

void ModulationEngine::setLinkGroups (const std::map<juce::String, std::set<juce::String>>& groups)
{
    const juce::SpinLock::ScopedLockType lock (engineLock);
    // All links are dropped first, so that a parameter no longer in a group goes back to its own
    // LFO.
    for (int i = 0; i < getNumListedParameters(); ++i)
        if (auto* state = getListedParameter (i))
            state->linkLeader.store (nullptr, std::memory_order_relaxed);

    for (const auto& [name, members] : groups)
    {
        if (members.size() < 2)
            continue;
        // The leader is the member whose identifier sorts first, and it also points to itself.
        // With the members "a" and "b", both point to the state of "a". If that first member is
        // not registered, the whole group stays unlinked.
        const auto first = parameterTable.find (*members.begin());
        if (first == parameterTable.end())
            continue;
        for (const auto& member : members)
        {
            const auto found = parameterTable.find (member);
            if (found != parameterTable.end())
                found->second->linkLeader.store (first->second.get(), std::memory_order_relaxed);
        }
    }
    qs::core::noteModulationBindingsChanged();
}

ModulationMapping ModulationEngine::getMapping (const juce::String& id) const
{
    const juce::SpinLock::ScopedLockType lock (engineLock);
    const auto found = parameterTable.find (id);
    return readModulation (found == parameterTable.end() ? nullptr : found->second.get());
}

bool ModulationEngine::hasParameterState (const juce::String& id) const
{
    const juce::SpinLock::ScopedLockType lock (engineLock);
    return parameterTable.find (id) != parameterTable.end();
}

float ModulationEngine::getDepthFactor (const juce::String& id) const
{
    const juce::SpinLock::ScopedLockType lock (engineLock);
    const auto found = parameterTable.find (id);
    if (found == parameterTable.end() || found->second->depthScale == nullptr)
        return 1.0f;
    return globalDepth.load (std::memory_order_relaxed) *
           found->second->depthScale->load (std::memory_order_relaxed);
}

float ModulationEngine::getStepPosition (const juce::String& id) const
{
    const juce::SpinLock::ScopedLockType lock (engineLock);
    const auto found = parameterTable.find (id);
    // -1 means that no step is current; evaluateParameter stores the same value while the
    // sequencer is off.
    return found == parameterTable.end() ? -1.0f
                                         : found->second->stepPosition.load (std::memory_order_relaxed);
}

// A fraction of the parameter's range, not a value in its units, refreshed on display ticks only.
// An unknown identifier reads 0.
float ModulationEngine::getDisplayValue (const juce::String& id) const
{
    const juce::SpinLock::ScopedLockType lock (engineLock);
    const auto found = parameterTable.find (id);
    return found == parameterTable.end() ? 0.0f
                                         : found->second->displayValue.load (std::memory_order_relaxed);
}

float ModulationEngine::getModulatedValue (const juce::String& id,
                                           juce::AudioProcessorValueTreeState& tree) const
{
    // An identifier the tree does not know counts as a base value of 0.
    const auto* value = tree.getRawParameterValue (id);
    const float base = value != nullptr ? value->load() : 0.0f;
    return applySemitoneMapping (base, getMapping (id));
}

const ModulationEngine::ParameterState*
ModulationEngine::findListedParameter (const juce::String& id) const noexcept
{
    // A linear search through the published list, since the map may be changed by a registration
    // and needs the lock. The cost grows with the number of parameters, so a caller that reads
    // often does better to keep the pointer.
    for (int i = 0; i < getNumListedParameters(); ++i)
        if (const auto* state = getListedParameter (i); state != nullptr && state->id == id)
            return state;
    return nullptr;
}

ModulationEngine::ParameterState* ModulationEngine::getListedParameter (int index) const noexcept
{
    if (index < 0 || index >= getNumListedParameters())
        return nullptr;
    return processingList[(size_t)index].load (std::memory_order_acquire);
}

void ModulationEngine::storeOffset (ParameterState& state, float value) noexcept
{
    const bool wasZero = state.offset.load (std::memory_order_relaxed) == 0.0f;
    state.offset.store (value, std::memory_order_relaxed);
    // Only the step away from zero is announced; later changes and the return to zero are not,
    // which keeps this cheap at the control rate. The negated comparison also counts a NaN as
    // having left zero.
    if (wasZero && !(value == 0.0f))
        qs::core::noteModulationBindingsChanged();
}

ModulationMapping ModulationEngine::readModulation (const ParameterState* state) const noexcept
{
    ModulationMapping mapping;
    // The defaults are returned for a null state, so the lookups above can pass on a failed search
    // without a check of their own.
    if (state == nullptr)
        return mapping;
    mapping.offset = state->offset.load (std::memory_order_relaxed);
    mapping.mappingMode = state->mappingMode.load (std::memory_order_relaxed);
    mapping.rangeStart = state->range.start;
    mapping.rangeEnd = state->range.end;
    mapping.semitone = state->semitone.load (std::memory_order_relaxed);
    mapping.semitoneUnits = state->semitoneUnits;
    return mapping;
}

//==============================================================================
void ModulationEngine::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
    blockSize = newBlockSize;
    prepared = true;
    // Whole samples per control tick. At 48000 Hz this is 16, giving exactly 3000 ticks per
    // second; at 44100 Hz 14.7 rounds to 15, giving 2940. The lower limit of 1 matters for rates
    // under 1500 Hz, which would round to 0 and make the division below fail.
    decimation = std::max (1, (int)std::lround (sampleRate / 3000.0));
    controlRate = (float)(sampleRate / decimation);
    // With 1 left to count, the very first sample runs a control tick.
    countdown = 1;
    followerCount = 0;

    // Restarting from the seed makes the random value of each note repeat from run to run.
    noteRandomState = (std::uint64_t)seed & mask48;
    controlTicks = 0.0;
    beatClock = 0.0;
    noteTime = 0.0;

    {
        const juce::SpinLock::ScopedLockType lock (engineLock);
        for (auto& entry : parameterTable)
        {
            auto& state = *entry.second;
            state.formulaY = 0.0;
            deriveFormulaRandom (state);
            // The pointer refers to another parameter's follower and belongs to the tick that set
            // it, so it must not survive a restart.
            state.follower.shared = nullptr;
            state.follower.highPass.sampleRate = sampleRate;
            state.follower.lowPass.sampleRate = sampleRate;
            state.follower.highPass.s1 = state.follower.highPass.s2 = 0.0f;
            state.follower.lowPass.s1 = state.follower.lowPass.s2 = 0.0f;
            updateFollowerCoefficients (state);
        }
    }

    inputRing.fill (0.0f);
    playerRing.fill (0.0f);
    ringIndex = 0;
    lastWrittenCount = 0;
    readPosition = 0;
}

// Clears what the sources have accumulated but leaves the settings, the link leader and the enable
// pointer alone, so the next tick starts the same modulation afresh.
void ModulationEngine::resetSourceState (ParameterState& state) noexcept
{
    state.lfo = LfoState{};
    auto& f = state.follower;
    f.level = f.output = f.value = f.seenLevel = 0.0f;
    f.highPass.s1 = f.highPass.s2 = f.lowPass.s1 = f.lowPass.s2 = 0.0f;
    f.shared = nullptr;
    state.step = StepState{};
    state.key = KeyEnvelopeState{};
    state.inputPrevious = 0.0f;
    state.formulaY = 0.0;
    state.formulaTime = 0.0;
    deriveFormulaRandom (state);
    state.outputPrevious = 0.0f;
    // Goes through storeOffset like every other write of the offset, so readers stop applying the
    // old value at once.
    storeOffset (state, 0.0f);
    state.displayValue.store (0.0f);
}

void ModulationEngine::reset()
{
    {
        const juce::SpinLock::ScopedLockType lock (engineLock);
        for (auto& entry : parameterTable)
            resetSourceState (*entry.second);
    }
    inputRing.fill (0.0f);
    playerRing.fill (0.0f);
    ringIndex = 0;
    lastWrittenCount = 0;
    readPosition = 0;
    countdown = 1;
    followerCount = 0;
    heldNoteCount.store (0);
    // Drops a note-on that no tick has collected yet, which would otherwise trigger key envelopes
    // after the reset.
    noteTriggered.store (false);
    noteRandomState = (std::uint64_t)seed & mask48;
    controlTicks = 0.0;
    beatClock = 0.0;
    noteTime = 0.0;
}

void ModulationEngine::setGlobalRate (float hz) noexcept
{
    globalRate.store (std::isfinite (hz) ? std::clamp (hz, 0.0f, 99.0f) : 0.0f, std::memory_order_relaxed);
}

void ModulationEngine::setGlobalSmoothing (float value) noexcept
{
    if (!std::isfinite (value))
        value = 1.0f;
    // Values above 9 fall back to 1 and are not limited to 9, while negative ones are limited to
    // 0: 12 becomes 1, 9 stays 9 and -2 becomes 0.
    if (value > 9.0f)
        value = 1.0f;
    globalSmoothing.store (std::clamp (value, 0.0f, 9.0f), std::memory_order_relaxed);
}

void ModulationEngine::setGlobalRatio (int index) noexcept
{
    globalRatioIndex.store (std::clamp (index, 0, 7), std::memory_order_relaxed);
}

void ModulationEngine::noteOn() noexcept
{
    heldNoteCount.fetch_add (1);
    // Notes are timed in control ticks, so the age a formula reads starts from the last tick
    // before the note.
    noteTime = controlTicks;
    noteTriggered.store (true);
    // No note number or velocity is passed in, so each note reads as 60 of 127 at full velocity.
    noteValue = 60.0f / 127.0f;
    velocityValue = 1.0f;
    // Spreads the draw from 0..1 over -1 to just under 1.
    noteRandom = 2.0f * nextNoteRandom (noteRandomState) - 1.0f;
}

void ModulationEngine::noteOff() noexcept
{
    // The exchange succeeds only on a count that is still positive, so surplus note-offs cannot
    // push it below zero. A failed exchange reloads the count, which is why the loop body is
    // empty.
    auto count = heldNoteCount.load();
    while (count > 0 && !heldNoteCount.compare_exchange_weak (count, count - 1))
    {
    }
}

void ModulationEngine::allNotesOff() noexcept
{
    heldNoteCount.store (0);
}

void ModulationEngine::setTransport (double ppq, bool playing, int numerator, int denominator,
                                     double barStartPpq, juce::int64 barCount) noexcept
{
    transportPpq = std::isfinite (ppq) ? ppq : 0.0;
    transportPlaying = playing;
    // One invalid half discards the whole time signature in favour of 4/4; this also keeps the bar
    // length in controlTick from being zero or infinite.
    const auto valid = numerator > 0 && denominator > 0;
    transportNumerator = valid ? numerator : 4;
    transportDenominator = valid ? denominator : 4;
    transportBarStartPpq = std::isfinite (barStartPpq) ? barStartPpq : 0.0;
    // A count of -1 says that the bar position is unknown; controlTick then derives the bars from
    // the beats alone.
    transportBarCount = std::isfinite (barStartPpq) ? barCount : -1;
    samplesSincePosition = 0;
}

// Moves the position but keeps the time signature and bar data of the last setTransport.
void ModulationEngine::setPosition (double ppq, bool playing) noexcept
{
    transportPpq = std::isfinite (ppq) ? ppq : 0.0;
    transportPlaying = playing;
    samplesSincePosition = 0;
}

// Writes at the current index without moving it, so this and the sidechain ring must be filled
// before writePlayerRing, which moves the index for all three. The mask wraps correctly because
// the ring size is a power of two.
void ModulationEngine::writeInputRing (const float* samples, int numSamples) noexcept
{
    for (int j = 0; j < numSamples; ++j)
        inputRing[(size_t)((ringIndex + j) & (ringSize - 1))] = samples[j];
}

void ModulationEngine::writeSidechainRing (const float* samples, int numSamples) noexcept
{
    // A null source writes silence, so that an earlier block's samples are not read as this
    // block's.
    for (int j = 0; j < numSamples; ++j)
        sidechainRing[(size_t)((ringIndex + j) & (ringSize - 1))] = samples != nullptr ? samples[j] : 0.0f;
}

void ModulationEngine::writePlayerRing (const float* samples, int numSamples) noexcept
{
    for (int j = 0; j < numSamples; ++j)
        playerRing[(size_t)((ringIndex + j) & (ringSize - 1))] = samples[j];
    // Closes the block: the index now points behind it, and reading starts again at its first
    // sample.
    ringIndex = (ringIndex + numSamples) & (ringSize - 1);
    lastWrittenCount = numSamples;
    readPosition = 0;
}

//==============================================================================
void ModulationEngine::readRingsAt (int position) noexcept
{
    const int n = lastWrittenCount;
    if (n > 0 && position < n)
    {
        // The block starts n samples behind the index, which may be negative, and % keeps the sign
        // in C++. With index 10, n 64 and position 0, -54 becomes 1994. Beyond the block's end the
        // last samples read are kept.
        const auto index = (size_t)(((ringIndex - n + position) % ringSize + ringSize) % ringSize);
        inputSample = inputRing[index];
        playerSample = playerRing[index];
        sidechainSample = sidechainRing[index];
    }
}

void ModulationEngine::process (int numSamples) noexcept
{
    int done = 0;
    while (done < numSamples)
    {
        // Up to the sample before the next control tick, with no follower to feed, a sample only
        // moves the counters: such a stretch is passed in one step.
        const int quiet = followerCount == 0 ? std::min (countdown - 1, numSamples - done) : 0;
        // With a decimation of 16, the tick leaves the countdown at 16, so 15 samples pass in one
        // step and the single-sample call then runs the tick. While a follower is listed, every
        // sample takes the single-sample path.
        if (quiet <= 0)
        {
            process();
            ++done;
            continue;
        }
        if (readPosition < lastWrittenCount) // the last of them that the block wrote
            readRingsAt (std::min (readPosition + quiet, lastWrittenCount) - 1);
        clock += quiet;
        sampleStamp = advanceStamp (sampleStamp, (std::uint32_t)quiet);
        countdown -= quiet;
        readPosition += quiet;
        samplesSincePosition += quiet;
        done += quiet;
    }
}

void ModulationEngine::process() noexcept
{
    readRingsAt (readPosition);

    ++clock;
    sampleStamp = advanceStamp (sampleStamp);

    // On the tick sample itself the listed followers are not fed here; controlTick empties the
    // list before it evaluates the parameters.
    if (--countdown > 0)
    {
        for (int i = 0; i < followerCount; ++i)
            tickFollower (*followerList[(size_t)i]);
    }
    else
    {
        controlTick();
    }

    ++readPosition;
    ++samplesSincePosition;
}

void ModulationEngine::controlTick() noexcept
{
    countdown = decimation;
    followerCount = 0;
    generation = advanceStamp (generation);

    // Other threads may write the global values at any time. Reading each once gives all
    // parameters of this tick the same rate, smoothing, depth and ratio.
    tickRate = globalRate.load (std::memory_order_relaxed);
    tickSmoothing = globalSmoothing.load (std::memory_order_relaxed);
    tickDepth = globalDepth.load (std::memory_order_relaxed);
    tickRatioIndex = globalRatioIndex.load (std::memory_order_relaxed);

    displayTick = false;
    if (++displayCounter >= displayDivider)
    {
        displayCounter = 0;
        displayTick = true;
    }

    TickContext tick;
    tick.gate = heldNoteCount.load (std::memory_order_relaxed) > 0;
    // Reading and clearing in one operation loses no note-on; several between two ticks arrive as
    // one trigger.
    tick.trigger = noteTriggered.exchange (false);

    controlTicks += 1.0;
    const double rate = controlRate > 0.0f ? (double)controlRate : 3000.0;
    tick.seconds = controlTicks / rate;
    tick.age = (controlTicks - noteTime) / rate;

    tick.synced = transportPlaying && tempo > 0.0 && sampleRate > 0.0;
    if (tick.synced)
    {
        // The last known position plus the time since then: at 120 bpm and 48000 Hz, 12000 samples
        // after beat 8 give beat 8.5.
        tick.beats = transportPpq + (double)samplesSincePosition * tempo / 60.0 / sampleRate;
        // Keeps the free-running clock at the transport's position, so that it carries on from
        // there when playback stops.
        beatClock = tick.beats;
    }
    else
    {
        if (tempo > 0.0 && std::isfinite (tempo))
            beatClock += tempo / 60.0 / rate;
        tick.beats = beatClock;
    }
    // Bar length in quarter notes: 4 for 4/4, 3 for 6/8.
    const double barLength = transportNumerator * 4.0 / transportDenominator;
    if (transportPlaying && transportBarCount >= 0)
        tick.bars = (tick.beats - transportBarStartPpq) / barLength + (double)transportBarCount;
    else
        tick.bars = tick.beats / barLength;

    // The count is read once, so a parameter registered during the loop waits for the next tick.
    const int count = getNumListedParameters();
    for (int i = 0; i < count; ++i)
        if (auto* state = processingList[(size_t)i].load (std::memory_order_acquire))
            evaluateParameter (*state, tick);
}

bool ModulationEngine::takePending (ParameterState& state) noexcept
{
    if (!state.pendingFlag.load (std::memory_order_acquire))
        return false;
    bool expected = false;
    // One try only: if the message thread is just writing, the parameter runs on its old settings
    // and asks again at the next tick.
    if (!state.pendingLock.compare_exchange_strong (expected, true, std::memory_order_acquire))
        return false;

    state.settings = state.pending;
    const auto& s = state.settings;
    state.mappingMode.store (s.mappingMode, std::memory_order_relaxed);
    state.semitone.store (s.readsInSemitones(), std::memory_order_relaxed);
    state.active = s.hasActiveSource();
    state.formulaActive = s.isFormulaSourceActive();
    // evaluateParameter leaves early for an inactive parameter and writes nothing, so the last
    // offset would stay applied if it were not cleared here.
    if (!state.active)
    {
        storeOffset (state, 0.0f);
        state.displayValue.store (0.0f, std::memory_order_relaxed);
        state.stepPosition.store (-1.0f, std::memory_order_relaxed);
    }
    updateFollowerCoefficients (state);

    // Cleared while the lock is still held; after the unlock, this could wipe the flag of a newer
    // post and that post would never be collected.
    state.pendingFlag.store (false, std::memory_order_release);
    state.pendingLock.store (false, std::memory_order_release);
    return true;
}

void ModulationEngine::evaluateParameter (ParameterState& state, const TickContext& tick) noexcept
{
    namespace mf = qs::dsp::mathformula;
    takePending (state);
    const auto& s = state.settings;

    if (!state.active)
    {
        releaseFollower (state);
        return;
    }
    if (state.enable != nullptr && state.enable->load (std::memory_order_relaxed) < 0.5f)
    {
        releaseFollower (state);
        // Remembered so that the first tick after switching on again restarts the key envelope if
        // a note is still held.
        state.wasDisabled = true;
        return;
    }

    const bool envActive = s.envEnabled && s.envAmount > 0.001f;
    float envelope = 0.0f;
    if (envActive)
        envelope = shareFollower (state);
    else
        releaseFollower (state);

    const bool retrigger = state.wasDisabled;
    state.wasDisabled = false;
    float depthFactor = tickDepth;
    if (state.depthScale != nullptr)
        depthFactor *= state.depthScale->load (std::memory_order_relaxed);
    if (!std::isfinite (depthFactor))
        depthFactor = 0.0f;
    const float span = state.range.end - state.range.start;
    // A range this narrow leaves nothing to modulate, so the offset is cleared and the remaining
    // sources are not computed.
    if (std::abs (span) < 0.0001f)
    {
        storeOffset (state, 0.0f);
        state.displayValue.store (0.0f, std::memory_order_relaxed);
        return;
    }

    const bool formulaActive = state.formulaActive;
    // True when the active formula reads the source itself. Such a source is still computed for
    // the formula but not fed directly, or it would count twice.
    const auto consumed = [&] (int variable)
    { return formulaActive && programReads (s.formulaProgram, variable); };

    float e = 0.0f;
    float q = 0.0f;
    int c = 0;
    bool quantised = false;
    bool averaging = false;
    // Adds one source to the running result, so the order of the calls matters for subtraction,
    // multiplication and division. An LFO of 0.5 followed by an envelope of 0.2 in mode 1 gives
    // 0.3. Quantised sources are summed apart and ignore their mode.
    const auto feed = [&] (float v, int mode, bool quantise)
    {
        if (quantise)
        {
            q += v;
            quantised = true;
            return;
        }
        switch (mode)
        {
        case 1:
            e -= v;
            break;
        case 2:
            // The first source is taken as it is, since multiplying the initial 0 would silence
            // it.
            e = c == 0 ? v : e * v;
            break;
        case 3:
            // A divisor near zero is skipped and leaves the result alone, though it still counts
            // as a source.
            if (std::abs (v) >= 0.0001f)
                e = c == 0 ? v : e / v;
            break;
        default:
            e += v;
            break;
        }
        ++c;
    };

    float lfoValue = 0.0f;
    if (s.lfoEnabled && s.lfoDepth > 0.001f)
    {
        // A linked parameter runs its leader's LFO at the leader's rate, so the group moves
        // together, while depth and smoothing remain its own.
        auto* leader = state.linkLeader.load (std::memory_order_relaxed);
        float raw;
        if (leader != nullptr && leader != &state)
            raw = evaluateLfo (*leader, getLfoRate (*leader), tick);
        else
            raw = evaluateLfo (state, getLfoRate (state), tick);
        lfoValue = smoothLfo (state, raw * s.lfoDepth);
        if (!consumed (mf::varLfo))
        {
            feed (lfoValue, s.lfoCombineMode, s.lfoQuantize);
            averaging = averaging || s.lfoCombineMode == 4;
        }
    }

    float envValue = 0.0f;
    if (envActive)
    {
        envValue = s.envAmount * envelope;
        if (!consumed (mf::varEnv))
        {
            feed (envValue, s.envCombineMode, s.envQuantize);
            averaging = averaging || s.envCombineMode == 4;
        }
    }

    float stepValue = 0.0f;
    if (s.stepEnabled && s.stepAmount > 0.001f)
    {
        stepValue = evaluateStepSequencer (state, tick);
        if (!consumed (mf::varStep))
        {
            feed (stepValue, s.stepCombineMode, s.stepQuantize);
            averaging = averaging || s.stepCombineMode == 4;
        }
    }
    else
    {
        // Takes the step marker away while the sequencer contributes nothing.
        state.stepPosition.store (-1.0f, std::memory_order_relaxed);
    }

    float keyValue = 0.0f;
    if (s.keyEnvEnabled && s.keyEnvAmount > 0.001f)
    {
        if (keySourcesEnabled)
        {
            keyValue = evaluateKeyEnvelope (state, tick.trigger || (retrigger && tick.gate), tick.gate);
            if (!consumed (mf::varKey))
                feed (keyValue, s.keyEnvCombineMode, s.keyEnvQuantize);
        }
        averaging = averaging || (!consumed (mf::varKey) && s.keyEnvCombineMode == 4);
    }

    if (formulaActive)
    {
        // Without a rate scale, or with one of at least 1, the formula reads the engine's time
        // directly. Below 1 it adds up its own time: a scale of 0.5 at 3000 ticks per second
        // advances it by 1/6000 s per tick.
        if (state.rateScale == nullptr || state.rateScale->load (std::memory_order_relaxed) >= 1.0f)
            state.formulaTime = tick.seconds;
        else
            state.formulaTime += (double)state.rateScale->load (std::memory_order_relaxed) /
                                 (controlRate > 0.0f ? (double)controlRate : 3000.0);

        const double ratio = ratioValue (tickRatioIndex);
        mf::FormulaInputs inputs;
        auto& v = inputs.values;
        v[mf::varT] = state.formulaTime;
        v[mf::varBeat] = tick.beats * ratio;
        v[mf::varBar] = tick.bars * ratio;
        v[mf::varLfo] = lfoValue;
        v[mf::varStep] = stepValue;
        v[mf::varKey] = keyValue;
        v[mf::varEnv] = envValue;
        double x = tick.beats * ratio;
        // Wraps x into the span. Using floor also brings negative beats into it: with a span of 4,
        // 9 becomes 1 and -1 becomes 3.
        if (s.formulaSpan > 0.0)
            x -= std::floor (x / s.formulaSpan) * s.formulaSpan;
        v[mf::varX] = x;
        // The formula's own previous result, after limiting and before depth, which allows
        // feedback.
        v[mf::varY] = state.formulaY;
        v[mf::varNote] = noteValue;
        v[mf::varVel] = velocityValue;
        v[mf::varAge] = tick.age;
        for (int k = 0; k < numFormulaKnobs; ++k)
            v[mf::varA + k] = s.exprKnobs[k];
        auto* leader = state.linkLeader.load (std::memory_order_relaxed);
        // Linked parameters use their leader's seed, so the group shares this input.
        inputs.seed = leader != nullptr ? leader->seed : state.seed;

        double result = mf::evaluate (s.formulaProgram, inputs, state.formulaRandom);
        if (s.formulaNormalised)
            result = (result - s.formulaCentre) * s.formulaScale;
        // Must come before the clamp, which lets a NaN through; the NaN would then be stored and
        // fed back into every later tick.
        if (!std::isfinite (result))
            result = 0.0;
        result = std::clamp (result, -1.0, 1.0);
        state.formulaY = result;
        feed ((float)result * s.exprDepth, s.exprCombineMode, s.exprQuantize);
        averaging = averaging || (s.exprCombineMode == 4 && !s.exprQuantize);
    }

    // One source in mode 4 is enough to divide the whole combined result by the number of
    // unquantised sources: 0.6 and 0.2 give 0.4.
    if (c >= 2 && averaging)
        e /= (float)c;

    // Added after the averaging, so the input source is neither divided nor counted.
    if (keySourcesEnabled && s.isInputSourceActive())
    {
        const float value = evaluateInput (state);
        if (s.inputQuantize)
        {
            q += value;
            quantised = true;
        }
        else
        {
            e += value;
        }
    }

    float d = 0.0f;
    // Depth is applied before the snap, so the result stays on the scale at any depth. A sum of
    // 0.5 over 12 semitones at depth 1 asks for 6; if the scale has that step, it yields 6/72 of
    // the range.
    if (quantised)
        d = (float)quantizeToScale (depthFactor * q * (float)s.modSemitoneRange, s.modScale) / 72.0f;

    float out = depthFactor * e + d;
    if (s.modSmoothMs > 0.5f && controlRate > 0.0f)
    {
        // One-pole smoothing per tick: 10 ms at 3000 ticks per second is 30 ticks, so about 0.967
        // of the previous output is kept. The time counts as at least one tick.
        const float a = std::exp (-1.0f / std::max (s.modSmoothMs * 0.001f * controlRate, 1.0f));
        out = (1.0f - a) * out + a * state.outputPrevious;
    }

    // The last good offset stays in place, and the smoother's memory is cleared so that a bad
    // value cannot keep returning through it.
    if (!std::isfinite (out))
    {
        state.outputPrevious = 0.0f;
        return;
    }
    state.outputPrevious = out;
    // Converts the fraction into parameter units: 0.25 on a range from 20 to 220 stores 50.
    storeOffset (state, out * span);
    if (displayTick)
        state.displayValue.store (out, std::memory_order_relaxed);
}
} // namespace qs::modulation
