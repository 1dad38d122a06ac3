// The project's FFT beside JUCE's for the same sizes (a forward and an inverse real transform per
// iteration), and the pitch engines on one 1024-sample stereo block at 48 kHz.
#include "dsp/pitch/OctaveStretchProcessor.h"
#include "dsp/pitch/PsolaShifter.h"
#include "dsp/pitch/RealFft.h"
#include "dsp/pitch/ResampleShifter.h"

#include "support/SignalTools.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <vector>

namespace
{
template <typename Fft> void ownRealPair (benchmark::State& state)
{
    const auto n = (int)state.range (0);
    Fft fft;
    fft.setSize (n);
    auto time = qs::test::makeNoise (n, 1.0f, 7);
    // A real signal of n samples fits in n / 2 complex values, as they hold n floats.
    std::vector<std::complex<float>> spectrum ((size_t)n / 2);
    for (auto _ : state)
    {
        fft.forward (time.data(), spectrum.data());
        fft.inverse (spectrum.data(), time.data());
        // The output is the next iteration's input, so the pair must return the signal at its
        // original level; unscaled, it would grow by a factor of n each time and soon overflow.
        // This loop is timed along with the transforms.
        for (auto& v : time)
            v *= 1.0f / (float)n;
        benchmark::DoNotOptimize (time.data());
    }
}

void juceRealPair (benchmark::State& state)
{
    const auto n = (int)state.range (0);
    // JUCE takes the size as a power of two, so 512 becomes order 9. Sizes such as 768 can't be
    // run here.
    juce::dsp::FFT fft (juce::roundToInt (std::log2 ((double)n)));
    auto source = qs::test::makeNoise (n, 1.0f, 7);
    // JUCE transforms in place and needs room for 2n floats, though only the first n carry input.
    // Its inverse scales the result itself, so no loop like the one in ownRealPair follows.
    std::vector<float> data (2 * (size_t)n, 0.0f);
    std::copy (source.begin(), source.end(), data.begin());
    for (auto _ : state)
    {
        fft.performRealOnlyForwardTransform (data.data());
        fft.performRealOnlyInverseTransform (data.data());
        benchmark::DoNotOptimize (data.data());
    }
}

constexpr double rate = 48000.0;
constexpr int blockSize = 1024;

struct StereoBlock
{
    StereoBlock() : source (qs::test::makeNoise (blockSize, 1.0f, 7)), left (source), right (source) {}
    // Processing overwrites left and right in place, so without this each iteration would be fed
    // the previous output. The copies are part of the measured time.
    void refill()
    {
        std::copy (source.begin(), source.end(), left.begin());
        std::copy (source.begin(), source.end(), right.begin());
    }
    // source must stay first, because left and right are initialised as copies of it.
    std::vector<float> source, left, right;
};
} // namespace

static void OwnPackedRealFft (benchmark::State& state)
{
    ownRealPair<qs::dsp::PackedRealFft> (state);
}
BENCHMARK (OwnPackedRealFft)->Arg (512)->Arg (1024)->Arg (2048)->Arg (4096)->Arg (8192)->Arg (16384);

static void OwnHalfBinRealFft (benchmark::State& state)
{
    ownRealPair<qs::dsp::HalfBinRealFft> (state);
}
// The sizes the engines use, and the powers of two beside them.
BENCHMARK (OwnHalfBinRealFft)->Arg (768)->Arg (1024)->Arg (6144)->Arg (8192)->Arg (12288)->Arg (16384);

static void JuceRealFft (benchmark::State& state)
{
    juceRealPair (state);
}
BENCHMARK (JuceRealFft)->Arg (512)->Arg (1024)->Arg (2048)->Arg (4096)->Arg (8192)->Arg (16384);

// +3 semitones, the unshifted output only; one block of a steady stream.
static void OctaveStretchBlock (benchmark::State& state)
{
    qs::dsp::pitchshift::OctaveStretchProcessor processor;
    // Argument 0 runs with split computation off, 1 with it on, giving two results for the same
    // signal and shift.
    processor.setSplitComputation (state.range (0) != 0);
    processor.prepare (rate, blockSize);
    processor.setTransposeSemitones (3.0f);
    StereoBlock block;
    for (auto _ : state)
    {
        block.refill();
        processor.process (block.left.data(), block.right.data(), blockSize);
        benchmark::DoNotOptimize (block.left.data());
    }
}
BENCHMARK (OctaveStretchBlock)->Arg (0)->Arg (1);

// Gives both shifters the same noise and the same arguments, so their times can be compared
// directly. The shifter lives outside the loop and carries its state from block to block.
template <typename Shifter> void runShifter (benchmark::State& state)
{
    Shifter shifter;
    shifter.prepare (rate, 1200);
    StereoBlock block;
    for (auto _ : state)
    {
        block.refill();
        shifter.process (block.left.data(), block.right.data(), blockSize, 218.0f, 1.19f);
        benchmark::DoNotOptimize (block.left.data());
    }
}

static void PsolaBlock (benchmark::State& state)
{
    runShifter<qs::dsp::pitchshift::PsolaShifter> (state);
}
BENCHMARK (PsolaBlock);

static void ResampleBlock (benchmark::State& state)
{
    runShifter<qs::dsp::pitchshift::ResampleShifter> (state);
}
BENCHMARK (ResampleBlock);
