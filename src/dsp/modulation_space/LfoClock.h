#pragma once

#include "dsp/core/SmoothedParameterValue.h"
#include "dsp/modulation_space/TempoSyncState.h"

#include <cmath>

namespace qs::dsp
{
// The LFO timing that the tremolo, the phaser and the flanger share: the host tempo and transport
// handed over at every sub-block, and one phase per side that either runs free at the side's rate
// or, with tempo sync on while the host plays, is computed from the beat position of each sample.
// The tremolo keeps its phases in single precision, the sweep effects in double.
template <typename Phase> class LfoClock
{
public:
    TempoSyncState sync;
    double tempo = 120.0; // plain copy of the host tempo for the beat position
    double transportRate = 44100.0;
    double ppq = 0.0; // quarter-note position of the sub-block's first sample
    bool playing = false;
    int sampleCounter = 0; // samples processed since the sub-block started
    Phase leftPhase = 0, rightPhase = 0;

    void prepare (double sampleRate) noexcept
    {
        sync.returnsPeriod = 0;
        if (sampleRate > 0.0)
            transportRate = sampleRate;
        leftPhase = rightPhase = 0;
        sampleCounter = 0;
    }

    void setTransport (double position, bool isPlaying) noexcept
    {
        ppq = position;
        playing = isPlaying;
        sampleCounter = 0;
    }

    void storeTempo (double bpm) noexcept
    {
        sync.bpm.store (bpm, std::memory_order_relaxed);
        tempo = bpm;
    }

    // Once per block, with each side's rate in Hz.
    void beginBlock (double leftRate, double rightRate, bool tempoSyncOn, double sampleRate) noexcept
    {
        const double bpm = sync.bpm.load (std::memory_order_relaxed);
        const bool tempoKnown = bpm > 0.0;
        leftCycles = tempoKnown ? (float)(leftRate * 60.0 / bpm) : 0.0f;
        rightCycles = tempoKnown ? (float)(rightRate * 60.0 / bpm) : 0.0f;
        following = tempoSyncOn && playing && tempoKnown;
        leftStep = (Phase)(leftRate / sampleRate);
        rightStep = (Phase)(rightRate / sampleRate);
    }

    bool isFollowing() const noexcept { return following; }

    // This sample's phase of each side; call both (or the left only in mono), then endSample.
    float nextLeftPhase() noexcept { return nextPhase (leftPhase, leftCycles, leftStep); }
    float nextRightPhase() noexcept { return nextPhase (rightPhase, rightCycles, rightStep); }
    void endSample() noexcept { ++sampleCounter; }

private:
    float nextPhase (Phase& stored, float cycles, Phase step) noexcept
    {
        if (following)
        {
            const double beats = tempo / 60.0 / transportRate * (double)sampleCounter + ppq;
            double phase = std::fmod (beats * (double)cycles, 1.0);
            if (phase < 0.0)
                phase += 1.0;
            // A non-finite host position or tempo counts as phase 0, like a phase of 1.
            if (!((float)phase < 1.0f))
                phase = 0.0;
            stored = (Phase)phase;
            return (float)stored;
        }
        float used = (float)stored;
        if (used >= 1.0f)
            used = 0.0f;
        stored += step;
        // Within [0, 1) the floor is 0 and changes nothing.
        if (!(stored >= 0 && stored < 1))
            stored -= std::floor (stored);
        return used;
    }

    float leftCycles = 0.0f, rightCycles = 0.0f;
    Phase leftStep = 0, rightStep = 0;
    bool following = false;
};

// The rate targets of the tremolo and the phaser: while tempo sync is on they are the note values'
// rates at the host tempo; when it goes off, the tree's free rates come back.
struct SyncedRateTargets
{
    qs::core::SmoothedParameterValue& leftRate;
    qs::core::SmoothedParameterValue& rightRate;
    std::atomic<bool>& tempoSync;
    std::atomic<int>& leftNote;
    std::atomic<int>& rightNote;

    // The note values' rates, when a tempo is known.
    void update (const TempoSyncState& sync) noexcept
    {
        if (!(sync.bpm.load (std::memory_order_relaxed) > 0.0))
            return;
        leftRate.target = tempoSyncedRate (sync, leftNote.load());
        rightRate.target = tempoSyncedRate (sync, rightNote.load());
    }

    // A positive tempo is kept; the rates follow it while synced.
    template <typename Phase> void tempoChanged (LfoClock<Phase>& clock, double bpm) noexcept
    {
        if (bpm > 0.0)
            clock.storeTempo (bpm);
        noteChanged (clock.sync);
    }

    void noteChanged (const TempoSyncState& sync) noexcept
    {
        if (tempoSync.load())
            update (sync);
    }

    // After the tempo-sync switch was stored; the identifiers are those of the free rates.
    void syncSwitched (const TempoSyncState& sync, juce::AudioProcessorValueTreeState* tree,
                       const juce::String& leftId, const juce::String& rightId);
};

// Reads a parameter's current value from the tree into a reader's target (a missing parameter
// leaves the target unchanged).
inline void reloadTarget (juce::AudioProcessorValueTreeState* tree, const juce::String& identifier,
                          qs::core::SmoothedParameterValue& reader)
{
    if (tree == nullptr)
        return;
    if (const auto* raw = tree->getRawParameterValue (identifier))
        reader.target = raw->load();
}

inline void SyncedRateTargets::syncSwitched (const TempoSyncState& sync,
                                             juce::AudioProcessorValueTreeState* tree,
                                             const juce::String& leftId, const juce::String& rightId)
{
    if (tempoSync.load())
        update (sync);
    else
    {
        reloadTarget (tree, leftId, leftRate);
        reloadTarget (tree, rightId, rightRate);
    }
}
} // namespace qs::dsp
