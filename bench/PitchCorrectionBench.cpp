// The pitch correction on one 512-sample stereo block at 48 kHz: its default (Peaks engine, Mono),
// each other Mono engine, and Poly at its most costly settings (16 harmonics, a mix below 1), fed
// a steady two-note harmonic tone so that analysis, targeting and note grouping all run.
#include "dsp/voice/PitchCorrection.h"

#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int sourceBlocks = 188; // about two seconds, walked through in a loop

std::vector<float> harmonicChord()
{
    std::vector<float> out ((size_t)(blockSize * sourceBlocks), 0.0f);
    for (double f0 : {262.6, 389.0})
        for (int h = 1; h <= 6; ++h)
        {
            const auto partial = qs::test::makeSine (f0 * h, rate, (int)out.size(), 0.08f / (float)h);
            for (size_t i = 0; i < out.size(); ++i)
                out[i] += partial[i];
        }
    return out;
}

void correction (benchmark::State& state, std::vector<std::pair<const char*, float>> settings)
{
    qs::dsp::PitchCorrection effect;
    effect.parameterChanged ("atuneEnabled", 1.0f);
    effect.parameterChanged ("atuneScale", 1.0f);
    for (const auto& [id, value] : settings)
        effect.parameterChanged (id, value);
    effect.prepare (rate, blockSize);
    const auto source = harmonicChord();
    std::vector<float> left ((size_t)blockSize), right ((size_t)blockSize);
    int block = 0;
    for (int i = 0; i < 40; ++i) // past the fade-in and the first analyses
    {
        std::copy_n (source.begin() + (std::ptrdiff_t) (i * blockSize), blockSize, left.begin());
        std::copy_n (left.begin(), blockSize, right.begin());
        effect.processStereo (left.data(), right.data(), blockSize);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        block = (block + 1) % sourceBlocks;
        std::copy_n (source.begin() + (std::ptrdiff_t) (block * blockSize), blockSize, left.begin());
        std::copy_n (left.begin(), blockSize, right.begin());
        state.ResumeTiming();
        effect.processStereo (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
    }
}
} // namespace

static void PitchCorrectionDefault (benchmark::State& state)
{
    correction (state, {});
}
BENCHMARK (PitchCorrectionDefault);

static void PitchCorrectionPsola (benchmark::State& state)
{
    correction (state, {{"atuneEngine", 1.0f}});
}
BENCHMARK (PitchCorrectionPsola);

static void PitchCorrectionResample (benchmark::State& state)
{
    correction (state, {{"atuneEngine", 2.0f}});
}
BENCHMARK (PitchCorrectionResample);

static void PitchCorrectionSmooth (benchmark::State& state)
{
    correction (state, {{"atuneEngine", 3.0f}});
}
BENCHMARK (PitchCorrectionSmooth);

static void PitchCorrectionPeaksWithFormantAndMix (benchmark::State& state)
{
    correction (state, {{"atuneFormant", 1.0f}, {"atuneMix", 0.5f}, {"atuneVibDepth", 50.0f}});
}
BENCHMARK (PitchCorrectionPeaksWithFormantAndMix);

static void PitchCorrectionPolyWorst (benchmark::State& state)
{
    correction (state, {{"atuneVoice", 1.0f}, {"atunePolyHarmonics", 16.0f}, {"atuneMix", 0.5f}});
}
BENCHMARK (PitchCorrectionPolyWorst);

// Cost of a whole detuned sweep (chromatic steps from C3 to C5, each 30 cents off, alternately
// flat and sharp, 0.5 s each) and the residual error of the corrected pitch: the spectral peak of
// the last quarter second of each step against its note, in cents (mean and worst of the steps).
static void PitchCorrectionDetunedSweep (benchmark::State& state)
{
    constexpr int stepSamples = 24000, numSteps = 25;
    std::vector<float> sweep;
    double phase = 0.0;
    for (int s = 0; s < numSteps; ++s)
    {
        const double note = 48.0 + s + (s % 2 == 0 ? -0.3 : 0.3);
        const double hz = 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
        for (int i = 0; i < stepSamples; ++i)
        {
            sweep.push_back (0.3f * (float)std::sin (phase));
            phase += 2.0 * 3.141592653589793 * hz / rate;
        }
    }
    double mean = 0.0, worst = 0.0;
    for (auto _ : state)
    {
        qs::dsp::PitchCorrection effect;
        effect.parameterChanged ("atuneEnabled", 1.0f);
        effect.parameterChanged ("atuneEngine", (float)state.range (0));
        effect.prepare (rate, blockSize);
        auto left = sweep, right = sweep;
        for (size_t start = 0; start < sweep.size(); start += blockSize)
            effect.processStereo (left.data() + start, right.data() + start,
                                  (int)std::min ((size_t)blockSize, sweep.size() - start));
        state.PauseTiming();
        mean = worst = 0.0;
        const int latency = effect.getLatencySamples();
        for (int s = 0; s < numSteps; ++s)
        {
            const double hz = 440.0 * std::pow (2.0, (48.0 + s - 69.0) / 12.0);
            const float* x = left.data() + (size_t)(s * stepSamples + stepSamples / 2 + latency);
            const int n =
                std::min (stepSamples / 2, (int)left.size() - (s * stepSamples + stepSamples / 2 + latency));
            const double cents = std::abs (
                qs::test::centsBetween (qs::test::dominantFrequency (x, n, rate, hz * 0.9, hz * 1.1), hz));
            mean += cents / numSteps;
            worst = std::max (worst, cents);
        }
        state.ResumeTiming();
    }
    state.counters["residualMeanCents"] = mean;
    state.counters["residualWorstCents"] = worst;
}
BENCHMARK (PitchCorrectionDetunedSweep)->DenseRange (0, 3)->Unit (benchmark::kMillisecond)->Iterations (2);
