// Per-sample cost of the parameter reader and the transition fade, beside JUCE's own smoother.
// The "per_sample" counter is seconds per sample; the 48 kHz budget is 20.8 us per sample.
#include <benchmark/benchmark.h>

#include "core/ModulationEngineTable.h"
#include "dsp/core/SmoothedParameterValue.h"
#include "dsp/core/TransitionFade.h"
#include "modulation/ModulationEngine.h"

#include "support/ParameterTreeHolder.h"

#include <vector>

namespace
{
void countSamples (benchmark::State& state, int samplesPerIteration)
{
    state.counters["per_sample"] =
        benchmark::Counter ((double)state.iterations() * samplesPerIteration,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (int i = 0; i < 64; ++i)
        layout.add (qs::test::makeFloatParameter ("p" + juce::String (i), 0.0f, 1.0f, 0.5f));
    return layout;
}

constexpr int blockSize = 128;

// JUCE's smoother escapes, as a member of an effect does (and as the reader does through its
// binding), so that every call reads its state instead of the compiler folding the loop away.
void BM_JuceSmoothedValue (benchmark::State& state)
{
    juce::SmoothedValue<float> value;
    value.reset (48000.0, 0.009);
    value.setCurrentAndTargetValue (0.0f);
    benchmark::DoNotOptimize (&value);
    int n = 0;
    for (auto _ : state)
    {
        if (++n % 4 == 0)
            value.setTargetValue (value.getTargetValue() > 0.5f ? 0.0f : 1.0f);
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (value.getNextValue());
    }
    countSamples (state, blockSize);
}
BENCHMARK (BM_JuceSmoothedValue);

void BM_SmoothedParameterValueUnmodulated (benchmark::State& state)
{
    qs::test::ParameterTreeHolder holder (makeLayout());
    qs::core::SmoothedParameterValue reader (0.5f);
    reader.attach (&holder.tree(), "p10");
    reader.prepare (48000.0);
    int n = 0;
    for (auto _ : state)
    {
        if (++n % 4 == 0)
            reader.target = reader.target > 0.5f ? 0.0f : 1.0f;
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (reader.getNextValue());
    }
    countSamples (state, blockSize);
}
BENCHMARK (BM_SmoothedParameterValueUnmodulated);

// Steady state: nothing ramps and nothing modulates, as most readers are most of the time.
void BM_JuceSmoothedValueSteady (benchmark::State& state)
{
    juce::SmoothedValue<float> value;
    value.reset (48000.0, 0.009);
    value.setCurrentAndTargetValue (0.5f);
    benchmark::DoNotOptimize (&value);
    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (value.getNextValue());
    countSamples (state, blockSize);
}
BENCHMARK (BM_JuceSmoothedValueSteady);

// range(0): 0 no engine for the tree; 1 an engine that holds other parameters' states; 2 an
// engine that holds the reader's own state, unmodulated, ticking between blocks as in a render.
void BM_SmoothedParameterValueSteady (benchmark::State& state)
{
    qs::test::ParameterTreeHolder holder (makeLayout());
    qs::modulation::ModulationEngine engine;
    if (state.range (0) > 0)
    {
        for (int i = 0; i < 64; ++i)
            if (i != 10 || state.range (0) == 2)
                engine.registerParameter ("p" + juce::String (i), {0.0f, 1.0f}, false, nullptr, nullptr);
        qs::core::claimModulationEngine (&holder.tree(), &engine);
    }
    qs::core::SmoothedParameterValue reader (0.5f);
    reader.attach (&holder.tree(), "p10");
    reader.prepare (48000.0);
    for (auto _ : state)
    {
        ++engine.clock;
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (reader.getNextValue());
    }
    countSamples (state, blockSize);
    qs::core::releaseModulationEngine (&holder.tree());
}
BENCHMARK (BM_SmoothedParameterValueSteady)->Arg (0)->Arg (1)->Arg (2);

// The engine holds 64 records and the reader's is the last one; its table entry comes after
// range(0) other processors' entries (31: the last of the 32).
void BM_SmoothedParameterValueModulated (benchmark::State& state)
{
    std::vector<std::unique_ptr<qs::test::ParameterTreeHolder>> others;
    for (int i = 0; i < state.range (0); ++i)
    {
        others.push_back (std::make_unique<qs::test::ParameterTreeHolder> (makeLayout()));
        qs::core::claimModulationEngine (&others.back()->tree(), nullptr);
    }
    qs::test::ParameterTreeHolder holder (makeLayout());
    qs::modulation::ModulationEngine engine;
    for (int i = 0; i < 64; ++i)
        engine.registerParameter ("p" + juce::String (i), {0.0f, 1.0f}, false, nullptr, nullptr);
    qs::core::claimModulationEngine (&holder.tree(), &engine);
    auto* record = engine.getListedParameter (63);

    qs::core::SmoothedParameterValue reader (0.5f);
    reader.attach (&holder.tree(), "p63");
    reader.prepare (48000.0);
    float offset = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            offset = offset > 0.2f ? -0.2f : offset + 0.001f; // changes every sample
            qs::modulation::ModulationEngine::storeOffset (*record, offset);
            benchmark::DoNotOptimize (reader.getNextValue());
        }
    }
    countSamples (state, blockSize);

    qs::core::releaseModulationEngine (&holder.tree());
    for (auto& o : others)
        qs::core::releaseModulationEngine (&o->tree());
}
BENCHMARK (BM_SmoothedParameterValueModulated)->Arg (0)->Arg (31);

void BM_TransitionFadeIdle (benchmark::State& state)
{
    qs::dsp::TransitionFade fade;
    std::vector<float> left (blockSize, 0.5f), right (blockSize, 0.5f);
    for (auto _ : state)
    {
        fade.process (left.data(), blockSize, right.data());
        benchmark::DoNotOptimize (left.data());
    }
    countSamples (state, blockSize);
}
BENCHMARK (BM_TransitionFadeIdle);

// A whole fade-in (255 scaled samples, then unity) per iteration, stereo.
void BM_TransitionFadeFading (benchmark::State& state)
{
    qs::dsp::TransitionFade fade;
    std::vector<float> left (256, 0.5f), right (256, 0.5f);
    for (auto _ : state)
    {
        fade.gain = 0.0f;
        fade.state.store (qs::dsp::TransitionFade::fadingIn);
        fade.process (left.data(), 256, right.data());
        benchmark::DoNotOptimize (left.data());
    }
    countSamples (state, 256);
}
BENCHMARK (BM_TransitionFadeFading);
} // namespace
