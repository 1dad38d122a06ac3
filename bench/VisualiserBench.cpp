// The visualiser's render thread: one frame (analysis and drawing) per display mode at the bottom
// section's size, and its spectrum analysis beside the same analysis done with juce::dsp::FFT.
#include <benchmark/benchmark.h>

#include "gui/visualiser/SpectrumAnalyser.h"
#include "gui/visualiser/VisualizerRenderer.h"
#include "gui/visualiser/VisualizerSampleRing.h"

#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<float> testSignal (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
    std::vector<float> x ((size_t)n);
    for (int i = 0; i < n; ++i)
        x[(size_t)i] = 0.4f * (float)std::sin (6.283185307 * 440.0 * i / 48000.0) + noise (rng);
    return x;
}

void BM_VisualiserSpectrum (benchmark::State& state)
{
    const int length = (int)state.range (0);
    const auto x = testSignal (length, 1);
    qs::gui::SpectrumAnalyser analyser;
    analyser.setLength (length);
    std::vector<float> levels ((size_t)analyser.getBinCount());
    for (auto _ : state)
    {
        analyser.analyse (x.data(), length, levels.data());
        benchmark::DoNotOptimize (levels.data());
    }
}
BENCHMARK (BM_VisualiserSpectrum)->Arg (1024)->Arg (4096)->Arg (16384);

// The baseline: the same windowed levels in dB from JUCE's transform.
void BM_VisualiserSpectrumJuceFft (benchmark::State& state)
{
    const int length = (int)state.range (0);
    const auto x = testSignal (length, 1);
    juce::dsp::FFT fft (juce::roundToInt (std::log2 (length)));
    std::vector<float> window ((size_t)length), work ((size_t)length * 2), levels ((size_t)length / 2 + 1);
    for (int i = 0; i < length; ++i)
        window[(size_t)i] = (float)((1.0 - std::cos (6.283185307 * i / length)) * 2.0 / length);
    for (auto _ : state)
    {
        for (int i = 0; i < length; ++i)
            work[(size_t)i] = x[(size_t)i] * window[(size_t)i];
        fft.performFrequencyOnlyForwardTransform (work.data(), true);
        for (size_t k = 0; k < levels.size(); ++k)
            levels[k] = work[k] > 1.0e-7f ? std::max (-140.0f, 20.0f * std::log10 (work[k])) : -140.0f;
        benchmark::DoNotOptimize (levels.data());
    }
}
BENCHMARK (BM_VisualiserSpectrumJuceFft)->Arg (1024)->Arg (4096)->Arg (16384);

// One render-thread frame of a mode across the whole display (1413 x 95 at scale 1), fed 1600
// new samples per frame as at 48 kHz and 30 frames a second. "budget_share": of a 33 ms frame.
void BM_VisualiserFrame (benchmark::State& state)
{
    const auto mode = (qs::gui::VisualizerMode)state.range (0);
    qs::gui::VisualizerSettings settings;
    settings.modes = {mode, mode};
    settings.linked = true;
    qs::gui::VisualizerSampleRing ring;
    qs::gui::VisualizerRenderer renderer;
    const auto l = testSignal (48000, 2), r = testSignal (48000, 3);
    juce::Image image (juce::Image::ARGB, 1413, 95, true, juce::SoftwareImageType());
    qs::gui::VisualizerPalette palette;
    int at = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        ring.write (l.data() + at, r.data() + at, 1600);
        at = (at + 1600) % (48000 - 1600);
        renderer.update (settings, ring);
        juce::Graphics g (image);
        renderer.draw (g, image.getBounds().toFloat(), settings, palette, 1.0f);
    }
    state.SetLabel (qs::gui::visualizerModeName ((int)mode).toStdString());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["budget_share"] = elapsed.count() / (double)state.iterations() * 30.0;
}
BENCHMARK (BM_VisualiserFrame)
    ->DenseRange (0, qs::gui::numVisualizerModes - 1)
    ->Unit (benchmark::kMillisecond);
} // namespace
