/*
 * Runs a NoiseGate on sines and silence and checks the samples, the meters and the learning state
 * of the denoiser inside it. A gate is configured through parameterChanged and then prepared;
 * where a test needs a noise profile, learning is started after that and advances with the samples
 * that are processed. Output replaces the input in the same buffers, so the tests measure the
 * signal where they generated it.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/NoiseGate.h"
#include "support/SignalTools.h"

using qs::dsp::NoiseGate;

namespace
{
// Feeds both channels in blocks and in place; r must be at least as long as l, whose length drives
// the loop. The last block holds the rest: 49024 samples run as 95 blocks of 512 and one of 384.
void run (NoiseGate& gate, std::vector<float>& l, std::vector<float>& r, int block = 512)
{
    for (size_t start = 0; start < l.size(); start += (size_t)block)
        gate.processStereo (l.data() + start, r.data() + start,
                            (int)std::min ((size_t)block, l.size() - start));
}
} // namespace

TEST (NoiseGate, LearnsForOneSecondWithSilentOutputEvenWhenOff)
{
    for (bool on : {true, false})
    {
        NoiseGate gate;
        gate.parameterChanged ("denoiseEnabled", on ? 1.0f : 0.0f);
        gate.prepare (48000.0, 1024);
        gate.getDenoiser().startLearning();
        auto l = qs::test::makeSine (440.0, 48000.0, 48000 + 1024, 0.2f);
        auto r = l;
        run (gate, l, r);
        // One second is exactly 48000 samples, and it ends inside the block that starts at 47616.
        // The check after it begins 512 samples later, beyond that block.
        EXPECT_EQ (qs::test::peakOf (l.data(), 48000), 0.0f) << on;
        EXPECT_FALSE (gate.getDenoiser().isLearning());
        // After the learn an enabled gate passes the learned signal again; an off gate passes it untouched.
        EXPECT_GT (qs::test::peakOf (l.data() + 48000 + 512, 512), 0.0f);
    }
}

TEST (NoiseGate, MetersTheIncomingNoiseWhileItLearnsEvenWhenOff)
{
    for (bool on : {true, false})
    {
        NoiseGate gate;
        gate.meteringEnabled.store (true);
        gate.parameterChanged ("denoiseEnabled", on ? 1.0f : 0.0f);
        gate.prepare (48000.0, 1024);
        gate.getDenoiser().startLearning();
        auto l = qs::test::makeSine (440.0, 48000.0, 1024, 0.2f);
        // The right channel is louder, so a reading of 0.3 shows that the meter takes the larger
        // of the two.
        auto r = qs::test::makeSine (440.0, 48000.0, 1024, 0.3f);
        gate.processStereo (l.data(), r.data(), 1024);
        EXPECT_NEAR (gate.inputPeak, 0.3f, 1e-3f) << on;
        EXPECT_EQ (gate.outputPeak, 0.0f) << on;
        // Peaks are never negative, so a sum of zero means that both channels are silent.
        EXPECT_EQ (qs::test::peakOf (l.data(), 1024) + qs::test::peakOf (r.data(), 1024), 0.0f) << on;
    }
}

TEST (NoiseGate, EqualBandGainsPassTheInput)
{
    NoiseGate gate;
    gate.parameterChanged ("denoiseEnabled", 1.0f);
    gate.parameterChanged ("denoiseFilterBandThreshold", 0.0f);
    gate.prepare (48000.0, 1024);
    gate.getDenoiser().startLearning();
    // Exactly one second of silence, so the learning is finished when run returns and the sines
    // below meet a gate in normal operation.
    std::vector<float> sl (48000, 0.0f), sr (48000, 0.0f);
    run (gate, sl, sr);

    auto l = qs::test::makeSine (250.0, 48000.0, 24000, 0.3f);
    auto r = qs::test::makeSine (4000.0, 48000.0, 24000, 0.3f);
    const auto inL = l, inR = r;
    run (gate, l, r);
    // The first quarter of a second is left out, because the gains need time to open.
    for (int i = 12000; i < 24000; ++i)
    {
        ASSERT_NEAR (l[(size_t)i], inL[(size_t)i], 1e-6f);
        ASSERT_NEAR (r[(size_t)i], inR[(size_t)i], 1e-6f);
    }
}

TEST (NoiseGate, GainsOpenFromClosedAfterPrepare)
{
    NoiseGate gate;
    gate.parameterChanged ("denoiseEnabled", 1.0f);
    gate.parameterChanged ("denoiseAttack", 10.0f);
    gate.prepare (48000.0, 1024);
    auto l = qs::test::makeSine (1000.0, 48000.0, 9600, 0.5f);
    auto r = l;
    run (gate, l, r);
    // 48 samples are 1 ms and hold a full period of the sine, so an open gate would already show a
    // peak of 0.5. After 100 ms nearly the full level must be back.
    EXPECT_LT (qs::test::peakOf (l.data(), 48), 0.1f);
    EXPECT_GT (qs::test::peakOf (l.data() + 4800, 4800), 0.45f);
}

TEST (NoiseGate, MonoRunsOnItsChannel)
{
    NoiseGate gate;
    gate.parameterChanged ("denoiseEnabled", 1.0f);
    gate.prepare (44100.0, 1024);
    // About -74 dBFS. The limit below is a tenth of that amplitude, so at least 20 dB of reduction
    // is required. 8820 samples divide evenly into 20 blocks of 441.
    auto x = qs::test::makeSine (1000.0, 44100.0, 8820, 0.0002f);
    for (size_t start = 0; start < x.size(); start += 441)
        gate.processMono (x.data() + start, 441);
    // Far below the default floors: strongly expanded.
    EXPECT_LT (qs::test::peakOf (x.data() + 4410, 4410), 0.00002f);
}
