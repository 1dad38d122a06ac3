#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/modulation_space/LfoClock.h"

#include <array>

namespace qs::dsp
{
// Stereo phaser: 2 to 12 first-order all-pass stages per path whose common cutoff an LFO sweeps
// between MinFrequency and MaxFrequency, with negated, soft-limited feedback. The barberpole
// modes run two paths per channel on sawtooth sweeps a quarter cycle apart and crossfade them.
class Phaser : public EffectBase
{
public:
    static constexpr int maxStages = 12;

    enum Mode
    {
        normal = 0,
        barberpoleUp = 1,
        barberpoleDown = 2
    };

    Phaser();
    ~Phaser() override;

    void updateTempo (double bpm) noexcept;
    void setTransport (double ppq, bool playing) noexcept { clock.setTransport (ppq, playing); }
    void setHostTempo (double bpm) noexcept override { updateTempo (bpm); }
    void setHostTransport (double ppq, bool playing) noexcept override { setTransport (ppq, playing); }
    void updateSyncedRates() noexcept;

    double getTempo() const noexcept { return clock.sync.bpm.load (std::memory_order_relaxed); }
    // Cutoff in Hz of the first stage of a path (0, 1 left; 2, 3 right) after the last sample.
    float getPathCutoff (int path) const noexcept { return pathCutoff[(size_t)path]; }

    qs::core::SmoothedParameterValue minFrequency{200.0f}, maxFrequency{2000.0f}, feedback{0.5f}, mix{0.5f};
    std::atomic<int> stages{6}, waveform{0}, mode{normal};
    qs::core::SmoothedParameterValue leftRate{1.0f}, rightRate{1.0f};
    std::atomic<bool> tempoSync{false}, rateLinked{true};
    std::atomic<int> leftNoteValue{defaultNoteValue}, rightNoteValue{defaultNoteValue};

private:
    enum Index
    {
        minFrequencyIndex,
        maxFrequencyIndex,
        feedbackIndex,
        mixIndex,
        stagesIndex,
        waveformIndex,
        leftRateIndex,
        rightRateIndex,
        modeIndex,
        enabledIndex,
        tempoSyncIndex,
        leftNoteIndex,
        rightNoteIndex,
        rateLinkedIndex
    };

    // First-order all-pass in the arithmetic of juce::dsp::FirstOrderTPTFilter; the stages of a
    // path share one gain, so its tangent is computed once per path and sample.
    struct Stage
    {
        float process (float x, float g) noexcept
        {
            const float v = g * (x - s);
            const float y = v + s;
            s = y + v;
            return 2.0f * y - x;
        }
        float s = 0.0f;
    };

    void parameterStored (int index, float value) override;
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    float cutoffOf (float sweep, float lo, float hi) const noexcept;
    float runPath (int path, float x, float cutoff, int usedStages, float fb) noexcept;

    LfoClock<double> clock;
    SyncedRateTargets rates{leftRate, rightRate, tempoSync, leftNoteValue, rightNoteValue};
    std::array<std::array<Stage, maxStages>, 4> stageChains; // left 0, left 1, right 0, right 1
    std::array<float, 4> feedbackMemory{};
    std::array<float, 4> pathCutoff{};
    std::array<float, 4> pathGain{}; // the stage gain G of each path's cutoff
};
} // namespace qs::dsp
