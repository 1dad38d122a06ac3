// Cost of the modulation engine per 512-sample block at 48 kHz with N modulated parameters. The
// "budget_share" counter is the fraction of the block's real time (10.67 ms) that the engine takes;
// the engine without parameters is the baseline for ratios.
#include <benchmark/benchmark.h>

#include "modulation/ModulationEngine.h"

#include <memory>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

qs::modulation::ModulationSettings typicalSettings (bool follower)
{
    qs::modulation::ModulationSettings s;
    s.lfoEnabled = true;
    s.stepEnabled = true;
    s.stepMode = 1;
    // The LFO and step sources run in both variants, so at equal parameter counts the difference
    // between the two benchmarks is the cost of envelope following, including the ring writes it
    // calls for.
    s.envEnabled = follower;
    return s;
}

void runEngine (benchmark::State& state, bool follower)
{
    const auto count = (int)state.range (0);
    auto engine = std::make_unique<qs::modulation::ModulationEngine>();
    engine->prepare (sampleRate, 1024);
    engine->reset();
    for (int i = 0; i < count; ++i)
    {
        const auto id = "p" + juce::String (i);
        engine->registerParameter (id, {0.0f, 1.0f}, false, nullptr, nullptr);
        auto settings = typicalSettings (follower);
        // Spreads the rates evenly from 0.1 to just under 0.9, so the parameters do not all move
        // in step. With 16 parameters the last one gets 0.1 + 0.8 * 15 / 16 = 0.85.
        settings.rate = 0.1f + 0.8f * (float)i / (float)std::max (1, count);
        settings.envAttackMs = (float)(1 + i % 8); // eight shared followers
        engine->postSettings (id, settings);
    }
    std::vector<float> input (blockSize);
    for (int i = 0; i < blockSize; ++i)
        input[(size_t)i] = (float)std::sin (i * 0.05);

    for (auto _ : state)
    {
        // The block is handled as four chunks of 128 samples. Each chunk's input goes into the
        // rings before the 128 process() calls that follow it, which makes 512 calls per
        // iteration.
        for (int start = 0; start < blockSize; start += 128)
        {
            if (engine->usesSignalEnvelope())
            {
                engine->writeInputRing (input.data() + start, 128);
                engine->writeSidechainRing (nullptr, 128);
                engine->writePlayerRing (input.data() + start, 128);
            }
            for (int i = 0; i < 128; ++i)
                engine->process();
        }
        benchmark::DoNotOptimize (engine->getListedParameter (0));
    }
    // A rate counter is divided by the elapsed time and kInvert flips the result, leaving elapsed
    // time over audio time. For example, 1000 blocks hold 10.67 s of audio, so 0.1067 s of
    // computing reports 0.01.
    const double blockSeconds = blockSize / sampleRate;
    state.counters["budget_share"] = benchmark::Counter (
        (double)state.iterations() * blockSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ModulationEngineBlock (benchmark::State& state)
{
    runEngine (state, false);
}
BENCHMARK (BM_ModulationEngineBlock)->Arg (0)->Arg (16)->Arg (128)->Arg (1024);

void BM_ModulationEngineBlockWithFollowers (benchmark::State& state)
{
    runEngine (state, true);
}
BENCHMARK (BM_ModulationEngineBlockWithFollowers)->Arg (16)->Arg (128)->Arg (1024);
} // namespace
