#pragma once

#include "core/MessageThreadTrigger.h"
#include "dsp/core/BlockDelayLine.h"
#include "dsp/core/LinearRamp.h"
#include "dsp/pitch/SpectralPeaks.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace qs::dsp::pitchshift
{
// Stereo pitch shifter that moves spectral peaks: up to five outputs two octaves down to two
// octaves up around `semitones`, each with its own level, plus a ramped dry signal. A latency
// change builds a new graph on the message thread; only the pointer swap happens under a spin
// lock that the audio thread merely tries.
class PeaksShifter
{
public:
    static constexpr int numVoices = 5;

    PeaksShifter();
    ~PeaksShifter();

    // Before playback. Again with the same rate, block and latency it only resets (no allocation).
    void prepare (double sampleRate, int maximumBlockSize);
    // Any thread; a new value rebuilds at once on the message thread, else from the message thread soon.
    void setLatencyMs (float ms);
    void requestRebuild();
    // Audio thread, in place. While a swap holds the lock the block passes unchanged.
    void process (float* left, float* right, int numSamples) noexcept;
    // False when a swap holds the lock.
    bool reset() noexcept;

    // Message thread, after an asynchronous or message-thread rebuild changed the latency.
    std::function<void()> onLatencyChanged;

    std::atomic<int> latencySamples{0};
    std::atomic<float> latencyMs{10.0f};
    std::atomic<float> semitones{0.0f};
    std::atomic<float> tonalityLimit{8000.0f};
    std::atomic<float> timbre{0.0f};
    std::atomic<float> transientReset{2.0f};
    std::array<std::atomic<float>, numVoices> levels{0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    std::atomic<float> dryLevel{0.0f};
    std::atomic<bool> delayDry{false};

    // Snaps the dry ramp to dryLevel.
    void snapDry() noexcept { dryRamp.snapTo (dryLevel.load()); }

private:
    class Graph : public spectral::SpectralEngine::Client
    {
    public:
        void processFrame (spectral::SpectralEngine& engine) noexcept override;
        bool keepAwake (spectral::SpectralEngine&) noexcept override { return false; }

        spectral::SpectralEngine engine;
        spectral::PeakAnalysis peakAnalysis;
        spectral::TimbreEnvelope timbreEnvelope;
        std::array<spectral::ShiftVoice, numVoices> voices;
        std::array<bool, numVoices> active{};
        std::array<float, numVoices> levels{0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
        float semitones = 0.0f, tonalityLimit = 8000.0f, timbre = 0.0f, transientReset = 2.0f;
        BlockDelayLine dry;
        std::vector<float> dryScratch;
        double sampleRate = 0.0;
        int maxBlockSize = 0;
        float latencyMs = 0.0f;
    };

    std::unique_ptr<Graph> createGraph() const;
    bool installGraph (std::unique_ptr<Graph> newGraph, bool notify);
    void rebuildNow();

    std::unique_ptr<Graph> graph;
    std::atomic<int> lock{0};
    double sampleRate = 0.0;
    int maxBlockSize = 512;
    LinearRamp dryRamp;
    qs::core::MessageThreadTrigger rebuildTrigger;
};
} // namespace qs::dsp::pitchshift
