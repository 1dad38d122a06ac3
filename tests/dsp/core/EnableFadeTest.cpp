/*
 * Runs EnableFade around a fake effect and reads its wet weight straight from the output: with a
 * wet signal of 1 and a dry one of 0, sample i is the gain used at i. A test sets the switch or
 * asks for a restart, runs blocks and compares the samples with a 256-step line. The effect runs,
 * and endBlock is called, only after beginBlock has returned true. The state fields are read
 * afterwards to see where the fade stands or whether a request was dropped.
 */
#include <gtest/gtest.h>

#include "dsp/core/EnableFade.h"

#include <vector>

using qs::dsp::EnableFade;

namespace
{
// Owner stand-in: the "effect" writes 1.0 into every sample; the dry input is 0.
struct Owner
{
    EnableFade fade;
    // Counts the blocks in which the effect ran, so a test can tell a skipped block from one
    // processed at weight 0; both give zeros.
    int processed = 0;

    std::vector<float> run (int n)
    {
        std::vector<float> block ((size_t)n, 0.0f);
        if (!fade.beginBlock (block.data(), n, nullptr))
            return block;
        ++processed;
        std::fill (block.begin(), block.end(), 1.0f);
        fade.endBlock (block.data(), n, nullptr);
        return block;
    }

    // The last block is cut to what is left: 512 samples in blocks of 100 run as five of 100 and
    // one of 12.
    std::vector<float> runBlocks (int total, int blockSize)
    {
        std::vector<float> out;
        for (int done = 0; done < total; done += blockSize)
        {
            auto b = run (std::min (blockSize, total - done));
            out.insert (out.end(), b.begin(), b.end());
        }
        return out;
    }
};

struct PreparedOwner : Owner
{
    // The switch is set before prepare, which takes it over without a fade, so a test starts at
    // rest at gain 1 or 0.
    explicit PreparedOwner (bool on)
    {
        fade.enabled = on;
        fade.prepare (512);
    }
};
} // namespace

TEST (EnableFade, SwitchingOffFadesToDryOver256SamplesThenStopsProcessing)
{
    for (int blockSize : {1, 100, 256, 512})
    {
        PreparedOwner o (true);
        o.fade.enabled = false;
        const auto out = o.runBlocks (1024, blockSize);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (out[(size_t)i], 1.0f - (float)i / 256.0f) << i << " block " << blockSize;
        for (size_t i = 256; i < out.size(); ++i)
            ASSERT_EQ (out[i], 0.0f) << i;
        const int calls = o.processed;
        o.run (blockSize);
        EXPECT_EQ (o.processed, calls);
        EXPECT_FALSE (o.fade.active);
    }
}

TEST (EnableFade, SwitchingOnFadesInWithWeightsFromZero)
{
    PreparedOwner o (false);
    o.fade.enabled = true;
    const auto out = o.runBlocks (512, 100);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (out[(size_t)i], (float)i / 256.0f) << i;
    for (int i = 256; i < 512; ++i)
        ASSERT_EQ (out[(size_t)i], 1.0f);
    EXPECT_EQ (o.fade.fadeState, EnableFade::steady);
}

// 100 samples up use the weights 0 to 99/256 and leave the gain at 100/256. The way down starts
// there, not at 1, and so reaches 0 after 100 samples instead of 256.
TEST (EnableFade, SwitchingOffDuringFadeInReversesFromTheGainReached)
{
    PreparedOwner o (false);
    o.fade.enabled = true;
    const auto up = o.run (100);
    o.fade.enabled = false;
    const auto down = o.run (200);
    EXPECT_EQ (up[99], 99.0f / 256.0f);
    EXPECT_EQ (down[0], 100.0f / 256.0f);
    EXPECT_EQ (down[99], 1.0f / 256.0f);
    EXPECT_EQ (down[100], 0.0f);
    EXPECT_EQ (down[199], 0.0f);
    EXPECT_FALSE (o.fade.active);
}

TEST (EnableFade, RestartDipGoesDownAndBackUpAcrossBlocks)
{
    PreparedOwner o (true);
    o.fade.restartRequested = true;
    std::vector<float> out;
    // Six blocks of 100 cover the 256 samples down and the 256 up. The turn at sample 256 falls
    // inside the third block, so the direction has to change in the middle of a block.
    for (int k = 0; k < 6; ++k)
    {
        if (k == 1)
            o.fade.restartRequested = true; // a request during the dip is dropped
        auto b = o.run (100);
        out.insert (out.end(), b.begin(), b.end());
    }
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (out[(size_t)i], 1.0f - (float)i / 256.0f) << i;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (out[(size_t)(256 + i)], (float)i / 256.0f) << i;
    for (size_t i = 512; i < out.size(); ++i)
        ASSERT_EQ (out[i], 1.0f);
    EXPECT_FALSE (o.fade.restartRequested.load());
}

TEST (EnableFade, RestartWhileOffOrFadingIsDropped)
{
    PreparedOwner off (false);
    off.fade.restartRequested = true;
    off.run (64);
    EXPECT_FALSE (off.fade.restartPending);

    PreparedOwner fading (false);
    fading.fade.enabled = true;
    fading.run (64);
    fading.fade.restartRequested = true;
    fading.run (64);
    EXPECT_FALSE (fading.fade.restartPending);
    EXPECT_EQ (fading.fade.fadeState, EnableFade::fadingIn);
}

TEST (EnableFade, SameOrNullRightChannelIsTreatedAsOneChannel)
{
    EnableFade fade;
    fade.enabled = true;
    fade.prepare (16);
    fade.enabled = false;
    std::vector<float> left (16, 0.0f), right (16, 0.0f);
    ASSERT_TRUE (fade.beginBlock (left.data(), 16, left.data()));
    std::fill (left.begin(), left.end(), 1.0f);
    fade.endBlock (left.data(), 16, left.data());
    // Scaling the shared buffer twice would give 255/256 squared here.
    EXPECT_EQ (left[1], 255.0f / 256.0f);

    ASSERT_TRUE (fade.beginBlock (left.data(), 16, right.data()));
    std::fill (left.begin(), left.end(), 1.0f);
    std::fill (right.begin(), right.end(), 1.0f);
    fade.endBlock (left.data(), 16, right.data());
    // Only right is checked: left went in holding the first block's output, so its dry part is no
    // longer 0. The weight carries on after 16 samples, at 240/256.
    EXPECT_EQ (right[0], 1.0f - 16.0f / 256.0f);
}

TEST (EnableFade, EmptyBlockOnlyDecidesAndPrepareSnapsWithoutFade)
{
    PreparedOwner o (true);
    o.fade.enabled = false;
    // A block of no samples turns the switch change into a fade-out but leaves the gain where it
    // was.
    o.run (0);
    EXPECT_EQ (o.fade.fadeState, EnableFade::fadingOut);
    EXPECT_EQ (o.fade.gain, 1.0f);

    o.fade.prepare (512);
    EXPECT_EQ (o.fade.gain, 0.0f);
    EXPECT_FALSE (o.fade.active);
    EXPECT_EQ (o.fade.fadeState, EnableFade::steady);
}

TEST (EnableFade, PrepareDuringARestartDipStillFollowsTheSwitch)
{
    for (bool on : {true, false})
    {
        PreparedOwner o (true);
        o.fade.restartRequested = true;
        o.run (100); // in the middle of the dip
        o.fade.enabled = on;
        o.fade.prepare (512);

        o.fade.enabled = !on;
        const auto out = o.runBlocks (512, 128);
        EXPECT_EQ (out[300], on ? 0.0f : 1.0f) << on; // faded to the new switch state
        EXPECT_EQ (o.fade.active, !on) << on;
    }
}

// Parameters are followed from construction, so a dip can be asked for before any preparation;
// only the first preparation drops it, a later one keeps it for the next block.
TEST (EnableFade, ARestartAskedBeforeTheFirstPrepareIsDroppedButNotOneBeforeALaterPrepare)
{
    Owner fresh;
    fresh.fade.enabled = true;
    fresh.fade.restartRequested = true;
    fresh.fade.prepare (512);
    for (float v : fresh.run (256))
        ASSERT_EQ (v, 1.0f);
    EXPECT_FALSE (fresh.fade.restartPending);

    // The constructor has already prepared this one, so the call below is the later preparation.
    // 256 samples show just the downward half of the dip.
    PreparedOwner again (true);
    again.fade.restartRequested = true;
    again.fade.prepare (512);
    const auto out = again.run (256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (out[(size_t)i], 1.0f - (float)i / 256.0f) << i;
}
