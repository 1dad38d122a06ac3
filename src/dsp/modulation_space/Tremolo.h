#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/modulation_space/LfoClock.h"

namespace qs::dsp
{
// Stereo amplitude modulator: each channel's gain follows an LFO between 1 and 1 - depth, through
// a 5 ms linear smoother. The right side has its own rate or follows the left one; the rates can
// follow the host tempo as note values.
class Tremolo : public EffectBase
{
public:
    Tremolo();
    ~Tremolo() override;

    void updateTempo (double bpm) noexcept;
    void setTransport (double ppq, bool playing) noexcept { clock.setTransport (ppq, playing); }
    void setHostTempo (double bpm) noexcept override { updateTempo (bpm); }
    void setHostTransport (double ppq, bool playing) noexcept override { setTransport (ppq, playing); }
    void updateSyncedRates() noexcept;

    double getTempo() const noexcept { return clock.sync.bpm.load (std::memory_order_relaxed); }

    qs::core::SmoothedParameterValue leftRate{5.0f}, rightRate{5.0f}, depth{0.5f};
    std::atomic<int> waveform{0};
    std::atomic<bool> rateLinked{true}, tempoSync{false};
    std::atomic<int> leftNoteValue{defaultNoteValue}, rightNoteValue{defaultNoteValue};

private:
    enum Index
    {
        leftRateIndex,
        rightRateIndex,
        depthIndex,
        waveformIndex,
        enabledIndex,
        rateLinkedIndex,
        tempoSyncIndex,
        leftNoteIndex,
        rightNoteIndex
    };

    void parameterStored (int index, float value) override;
    void stateAttached() override;
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    juce::SmoothedValue<float> leftGain{0.0f}, rightGain{0.0f};
    LfoClock<float> clock;
    SyncedRateTargets rates{leftRate, rightRate, tempoSync, leftNoteValue, rightNoteValue};
};
} // namespace qs::dsp
