/*
 * Drives the stretch engine with tones, faint noise and two-channel mixtures, and checks its
 * sizes, block schedule, transposition per output, silence handling and split computation. An
 * engine is configured, then reset, then given its settings, and then fed in calls that need not
 * line up with its analysis interval. `EngineRig` holds an engine with buffers for its outputs.
 * Its `run` carries on the stream of the previous run and leaves the samples of the last call in
 * `outputs`, which several tests read directly.
 */
#include <gtest/gtest.h>

#include "dsp/pitch/StretchEngine.h"

#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

using qs::dsp::pitchshift::StretchEngine;

namespace
{
struct EngineRig
{
    EngineRig (int block, int interval, bool split, int samplesPerCall = 512) : blockSize (samplesPerCall)
    {
        engine.configure (block, interval, split);
        engine.reset();
        for (auto& buffer : buffers)
            buffer.assign (2 * (size_t)blockSize, 0.0f);
        // Each buffer holds both channels back to back, left first. The pointers go straight into
        // the vectors, so these must not be resized afterwards.
        for (size_t k = 0; k < buffers.size(); ++k)
            outputs[k] = {buffers[k].data(), buffers[k].data() + blockSize};
    }

    // Runs a stereo signal (the same on both channels) through; returns output `which`, left.
    std::vector<float> run (const std::vector<float>& input, int which)
    {
        std::vector<float> result;
        for (size_t start = 0; start < input.size(); start += (size_t)blockSize)
        {
            const int n = (int)std::min ((size_t)blockSize, input.size() - start);
            const float* in[] = {input.data() + start, input.data() + start};
            // Equal input and output counts keep the duration, so only the pitch changes. After a
            // shorter last call only the first `n` output samples belong to it, so tests that read
            // whole blocks from `outputs` feed multiples of `blockSize`.
            engine.process (in, n, outputs, n);
            result.insert (result.end(), outputs[(size_t)which][0], outputs[(size_t)which][0] + n);
        }
        return result;
    }

    StretchEngine engine;
    // Samples per process call, not the engine's analysis block length.
    int blockSize;
    std::array<std::vector<float>, StretchEngine::numOutputs> buffers;
    StretchEngine::OutputBuffers outputs{};
};
} // namespace

TEST (StretchEngine, SizesAndLatencyFollowTheBlockAndInterval)
{
    struct Case
    {
        int block, interval;
        bool split;
        int fft, latency;
    };
    // Latency is one block, plus one interval when split: 5292 + 1323 = 6615. The FFT can be
    // longer than the block: 5292 and 5760 both get 6144, while 64 stays 64.
    const Case cases[] = {{5292, 1323, false, 6144, 5292},
                          {5292, 1323, true, 6144, 6615},
                          {5760, 1440, false, 6144, 5760},
                          {64, 16, false, 64, 64}};
    for (const auto& c : cases)
    {
        StretchEngine engine;
        engine.configure (c.block, c.interval, c.split);
        engine.reset();
        EXPECT_EQ (engine.getFftSamples(), c.fft) << c.block;
        EXPECT_EQ (engine.getBins(), c.fft / 2) << c.block;
        EXPECT_EQ (engine.getLatencySamples(), c.latency) << c.block << (c.split ? " split" : "");
    }
}

TEST (StretchEngine, FirstBlockAnalysesThePreviousIntervalThenSettles)
{
    // One sample per call, so the schedule can be read as soon as the first sample has started the
    // first block.
    EngineRig rig (1024, 256, false, 1);
    const auto tone = qs::test::makeSine (440.0, 44100.0, 4096, 0.5f);
    rig.run ({tone.begin(), tone.begin() + 1}, 2);
    // This may refer to the engine's live schedule, so its checks have to come before the next
    // run.
    const auto& first = rig.engine.getSchedule();
    EXPECT_TRUE (first.newAnalysis);
    EXPECT_TRUE (first.analysePrevious);
    EXPECT_FLOAT_EQ (first.timeFactor, 256.0f);

    rig.run ({tone.begin() + 1, tone.end()}, 2);
    const auto& steady = rig.engine.getSchedule();
    EXPECT_TRUE (steady.newAnalysis);
    EXPECT_FALSE (steady.analysePrevious);
    EXPECT_FLOAT_EQ (steady.timeFactor, 1.0f);
}

// Five transpositions come out of one pass over the same input: 440 Hz becomes 220, 330, 440, 660
// and 880 Hz. `EngineRig::run` returns a single output, so the loop here collects all five itself.
TEST (StretchEngine, EachOutputIsTransposedByItsFactor)
{
    const double rate = 44100.0;
    EngineRig rig (5292, 1323, false);
    const float factors[] = {0.5f, 0.75f, 1.0f, 1.5f, 2.0f};
    for (size_t k = 0; k < 5; ++k)
        rig.engine.transposeFactor[k] = factors[k];
    const auto tone = qs::test::makeSine (440.0, rate, (int)(2.0 * rate), 0.5f);
    std::array<std::vector<float>, 5> results;
    for (size_t start = 0; start < tone.size(); start += 512)
    {
        const int n = (int)std::min<size_t> (512, tone.size() - start);
        const float* in[] = {tone.data() + start, tone.data() + start};
        rig.engine.process (in, n, rig.outputs, n);
        for (size_t k = 0; k < 5; ++k)
            results[k].insert (results[k].end(), rig.outputs[k][0], rig.outputs[k][0] + n);
    }
    for (size_t k = 0; k < 5; ++k)
    {
        // Three blocks, 15876 samples, leave out the latency of one block and the fade-in.
        const int skip = 3 * 5292;
        const float* tail = results[k].data() + skip;
        const int n = (int)results[k].size() - skip;
        const double expected = 440.0 * factors[k];
        const double found = qs::test::dominantFrequency (tail, n, rate);
        EXPECT_LT (std::abs (qs::test::centsBetween (found, expected)), 3.0)
            << factors[k] << ": " << found << " Hz";
        EXPECT_NEAR (qs::test::rmsOf (tail, n), 0.5 / std::sqrt (2.0), 0.05) << factors[k];
        // The input's 440 Hz must not leak into a shifted output: 0.02 is 4 % of its amplitude. At
        // factor 1 that frequency is the wanted tone, so the check does not apply.
        if (factors[k] != 1.0f)
        {
            EXPECT_LT (qs::test::amplitudeAt (tail, n, 440.0, rate), 0.02) << factors[k];
        }
    }
}

TEST (StretchEngine, InactiveOutputWritesZerosAndKeepsItsState)
{
    EngineRig rig (1024, 256, false);
    rig.engine.outputActive = {false, true, true, false, true};
    const auto tone = qs::test::makeSine (300.0, 44100.0, 8192, 0.5f);
    rig.run (tone, 0);
    for (size_t k : {0u, 3u})
        EXPECT_EQ (qs::test::peakOf (rig.outputs[k][0], 512), 0.0f) << k;
    // An active output sounds in the same call, so the zeros above are not just latency.
    EXPECT_GT (qs::test::peakOf (rig.outputs[2][0], 512), 0.1f);
}

// After two blocks of near-silence the engine stops analysing and hands the input through.
TEST (StretchEngine, LongSilencePassesTheInputThroughExactly)
{
    EngineRig rig (1024, 256, false);
    const auto faint = qs::test::makeNoise (4096, 1e-12f, 3);
    // `run` does not reset the engine, so the two runs form one stream of 8192 samples, eight
    // blocks long.
    rig.run (faint, 2);
    rig.run (faint, 2);
    // The input of the last call. Comparing it at the same index shows that the pass-through has
    // no delay, although the engine's latency is a block of 1024.
    const std::vector<float> last (faint.end() - 512, faint.end());
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (rig.outputs[(size_t)k][0][i], last[(size_t)i]) << k << " " << i;

    // Sound afterwards restarts the analysis.
    const auto tone = qs::test::makeSine (440.0, 44100.0, 8192, 0.5f);
    const auto out = rig.run (tone, 2);
    EXPECT_NEAR (qs::test::amplitudeAt (out.data() + 4096, 4096, 440.0, 44100.0), 0.5, 0.1);
}

// Split computation runs the same steps on saved copies of the signal state, so once the first
// frames are through, every output is the unsplit one an interval later, sample for sample.
TEST (StretchEngine, SplitComputationGivesTheSameSamplesOneIntervalLater)
{
    struct Case
    {
        int samplesPerCall;
        float formantFactor;
        float formantBase;
        bool compensate;
    };
    // The call sizes place the interval of 512 differently: 64 divides it, 37 lets its boundaries
    // fall inside a call, 1 gives the finest steps and 512 puts a whole interval into one call.
    const Case cases[] = {
        {64, 1.0f, 0.0f, false}, {37, 1.25f, 0.0f, true}, {1, 0.8f, 0.002f, false}, {512, 1.0f, 0.0f, true}};
    constexpr int block = 2048, interval = 512, total = 12000;
    for (const auto& c : cases)
    {
        // Left and right differ, so that the channel leading a bin changes along the spectrum.
        auto render = [&c] (bool split)
        {
            StretchEngine engine;
            engine.configure (block, interval, split);
            engine.reset();
            engine.transposeFactor = {0.5f, 0.8f, 1.0f, 1.3f, 2.0f};
            engine.tonalityLimit = {1.0f, 1.0f, 0.1f, 0.08f, 1.0f};
            engine.formantFactor = c.formantFactor;
            // The inverse is a field of its own and has to be set together with the factor: 1.25
            // goes with 0.8.
            engine.inverseFormantFactor = 1.0f / c.formantFactor;
            engine.formantBase = c.formantBase;
            engine.formantCompensate = c.compensate;
            const auto n = (size_t)c.samplesPerCall;
            std::vector<std::vector<float>> buffers (2 * StretchEngine::numOutputs, std::vector<float> (n));
            StretchEngine::OutputBuffers outputs{};
            for (size_t k = 0; k < outputs.size(); ++k)
                outputs[k] = {buffers[2 * k].data(), buffers[2 * k + 1].data()};
            std::vector<float> left (n), right (n);
            std::vector<std::vector<float>> result (outputs.size() * 2);
            // Each call is full, so the total is rounded up: with 37 samples there are 325 calls
            // and 12025 samples.
            for (size_t start = 0; start < (size_t)total; start += n)
            {
                for (size_t i = 0; i < n; ++i)
                {
                    const auto t = (float)(start + i);
                    left[i] = 0.3f * std::sin (0.031f * t) + 0.1f * std::sin (0.17f * t);
                    right[i] = 0.2f * std::sin (0.031f * t + 1.0f) + 0.15f * std::sin (0.23f * t);
                }
                const float* in[] = {left.data(), right.data()};
                engine.process (in, (int)n, outputs, (int)n);
                for (size_t k = 0; k < outputs.size(); ++k)
                    for (size_t ch = 0; ch < 2; ++ch)
                        result[2 * k + ch].insert (result[2 * k + ch].end(), outputs[k][ch],
                                                   outputs[k][ch] + n);
            }
            return result;
        };
        const auto plain = render (false), split = render (true);
        for (size_t r = 0; r < plain.size(); ++r)
        {
            // Two silent renders would match at any shift, so the output has to be audible first.
            ASSERT_GT (qs::test::peakOf (plain[r].data() + 4 * interval, 1000), 0.01f) << r;
            // Skips 4 * 512 = 2048 samples, one block, then pairs plain sample 2048 with split
            // sample 2560. Stopping an interval early keeps the split index in range.
            for (size_t i = 4 * interval; i + interval < plain[r].size(); ++i)
                ASSERT_EQ (plain[r][i], split[r][i + interval])
                    << "output " << r / 2 << " channel " << r % 2 << " sample " << i << " calls of "
                    << c.samplesPerCall;
        }
    }
}

// Outputs set alike go through the same bins, formant envelope included, and so give the same
// samples whichever of them runs first in a block.
TEST (StretchEngine, OutputsSetAlikeGiveTheSameSamples)
{
    struct Case
    {
        float factor, formantFactor, formantBase;
        bool compensate;
    };
    const Case cases[] = {
        {1.26f, 1.0f, 0.0f, false}, {0.75f, 1.3f, 0.0025f, false}, {1.5f, 0.8f, 0.003f, true}};
    for (const auto& c : cases)
    {
        EngineRig rig (2048, 512, false, 2048);
        // Outputs 0, 2 and 4 are alike, while 1 and 3 differ from them. Anything one output left
        // behind for the next would show up as a difference.
        rig.engine.transposeFactor = {c.factor, 2.0f, c.factor, 0.5f, c.factor};
        rig.engine.tonalityLimit = {0.1f, 1.0f, 0.1f, 1.0f, 0.1f};
        rig.engine.formantFactor = c.formantFactor;
        rig.engine.inverseFormantFactor = 1.0f / c.formantFactor;
        rig.engine.formantBase = c.formantBase;
        rig.engine.formantCompensate = c.compensate;
        const auto tone = qs::test::makeSine (300.0, 44100.0, 2048, 0.4f);
        for (int round = 0; round < 6; ++round)
        {
            // One call covers a whole block, or four intervals. The tone restarts each round after
            // about 13.9 cycles, so its phase jumps at the joins and the outputs must agree
            // through that too.
            rig.run (tone, 0);
            for (size_t k : {2u, 4u})
                for (int i = 0; i < 2048; ++i)
                    ASSERT_EQ (rig.outputs[k][0][i], rig.outputs[0][0][i]) << c.factor << " output " << k;
        }
        EXPECT_GT (qs::test::peakOf (rig.outputs[0][0], 2048), 0.01f) << c.factor;
    }
}
