/*
 * Checks windowed analysis and resynthesis: the window pair, the sizes and latencies, the delay of
 * an unchanged signal and analysis of an older block. `makeStft` configures, sets the interval and
 * then resets. After that a caller writes input at the write position, advances it, analyses a
 * channel into its spectrum, resynthesises it, and reads and advances the output.
 */
#include <gtest/gtest.h>

#include "dsp/pitch/StretchStft.h"

#include "support/SignalTools.h"

using qs::dsp::pitchshift::StretchStft;

namespace
{
StretchStft makeStft (size_t block, size_t interval, size_t channels = 1)
{
    StretchStft stft;
    stft.configure (channels, channels, block, interval + 1);
    stft.setInterval (interval);
    stft.reset (0.1f);
    return stft;
}
} // namespace

TEST (StretchStft, WindowProductsSumToOneAtEveryPhase)
{
    const std::pair<size_t, size_t> sizes[] = {{5292, 1323}, {5760, 1440}, {64, 16},  {100, 25},
                                               {1001, 250},  {256, 128},   {300, 300}};
    for (auto [block, interval] : sizes)
    {
        const auto stft = makeStft (block, interval);
        const auto& analysis = stft.getAnalysisWindow();
        const auto& synthesis = stft.getSynthesisWindow();
        // Overlapping blocks meet an output sample at window positions p, p + interval and so on,
        // so these products must add up to 1 for the level to be kept. With 5292/1323 each phase
        // has four terms; with 1001/250 phase 0 has five and the others four; with 300/300 there
        // is one.
        for (size_t p = 0; p < interval && p < block; ++p)
        {
            double sum = 0.0;
            for (size_t j = p; j < block; j += interval)
                sum += (double)analysis[j] * synthesis[j];
            ASSERT_NEAR (sum, 1.0, 1e-5) << block << "/" << interval << " phase " << p;
        }
        EXPECT_GE (stft.getFftSamples(), block);
        EXPECT_EQ (stft.getAnalysisOffset(), stft.getSynthesisOffset());
    }
}

TEST (StretchStft, SizesAndFlatWindowAtOverlapOne)
{
    const auto stft = makeStft (5292, 1323);
    EXPECT_EQ (stft.getFftSamples(), 6144u);
    EXPECT_EQ (stft.getBins(), 3072u);
    EXPECT_EQ (stft.getAnalysisLatency() + stft.getSynthesisLatency(), 5292u);

    // Blocks of 301 every 301 samples do not overlap, so nothing could make up for a tapered
    // window. The offset is half the block, rounded down.
    const auto flat = makeStft (301, 301);
    for (float w : flat.getSynthesisWindow())
        ASSERT_FLOAT_EQ (w, 1.0f);
    EXPECT_EQ (flat.getAnalysisOffset(), 150u);
}

// Every interval the newest block is analysed and the unchanged spectrum resynthesised: once the
// first block has faded in, the output is the input delayed by exactly the block length.
TEST (StretchStft, UnchangedSpectraReproduceTheInputDelayedByTheBlock)
{
    const std::pair<size_t, size_t> sizes[] = {{1024, 256}, {1000, 250}, {512, 512}, {770, 110}};
    for (auto [block, interval] : sizes)
    {
        auto stft = makeStft (block, interval);
        EXPECT_EQ (stft.readOutputSample (0), 0.0f);

        const int total = (int)(6 * block);
        const auto input = qs::test::makeNoise (total, 0.5f, 5);
        std::vector<float> output ((size_t)total);

        for (int i = 0; i < total; ++i)
        {
            // The block is analysed before sample i is stored, so it covers i - block to i - 1,
            // and its oldest sample is read out at i. Storing the sample first would shorten the
            // delay by one.
            if (i % (int)interval == 0)
            {
                stft.analyseChannel (0, 0);
                stft.synthesiseChannel (0);
            }
            output[(size_t)i] = stft.readOutputSample (0);
            stft.advanceOutput (1);
            stft.inputChannel (0)[stft.getInputWritePosition()] = input[(size_t)i];
            stft.advanceInputWritePosition (1);
        }
        double maxError = 0.0;
        for (int i = (int)(2 * block); i < total; ++i)
            maxError = std::max (maxError, (double)std::abs (output[(size_t)i] - input[(size_t)i - block]));
        EXPECT_LT (maxError, 1e-4) << block << "/" << interval;
    }
}

TEST (StretchStft, AnalysisOneIntervalBackReadsTheOlderBlock)
{
    const size_t block = 256, interval = 64;
    auto stft = makeStft (block, interval);
    // A ramp, so every block differs.
    for (size_t i = 0; i < block + interval; ++i)
        stft.inputChannel (0)[(stft.getInputWritePosition() + i) % stft.getInputLength()] = (float)i;
    stft.advanceInputWritePosition (block + interval);
    // The ring now holds the values 0 to 319. Going back 64 samples reads 0 to 255, where the
    // newest block would be 64 to 319.
    stft.analyseChannel (0, interval);
    std::vector<std::complex<float>> older (stft.spectrum (0), stft.spectrum (0) + stft.getBins());

    // The same older block again, now as the newest one.
    auto reference = makeStft (block, interval);
    for (size_t i = 0; i < block; ++i)
        reference.inputChannel (0)[(reference.getInputWritePosition() + i) % reference.getInputLength()] =
            (float)i;
    reference.advanceInputWritePosition (block);
    reference.analyseChannel (0, 0);
    // The tolerance grows with the bin, since the bins of a ramp differ widely in size.
    for (size_t k = 0; k < stft.getBins(); ++k)
        ASSERT_LT (std::abs (older[k] - reference.spectrum (0)[k]), 1e-3f * (1.0f + std::abs (older[k])))
            << k;
}
