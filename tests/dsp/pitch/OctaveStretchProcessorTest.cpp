/*
 * Drives the stretch processor as a host would, in blocks of 512 samples processed in place, and
 * measures what comes out: delay, pitch, level and finiteness. Besides the sound, the tests pin
 * down how settings reach the engine. A new block length only files a request, which the message
 * loop later carries out, while transposition and levels act on the running engine. The last tests
 * cover a held engine lock and formant processing of a stream that starts silent.
 */
#include <gtest/gtest.h>

#include "dsp/pitch/OctaveStretchProcessor.h"

#include "support/MessageLoop.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

#include <future>

using qs::dsp::pitchshift::OctaveStretchProcessor;

namespace
{
constexpr int blockSize = 512;

// Runs a mono signal through both channels in blocks; returns the left output.
std::vector<float> render (OctaveStretchProcessor& processor, const std::vector<float>& input)
{
    // The processor keeps its state between calls, so a second render continues the same stream.
    // The last block may be short: 44100 samples are 86 full blocks and one of 68.
    std::vector<float> left = input, right = input;
    for (size_t start = 0; start < input.size(); start += blockSize)
    {
        const int n = (int)std::min<size_t> (blockSize, input.size() - start);
        processor.process (left.data() + start, right.data() + start, n);
    }
    return left;
}

void setLevels (OctaveStretchProcessor& p, std::array<float, 5> levels)
{
    for (size_t k = 0; k < 5; ++k)
        p.octaveLevels[k] = levels[k];
}

// Gives a test access to the engine lock, as a swap on the message thread would hold it.
struct LockableProcessor : OctaveStretchProcessor
{
    using OctaveStretchProcessor::engineLock;
};
} // namespace

TEST (OctaveStretchProcessor, EngineSizesFollowTheSettings)
{
    struct Case
    {
        double rate;
        int block, interval, expectedBlock, expectedInterval;
    };
    // Zero means unset. With neither value given, the block is 0.12 s and the interval a quarter
    // of it: 5292 and 1323 at 44.1 kHz. An interval alone sets the block to four times itself, 300
    // -> 1200. Small requests end at 64 and 16, and an interval of 200 in a block of 100 gives way
    // to 100 / 4 = 25.
    const Case cases[] = {{44100.0, 0, 0, 5292, 1323},   {48000.0, 0, 0, 5760, 1440},
                          {44100.0, 10, 0, 64, 16},      {44100.0, 100, 200, 100, 25},
                          {44100.0, 0, 5, 64, 16},       {44100.0, 0, 300, 1200, 300},
                          {44100.0, 2000, 0, 2000, 500}, {44100.0, 2000, 400, 2000, 400}};
    for (const auto& c : cases)
    {
        const auto size = OctaveStretchProcessor::engineSizeFor (c.rate, c.block, c.interval);
        EXPECT_EQ (size.blockSamples, c.expectedBlock) << c.block << "/" << c.interval;
        EXPECT_EQ (size.intervalSamples, c.expectedInterval) << c.block << "/" << c.interval;
    }
}

TEST (OctaveStretchProcessor, UnshiftedOutputFollowsTheInputDelayedByTheLatency)
{
    for (bool split : {false, true})
    {
        OctaveStretchProcessor processor;
        processor.setSplitComputation (split);
        processor.prepare (44100.0, blockSize);
        // Splitting the computation costs one more interval of delay: 5292 + 1323 = 6615. Both lie
        // below the search limit of 8000 lags used further down.
        const int latency = split ? 6615 : 5292;
        EXPECT_EQ (processor.getLatencySamples(), latency);

        const auto input = qs::test::makeNoise (44100, 0.3f, 9);
        const auto output = render (processor, input);
        EXPECT_EQ (qs::test::delayByCrossCorrelation (input.data(), output.data(), (int)input.size(), 8000),
                   latency)
            << (split ? "split" : "whole");
        // Leaves out the start, where the output is still silent or building up; the input is cut
        // to the same length so that both averages cover equally many samples.
        const int tail = 2 * latency;
        EXPECT_NEAR (qs::test::rmsOf (output.data() + tail, (int)output.size() - tail),
                     qs::test::rmsOf (input.data(), (int)input.size() - tail), 0.03);
    }
}

TEST (OctaveStretchProcessor, OutputsLandOnTheirTransposedPitch)
{
    struct Case
    {
        float semitones;
        int octave; // index 0..4 = -2..+2 octaves
        double expectedHz;
    };
    // The expected pitch is 440 * 2^(semitones / 12 + octave - 2). For 7 semitones at index 4 the
    // exponent is 7 / 12 + 2 = 31 / 12, about 2637 Hz.
    const Case cases[] = {{12.0f, 2, 880.0},   {0.0f, 3, 880.0},
                          {0.0f, 1, 220.0},    {3.0f, 2, 523.251},
                          {-5.0f, 2, 329.628}, {7.0f, 4, 440.0 * std::pow (2.0, 31.0 / 12.0)}};
    const double rate = 44100.0;
    const auto tone = qs::test::makeSine (440.0, rate, (int)(2.5 * rate), 0.5f);
    for (const auto& c : cases)
    {
        OctaveStretchProcessor processor;
        processor.prepare (rate, blockSize);
        std::array<float, 5> levels{};
        levels[(size_t)c.octave] = 1.0f;
        setLevels (processor, levels);
        processor.setTransposeSemitones (c.semitones);
        const auto output = render (processor, tone);
        const int skip = 3 * processor.getLatencySamples();
        const double found =
            qs::test::dominantFrequency (output.data() + skip, (int)output.size() - skip, rate);
        EXPECT_LT (std::abs (qs::test::centsBetween (found, c.expectedHz)), 3.0)
            << c.semitones << " st, octave " << c.octave - 2 << ": " << found << " Hz";
        // A single level of 1 must also keep the loudness: a sine of amplitude 0.5 has an RMS of
        // about 0.354.
        EXPECT_NEAR (qs::test::rmsOf (output.data() + skip, (int)output.size() - skip), 0.5 / std::sqrt (2.0),
                     0.05)
            << c.semitones << " st, octave " << c.octave - 2;
    }
}

TEST (OctaveStretchProcessor, WithEveryLevelAtZeroOnlyTheDryRemains)
{
    for (bool delayed : {false, true})
    {
        OctaveStretchProcessor processor;
        // Levels and dry settings are stored before prepare, and the comparison starts at sample
        // 0, so they have to apply at once, without a fade-in.
        setLevels (processor, {0, 0, 0, 0, 0});
        processor.dryLevel = 0.5f;
        processor.delayDry = delayed;
        processor.prepare (44100.0, blockSize);
        const auto input = qs::test::makeNoise (3 * 5292, 0.3f, 9);
        const auto output = render (processor, input);
        const int delay = delayed ? 5292 : 0;
        for (size_t i = 0; i < output.size(); ++i)
        {
            // The first 5292 samples of the delayed case must be silent, as the delay line starts
            // out empty.
            const float expected = i >= (size_t)delay ? 0.5f * input[i - (size_t)delay] : 0.0f;
            ASSERT_FLOAT_EQ (output[i], expected) << (delayed ? "delayed " : "direct ") << i;
        }
    }
}

TEST (OctaveStretchProcessor, ALevelSwitchedOffFadesOutWithinSixMilliseconds)
{
    const double rate = 48000.0;
    OctaveStretchProcessor processor;
    processor.prepare (rate, blockSize);
    // One second holds exactly 500 periods of 96 samples, so the second render joins the first
    // without a phase jump. The first one fills the engine, whose delay is 5760 samples here, so
    // that the output is at full level when the switch comes.
    const auto tone = qs::test::makeSine (500.0, rate, (int)rate, 0.5f);
    auto before = render (processor, tone);
    processor.octaveLevels[2] = 0.0f;
    const auto after = render (processor, tone);

    // The first samples still carry the output at nearly its full level; 6 ms later it is silent.
    EXPECT_GT (qs::test::peakOf (after.data(), 48), 0.3f);
    // 0.0058 * 48000 = 278.4, so silence is demanded from sample 279 on, and it must be exact zero
    // rather than a small remainder.
    const int settled = (int)(0.0058 * rate) + 1;
    EXPECT_EQ (qs::test::peakOf (after.data() + settled, (int)after.size() - settled), 0.0f);
    // Between the two, no jump larger than the signal's own slope allows.
    float largestStep = 0.0f;
    for (int i = 1; i < settled; ++i)
        largestStep = std::max (largestStep, std::abs (after[(size_t)i] - after[(size_t)i - 1]));
    // The tone itself moves by at most 0.5 * 2 pi * 500 / 48000, about 0.033 per sample. The bound
    // leaves room for the ramp but not for a hard cut near the peak.
    EXPECT_LT (largestStep, 0.1f);
}

TEST (OctaveStretchProcessor, ChangedBlockSamplesRebuildTheEngineOnTheTimer)
{
    OctaveStretchProcessor processor;
    int rebuilt = 0;
    processor.onEngineRebuilt = [&rebuilt] { ++rebuilt; };
    processor.prepare (44100.0, blockSize);
    EXPECT_EQ (rebuilt, 0);
    processor.setBlockSamples (2048);
    // The old engine stays in place until messages are pumped, so the latency still reads 5292
    // while the request is pending. The callback belongs to this rebuild alone: prepare did not
    // raise it.
    EXPECT_TRUE (processor.isRebuildRequested());
    EXPECT_EQ (processor.getLatencySamples(), 5292);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return rebuilt > 0; }));
    EXPECT_EQ (rebuilt, 1);
    EXPECT_EQ (processor.getLatencySamples(), 2048);
    EXPECT_FALSE (processor.isRebuildRequested());

    // The same value again asks for nothing.
    processor.setBlockSamples (2048);
    EXPECT_FALSE (processor.isRebuildRequested());

    // The new engine shifts with the current transposition.
    processor.setTransposeSemitones (12.0f);
    const auto tone = qs::test::makeSine (440.0, 44100.0, 44100, 0.5f);
    const auto output = render (processor, tone);
    const double found =
        qs::test::dominantFrequency (output.data() + 8192, (int)output.size() - 8192, 44100.0);
    EXPECT_LT (std::abs (qs::test::centsBetween (found, 880.0)), 3.0) << found;
}

// While the lock is held (a swap in progress), setters on other threads must not wait for it and
// the audio block passes unchanged; the stored transposition reaches the engine with the next
// processed block.
TEST (OctaveStretchProcessor, SettersOffTheMessageThreadNeverWaitForTheLock)
{
    LockableProcessor processor;
    processor.prepare (44100.0, blockSize);
    const auto tone = qs::test::makeSine (440.0, 44100.0, 44100, 0.5f);

    // This thread keeps the lock through the calls that follow. process has to come back with the
    // block untouched and reset has to return false; if either waited for the lock, the test would
    // hang.
    processor.engineLock.enter();
    auto setter = std::async (std::launch::async, [&processor] { processor.setTransposeSemitones (12.0f); });
    const bool returned = setter.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    std::vector<float> left (tone.begin(), tone.begin() + blockSize), right = left;
    processor.process (left.data(), right.data(), blockSize);
    const bool unchanged = std::equal (left.begin(), left.end(), tone.begin());
    EXPECT_FALSE (processor.reset());
    // The lock goes before setter.wait(), or a setter stuck on it would never finish. ASSERT_TRUE
    // comes after both, because it leaves the function on failure, and the destructor of a future
    // from std::async waits for its task.
    processor.engineLock.exit();
    setter.wait();
    ASSERT_TRUE (returned) << "the setter waited for the engine lock";
    EXPECT_TRUE (unchanged);
    EXPECT_TRUE (processor.reset());

    const auto output = render (processor, tone);
    EXPECT_NEAR (qs::test::dominantFrequency (output.data() + 16384, (int)output.size() - 16384, 44100.0),
                 880.0, 3.0);
}

// Formant processing must survive the silence a stream starts with (the estimated fundamental is
// then at bin 0) and a formant base under half a bin.
TEST (OctaveStretchProcessor, FormantProcessingAfterSilenceStaysFinite)
{
    struct Case
    {
        float factor;
        bool compensate;
        float baseHz;
    };
    for (const auto& c : {Case{1.5f, false, 0.0f}, Case{1.0f, true, 0.0f}, Case{0.8f, true, 1.0f}})
    {
        OctaveStretchProcessor processor;
        processor.prepare (44100.0, blockSize);
        processor.setTransposeSemitones (5.0f);
        processor.setFormantFactor (c.factor);
        processor.setFormantCompensate (c.compensate);
        processor.setFormantBase (c.baseHz);
        // The tone starts at sample 20000 and leaves the engine about 5292 samples later, so the
        // RMS window from 40000 to 60000 lies well inside it. That check is needed as well, since
        // an output stuck at zero would also be finite.
        std::vector<float> input (20000, 0.0f);
        const auto tone = qs::test::makeSine (220.0, 44100.0, 44100, 0.3f);
        input.insert (input.end(), tone.begin(), tone.end());
        const auto output = render (processor, input);
        EXPECT_TRUE (qs::test::allFinite (output.data(), (int)output.size())) << c.factor << " " << c.baseHz;
        EXPECT_GT (qs::test::rmsOf (output.data() + 40000, 20000), 0.005) << c.factor << " " << c.baseHz;
    }
}
