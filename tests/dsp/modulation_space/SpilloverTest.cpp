#include <gtest/gtest.h>

#include "dsp/modulation_space/SpilloverRig.h"
#include "support/ScopedControlSmoothing.h"

using qs::dsp::SpilloverEffect;
using qs::test::SpilloverRig;

namespace
{
constexpr int A = 0, B = 1;

class Spillover : public ::testing::Test
{
protected:
    Spillover()
    {
        // The delay alone, with echoes that die away within a second.
        rig.set ("delayEnabled", 1.0f);
        rig.set ("delayLeftTime", 50.0f);
        rig.set ("delayRightTime", 70.0f);
        rig.set ("delayFeedback", 0.6f);
        rig.set ("delayMix", 0.5f);
    }
    qs::test::ScopedControlSmoothing noSmoothing{0.0f};
    SpilloverRig rig;
    qs::dsp::StereoDelay& delay = rig.delay;
};
} // namespace

TEST_F (Spillover, LeavingASnapshotLetsItsEchoesRingOnAndComingBackResumesThem)
{
    rig.prepare();
    rig.play (0.5f, 24000);
    rig.transition (A, B);
    EXPECT_EQ (rig.manager.getOwner (0), A);
    EXPECT_EQ (rig.manager.getActiveSlot(), 1);
    EXPECT_EQ (delay.getActiveVoice(), 1);
    EXPECT_TRUE (delay.isVoiceRinging (0));

    // In B, with no input: the main output is silent, A's echoes sound on the tail bus.
    const auto inB = rig.play (0.0f, 4800);
    EXPECT_LT (inB.main, 1e-6f);
    EXPECT_GT (inB.tail, 0.01f);

    rig.transition (B, A);
    EXPECT_EQ (delay.getActiveVoice(), 0);
    EXPECT_FALSE (delay.isVoiceRinging (0));
    EXPECT_EQ (delay.getSpilloverState(), SpilloverEffect::steady); // the fade-in has ended
    // A's echoes are back in the main output; B's silent voice is what rings now.
    const auto backInA = rig.play (0.0f, 4800);
    EXPECT_GT (backInA.main, 0.01f);
    EXPECT_LT (backInA.tail, 1e-6f);
    EXPECT_TRUE (delay.isVoiceRinging (1));
}

TEST_F (Spillover, TheTailFollowsTheFadeOutOntoTheTailBusWithoutAGap)
{
    rig.set ("delayFeedback", 0.0f);
    rig.set ("delayMix", 1.0f);
    rig.prepare();
    rig.play (0.5f, 4800);
    // A steady tone into the line, then the fade-out: the echo of what was played before the
    // fade-out moves from the main output to the tail bus, and the two always add up to it.
    std::vector<float> ramp (256);
    for (int k = 0; k < 256; ++k)
        ramp[(size_t)k] = std::cos ((float)k / 256.0f * juce::MathConstants<float>::halfPi);
    auto left = rig.noise (256, 0.0f), right = left;
    const auto [busLeft, busRight] = rig.block (left, right, ramp.data());
    for (int k = 0; k < 256; ++k)
    {
        const float g = ramp[(size_t)k];
        if (std::abs (left[(size_t)k]) > 1e-3f)
        {
            ASSERT_NEAR (busLeft[(size_t)k] / left[(size_t)k], (1.0f - g) / g, 1e-3f + 0.01f * (1.0f - g) / g)
                << k;
        }
    }
}

TEST_F (Spillover, QuietTailsAreFreedAfterTenSecondsAndTheirSnapshotStartsFresh)
{
    rig.set ("delayFeedback", 0.0f);
    rig.prepare();
    rig.play (0.5f, 4800);
    rig.transition (A, B);
    ASSERT_TRUE (delay.isVoiceRinging (0));

    // The high-pass of the tone filter lets the last echo die away within about 0.1 s; from then on
    // the tail counts as silent.
    rig.play (0.0f, (int)(9.5 * 48000), 1024);
    EXPECT_TRUE (delay.isVoiceRinging (0)) << delay.getVoicePeak (0);
    rig.play (0.0f, (int)(0.8 * 48000), 1024);
    EXPECT_FALSE (delay.isVoiceRinging (0)) << delay.getVoicePeak (0);
    EXPECT_EQ (rig.manager.getOwner (0), A); // the slot stays A's

    rig.fadeOut (0.0f);
    rig.manager.switchSnapshot (B, A);
    EXPECT_EQ (delay.getActiveVoice(), 0);
    EXPECT_EQ (delay.getSpilloverState(), SpilloverEffect::fresh);
}

TEST_F (Spillover, RestartLeavesTheTailWithoutOwnerAndClearsTheQuietestTailWhenNoSlotIsFree)
{
    rig.set ("delayFeedback", 1.0f); // echoes that never die
    rig.set ("delayMix", 1.0f);
    rig.prepare();
    // Six restarts of A, each after louder input, leave six ownerless tails; slot 0 is the quietest.
    for (int restart = 0; restart < 6; ++restart)
    {
        rig.play (0.1f + 0.1f * (float)restart, 9600);
        rig.transition (A, A);
        EXPECT_EQ (rig.manager.getOwner (restart), -1) << restart;
        EXPECT_TRUE (delay.isVoiceRinging (restart)) << restart;
        EXPECT_EQ (delay.getActiveVoice(), restart + 1);
        EXPECT_EQ (rig.manager.getOwner (restart + 1), A);
    }

    // No silent slot is left: the quietest tail is taken and faded out before A starts in it.
    rig.play (0.8f, 9600);
    rig.fadeOut (0.0f);
    rig.manager.restartSnapshot (A);
    EXPECT_EQ (delay.getActiveVoice(), 0);
    EXPECT_EQ (delay.getSpilloverState(), SpilloverEffect::clearing);
    EXPECT_FALSE (delay.isVoiceRinging (0));
    rig.wait (0.0f, 128);
    EXPECT_NEAR (delay.getClearingGain(), 0.5f, 1e-5f);
    EXPECT_GT (SpilloverRig::peak (rig.lastTail), 0.01f); // the cleared tail fades on the tail bus
    // The fade-in begins before the clearing has finished: the voice is cut off.
    rig.fadeIn (0.0f);
    EXPECT_EQ (delay.getSpilloverState(), SpilloverEffect::steady);
    const auto after = rig.play (0.0f, 4800);
    EXPECT_LT (after.main, 1e-6f);

    // A full clearing fade ends in a fresh voice as well.
    rig.play (0.5f, 9600);
    rig.fadeOut (0.0f);
    rig.manager.restartSnapshot (A);
    EXPECT_EQ (delay.getSpilloverState(), SpilloverEffect::clearing);
    rig.wait (0.0f, 300);
    EXPECT_EQ (delay.getSpilloverState(), SpilloverEffect::fresh);
}

TEST_F (Spillover, WithSpilloverOffOrTheEffectOffNothingRingsAfterTheSwitch)
{
    for (const char* setting : {"delaySpillover", "delayEnabled"})
    {
        rig.set ("delaySpillover", 1.0f);
        rig.set ("delayEnabled", 1.0f);
        rig.prepare();
        rig.play (0.5f, 9600);
        rig.set (setting, 0.0f);
        rig.play (0.0f, 512); // an effect switched off has faded out by now
        rig.transition (A, B);
        EXPECT_FALSE (delay.isVoiceRinging (0)) << setting;
        EXPECT_LT (rig.play (0.0f, 4800).tail, 1e-9f) << setting;
    }
}

TEST_F (Spillover, ASwitchedOffDelayStopsItsEchoesButOtherTailsRingOn)
{
    rig.prepare();
    rig.play (0.5f, 9600);
    rig.transition (A, B);
    rig.set ("delayEnabled", 0.0f);
    rig.play (0.0f, 512);

    // The input passes unchanged while A's tail keeps sounding on the tail bus.
    auto left = rig.noise (512, 0.3f), right = rig.noise (512, 0.3f);
    const auto input = left;
    const auto [busLeft, busRight] = rig.block (left, right);
    EXPECT_EQ (left, input);
    EXPECT_GT (SpilloverRig::peak (busLeft), 0.001f);
}

TEST_F (Spillover, SnapshotNumbersOutsideTheSixOrEqualEndsChangeNothing)
{
    rig.prepare();
    rig.play (0.5f, 4800);
    rig.manager.switchSnapshot (2, 2);
    rig.manager.switchSnapshot (-1, 3);
    rig.manager.switchSnapshot (1, 6);
    rig.manager.restartSnapshot (6);
    rig.manager.restartSnapshot (-1);
    EXPECT_EQ (rig.manager.getActiveSlot(), 0);
    EXPECT_EQ (delay.getActiveVoice(), 0);
    for (int slot = 0; slot < 7; ++slot)
    {
        EXPECT_EQ (rig.manager.getOwner (slot), -1);
        EXPECT_FALSE (delay.isVoiceRinging (slot));
    }
}
