#pragma once

#include "core/MessageThreadTrigger.h"
#include "dsp/pitch/RealFft.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace qs::dsp
{
// Zero-latency convolution of two channels with a fixed response of one or two channels (one
// feeds both). The first 64 taps run directly on every sample; the rest in uniform partitions of
// 64, 256, 1024 and 8192 samples, each size starting where its input block has had time to be
// transformed. Everything runs on a grid of 64 samples counted from the last reset, and the work of
// a long partition's block is spread evenly over the grid steps of the block that follows it, so
// every call costs about the same and the output does not depend on how the signal is cut into
// calls.
class PartitionedConvolution
{
public:
    static constexpr int gridStep = 64;

    // Not on the audio thread: builds the partitions of the response and every buffer.
    explicit PartitionedConvolution (const juce::AudioBuffer<float>& response);

    int getResponseLength() const noexcept { return length; }

    // Audio thread: silence in every history; the grid starts again. Costs the history and the
    // output still to come, whatever the response's length.
    void reset() noexcept;
    // Audio thread: replaces the n samples of both channels with their convolution.
    void process (float* left, float* right, int n) noexcept;

private:
    struct Level
    {
        int block = 0, offset = 0, partitions = 0, ticks = 0, transformSteps = 0, quanta = 0;
        std::array<std::vector<float>, 2> responseRe, responseIm; // partitions x block, per response channel
    };
    struct LevelState
    {
        PackedRealFft transform;
        std::vector<std::complex<float>> spectrum;
        std::vector<float> inputRe, inputIm; // the last partitions' input spectra, partitions x block
        std::vector<float> sumRe, sumIm;
        std::vector<float> time;
        std::int64_t period = 0; // index of the input block being worked on
        int done = 0;
    };
    struct Channel
    {
        std::vector<float> history; // written twice, so that any recent stretch is contiguous
        std::vector<float> ring;    // output still to come, by time
        std::vector<LevelState> levels;
        int responseChannel = 0;
    };

    void runChunk (Channel& channel, float* samples, int n) noexcept;
    void tick() noexcept;
    void runQuantum (const Level& level, LevelState& state, Channel& channel, int quantum) noexcept;

    int length = 0, historySize = 0, ringSize = 0;
    std::array<std::vector<float>, 2> head; // taps 0..63, first tap first
    std::vector<Level> levels;
    std::array<Channel, 2> channels;
    std::int64_t clock = 0;
};

// The convolution the audio thread runs, and the hand-over of new ones. A response is trimmed of
// what lies below -80 dB at both ends, resampled to the processing rate, normalised so that its
// louder channel's energy is 0.125 and built, all on the calling thread; the audio thread takes it
// at its next block and crossfades to it over 50 ms from the one before (from silence when none
// ran). Without a response the output is silence. Convolutions it is done with go back to the
// message thread to be freed.
class SwitchedConvolution
{
public:
    SwitchedConvolution();
    ~SwitchedConvolution();

    // Message thread, the audio thread stopped. Builds the stored response for the rate and runs
    // it at once, without a crossfade.
    void prepare (double sampleRate, int maximumBlockSize);
    // Message thread. One or two channels at their own rate; before prepare it is only stored.
    void loadImpulseResponse (juce::AudioBuffer<float>&& response, double responseRate);
    // Message thread, the audio thread stopped: only stores it, for the next prepare to build.
    void storeImpulseResponse (juce::AudioBuffer<float>&& response, double responseRate);
    // Message thread: forgets the stored response and one not taken yet; the one running goes on
    // until stopRunning, after which a response loaded fades in from silence.
    void forgetImpulseResponse();

    // Audio thread.
    void reset() noexcept;
    void process (float* left, float* right, int n) noexcept;
    // Audio thread: the ones running are dropped with their history; until a new one is taken the
    // output is silence.
    void stopRunning() noexcept;

    // Samples of the response the audio thread runs now (0 before the first).
    int getCurrentIrSize() const noexcept { return currentSize.load(); }

private:
    std::unique_ptr<PartitionedConvolution> build() const;
    void handOver (std::unique_ptr<PartitionedConvolution> built);
    void retire (PartitionedConvolution*& done) noexcept;
    void freeRetired();

    juce::AudioBuffer<float> response; // trimmed, at its own rate; message thread
    double responseRate = 0.0, rate = 0.0;
    bool haveResponse = false, prepared = false;

    std::atomic<PartitionedConvolution*> pending{nullptr};
    PartitionedConvolution* current = nullptr;  // audio thread once prepared
    PartitionedConvolution* previous = nullptr; // the one faded out, while the fade runs
    bool fading = false;
    std::array<std::atomic<PartitionedConvolution*>, 4> retired{};
    std::atomic<int> currentSize{0};

    juce::LinearSmoothedValue<float> fade;
    juce::AudioBuffer<float> fadeScratch;
    qs::core::MessageThreadTrigger freeing{[this] { freeRetired(); }};
};
} // namespace qs::dsp
