// Per-sample cost of the parameter reader and the transition fade, beside JUCE's own smoother.
// The "per_sample" counter is seconds per sample; the 48 kHz budget is 20.8 us per sample.
#include <benchmark/benchmark.h>

#include "modulation/ModulationEngine.h"
#include "processor/ModulationEngineTable.h"
#include "processor/SmoothedParameterValue.h"
#include "processor/TransitionFade.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace
{
void countSamples (benchmark::State& state, int samplesPerIteration)
{
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * samplesPerIteration,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

class TreeHolder : public juce::AudioProcessor
{
public:
    TreeHolder()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        for (int i = 0; i < 64; ++i)
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "p" + juce::String (i), 1 },
                                                                     "p", 0.0f, 1.0f, 0.5f));
        tree = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, "Parameters", std::move (layout));
    }
    const juce::String getName() const override { return {}; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    std::unique_ptr<juce::AudioProcessorValueTreeState> tree;
};

constexpr int blockSize = 128;

void BM_JuceSmoothedValue (benchmark::State& state)
{
    juce::SmoothedValue<float> value;
    value.reset (48000.0, 0.009);
    value.setCurrentAndTargetValue (0.0f);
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
    TreeHolder holder;
    qs::core::SmoothedParameterValue reader (0.5f);
    reader.attach (holder.tree.get(), "p10");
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

// The engine holds 64 records and the reader's is the last one; its table entry comes after
// range(0) other processors' entries (31: the last of the 32).
void BM_SmoothedParameterValueModulated (benchmark::State& state)
{
    std::vector<std::unique_ptr<TreeHolder>> others;
    for (int i = 0; i < state.range (0); ++i)
    {
        others.push_back (std::make_unique<TreeHolder>());
        qs::core::claimModulationEngine (others.back()->tree.get(), nullptr);
    }
    TreeHolder holder;
    qs::modulation::ModulationEngine engine;
    for (int i = 0; i < 64; ++i)
        engine.registerParameter ("p" + juce::String (i), { 0.0f, 1.0f }, false, nullptr, nullptr);
    qs::core::claimModulationEngine (holder.tree.get(), &engine);
    auto* record = engine.getListedParameter (63);

    qs::core::SmoothedParameterValue reader (0.5f);
    reader.attach (holder.tree.get(), "p63");
    reader.prepare (48000.0);
    float offset = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            offset = offset > 0.2f ? -0.2f : offset + 0.001f; // changes every sample
            record->offset.store (offset, std::memory_order_relaxed);
            benchmark::DoNotOptimize (reader.getNextValue());
        }
    }
    countSamples (state, blockSize);

    qs::core::releaseModulationEngine (holder.tree.get());
    for (auto& o : others)
        qs::core::releaseModulationEngine (o->tree.get());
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
