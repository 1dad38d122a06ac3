#include <gtest/gtest.h>

#include "dsp/modulation_space/PartitionedConvolution.h"
#include "support/AllocationCounter.h"
#include "support/SignalTools.h"

#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <random>

using qs::dsp::PartitionedConvolution;
using qs::dsp::SwitchedConvolution;

namespace
{
using Stereo = std::pair<std::vector<float>, std::vector<float>>;

juce::AudioBuffer<float> roomLikeResponse (int channels, int length, unsigned seed)
{
    juce::AudioBuffer<float> ir (channels, length);
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 0.3f);
    for (int c = 0; c < channels; ++c)
    {
        for (int i = 0; i < length; ++i)
            ir.setSample (c, i, noise (rng) * std::exp (-5.0f * (float)i / (float)length));
        ir.setSample (c, 3 + c, 1.0f);
    }
    return ir;
}

// The response after a stretch below -80 dB (quiet noise, then zeros), the right channel starting
// later than the left, so the trim has to take the earlier start of the two.
juce::AudioBuffer<float> withLeadingSilence (const juce::AudioBuffer<float>& ir, int lead)
{
    constexpr int stagger = 37;
    juce::AudioBuffer<float> padded (ir.getNumChannels(), lead + stagger + ir.getNumSamples());
    padded.clear();
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> quiet (-9e-5f, 9e-5f);
    for (int c = 0; c < ir.getNumChannels(); ++c)
    {
        for (int i = 0; i < lead / 2; ++i)
            padded.setSample (c, i, quiet (rng));
        padded.copyFrom (c, lead + stagger * c, ir, c, 0, ir.getNumSamples());
    }
    return padded;
}

Stereo noiseInput (int length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    Stereo input{std::vector<float> ((size_t)length), std::vector<float> ((size_t)length)};
    for (int i = 0; i < length; ++i)
    {
        input.first[(size_t)i] = dist (rng);
        input.second[(size_t)i] = i % 1500 == 0 ? 0.9f : 0.2f * dist (rng);
    }
    return input;
}

// Calls of the given sizes in turn, repeated until the input is used up.
template <typename Process>
Stereo renderInCalls (Stereo signal, const std::vector<int>& sizes, Process&& process)
{
    size_t next = 0;
    for (size_t start = 0; start < signal.first.size(); ++next)
    {
        const int n = (int)std::min<size_t> ((size_t)sizes[next % sizes.size()], signal.first.size() - start);
        process (signal.first.data() + start, signal.second.data() + start, n);
        start += (size_t)n;
    }
    return signal;
}

// The convolution the loader ran before: a head of 256 samples, prepared for calls of at most 256.
Stereo renderWithJuce (const juce::AudioBuffer<float>& ir, double irRate, double rate, int block,
                       const Stereo& input)
{
    juce::dsp::ConvolutionMessageQueue queue (1000);
    juce::dsp::Convolution convolution (juce::dsp::Convolution::NonUniform{256}, queue);
    auto copy = ir;
    convolution.loadImpulseResponse (std::move (copy), irRate, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::yes,
                                     juce::dsp::Convolution::Normalise::yes);
    convolution.prepare ({rate, (juce::uint32)std::min (block, 256), 2});
    return renderInCalls (input, {block},
                          [&] (float* l, float* r, int n)
                          {
                              float* channels[] = {l, r};
                              juce::dsp::AudioBlock<float> whole (channels, 2, (size_t)n);
                              for (int start = 0; start < n; start += 256)
                              {
                                  auto piece =
                                      whole.getSubBlock ((size_t)start, (size_t)std::min (256, n - start));
                                  convolution.process (juce::dsp::ProcessContextReplacing<float> (piece));
                              }
                          });
}

float largestDifference (const Stereo& a, const Stereo& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.first.size(); ++i)
        worst = std::max ({worst, std::abs (a.first[i] - b.first[i]), std::abs (a.second[i] - b.second[i])});
    return worst;
}
} // namespace

// Long enough for every partition size, with a file rate that is resampled and one that is not,
// a mono response feeding both channels, and leading silence for the trim.
TEST (PartitionedConvolution, MatchesTheConvolutionItReplacesAtEveryBlockSize)
{
    struct Case
    {
        int channels, length;
        double irRate, rate;
        int leadingSilence;
    };
    const Case cases[]{{2, 60000, 48000.0, 48000.0, 0},
                       {1, 20000, 44100.0, 48000.0, 0},
                       {2, 700, 48000.0, 44100.0, 0},
                       {2, 20000, 48000.0, 48000.0, 3000},
                       {1, 5000, 44100.0, 48000.0, 777}};
    const auto input = noiseInput (90000, 5);
    for (const auto& c : cases)
    {
        auto ir = roomLikeResponse (c.channels, c.length, 11);
        if (c.leadingSilence > 0)
            ir = withLeadingSilence (ir, c.leadingSilence);
        for (int block : {1, 64, 100, 256, 512, 2048})
        {
            SwitchedConvolution ours;
            auto copy = ir;
            ours.loadImpulseResponse (std::move (copy), c.irRate);
            ours.prepare (c.rate, block);
            const auto got =
                renderInCalls (input, {block}, [&] (float* l, float* r, int n) { ours.process (l, r, n); });
            const auto expected = renderWithJuce (ir, c.irRate, c.rate, block, input);
            EXPECT_LT (largestDifference (got, expected), 1e-5f)
                << c.length << " " << c.leadingSilence << " " << block;
        }
    }
}

TEST (PartitionedConvolution, TheOutputIsTheSameHoweverTheSignalIsCutIntoCalls)
{
    PartitionedConvolution convolution (roomLikeResponse (2, 40000, 3));
    const auto input = noiseInput (50000, 9);
    const auto render = [&] (const std::vector<int>& sizes)
    {
        convolution.reset();
        return renderInCalls (input, sizes,
                              [&] (float* l, float* r, int n) { convolution.process (l, r, n); });
    };
    const auto reference = render ({64});
    for (const auto& sizes : std::vector<std::vector<int>>{{1}, {512}, {7, 300, 64, 1, 1000}, {8191, 3}})
    {
        const auto got = render (sizes);
        EXPECT_EQ (got.first, reference.first) << sizes.size();
        EXPECT_EQ (got.second, reference.second) << sizes.size();
    }
}

// A reset costs only the history and the output to come; what follows it is still exactly what a
// new engine gives for the same input, with every partition size in use and the reset falling
// anywhere on the grid.
TEST (PartitionedConvolution, AfterAResetTheOutputIsExactlyThatOfANewEngine)
{
    const auto response = roomLikeResponse (2, 45000, 21);
    const auto before = noiseInput (37013, 4), after = noiseInput (60000, 8);
    PartitionedConvolution fresh (response);
    const auto expected =
        renderInCalls (after, {64}, [&] (float* l, float* r, int n) { fresh.process (l, r, n); });
    for (const auto& sizes : std::vector<std::vector<int>>{{1}, {64}, {100}, {512, 37}, {8191}})
    {
        PartitionedConvolution used (response);
        renderInCalls (before, sizes, [&] (float* l, float* r, int n) { used.process (l, r, n); });
        used.reset();
        const auto got =
            renderInCalls (after, sizes, [&] (float* l, float* r, int n) { used.process (l, r, n); });
        EXPECT_EQ (got.first, expected.first) << sizes.front();
        EXPECT_EQ (got.second, expected.second) << sizes.front();
    }
}

// A response forgotten and stopped, then a new one: nothing of the one stopped is heard, and the
// new one fades in from silence, in the very next call.
TEST (PartitionedConvolution, AClearThenALoadClearsTheHistoryBeforeTheFade)
{
    constexpr double rate = 1000.0;
    SwitchedConvolution convolution;
    convolution.loadImpulseResponse (roomLikeResponse (2, 3000, 5), rate);
    convolution.prepare (rate, 64);
    std::vector<float> l (64, 0.5f), r (64, 0.5f);
    for (int call = 0; call < 20; ++call)
        convolution.process (l.data(), r.data(), 64);

    convolution.forgetImpulseResponse();
    convolution.stopRunning();
    juce::AudioBuffer<float> unit (1, 1);
    unit.setSample (0, 0, 1.0f);
    convolution.loadImpulseResponse (std::move (unit), rate);
    for (int call = 0; call < 3; ++call)
    {
        std::fill (l.begin(), l.end(), 0.0f);
        std::fill (r.begin(), r.end(), 0.0f);
        convolution.process (l.data(), r.data(), 64);
        EXPECT_EQ (*std::max_element (l.begin(), l.end()), 0.0f) << call; // no tail of the first
        EXPECT_EQ (*std::min_element (r.begin(), r.end()), 0.0f) << call;
    }
    EXPECT_EQ (convolution.getCurrentIrSize(), 1);
}

// A response handed over while running takes over at the next call with a linear crossfade of
// 50 ms; the audio thread allocates nothing for it, nor for the calls and the reset around it.
TEST (PartitionedConvolution, ANewResponseIsCrossfadedInAtTheNextCallWithoutAllocating)
{
    constexpr double rate = 1000.0; // a fade of 50 steps
    juce::AudioBuffer<float> unit (1, 1);
    unit.setSample (0, 0, 1.0f);
    SwitchedConvolution convolution;
    convolution.loadImpulseResponse (std::move (unit), rate);
    convolution.prepare (rate, 32);
    std::vector<float> l (32, 1.0f), r (32, 1.0f);
    convolution.process (l.data(), r.data(), 32);
    EXPECT_FLOAT_EQ (r[10], 0.125f); // normalised
    EXPECT_EQ (convolution.getCurrentIrSize(), 1);

    // Left 0.5, right -0.5, then silence that the trim takes away.
    juce::AudioBuffer<float> opposite (2, 4);
    opposite.clear();
    opposite.setSample (0, 0, 0.5f);
    opposite.setSample (1, 0, -0.5f);
    convolution.loadImpulseResponse (std::move (opposite), rate);
    EXPECT_EQ (convolution.getCurrentIrSize(), 1);

    std::vector<float> right;
    right.reserve (96);
    {
        const qs::test::AllocationCounter allocations;
        for (int call = 0; call < 3; ++call)
        {
            std::fill (l.begin(), l.end(), 1.0f);
            std::fill (r.begin(), r.end(), 1.0f);
            convolution.process (l.data(), r.data(), 32);
            right.insert (right.end(), r.begin(), r.end());
        }
        convolution.reset();
        std::fill (l.begin(), l.end(), 1.0f);
        convolution.process (l.data(), r.data(), 32);
        EXPECT_EQ (allocations.count(), 0u);
    }
    EXPECT_EQ (convolution.getCurrentIrSize(), 1);
    for (int i : {0, 10, 25, 48, 49, 70})
    {
        const float old = std::max (0.0f, 1.0f - (float)(i + 1) / 50.0f);
        EXPECT_NEAR (right[(size_t)i], 0.125f * old - 0.125f * (1.0f - old), 1e-6f) << i;
    }
    EXPECT_FLOAT_EQ (l[5], 0.125f);
}

// Without a response the output is silence, and a response taken when none ran (the first, or the
// first after a clear) fades in from silence, never from the plain input or the one cleared.
TEST (PartitionedConvolution, AResponseAfterNoneFadesInFromSilence)
{
    constexpr double rate = 1000.0; // a fade of 50 steps
    const auto unit = []
    {
        juce::AudioBuffer<float> one (1, 1);
        one.setSample (0, 0, 1.0f);
        return one;
    };
    struct Case
    {
        const char* what;
        std::function<void (SwitchedConvolution&)> before; // then prepared, run and given the unit
    };
    const Case cases[]{
        {"the first", [] (SwitchedConvolution&) {}},
        {"after a clear", [] (SwitchedConvolution& convolution)
         { convolution.loadImpulseResponse (roomLikeResponse (2, 3000, 5), rate); }},
    };
    for (const auto& c : cases)
    {
        SwitchedConvolution convolution;
        c.before (convolution);
        convolution.prepare (rate, 32);
        std::vector<float> l (32, 0.5f), r (32, 0.5f);
        for (int call = 0; call < 10; ++call)
            convolution.process (l.data(), r.data(), 32);
        convolution.forgetImpulseResponse();
        convolution.stopRunning();
        std::fill (l.begin(), l.end(), 0.5f);
        std::fill (r.begin(), r.end(), 0.5f);
        convolution.process (l.data(), r.data(), 32);
        EXPECT_EQ (qs::test::peakOf (l.data(), 32), 0.0f) << c.what;
        EXPECT_EQ (qs::test::peakOf (r.data(), 32), 0.0f) << c.what;

        convolution.loadImpulseResponse (unit(), rate);
        std::vector<float> left;
        for (int call = 0; call < 3; ++call)
        {
            std::fill (l.begin(), l.end(), 0.5f);
            std::fill (r.begin(), r.end(), 0.5f);
            convolution.process (l.data(), r.data(), 32);
            left.insert (left.end(), l.begin(), l.end());
        }
        for (int i : {0, 10, 25, 48, 49, 70})
        {
            const float old = std::max (0.0f, 1.0f - (float)(i + 1) / 50.0f);
            EXPECT_NEAR (left[(size_t)i], 0.5f * 0.125f * (1.0f - old), 1e-6f) << c.what << " " << i;
        }
    }
}
