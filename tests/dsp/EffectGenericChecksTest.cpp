// Checks that every registered effect must pass, whatever it does to the sound.
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/ProbeEffect.h"
#include "support/AllocationCounter.h"
#include "support/EffectTestRegistry.h"
#include "support/SignalTools.h"

#include <cmath>
#include <limits>

using namespace qs::test;

namespace
{
constexpr int maxBlock = 1024;

// Runs a stereo signal through in blocks of the given size, in place.
void run (EffectHarness& effect, std::vector<float>& left, std::vector<float>& right, int blockSize)
{
    const int total = (int)left.size();
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        effect.process (left.data() + start, right.data() + start, n);
    }
}

// Two tones, so that some of the signal passes a high-pass or a low-pass setting.
std::vector<float> makeTwoTones (int numSamples)
{
    auto out = makeSine (440.0, 48000.0, numSamples, 0.25f);
    const auto high = makeSine (4000.0, 48000.0, numSamples, 0.25f);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] += high[i];
    return out;
}

// Two tones, one block holding a NaN and infinities (or, for the reference, the same block clean),
// then a second of clean tones; returns what comes out of that last second.
std::vector<std::vector<float>> renderAroundBadBlock (const EffectFactory& make, bool poisoned)
{
    auto effect = make();
    effect->prepare (48000.0, maxBlock);
    auto left = makeTwoTones (4800), right = left;
    run (*effect, left, right, 256);

    std::vector<float> bad (256, 0.25f);
    if (poisoned)
    {
        bad[3] = std::numeric_limits<float>::quiet_NaN();
        bad[100] = std::numeric_limits<float>::infinity();
        bad[101] = -std::numeric_limits<float>::infinity();
    }
    auto badRight = bad;
    effect->process (bad.data(), badRight.data(), 256);

    left = makeTwoTones (48000);
    right = left;
    run (*effect, left, right, 256);
    return {left, right};
}

// After the bad block the second half of the clean second must be finite, bounded and within a few
// decibels of what a fresh instance gives for the same input, which must itself be above a floor:
// an effect whose state a NaN poisons for good fails even when its output guard hides the NaN as
// silence.
::testing::AssertionResult recoversFromNonFiniteInput (const EffectFactory& make)
{
    constexpr int tail = 24000;
    constexpr double floorDb = -60.0, toleranceDb = 3.0;
    const auto out = renderAroundBadBlock (make, true);
    const auto reference = renderAroundBadBlock (make, false);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        const float* x = out[ch].data() + tail;
        if (!allFinite (x, tail))
            return ::testing::AssertionFailure() << "channel " << ch << " is not finite";
        if (peakOf (x, tail) >= 16.0f)
            return ::testing::AssertionFailure() << "channel " << ch << " peaks at " << peakOf (x, tail);
        const double levelDb = toDb (rmsOf (x, tail));
        const double referenceDb = toDb (rmsOf (reference[ch].data() + tail, tail));
        if (referenceDb < floorDb)
            return ::testing::AssertionFailure()
                   << "a fresh instance gives only " << referenceDb << " dBFS RMS on channel " << ch
                   << ", too quiet to see recovery";
        if (std::abs (levelDb - referenceDb) > toleranceDb)
            return ::testing::AssertionFailure()
                   << "channel " << ch << " at " << levelDb << " dBFS RMS, a fresh instance at "
                   << referenceDb << " dBFS RMS";
    }
    return ::testing::AssertionSuccess();
}

class EffectGenericChecks : public ::testing::TestWithParam<size_t>
{
protected:
    std::unique_ptr<EffectHarness> make() { return effectRegistry()[GetParam()].make(); }
    const EffectFactory& factory() const { return effectRegistry()[GetParam()].make; }
};

// A one-pole low-pass that a NaN poisons for good; it writes zeros for non-finite output, so it
// stays finite but silent.
class StaysSilentAfterNaN : public qs::dsp::EffectBase
{
public:
    StaysSilentAfterNaN() : EffectBase ("probe") { addEnabledSwitch(); }

protected:
    void resetEffect() noexcept override { state[0] = state[1] = 0.0f; }

    void processEffect (float* left, float* right, int numSamples) noexcept override
    {
        float* channels[2] = {left, right};
        for (int c = 0; c < 2; ++c)
        {
            if (channels[c] == nullptr)
                continue;
            for (int i = 0; i < numSamples; ++i)
            {
                state[c] += 0.5f * (channels[c][i] - state[c]);
                channels[c][i] = std::isfinite (state[c]) ? state[c] : 0.0f;
            }
        }
    }

private:
    float state[2]{};
};

std::vector<size_t> registeredIndices()
{
    std::vector<size_t> indices;
    for (size_t i = 0; i < effectRegistry().size(); ++i)
        indices.push_back (i);
    return indices;
}
} // namespace

TEST_P (EffectGenericChecks, SilenceInGivesSilenceOut)
{
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        auto effect = make();
        effect->prepare (rate, maxBlock);
        std::vector<float> left ((size_t)rate, 0.0f), right ((size_t)rate, 0.0f);
        run (*effect, left, right, 512);
        EXPECT_LT (peakOf (left.data(), (int)left.size()), 1.0e-5f) << rate;
        EXPECT_LT (peakOf (right.data(), (int)right.size()), 1.0e-5f) << rate;
        EXPECT_TRUE (allFinite (left.data(), (int)left.size()) &&
                     allFinite (right.data(), (int)right.size()));
    }
}

TEST_P (EffectGenericChecks, NaNInThenCleanAudioRecovers)
{
    EXPECT_TRUE (recoversFromNonFiniteInput (factory()));
}

TEST (EffectGenericCheck, NaNRecoveryFailsAnEffectThatStaysSilentAfterNaN)
{
    const auto layout = [] { return ProbeEffect::makeLayout(); };
    EXPECT_FALSE (recoversFromNonFiniteInput (boundEffect<StaysSilentAfterNaN> (layout, "probe")));
    EXPECT_TRUE (recoversFromNonFiniteInput (
        boundEffect<ProbeEffect> ([] { return ProbeEffect::makeLayout ("probe", 1); }, "probe")))
        << "the same low-pass with the base's guard recovers";
}

TEST_P (EffectGenericChecks, RunsAtEveryRateAndBlockSize)
{
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        for (int blockSize : {1, 2, 7, 64, 100, 128, 441, 512, 1000, 1024})
        {
            auto effect = make();
            effect->prepare (rate, maxBlock);
            const int length = std::max (4096, (int)(rate * 0.05));
            auto left = makeSine (1000.0, rate, length), right = makeSine (300.0, rate, length);
            run (*effect, left, right, blockSize);
            ASSERT_TRUE (allFinite (left.data(), length)) << rate << " Hz, block " << blockSize;
            ASSERT_TRUE (allFinite (right.data(), length)) << rate << " Hz, block " << blockSize;

            auto mono = makeSine (1000.0, rate, length);
            for (int start = 0; start < length; start += blockSize)
                effect->process (mono.data() + start, nullptr, std::min (blockSize, length - start));
            ASSERT_TRUE (allFinite (mono.data(), length)) << "mono " << rate << " Hz, block " << blockSize;
        }
    }
}

TEST_P (EffectGenericChecks, NoDenormalsAfterTheSignalDiesAway)
{
    auto effect = make();
    effect->prepare (48000.0, maxBlock);
    std::vector<float> left (96000, 0.0f), right (96000, 0.0f);
    left[0] = right[0] = 1.0f;
    for (int i = 1; i < 4800; ++i)
        left[(size_t)i] = right[(size_t)i] = left[(size_t)i - 1] * 0.999f;
    run (*effect, left, right, 512);
    EXPECT_EQ (countSubnormals (left.data(), 96000), 0);
    EXPECT_EQ (countSubnormals (right.data(), 96000), 0);
}

TEST_P (EffectGenericChecks, NoAllocationAfterPrepare)
{
    auto effect = make();
    effect->prepare (48000.0, maxBlock);
    auto left = makeSine (440.0, 48000.0, 48000, 0.5f), right = left;
    auto mono = left;

    AllocationCounter counter;
    int start = 0;
    for (int blockSize : {32, 100, 128, 512, 1024, 1, 7})
    {
        for (int k = 0; k < 8 && start + blockSize <= 48000; ++k, start += blockSize)
        {
            effect->process (left.data() + start, right.data() + start, blockSize);
            effect->process (mono.data() + start, nullptr, blockSize);
        }
    }
    EXPECT_EQ (counter.count(), 0u);
}

// The chain's reset prepares every effect again at the same rate and size, possibly on the audio
// thread.
TEST_P (EffectGenericChecks, PreparingAgainAtTheSameRateAndSizeAllocatesNothing)
{
    auto effect = make();
    effect->prepare (48000.0, maxBlock);
    auto left = makeSine (440.0, 48000.0, 4096, 0.5f), right = left;
    effect->process (left.data(), right.data(), 1024);

    AllocationCounter counter;
    effect->prepare (48000.0, maxBlock);
    effect->process (left.data() + 1024, right.data() + 1024, 1024);
    EXPECT_EQ (counter.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P (Registered, EffectGenericChecks, ::testing::ValuesIn (registeredIndices()),
                          [] (const ::testing::TestParamInfo<size_t>& param)
                          { return effectRegistry()[param.param].name; });
