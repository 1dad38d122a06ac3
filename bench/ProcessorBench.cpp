#include "parameters/ParameterLayout.h"
#include "processor/QsEffectAudioProcessor.h"

#include "support/ParameterTreeHolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

// processBlock of the default sound: 512-sample stereo blocks at 48 kHz. The real-time budget of
// one block is 512 / 48000 s = 10.67 ms; the counter "budgetPercent" is the measured wall time
// per block as a percentage of it.
static void ProcessBlockDefaultSound (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    QsEffectAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (ch, i, 0.5f * std::sin ((float)i * 0.07f) + 0.05f * (random.nextFloat() - 0.5f));
    juce::MidiBuffer midi;

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    const auto budgetSeconds = blockSize / rate;
    state.counters["budgetPercent"] = elapsed.count() / ((double)state.iterations() * budgetSeconds) * 100.0;
    state.SetItemsProcessed ((int64_t)state.iterations() * blockSize);
}
BENCHMARK (ProcessBlockDefaultSound);

// Construction of the whole processor, the part of every command-line job before its work. Its
// teardown is not timed: a job ends its process without one.
static void ProcessorConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto processor = std::make_unique<QsEffectAudioProcessor>();
        benchmark::DoNotOptimize (processor.get());
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (ProcessorConstruction)->Unit (benchmark::kMillisecond);

// The framework's share of that construction: its parameter tree over the full layout (built
// beforehand, untimed), on a bare processor.
static void ParameterTreeOfTheFullLayout (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto layout = qs::core::createParameterLayout();
        state.ResumeTiming();
        auto holder = std::make_unique<qs::test::ParameterTreeHolder> (std::move (layout));
        benchmark::DoNotOptimize (holder.get());
        state.PauseTiming();
        holder.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (ParameterTreeOfTheFullLayout)->Unit (benchmark::kMillisecond);
