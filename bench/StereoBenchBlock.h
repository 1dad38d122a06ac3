#pragma once

// What the effect benchmarks share: one 512-sample stereo block of noise at 48 kHz, refilled
// before every run, and the loops that time an effect of ours and a JUCE processor on it.
#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <random>

namespace qs::bench
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

struct StereoBlock
{
    explicit StereoBlock (float amplitude = 0.5f)
    {
        std::mt19937 rng (11);
        std::uniform_real_distribution<float> dist (-amplitude, amplitude);
        for (int i = 0; i < blockSize; ++i)
        {
            source[0][(size_t)i] = dist (rng);
            source[1][(size_t)i] = dist (rng);
        }
    }
    void refill()
    {
        left = source[0];
        right = source[1];
    }
    std::array<std::array<float, blockSize>, 2> source{};
    std::array<float, blockSize> left{}, right{};
};

// Times processStereo of a prepared effect.
template <typename Effect> void runPrepared (benchmark::State& state, Effect& effect, float amplitude = 0.5f)
{
    StereoBlock block (amplitude);
    for (auto _ : state)
    {
        block.refill();
        effect.processStereo (block.left.data(), block.right.data(), blockSize);
        benchmark::DoNotOptimize (block.left.data());
    }
}

// Prepares a JUCE processor for the block and times it.
template <typename Processor>
void runJuce (benchmark::State& state, Processor& processor, float amplitude = 0.5f)
{
    processor.prepare ({rate, (juce::uint32)blockSize, 2});
    StereoBlock block (amplitude);
    for (auto _ : state)
    {
        block.refill();
        float* channels[] = {block.left.data(), block.right.data()};
        juce::dsp::AudioBlock<float> audio (channels, 2, (size_t)blockSize);
        processor.process (juce::dsp::ProcessContextReplacing<float> (audio));
        benchmark::DoNotOptimize (block.left.data());
    }
}
} // namespace qs::bench
