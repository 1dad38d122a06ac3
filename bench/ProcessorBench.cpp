#include "processor/QsEffectAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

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
