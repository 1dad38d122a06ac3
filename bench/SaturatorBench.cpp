// One 512-sample stereo block at 48 kHz through the multiband saturator: its default settings, and
// the worst case of 16x oversampling with all three shapers and a formula evaluated per sample.
// The formula evaluator on its own is the peer: evaluate calls per second inside the saturator
// against bare evaluation of the same program.
#include "dsp/dynamics_eq/MultibandSaturator.h"
#include "formula/FormulaState.h"
#include "parameters/ParameterLayout.h"
#include "support/ParameterTreeHolder.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
const char* const perSampleFormula = "tanh(x * (1 + 9 * a)) + 0.1 * sin(2 * pi * beat) * y";

struct Bound
{
    Bound()
    {
        saturator.setState (&holder.tree(), "amp");
        holder.setValue ("ampEnabled", 1.0f);
    }
    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    qs::dsp::MultibandSaturator saturator;
};

// Runs one block of the same noise through `process` (left, right) per iteration.
template <typename Process> void runBlocks (benchmark::State& state, Process process)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::array<float, blockSize> sourceLeft{}, sourceRight{}, left{}, right{};
    for (int i = 0; i < blockSize; ++i)
    {
        sourceLeft[(size_t)i] = dist (rng);
        sourceRight[(size_t)i] = dist (rng);
    }
    for (auto _ : state)
    {
        left = sourceLeft;
        right = sourceRight;
        process (left.data(), right.data());
        benchmark::DoNotOptimize (left.data());
    }
}

void runBlocks (benchmark::State& state, Bound& bound)
{
    runBlocks (state,
               [&] (float* left, float* right) { bound.saturator.processStereo (left, right, blockSize); });
}
} // namespace

static void SaturatorDefault (benchmark::State& state)
{
    Bound bound;
    bound.saturator.prepare (rate, 1024);
    runBlocks (state, bound);
}
BENCHMARK (SaturatorDefault);

static void SaturatorWorstCase (benchmark::State& state)
{
    Bound bound;
    for (const char* id : {"ampLowSaturation", "ampMidSaturation", "ampHighSaturation"})
        bound.holder.setValue (id, 24.0f);
    bound.holder.setValue ("ampWsMix", 1.0f);
    bound.holder.setValue ("ampFormula", 1.0f);
    bound.holder.setValue ("ampAutoGain", 1.0f);
    qs::dsp::mathformula::setFormulaText (bound.holder.tree().state, "amp", perSampleFormula, nullptr);
    bound.saturator.setOversampling (4);
    bound.saturator.prepare (rate, 1024);
    runBlocks (state, bound);
    // 16 upsampled samples x 3 bands x 2 channels per input sample.
    state.counters["evaluations"] =
        benchmark::Counter ((double)state.iterations() * blockSize * 16 * 3 * 2, benchmark::Counter::kIsRate);
}
BENCHMARK (SaturatorWorstCase);

static void SaturatorFormulaEvaluateAlone (benchmark::State& state)
{
    namespace mf = qs::dsp::mathformula;
    auto program = std::make_unique<mf::CompiledFormula>();
    program->clear();
    if (!mf::checkFormula (perSampleFormula, *program).ok)
    {
        state.SkipWithError ("formula does not compile");
        return;
    }
    mf::FormulaInputs inputs;
    inputs.values[mf::varA] = 0.5;
    std::uint32_t randomState = 1;
    double x = 0.0;
    for (auto _ : state)
    {
        x = x > 1.0 ? -1.0 : x + 1.0e-3;
        inputs.values[mf::varX] = x;
        inputs.values[mf::varBeat] = x * 0.25;
        inputs.values[mf::varY] = x * 0.5;
        benchmark::DoNotOptimize (mf::evaluate (*program, inputs, randomState));
    }
    state.counters["evaluations"] =
        benchmark::Counter ((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK (SaturatorFormulaEvaluateAlone);

// JUCE's own units for the same job: a tanh waveshaper inside 16x oversampling, one band.
static void SaturatorPeerJuceOversampledTanh (benchmark::State& state)
{
    juce::dsp::Oversampling<float> oversampling (
        2, 4, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true);
    oversampling.initProcessing ((size_t)blockSize);
    juce::dsp::WaveShaper<float> shaper{[] (float v) { return std::tanh (v); }};
    runBlocks (state,
               [&] (float* left, float* right)
               {
                   float* channels[] = {left, right};
                   juce::dsp::AudioBlock<float> block (channels, 2, (size_t)blockSize);
                   auto up = oversampling.processSamplesUp (block);
                   shaper.process (juce::dsp::ProcessContextReplacing<float> (up));
                   oversampling.processSamplesDown (block);
               });
}
BENCHMARK (SaturatorPeerJuceOversampledTanh);
