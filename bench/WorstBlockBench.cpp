#include "processor/QsEffectAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

// The cost of single blocks through the processor at the buffer sizes a live player uses: the
// thread's CPU time around each processBlock over ten seconds of a sung-like tone at 48 kHz, as
// microseconds and as a percentage of the block's real-time budget (64 samples: 1333 us). Each
// effect alone at its defaults and at its heaviest settings, and everything on.
// The same blocks are played in several passes with a fresh processor each; a block's work is the
// same in every pass, so its least time over the passes is its cost with the machine's load taken
// out. "worstLeast" and "p99Least" are over those least times; "mean", "p99" and "worst" are the
// first pass alone, preemption included; "firstBlock" is the first block after prepare, apart;
// "worstOfAll" and "overBudget" (a count of blocks) are over every pass, preemption included.
// Run with --benchmark_filter=WorstBlock.
namespace
{
constexpr double rate = 48000.0;
constexpr double measuredSeconds = 10.0;
constexpr double warmUpSeconds = 2.0;
constexpr int passesPerCase = 5;
constexpr int fewestPasses = 3;
constexpr double slowPassSeconds = 4.0;

struct WorstBlockCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> values; // in the parameters' own units
    int oversampling = -1;                             // the saturator's setting; -1 leaves the default
    double irSeconds = 0.0; // a room-like stereo response of this length, loaded into the IR loader
};

// Every effect's switch, for the case with everything on.
const char* const allSwitches[] = {
    "flt3Enabled",   "denoiseEnabled", "breathEnabled", "atuneEnabled", "throatEnabled",   "harmEnabled",
    "vocEnabled",    "deessEnabled",   "flt0Enabled",   "compEnabled",  "psEnabled",       "flangerEnabled",
    "phaserEnabled", "wahEnabled",     "eq1Enabled",    "flt1Enabled",  "ampEnabled",      "flt2Enabled",
    "eq2Enabled",    "cabEnabled",     "irEnabled",     "comp2Enabled", "flanger2Enabled", "phaser2Enabled",
    "wah2Enabled",   "tremoloEnabled", "reverbEnabled", "delayEnabled", "airEnabled",      "dblEnabled",
    "flt4Enabled"};

std::vector<WorstBlockCase> worstBlockCases()
{
    std::vector<WorstBlockCase> cases;
    cases.push_back ({"rest", {}});
    for (const auto* id : allSwitches)
    {
        const juce::String name (id);
        cases.push_back ({id, {{id, 1.0f}}, -1, name == "irEnabled" ? 1.0 : 0.0});
    }
    // Heaviest settings of the effects whose cost depends on them.
    cases.push_back (
        {"denoiseAllBandsBelow", {{"denoiseEnabled", 1.0f}, {"denoiseFilterBandThreshold", 48.0f}}});
    cases.push_back (
        {"atuneEnginePSOLA", {{"atuneEnabled", 1.0f}, {"atuneEngine", 1.0f}, {"atuneFormant", 1.0f}}});
    cases.push_back (
        {"atuneEngineResample", {{"atuneEnabled", 1.0f}, {"atuneEngine", 2.0f}, {"atuneFormant", 1.0f}}});
    cases.push_back (
        {"atuneEngineSmooth", {{"atuneEnabled", 1.0f}, {"atuneEngine", 3.0f}, {"atuneFormant", 1.0f}}});
    cases.push_back ({"atunePeaksFormant", {{"atuneEnabled", 1.0f}, {"atuneFormant", 1.0f}}});
    cases.push_back (
        {"throatShifted", {{"throatEnabled", 1.0f}, {"throatFormant", 7.0f}, {"throatPitch", 5.0f}}});
    cases.push_back ({"harmFourVoices",
                      {{"harmEnabled", 1.0f},
                       {"harmMode", 1.0f},
                       {"harmVoice1Level", 1.0f},
                       {"harmVoice2Level", 1.0f},
                       {"harmVoice3Level", 1.0f},
                       {"harmVoice4Level", 1.0f}}});
    cases.push_back ({"vocRobot32Bands", {{"vocEnabled", 1.0f}, {"vocMode", 2.0f}, {"vocBands", 32.0f}}});
    cases.push_back ({"voc32BandsChord", {{"vocEnabled", 1.0f}, {"vocCarrier", 2.0f}, {"vocBands", 32.0f}}});
    cases.push_back ({"psSmooth", {{"psEnabled", 1.0f}, {"psAlgorithm", 1.0f}, {"psSemitones", -5.0f}}});
    cases.push_back ({"psPeaks", {{"psEnabled", 1.0f}, {"psAlgorithm", 2.0f}, {"psSemitones", 3.0f}}});
    cases.push_back ({"psSpliceAllOctaves",
                      {{"psEnabled", 1.0f},
                       {"psOctMinus2", 1.0f},
                       {"psOctMinus1", 1.0f},
                       {"psOctPlus1", 1.0f},
                       {"psOctPlus2", 1.0f}}});
    cases.push_back ({"ampOversampling16xSaturating",
                      {{"ampEnabled", 1.0f},
                       {"ampLowSaturation", 24.0f},
                       {"ampMidSaturation", 24.0f},
                       {"ampHighSaturation", 24.0f}},
                      4});
    cases.push_back ({"irFiveSeconds", {{"irEnabled", 1.0f}}, -1, 5.0});
    cases.push_back ({"reverbLargeRoom", {{"reverbEnabled", 1.0f}, {"reverbRoomSize", 1.0f}}});

    WorstBlockCase everything{"everythingOn", {}, -1, 1.0};
    for (const auto* id : allSwitches)
        everything.values.push_back ({id, 1.0f});
    cases.push_back (everything);
    return cases;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1.0e-9 * (double)t.tv_nsec;
}

juce::File writeRoomResponse (double seconds)
{
    const int length = (int)(rate * seconds);
    juce::AudioBuffer<float> ir (2, length);
    std::mt19937 rng (7);
    std::normal_distribution<float> noise (0.0f, 0.3f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            ir.setSample (c, i, noise (rng) * std::exp (-6.9f * (float)i / (float)length));
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("worst-block-room-" + juce::String (seconds) + ".wav");
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), rate, 2, 32, {}, 0));
    stream.release();
    writer->writeFromAudioSampleBuffer (ir, 0, length);
    return file;
}

// Two seconds of a 196 Hz tone with its harmonics, a slow vibrato and a little breath noise.
juce::AudioBuffer<float> sungTone()
{
    const int length = (int)(2.0 * rate);
    juce::AudioBuffer<float> tone (2, length);
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> breath (-0.01f, 0.01f);
    double phase = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double hz = 196.0 * std::pow (2.0, 0.3 / 12.0 * std::sin (2.0 * M_PI * 5.0 * i / rate));
        phase += 2.0 * M_PI * hz / rate;
        float v = 0.0f;
        for (int h = 1; h <= 8; ++h)
            v += 0.25f / (float)h * (float)std::sin (phase * h);
        tone.setSample (0, i, v + breath (rng));
        tone.setSample (1, i, v + breath (rng));
    }
    return tone;
}

void setValue (QsEffectAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    if (parameter == nullptr)
    {
        std::fprintf (stderr, "no parameter %s\n", id);
        std::abort();
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// One pass over a case's blocks. The processor is fresh and the response's path is set before
// prepare, so the convolution takes it there without a crossfade and every pass plays exactly
// the same blocks: a block's work is the same in each pass, and only the machine's load differs.
struct Pass
{
    double firstBlock = 0.0;    // the first block after prepare, with every cache cold
    std::vector<double> blocks; // the measured blocks, in order
};

Pass playOnce (benchmark::State& state, const WorstBlockCase& c, int blockSize, const juce::File& response)
{
    QsEffectAudioProcessor processor;
    if (c.oversampling >= 0)
        processor.instanceSettings.setOversamplingFactor (c.oversampling);
    for (const auto& [id, value] : c.values)
        setValue (processor, id, value);
    if (response != juce::File() &&
        processor.dspChain.irLoader.loadIrFile (response.getFullPathName()).failed())
        state.SkipWithError ("the response did not load");
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    if (response != juce::File() && processor.dspChain.irLoader.getCurrentIrSize() == 0)
        state.SkipWithError ("the response was not taken at prepare");

    static const auto tone = sungTone();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    const auto next = [&]
    {
        if (position + blockSize > tone.getNumSamples())
            position = 0;
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, tone, ch, position, blockSize);
        position += blockSize;
    };
    const auto timedBlock = [&]
    {
        next();
        const auto start = threadSeconds();
        processor.processBlock (buffer, midi);
        const auto elapsed = threadSeconds() - start;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        return elapsed;
    };

    Pass pass;
    pass.firstBlock = timedBlock();
    for (int i = 1; i < (int)(warmUpSeconds * rate) / blockSize; ++i)
        timedBlock();
    pass.blocks.resize ((size_t)(measuredSeconds * rate) / (size_t)blockSize);
    for (auto& s : pass.blocks)
        s = timedBlock();
    return pass;
}

double percentile99 (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[(size_t)(0.99 * (double)(values.size() - 1))];
}

void runWorstBlock (benchmark::State& state, const WorstBlockCase& c, int blockSize)
{
    const auto response = c.irSeconds > 0.0 ? writeRoomResponse (c.irSeconds) : juce::File();
    std::vector<Pass> passes;
    for (auto _ : state)
    {
        // A slow case gets fewer passes, so that the whole run stays within minutes.
        const auto started = std::chrono::steady_clock::now();
        passes.push_back (playOnce (state, c, blockSize, response));
        const auto passSeconds =
            std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        const int count = passSeconds > slowPassSeconds ? fewestPasses : passesPerCase;
        while ((int)passes.size() < count && !state.error_occurred())
            passes.push_back (playOnce (state, c, blockSize, response));
    }
    if (state.error_occurred())
        return;

    // Load only ever adds to a block's time: the least of its passes is its own cost.
    const auto& first = passes.front().blocks;
    std::vector<double> least = first;
    double firstBlock = passes.front().firstBlock;
    for (const auto& pass : passes)
    {
        for (size_t i = 0; i < least.size(); ++i)
            least[i] = std::min (least[i], pass.blocks[i]);
        firstBlock = std::min (firstBlock, pass.firstBlock);
    }

    double sum = 0.0;
    for (auto s : first)
        sum += s;
    const auto budget = blockSize / rate;
    const auto report = [&] (const char* name, double seconds)
    {
        state.counters[std::string (name) + "Us"] = seconds * 1.0e6;
        state.counters[std::string (name) + "Pct"] = seconds / budget * 100.0;
    };
    // The first pass alone, as a single run measures it: any preemption in it counts.
    report ("mean", sum / (double)first.size());
    report ("p99", percentile99 (first));
    report ("worst", *std::max_element (first.begin(), first.end()));
    // Each block's least time over the passes.
    report ("p99Least", percentile99 (least));
    report ("worstLeast", *std::max_element (least.begin(), least.end()));
    // The first block after prepare: its code and data come in from memory, as they do again
    // after other work has flushed the caches.
    report ("firstBlock", firstBlock);
    // Every pass: the worst block and the blocks over the budget, preemption included.
    double worstOfAll = 0.0;
    int overBudget = 0;
    for (const auto& pass : passes)
        for (auto s : pass.blocks)
        {
            worstOfAll = std::max (worstOfAll, s);
            overBudget += s > budget ? 1 : 0;
        }
    report ("worstOfAll", worstOfAll);
    state.counters["overBudget"] = (double)overBudget;
    state.counters["passes"] = (double)passes.size();
}

const bool registered = []
{
    static const auto cases = worstBlockCases();
    for (const int blockSize : {64, 128})
        for (const auto& c : cases)
            benchmark::RegisterBenchmark (("WorstBlock/" + std::to_string (blockSize) + "/" + c.name).c_str(),
                                          [&c, blockSize] (benchmark::State& state)
                                          { runWorstBlock (state, c, blockSize); })
                ->Iterations (1)
                ->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
