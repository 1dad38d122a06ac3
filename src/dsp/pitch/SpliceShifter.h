#pragma once

#include <atomic>
#include <vector>

namespace qs::dsp::pitchshift
{
// Time-domain transposer: the stereo input goes into a ring that two read heads play back at the
// pitch ratio. When the playing head comes too close to the input (up) or falls too far behind
// (down), the other head starts at the best waveform match near the nominal delay and the two
// cross-fade with equal power. Audio thread only, except the setters; allocates only in prepare.
class SpliceShifter
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    // Any thread.
    void setSemitones (float semitones) noexcept;
    void setCrossfadeMs (float ms) noexcept;
    int getLatencySamples() const noexcept { return latency.load (std::memory_order_relaxed); }
    int getCrossfadeSamples() const noexcept { return crossfadeSamples.load (std::memory_order_relaxed); }

    // The delay for a ratio, cross-fade length and rate.
    static int latencyFor (float ratio, int crossfade, double sampleRate) noexcept;
    // The longest latency at a rate (200 ms of samples).
    static int latencyCap (double sampleRate) noexcept;

    void process (float* left, float* right, int numSamples) noexcept;

private:
    struct Head
    {
        float position = 0.0f;
        float gain = 0.0f;
        bool active = false;
    };

    void updateLatency() noexcept;
    float findSplicePosition (int target, float playing) const noexcept;
    float readCubic (const std::vector<float>& ring, float q) const noexcept;

    std::vector<float> ringLeft, ringRight;
    int size = 0, mask = 0, nominalSpan = 0;
    int writeIndex = 0;
    Head heads[2];
    int currentHead = 0;
    float crossfadeProgress = 0.0f;
    bool crossfading = false;
    std::atomic<float> semitones{0.0f};
    std::atomic<float> targetRatio{1.0f};
    float smoothedRatio = 1.0f;
    float smoothingCoefficient = 0.995f;
    std::atomic<float> crossfadeMs{5.0f};
    std::atomic<int> crossfadeSamples{220};
    std::atomic<int> latency{1024};
    double sampleRate = 44100.0;
};
} // namespace qs::dsp::pitchshift
