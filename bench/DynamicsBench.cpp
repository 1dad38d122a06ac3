// One 512-sample stereo block at 48 kHz through each dynamics and filter effect, with JUCE's
// comparable units beside them.
#include "dsp/dynamics_eq/HpLpFilter.h"
#include "dsp/dynamics_eq/Limiter.h"
#include "dsp/dynamics_eq/MultibandCompressor.h"
#include "dsp/dynamics_eq/NoiseGate.h"

#include "StereoBenchBlock.h"

namespace
{
using qs::bench::blockSize;
using qs::bench::rate;
using qs::bench::runJuce;
using qs::bench::StereoBlock;

// Builds a fresh effect for each run and lets setup enable, configure and prepare it before
// runPrepared receives the benchmark state. The state is not iterated here, so construction and
// setup stay outside the timed loop. The setup must call prepare itself, because nothing here does
// it.
template <typename Effect, typename Setup>
void runEffect (benchmark::State& state, float amplitude, Setup setup)
{
    Effect effect;
    setup (effect);
    qs::bench::runPrepared (state, effect, amplitude);
}
} // namespace

static void CompressorSingleBand (benchmark::State& state)
{
    // The mode field keeps its default here; it is the one setting that differs from
    // CompressorThreeBand.
    runEffect<qs::dsp::MultibandCompressor> (state, 0.5f,
                                             [] (auto& e)
                                             {
                                                 e.parameterChanged ("Enabled", 1.0f);
                                                 e.prepare (rate, 1024);
                                             });
}
BENCHMARK (CompressorSingleBand);

static void CompressorThreeBand (benchmark::State& state)
{
    runEffect<qs::dsp::MultibandCompressor> (state, 0.5f,
                                             [] (auto& e)
                                             {
                                                 e.parameterChanged ("Enabled", 1.0f);
                                                 // Written straight to the field, not through
                                                 // parameterChanged, and before prepare, so that
                                                 // prepare already sees the chosen mode.
                                                 e.mode = 1;
                                                 e.prepare (rate, 1024);
                                             });
}
BENCHMARK (CompressorThreeBand);

static void JuceCompressor (benchmark::State& state)
{
    // A level of 0.5 is about -6 dB, 14 dB above the threshold. At 4:1 those 14 dB shrink to 3.5,
    // so a steady level would settle near -16.5 dB, which keeps the gain reduction at work while
    // it is timed.
    juce::dsp::Compressor<float> c;
    c.setThreshold (-20.0f);
    c.setRatio (4.0f);
    c.setAttack (10.0f);
    c.setRelease (100.0f);
    runJuce (state, c, 0.5f);
}
BENCHMARK (JuceCompressor);

static void LimiterBlock (benchmark::State& state)
{
    // Driven at amplitude 1.0, as JuceLimiter is, so that both limiters get the same input level.
    runEffect<qs::dsp::Limiter> (state, 1.0f,
                                 [] (auto& e)
                                 {
                                     e.parameterChanged ("limiterEnabled", 1.0f);
                                     e.prepare (rate, 1024);
                                 });
}
BENCHMARK (LimiterBlock);

static void JuceLimiter (benchmark::State& state)
{
    juce::dsp::Limiter<float> l;
    // Full scale is 0 dB, so the input peaks 10 dB above this threshold.
    l.setThreshold (-10.0f);
    l.setRelease (100.0f);
    runJuce (state, l, 1.0f);
}
BENCHMARK (JuceLimiter);

static void NoiseGateEveryBandActive (benchmark::State& state)
{
    // A quiet signal sits below every band's floor, so every band is expanded.
    runEffect<qs::dsp::NoiseGate> (state, 0.0001f,
                                   [] (auto& e)
                                   {
                                       e.parameterChanged ("denoiseEnabled", 1.0f);
                                       e.prepare (rate, 1024);
                                   });
}
BENCHMARK (NoiseGateEveryBandActive);

static void NoiseGateLoudSignal (benchmark::State& state)
{
    // Same setup as NoiseGateEveryBandActive with an amplitude 5000 times higher (about -6 dB
    // against -80 dB), so a difference between the two times comes from the signal level alone.
    runEffect<qs::dsp::NoiseGate> (state, 0.5f,
                                   [] (auto& e)
                                   {
                                       e.parameterChanged ("denoiseEnabled", 1.0f);
                                       e.prepare (rate, 1024);
                                   });
}
BENCHMARK (NoiseGateLoudSignal);

static void HpLpFilterSteady (benchmark::State& state)
{
    // The targets are set once, before prepare, and stay put during the timed loop;
    // HpLpFilterMoving is the counterpart whose target changes.
    runEffect<qs::dsp::HpLpFilter> (state, 0.5f,
                                    [] (auto& e)
                                    {
                                        e.parameterChanged ("Enabled", 1.0f);
                                        e.hpfFreq.target = 80.0f;
                                        e.lpfFreq.target = 12000.0f;
                                        e.midGain.target = 4.0f;
                                        e.prepare (rate, 1024, 2);
                                    });
}
BENCHMARK (HpLpFilterSteady);

static void HpLpFilterMoving (benchmark::State& state)
{
    // Has its own loop instead of runEffect, because the low-pass target must change between
    // blocks. The high-pass and mid gain targets keep their defaults.
    qs::dsp::HpLpFilter e;
    e.parameterChanged ("Enabled", 1.0f);
    e.prepare (rate, 1024, 2);
    StereoBlock block (0.5f);
    bool up = false;
    for (auto _ : state)
    {
        // A new target every block keeps the readers ramping: coefficients every 32 samples.
        e.lpfFreq.target = (up = !up) ? 12000.0f : 6000.0f;
        // processStereo writes its result over its input, so without a refill each pass would
        // filter the previous pass's output. The refill is part of the measured time.
        block.refill();
        e.processStereo (block.left.data(), block.right.data(), blockSize);
        benchmark::DoNotOptimize (block.left.data());
    }
}
BENCHMARK (HpLpFilterMoving);

static void JuceIirToneFilter (benchmark::State& state)
{
    // The same response from JUCE's biquads: two high-pass, two low-pass and one peak section.
    using Duplicator =
        juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
    // Each duplicator runs one mono filter per channel from shared coefficients, which are filled
    // in through state below. Two 0.707 sections in series are each 3 dB down at their cutoff, so
    // the pair is about 6 dB down there. The peak section takes a linear gain, hence the
    // conversion of 4 dB to about 1.58.
    juce::dsp::ProcessorChain<Duplicator, Duplicator, Duplicator, Duplicator, Duplicator> chain;
    using C = juce::dsp::IIR::Coefficients<float>;
    *chain.get<0>().state = *C::makeHighPass (rate, 80.0f, 0.707f);
    *chain.get<1>().state = *C::makeHighPass (rate, 80.0f, 0.707f);
    *chain.get<2>().state = *C::makeLowPass (rate, 12000.0f, 0.707f);
    *chain.get<3>().state = *C::makeLowPass (rate, 12000.0f, 0.707f);
    *chain.get<4>().state = *C::makePeakFilter (rate, 1000.0f, 0.707f, juce::Decibels::decibelsToGain (4.0f));
    runJuce (state, chain, 0.5f);
}
BENCHMARK (JuceIirToneFilter);
