/*
 * Checks the reverb alone and as part of the spill-over rig. The first tests build separate
 * reverbs that differ in one parameter, render the same input through them and compare the mix law
 * or the decay time. The others drive snapshot switches: a fade-out brings the input to silence,
 * the manager switches, and the old voice then rings on into the tail bus. They look at the level
 * of that bus, at the clearing after an infinite sample and at the weight of the tail along the
 * fade-in.
 */
#include <gtest/gtest.h>

#include "dsp/modulation_space/SpilloverRig.h"
#include "support/ScopedControlSmoothing.h"
#include "support/SignalTools.h"

using qs::dsp::SpilloverEffect;
using qs::test::SpilloverRig;

namespace
{
constexpr double rate = 48000.0;

class ReverbTest : public ::testing::Test
{
protected:
    qs::test::ScopedControlSmoothing noSmoothing{0.0f};

    // Sets the parameters before prepare(), so the reverb is prepared with them in place. The
    // caller owns the harness and with it the effect.
    static std::unique_ptr<qs::test::BoundEffectHarness<qs::dsp::Reverb>> makeReverb (float mix,
                                                                                      float roomSize = 0.5f)
    {
        auto rig = std::make_unique<qs::test::BoundEffectHarness<qs::dsp::Reverb>> (qs::test::productLayout,
                                                                                    "reverb");
        rig->holder.setValue ("reverbMix", mix);
        rig->holder.setValue ("reverbRoomSize", roomSize);
        rig->holder.setValue ("reverbDamping", 0.3f);
        rig->effect->prepare (rate, 1024);
        return rig;
    }

    static void render (qs::dsp::Reverb& reverb, std::vector<float>& left, std::vector<float>& right)
    {
        for (int start = 0; start < (int)left.size(); start += 1024)
        {
            // The last block may be shorter, so any length can be rendered without passing more
            // than the 1024 samples given to prepare().
            const int n = std::min (1024, (int)left.size() - start);
            reverb.processStereo (left.data() + start, right.data() + start, n);
        }
    }

    // Reverberation time from the backward-integrated energy of an impulse response, fitted
    // between -5 and -25 dB and extrapolated to 60 dB.
    static double rt60 (const std::vector<float>& response)
    {
        // energy[i] is the sum of squares from sample i to the end; the extra zero element lets
        // the sum start at the last sample.
        std::vector<double> energy (response.size() + 1, 0.0);
        for (size_t i = response.size(); i-- > 0;)
            energy[i] = energy[i + 1] + (double)response[i] * response[i];
        const auto timeAt = [&] (double db)
        {
            for (size_t i = 0; i < response.size(); ++i)
                if (10.0 * std::log10 (energy[i] / energy[0]) <= db)
                    return (double)i / rate;
            // A level that is never reached counts as the end of the response. A silent response
            // gives the end for both levels, so its time is 0.
            return (double)response.size() / rate;
        };
        // The 20 dB between the two levels are a third of 60 dB: -5 dB at 0.1 s and -25 dB at 0.6
        // s give 1.5 s.
        return (timeAt (-25.0) - timeAt (-5.0)) * 3.0;
    }
};
} // namespace

TEST_F (ReverbTest, MixIsEqualPowerAroundTheSameWetSignal)
{
    // Mix 0.3 is dry 0.837 and wet 0.548 of what a fully wet reverb gives.
    auto wetOnly = makeReverb (1.0f);
    auto mixed = makeReverb (0.3f);
    auto dryOnly = makeReverb (0.0f);
    auto input = qs::test::makeSine (300.0, rate, 4096);
    for (int i = 0; i < 4096; ++i)
        input[(size_t)i] *= (float)(i % 977) / 977.0f;
    // The input ends at sample 4096, so the wet signal from 8192 on is tail alone.
    input.resize (24576, 0.0f);

    auto wetL = input, wetR = input, mixL = input, mixR = input, dryL = input, dryR = input;
    render (*wetOnly->effect, wetL, wetR);
    render (*mixed->effect, mixL, mixR);
    render (*dryOnly->effect, dryL, dryR);
    EXPECT_GT (qs::test::peakOf (wetL.data() + 8192, 8192), 0.01f); // the tail goes on after the input
    for (size_t i = 0; i < input.size(); ++i)
    {
        // The gains are sqrt(0.7) and sqrt(0.3), whose squares add up to 1. Comparing sample by
        // sample works because the reverbs differ only in the mix.
        ASSERT_NEAR (mixL[i], 0.83666f * input[i] + 0.54772f * wetL[i], 1e-5f) << i;
        ASSERT_NEAR (mixR[i], 0.83666f * input[i] + 0.54772f * wetR[i], 1e-5f) << i;
    }
    // Exact equality: at mix 0 the dry signal passes unchanged.
    EXPECT_EQ (dryL, input);
}

TEST_F (ReverbTest, TheTailLastsLongerInLargerRooms)
{
    double previous = 0.0;
    for (float roomSize : {0.2f, 0.5f, 0.8f, 0.95f})
    {
        auto reverb = makeReverb (1.0f, roomSize);
        std::vector<float> left ((size_t)rate * 6, 0.0f), right = left;
        left[0] = right[0] = 1.0f;
        render (*reverb->effect, left, right);
        const double seconds = rt60 (left);
        // Every step up in size has to lengthen the tail by more than a fifth; the first size only
        // has to give more than 0.
        EXPECT_GT (seconds, previous * 1.2) << roomSize;
        previous = seconds;
    }
    EXPECT_GT (previous, 1.5);
}

TEST_F (ReverbTest, MonoTailsReachBothBusChannelsAtFullLevel)
{
    qs::test::SpilloverRig rig;
    rig.set ("reverbEnabled", 1.0f);
    rig.set ("reverbMix", 1.0f);
    rig.prepare();
    for (int block = 0; block < 20; ++block)
    {
        auto left = rig.noise (512, 0.5f), right = left;
        rig.block (left, right, nullptr, true);
    }
    // The ramp has to come down before the switch, which leaves voice 0 ringing with what it was
    // fed in the 20 blocks.
    rig.fadeOut (0.0f);
    rig.manager.switchSnapshot (0, 1);
    ASSERT_TRUE (rig.reverb.isVoiceRinging (0));

    auto left = rig.noise (512, 0.0f), right = left;
    const auto [busLeft, busRight] = rig.block (left, right, nullptr, true);
    const float* tail = rig.reverb.getTailBuffer (0);
    EXPECT_GT (SpilloverRig::peak (busLeft), 0.01f);
    EXPECT_EQ (busLeft, busRight);
    std::vector<float> single (512, 0.0f);
    // A bus with one channel gets the tail at the same level as each channel of a stereo bus. The
    // samples still match the tail buffer after this second call for the same block.
    rig.reverb.processTails (single.data(), nullptr, 512);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (busLeft[(size_t)i], tail[i]) << i;
        ASSERT_EQ (single[(size_t)i], tail[i]) << i;
    }
}

TEST_F (ReverbTest, AnInfiniteInputSampleClearsEveryVoice)
{
    qs::test::SpilloverRig rig;
    rig.set ("reverbEnabled", 1.0f);
    rig.prepare();
    // Sound before and after the switch leaves voice 0 ringing while the voice of snapshot 1 is in
    // use, so both have something to clear.
    rig.play (0.5f, 9600);
    rig.transition (0, 1);
    rig.play (0.5f, 9600);
    ASSERT_TRUE (rig.reverb.isVoiceRinging (0));

    auto left = rig.noise (512, 0.5f), right = rig.noise (512, 0.5f);
    left[200] = std::numeric_limits<float>::infinity();
    rig.block (left, right);
    EXPECT_TRUE (qs::test::allFinite (left.data(), 512) && qs::test::allFinite (right.data(), 512));
    EXPECT_EQ (left[200], 0.0f);
    for (int voice = 0; voice < 7; ++voice)
        EXPECT_FALSE (rig.reverb.isVoiceRinging (voice)) << voice;

    // Exact zeros over two blocks of silence show that no voice kept any sound.
    const auto after = rig.play (0.0f, 1024);
    EXPECT_EQ (after.main, 0.0f);
    EXPECT_EQ (after.tail, 0.0f);
}

TEST_F (ReverbTest, SwitchedOffWhileItsResumedVoiceFadesBackInTheTailGoesOnAlongTheRamp)
{
    qs::test::SpilloverRig rig;
    rig.set ("reverbEnabled", 1.0f);
    rig.set ("reverbRoomSize", 0.9f);
    rig.prepare();
    rig.play (0.5f, 9600);
    rig.transition (0, 1);
    rig.set ("reverbEnabled", 0.0f);
    rig.play (0.0f, 512); // faded out: B's voice is not processing

    rig.fadeOut (0.0f);
    // Going back to snapshot 0 while its voice still rings takes that voice up again instead of
    // starting from silence.
    rig.manager.switchSnapshot (1, 0);
    EXPECT_EQ (rig.reverb.getSpilloverState(), SpilloverEffect::resumed);
    EXPECT_FALSE (rig.reverb.isVoiceRinging (1)); // switched off at the switch: not kept

    rig.wait (0.0f, 256);
    const float waiting = SpilloverRig::peak (rig.lastTail);
    EXPECT_GT (waiting, 0.005f); // A's tail, weight 1 - 0
    rig.fadeIn (0.0f);
    // Refers to the rig's own member, so another wait() or fadeIn() before the checks below would
    // change what they see.
    const auto& fading = rig.lastTail;
    const float early = qs::test::peakOf (fading.data(), 64);
    // With a weight of 1 minus the ramp, the first 64 samples go from 1 down to about 0.62. At
    // sample 192 the ramp is sin(0.75 * pi / 2) = 0.92, which leaves about 0.08.
    const float late = qs::test::peakOf (fading.data() + 192, 64);
    EXPECT_LT (late, early * 0.5f);
    EXPECT_EQ (qs::test::peakOf (fading.data() + 256, 64), 0.0f); // the fade-in is over
    EXPECT_EQ (rig.reverb.getSpilloverState(), SpilloverEffect::steady);
}
