#pragma once

#include "dsp/core/LinearDelayLine.h"
#include "dsp/modulation_space/SpilloverEffect.h"
#include "dsp/modulation_space/TempoSyncState.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace qs::dsp
{
// Two-sided echo: each side has its own delay line of up to five seconds, a tone filter inside its
// feedback loop and a soft limiter on what is written back, with an equal-power dry/wet mix. The
// times can follow the host tempo as note values. Large jumps of a time crossfade over 30 ms
// between the old and the new echo position; small ones glide with the reader's smoothing. Seven
// voices let the echoes ring on across snapshot switches.
class StereoDelay : public SpilloverEffect
{
public:
    StereoDelay();
    ~StereoDelay() override;

    // Whole samples of five seconds plus one.
    static int maxDelaySamples (double sampleRate) noexcept { return 1 - (int)(-5.0 * sampleRate); }

    void updateTempo (double bpm) noexcept;
    void setHostTempo (double bpm) noexcept override { updateTempo (bpm); }
    void updateSyncedTimes() noexcept;
    void readTimeParameters();

    double getTempo() const noexcept { return tempo.bpm.load (std::memory_order_relaxed); }
    // Delay in samples of a voice's line (0 left, 1 right) as last set.
    float getLineDelay (int voice, int side) const noexcept;
    int getLineCapacity() const noexcept;
    int getCrossfadeRemaining (int side) const noexcept
    {
        return (side == 0 ? leftJump : rightJump).remaining;
    }

    qs::core::SmoothedParameterValue leftTime{500.0f}, rightTime{500.0f}, feedback{0.5f}, mix{0.5f};
    TempoSyncState tempo;
    std::atomic<bool> tempoSync{false};
    std::atomic<int> leftNoteValue{defaultNoteValue}, rightNoteValue{defaultNoteValue};

private:
    using Line = LinearDelayLine;

    enum Index
    {
        leftTimeIndex,
        rightTimeIndex,
        feedbackIndex,
        mixIndex,
        hpfIndex,
        lpfIndex,
        filterQIndex,
        enabledIndex,
        spilloverIndex,
        tempoSyncIndex,
        leftNoteIndex,
        rightNoteIndex
    };

    struct Voice
    {
        Line left, right;
        VoiceToneFilters filters; // in the feedback loop, run one sample at a time
        float lastFeedback = 0.0f;
    };

    // Crossfade of one side after a large jump of its time.
    struct TimeJump
    {
        float lastTarget = -1.0f; // ms; negative until the first block
        float start = 0.0f;       // the time that sounded when the jump began, ms
        int remaining = 0;
    };

    void parameterStored (int index, float value) override;
    void stateAttached() override;
    void prepareEffect (double sampleRate, int maximumBlockSize) override;

    StoredReaders storedReaders() noexcept override;
    VoiceToneFilters& toneFilters (int voice) noexcept override { return voices[(size_t)voice].filters; }
    void restartTrackers() noexcept override;
    void resumeVoice (int voice) noexcept override;
    void clearVoice (int voice) noexcept override;
    float renderVoice (int voice, int tailChannels, int numSamples) noexcept override;
    int tailChannelsFor (bool) const noexcept override { return 2; }
    void processActive (float* left, float* right, int numSamples, const float* ramp) noexcept override;

    void checkTimeJump (TimeJump& jump, qs::core::SmoothedParameterValue& reader) noexcept;
    float readWithCrossfade (Line& line, TimeJump& jump, float newDelay, float maxDelay) noexcept
    {
        if (jump.remaining <= 0)
            return line.popSample (newDelay, true);
        return crossfadeRead (line, jump, newDelay, maxDelay);
    }
    float crossfadeRead (Line& line, TimeJump& jump, float newDelay, float maxDelay) noexcept;
    float delayInSamples (float ms, const Line& line) const noexcept;

    std::array<Voice, voiceCount> voices;
    TimeJump leftJump, rightJump;
};
} // namespace qs::dsp
