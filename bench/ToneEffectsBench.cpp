// One 512-sample stereo block at 48 kHz through the tone stage's EQs, cabinet and impulse-response
// loader, bound to the product's parameters, at their defaults and at their worst settings, with
// JUCE's biquads beside them. bench/tone_peers.py sets these beside ffmpeg's convolution and a
// parametric EQ plug-in.
#include "dsp/dynamics_eq/GraphicEQ.h"
#include "dsp/dynamics_eq/GraphicEqLayouts.h"
#include "dsp/dynamics_eq/ParametricEQ.h"
#include "dsp/modulation_space/CabSimulator2.h"
#include "dsp/modulation_space/IRLoader.h"
#include "parameters/ParameterLayout.h"
#include "support/ParameterTreeHolder.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
using Coefficients = juce::dsp::IIR::Coefficients<float>;
using Duplicator = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, Coefficients>;

// The generator's seed is fixed, so every run and every processor gets the same noise. The source
// arrays are written only here; processing happens on copies of them.
struct StereoBlock
{
    StereoBlock()
    {
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (auto& channel : source)
            for (auto& x : channel)
                x = dist (rng);
    }
    // The effects work in place. Without a fresh copy each block would be the previous output, and
    // a boosting or cutting chain would drive the level up or down from iteration to iteration.
    // The copy falls inside the timed loop for the effects and the JUCE chains alike, so it adds
    // the same cost to both.
    void refill()
    {
        left = source[0];
        right = source[1];
    }
    std::array<std::array<float, blockSize>, 2> source{};
    std::array<float, blockSize> left{}, right{};
};

// An effect bound to its own tree of the product's parameters.
template <typename Effect> struct Bound
{
    // Declared before the effect on purpose: members are destroyed in reverse order, so the tree
    // whose address goes to setState outlives the effect.
    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    Effect effect;
};

// The caller binds and prepares the effect first. perBlock runs before each block inside the timed
// loop, so it should stay as cheap as setting one target; the static cases pass an empty lambda.
template <typename Effect, typename PerBlock>
void run (benchmark::State& state, Effect& effect, PerBlock perBlock)
{
    StereoBlock block;
    for (auto _ : state)
    {
        perBlock();
        block.refill();
        effect.processStereo (block.left.data(), block.right.data(), blockSize);
        benchmark::DoNotOptimize (block.left.data());
    }
    // Counts stereo frames, not single samples: 512 per iteration, though 1024 values are
    // processed.
    state.SetItemsProcessed ((int64_t)state.iterations() * blockSize);
}

// Runs the sections in series on one block. Each section's coefficients must be set before the
// call, since only prepare and process happen here.
void runDuplicators (benchmark::State& state, std::vector<Duplicator>& sections)
{
    for (auto& s : sections)
        s.prepare ({rate, (juce::uint32)blockSize, 2});
    StereoBlock block;
    for (auto _ : state)
    {
        block.refill();
        float* channels[] = {block.left.data(), block.right.data()};
        // The block only wraps the two channel pointers, so each section overwrites the arrays and
        // the next one reads its result.
        juce::dsp::AudioBlock<float> audio (channels, 2, (size_t)blockSize);
        for (auto& s : sections)
            s.process (juce::dsp::ProcessContextReplacing<float> (audio));
        benchmark::DoNotOptimize (block.left.data());
    }
    state.SetItemsProcessed ((int64_t)state.iterations() * blockSize);
}

//==============================================================================
void setUpParametric (Bound<qs::dsp::ParametricEQ>& b, int bands)
{
    b.holder.setValue ("eq1Enabled", 1.0f);
    b.holder.setValue ("peq1NumBands", (float)bands);
    for (int n = 0; n < bands; ++n)
    {
        const juce::String band (n);
        // Each band sits a factor of 1.2 above the last: band 0 at 40 Hz, band 31 at about 11.4
        // kHz, still well below the 24 kHz Nyquist limit.
        b.holder.setValue ("peq1Freq" + band, 40.0f * std::pow (1.2f, (float)n));
        // Alternating signs keep neighbouring bands from adding up to one large boost.
        b.holder.setValue ("peq1Gain" + band, n % 2 == 0 ? 0.25f : -0.25f);
    }
    b.effect.setState (&b.holder.tree(), "peq1", "eq1");
    b.effect.prepare (rate, 1024);
}
} // namespace

static void ParametricEqDefault (benchmark::State& state)
{
    Bound<qs::dsp::ParametricEQ> b;
    // With zero bands the loop in setUpParametric writes no band settings, so the EQ is enabled
    // and nothing more.
    setUpParametric (b, 0);
    run (state, b.effect, [] {});
}
BENCHMARK (ParametricEqDefault);

static void ParametricEq32PeakBands (benchmark::State& state)
{
    Bound<qs::dsp::ParametricEQ> b;
    setUpParametric (b, 32);
    run (state, b.effect, [] {});
}
BENCHMARK (ParametricEq32PeakBands);

static void ParametricEq32BandsMoving (benchmark::State& state)
{
    // The global gain ramping: every band is redesigned every 32 samples.
    Bound<qs::dsp::ParametricEQ> b;
    // The flag is captured by reference and flips on each block: the first block heads for 24, the
    // second for 12, and so on. A constant target would let the ramp finish and the redesigns
    // stop.
    setUpParametric (b, 32);
    bool up = false;
    run (state, b.effect, [&] { b.effect.globalGain.target = (up = !up) ? 24.0f : 12.0f; });
}
BENCHMARK (ParametricEq32BandsMoving);

static void JuceIir32Peaks (benchmark::State& state)
{
    std::vector<Duplicator> sections (32);
    // Assigns through the pointer, so the values land in the coefficient object that the
    // duplicator shares among its channel filters. The frequencies are those of setUpParametric.
    for (int n = 0; n < 32; ++n)
        *sections[(size_t)n].state = *Coefficients::makePeakFilter (
            rate, 40.0f * std::pow (1.2f, (float)n), 0.5f, juce::Decibels::decibelsToGain (6.0f));
    runDuplicators (state, sections);
}
BENCHMARK (JuceIir32Peaks);

//==============================================================================
namespace
{
void setUpGraphic (Bound<qs::dsp::GraphicEQ>& b, int choice, bool curve)
{
    b.holder.setValue ("eq1Enabled", 1.0f);
    b.effect.setState (&b.holder.tree(), "geq1", "eq1");
    b.effect.setBandCount (qs::dsp::graphicEqBandCounts[(size_t)choice]);
    if (curve)
    {
        // Sized from the effect itself, so setBandCount has to come first.
        std::vector<float> seeds ((size_t)b.effect.getBandCount());
        for (size_t i = 0; i < seeds.size(); ++i)
            seeds[i] = std::sin ((float)i * 0.3f);
        b.effect.copyBandSeedsFrom (seeds.data(), (int)seeds.size());
    }
    b.effect.prepare (rate, 1024);
}
} // namespace

static void GraphicEqDefault (benchmark::State& state)
{
    Bound<qs::dsp::GraphicEQ> b;
    setUpGraphic (b, 2, false); // 31 flat bands: the cascade is skipped
    run (state, b.effect, [] {});
}
BENCHMARK (GraphicEqDefault);

static void GraphicEq121Bands (benchmark::State& state)
{
    Bound<qs::dsp::GraphicEQ> b;
    setUpGraphic (b, 4, true);
    run (state, b.effect, [] {});
}
BENCHMARK (GraphicEq121Bands);

static void GraphicEq121BandsMoving (benchmark::State& state)
{
    // A new strength every block: all 121 sections are designed again.
    Bound<qs::dsp::GraphicEQ> b;
    // The curve is needed here too, as the strength has something to scale only when the bands are
    // not flat.
    setUpGraphic (b, 4, true);
    bool up = false;
    run (state, b.effect, [&] { b.effect.strength.target = (up = !up) ? 12.0f : 11.0f; });
}
BENCHMARK (GraphicEq121BandsMoving);

static void JuceIir121Peaks (benchmark::State& state)
{
    // Single-precision biquads for the same 121 bands.
    std::vector<Duplicator> sections (121);
    const float* frequencies = qs::dsp::graphicEqCentreFrequencies (121);
    // Repeats the seed curve of setUpGraphic, scaled to 12 dB: section 5 gets 12 * sin (1.5),
    // about +11.97 dB.
    for (size_t n = 0; n < sections.size(); ++n)
        *sections[n].state = *Coefficients::makePeakFilter (
            rate, frequencies[n], 8.0f, juce::Decibels::decibelsToGain (12.0f * std::sin ((float)n * 0.3f)));
    runDuplicators (state, sections);
}
BENCHMARK (JuceIir121Peaks);

//==============================================================================
static void CabinetDefault (benchmark::State& state)
{
    Bound<qs::dsp::CabSimulator2> b;
    b.holder.setValue ("cabEnabled", 1.0f);
    b.effect.setState (&b.holder.tree());
    b.effect.prepare (rate, 1024);
    run (state, b.effect, [] {});
}
BENCHMARK (CabinetDefault);

static void CabinetWorst (benchmark::State& state)
{
    // Eight high-pass and eight low-pass stages with a peak ramping: designs every 32 samples.
    Bound<qs::dsp::CabSimulator2> b;
    b.holder.setValue ("cabEnabled", 1.0f);
    b.holder.setValue ("cabHPCascade", 3.0f);
    b.holder.setValue ("cabLPCascade", 3.0f);
    b.effect.setState (&b.holder.tree());
    b.effect.prepare (rate, 1024);
    bool up = false;
    // Alternating between two nearby frequencies gives the peak a new target on every block, so it
    // does not settle during the run.
    run (state, b.effect, [&] { b.effect.peaks[4].freq.target = (up = !up) ? 1500.0f : 1400.0f; });
}
BENCHMARK (CabinetWorst);

static void JuceIirCabinetDefault (benchmark::State& state)
{
    // The default cabinet's 17 sections (2 high-pass, shelves, 9 peaks, 4 low-pass), static.
    std::vector<Duplicator> sections (17);
    // One index runs through all the groups: 2 + 1 + 9 + 1 + 4 = 17. It has to match the vector's
    // size, so a section added below needs a larger vector.
    size_t i = 0;
    for (int s = 0; s < 2; ++s)
        *sections[i++].state = *Coefficients::makeHighPass (rate, 60.0f, 0.8f);
    *sections[i++].state = *Coefficients::makeLowShelf (rate, 120.0f, 0.7f, 1.41f);
    // Peaks from 300 to 2700 Hz in steps of 300. JUCE takes the gain as a linear factor, so 0.7 is
    // a cut of about 3 dB and the shelves' 1.41 a boost of about 3 dB.
    for (int s = 0; s < 9; ++s)
        *sections[i++].state = *Coefficients::makePeakFilter (rate, 300.0f * (float)(s + 1), 4.0f, 0.7f);
    *sections[i++].state = *Coefficients::makeHighShelf (rate, 3600.0f, 0.707f, 1.41f);
    for (int s = 0; s < 4; ++s)
        *sections[i++].state = *Coefficients::makeLowPass (rate, 5200.0f, 0.8f);
    runDuplicators (state, sections);
}
BENCHMARK (JuceIirCabinetDefault);

//==============================================================================
static void IrLoader (benchmark::State& state)
{
    // A room-like stereo response of range(0) milliseconds, all wet, in calls of range(1) samples
    // (the chain's sub-blocks are 128; 64 is the shortest buffer a live player uses).
    const int length = (int)(rate * (double)state.range (0) / 1000.0);
    juce::AudioBuffer<float> ir (2, length);
    std::mt19937 rng (7);
    std::normal_distribution<float> noise (0.0f, 0.3f);
    // The exponent reaches -6.9 at the end, a factor of about 0.001, so the noise decays by 60 dB
    // over the response whatever its length.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            ir.setSample (c, i, noise (rng) * std::exp (-6.9f * (float)i / (float)length));
    // Deletes the file when it goes out of scope, so it must live until the loader has read it.
    juce::TemporaryFile file (".wav");
    {
        // The inner scope destroys the writer, which completes and closes the WAV file before
        // loadIrFile opens it. At 32 bits JUCE writes floats, so noise peaks beyond 1.0 are kept.
        auto stream = std::make_unique<juce::FileOutputStream> (file.getFile());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), rate, 2, 32, {}, 0));
        // The writer owns the stream from here on; without the release it would be deleted twice.
        stream.release();
        writer->writeFromAudioSampleBuffer (ir, 0, length);
    }

    Bound<qs::dsp::IRLoader> b;
    b.holder.setValue ("irEnabled", 1.0f);
    b.holder.setValue ("irMix", 1.0f);
    b.effect.setState (&b.holder.tree());
    b.effect.loadIrFile (file.getFile().getFullPathName());
    b.effect.prepare (rate, 1024);
    const int call = (int)state.range (1);
    StereoBlock block;
    // After SkipWithError the timed loop runs no iterations, so an empty loader is reported as an
    // error instead of as a very fast result.
    if (b.effect.getCurrentIrSize() == 0)
        state.SkipWithError ("the response was not taken");
    // Steady state only: past the first quarter second.
    for (int played = 0; played < (int)(0.25 * rate); played += call)
    {
        // Warms up on the first samples of the block, in calls of the measured size: 12000 samples
        // take 24 calls of 512 or 188 calls of 64.
        block.refill();
        b.effect.processStereo (block.left.data(), block.right.data(), call);
    }
    for (auto _ : state)
    {
        block.refill();
        // Each iteration covers 512 samples at any call size, as one call of 512, four of 128 or
        // eight of 64, so the times compare directly. The call size must divide 512, or the last
        // call would run past the arrays.
        for (int start = 0; start < blockSize; start += call)
            b.effect.processStereo (block.left.data() + start, block.right.data() + start, call);
        benchmark::DoNotOptimize (block.left.data());
    }
    state.SetItemsProcessed ((int64_t)state.iterations() * blockSize);
}
// Nine runs: each length in milliseconds with each call size in samples.
BENCHMARK (IrLoader)->ArgsProduct ({{100, 1000, 5000}, {512, 128, 64}});
