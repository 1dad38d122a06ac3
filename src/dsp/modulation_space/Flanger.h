#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/core/LinearDelayLine.h"
#include "dsp/modulation_space/LfoClock.h"

#include <array>

namespace qs::dsp
{
// Stereo flanger: a short LFO-swept delay per channel between MinDelay and MaxDelay (ms), linearly
// interpolated, with soft-limited feedback into the line. The barberpole modes crossfade two
// delay paths per channel. When the LFO locks onto the host transport the delays glide to their
// new positions over 5 ms.
class Flanger : public EffectBase
{
public:
    enum Mode
    {
        normal = 0,
        barberpoleUp = 1,
        barberpoleDown = 2
    };

    Flanger();
    ~Flanger() override;

    // The tempo is limited to 20..300 bpm, also when the host reports none.
    void updateTempo (double bpm) noexcept;
    void setTransport (double ppq, bool playing) noexcept { clock.setTransport (ppq, playing); }
    void setHostTempo (double bpm) noexcept override { updateTempo (bpm); }
    void setHostTransport (double ppq, bool playing) noexcept override { setTransport (ppq, playing); }

    double getTempo() const noexcept { return clock.sync.bpm.load (std::memory_order_relaxed); }
    int getMaxDelaySamples() const noexcept { return maxDelaySamples; }
    // Delay in samples that a path (0, 1 left; 2, 3 right) used for the last sample.
    float getPathDelay (int path) const noexcept { return lastDelay[(size_t)path]; }
    // The rates in Hz that the last block used.
    float getLeftRateInUse() const noexcept { return leftRateInUse; }
    float getRightRateInUse() const noexcept { return rightRateInUse; }

    qs::core::SmoothedParameterValue minDelay{1.0f}, maxDelay{15.0f}, feedback{0.5f}, mix{0.5f};
    std::atomic<int> waveform{0}, mode{normal};
    qs::core::SmoothedParameterValue leftRate{0.5f}, rightRate{0.5f};
    std::atomic<bool> tempoSync{false}, rateLinked{true};
    std::atomic<int> leftNoteValue{defaultNoteValue}, rightNoteValue{defaultNoteValue};

private:
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    float runPath (int path, float x, float sweep, float lo, float hi, float fb, double rate) noexcept;

    LfoClock<double> clock;
    bool wasFollowing = false;
    int glideLength = 0;
    int glideRemaining = 0;
    std::array<float, 4> lastDelay{};
    std::array<LinearDelayLine, 4> delayLines; // left 0, left 1, right 0, right 1
    int maxDelaySamples = 0;
    float leftRateInUse = 0.0f, rightRateInUse = 0.0f;
};
} // namespace qs::dsp
