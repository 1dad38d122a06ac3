// One 512-sample stereo block at 48 kHz through the multiband saturator: its default settings, and
// the worst case of 16x oversampling with all three shapers and a formula evaluated per sample.
// Peers: JUCE's oversampled waveshaper, and bare evaluation of the same formula (evaluate calls
// per second inside the saturator against outside it).
#include "StereoBenchBlock.h"

#include "dsp/dynamics_eq/MultibandSaturator.h"
#include "formula/FormulaState.h"
#include "parameters/ParameterLayout.h"
#include "support/ParameterTreeHolder.h"

namespace
{
using qs::bench::blockSize;
using qs::bench::rate;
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

// JUCE's units for the same job on one band: a tanh waveshaper inside 16x oversampling.
struct OversampledTanh
{
    void prepare (const juce::dsp::ProcessSpec& spec) { oversampling.initProcessing (spec.maximumBlockSize); }
    void process (const juce::dsp::ProcessContextReplacing<float>& context)
    {
        auto up = oversampling.processSamplesUp (context.getInputBlock());
        shaper.process (juce::dsp::ProcessContextReplacing<float> (up));
        oversampling.processSamplesDown (context.getOutputBlock());
    }
    juce::dsp::Oversampling<float> oversampling{
        2, 4, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true};
    juce::dsp::WaveShaper<float> shaper{[] (float v) { return std::tanh (v); }};
};
} // namespace

static void SaturatorDefault (benchmark::State& state)
{
    Bound bound;
    bound.saturator.prepare (rate, 1024);
    qs::bench::runPrepared (state, bound.saturator);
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
    qs::bench::runPrepared (state, bound.saturator);
    // 16 upsampled samples x 3 bands x 2 channels per input sample.
    state.counters["evaluations"] =
        benchmark::Counter ((double)state.iterations() * blockSize * 16 * 3 * 2, benchmark::Counter::kIsRate);
}
BENCHMARK (SaturatorWorstCase);

static void SaturatorPeerJuceOversampledTanh (benchmark::State& state)
{
    OversampledTanh peer;
    qs::bench::runJuce (state, peer);
}
BENCHMARK (SaturatorPeerJuceOversampledTanh);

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
