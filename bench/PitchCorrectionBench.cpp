// The pitch correction on one 512-sample stereo block at 48 kHz: its default (Peaks engine, Mono),
// each other Mono engine, and Poly at its most costly settings (16 harmonics, a mix below 1), fed
// a steady two-note harmonic tone so that analysis, targeting and note grouping all run.
#include "dsp/voice/PitchCorrection.h"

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
