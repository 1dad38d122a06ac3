// Snapshot switches rendered through the whole processor: the gain curve of the switch, and the
// reverb and delay tails of the snapshot that was left ringing on after it.
#include "processor/ProcessorTestRig.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int subBlock = 128;
constexpr int ramp = 256;
using Settings = std::vector<std::pair<juce::String, float>>;

// Renders the input with the limiter off and slot A set up as given; slot B (empty, so the
// default sound: no reverb, no delay) is selected at the block that starts at switchAt.
std::vector<float> renderSwitch (const Settings& slotA, const std::vector<float>& input, int switchAt)
{
    qs::test::ProcessorRig rig (rate, block);
    EXPECT_TRUE (rig.set ("limiterEnabled", 0.0f));
    for (const auto& [id, value] : slotA)
        EXPECT_TRUE (rig.set (id, value)) << id;

    std::vector<float> before (input.begin(), input.begin() + switchAt);
    std::vector<float> after (input.begin() + switchAt, input.end());
    auto out = rig.render (before, block);
    std::vector<float> left (out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples());
    EXPECT_TRUE (rig.set ("selectSlotB", 1.0f));
    out = rig.render (after, block);
    left.insert (left.end(), out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples());
    EXPECT_EQ (rig->snapshotManager.getCurrentSlot(), 1);
    EXPECT_EQ (rig->parameters.getParameter ("reverbEnabled")->getValue(), 0.0f) << "B is the default sound";
    return left;
}

std::vector<float> burstThenSilence (int burstLength, int total)
{
    auto input = qs::test::makeNoise (burstLength, 0.3f);
    input.resize ((size_t)total, 0.0f);
    return input;
}

double rmsAt (const std::vector<float>& signal, int start, int length)
{
    return qs::test::rmsOf (signal.data() + start, length);
}
} // namespace

TEST (SnapshotSpillover, SwitchFadesOutThenStaysSilentForOneSubBlockThenFadesIn)
{
    // A constant input through the default sound shows the switch's gain sample by sample. The
    // ramp (a quarter cosine down, a quarter sine up) shapes the signal entering the chain and
    // again before the reverb and delay, so what passes the whole chain hears its square.
    const auto cosine = [] (int i) { return std::cos ((float)i / 256.0f * 1.5707964f); };
    const auto sine = [] (int i) { return std::sin ((float)i / 256.0f * 1.5707964f); };
    constexpr int switchAt = 8 * block;
    const std::vector<float> input ((size_t)(switchAt + 4 * block), 0.5f);
    const auto out = renderSwitch ({}, input, switchAt);

    for (int i = switchAt - 2 * block; i < switchAt; ++i)
        ASSERT_NEAR (out[(size_t)i], 0.5f, 1.0e-4f) << i;
    for (int i = 0; i < ramp; ++i)
        ASSERT_NEAR (out[(size_t)(switchAt + i)] / 0.5f, cosine (i) * cosine (i), 1.0e-4f) << i;
    const auto gapStart = switchAt + ramp;
    for (int i = gapStart; i < gapStart + subBlock; ++i)
        ASSERT_EQ (out[(size_t)i], 0.0f) << i;
    const auto fadeIn = gapStart + subBlock;
    for (int i = 0; i < ramp; ++i)
        ASSERT_NEAR (out[(size_t)(fadeIn + i)] / 0.5f, sine (i) * sine (i), 1.0e-4f) << i;
    for (int i = fadeIn + ramp; i < (int)out.size(); ++i)
        ASSERT_NEAR (out[(size_t)i], 0.5f, 1.0e-4f) << i;
}

TEST (SnapshotSpillover, ReverbOfTheSlotLeftRingsOnAndDecaysWhileTheNewSlotHasNone)
{
    // Half a second of noise into a long reverb, the switch a tenth of a second after it.
    constexpr int switchAt = 57 * block;
    const auto input = burstThenSilence (24000, switchAt + 48000);
    const Settings reverb{
        {"reverbEnabled", 1.0f}, {"reverbRoomSize", 0.95f}, {"reverbDamping", 0.2f}, {"reverbMix", 0.5f}};
    auto spilling = reverb, cut = reverb;
    spilling.push_back ({"reverbSpillover", 1.0f});
    cut.push_back ({"reverbSpillover", 0.0f});
    const auto on = renderSwitch (spilling, input, switchAt);
    const auto off = renderSwitch (cut, input, switchAt);

    const auto beforeSwitch = rmsAt (on, switchAt - 2400, 2400);
    ASSERT_GT (beforeSwitch, 1.0e-2);
    EXPECT_EQ (rmsAt (on, 0, switchAt), rmsAt (off, 0, switchAt)) << "nothing differs before the switch";

    // Through the fade and the silent gap the tail carries on at about its level; without
    // spill-over the new slot is silent from the gap on.
    const auto gapStart = switchAt + ramp;
    EXPECT_GT (rmsAt (on, gapStart, subBlock), 0.5 * beforeSwitch);
    EXPECT_LT (qs::test::peakOf (off.data() + gapStart, (int)off.size() - gapStart), 1.0e-6f);

    // The tail decays steadily over the next second.
    std::vector<double> levels;
    for (int window = 0; window < 4; ++window)
        levels.push_back (rmsAt (on, switchAt + 1024 + window * 11000, 11000));
    EXPECT_GT (levels[0], 0.3 * beforeSwitch);
    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_LT (levels[i], 0.8 * levels[i - 1]) << i;
}

TEST (SnapshotSpillover, DelayEchoesOfTheSlotLeftRepeatAndFadeWithTheirFeedback)
{
    // A 20 ms burst, echoes every 250 ms falling by the feedback 0.5; the switch between the
    // first and the second echo.
    constexpr int echo = 12000;
    constexpr int switchAt = 32 * block; // 16384, after the first echo
    const auto input = burstThenSilence (960, switchAt + 6 * echo);
    const Settings delay{{"delayEnabled", 1.0f},    {"delayLeftTime", 250.0f}, {"delayRightTime", 250.0f},
                         {"delayFeedback", 0.5f},   {"delayMix", 0.5f},        {"delayHPFFreq", 20.0f},
                         {"delayLPFFreq", 20000.0f}};
    auto spilling = delay, cut = delay;
    spilling.push_back ({"delaySpillover", 1.0f});
    cut.push_back ({"delaySpillover", 0.0f});
    const auto on = renderSwitch (spilling, input, switchAt);
    const auto off = renderSwitch (cut, input, switchAt);

    const auto echoLevel = [&] (const std::vector<float>& out, int k) { return rmsAt (out, k * echo, 960); };
    const auto first = echoLevel (on, 1);
    ASSERT_GT (first, 0.02);
    for (int k = 2; k <= 5; ++k)
    {
        EXPECT_NEAR (echoLevel (on, k) / echoLevel (on, k - 1), 0.5, 0.1) << k;
        EXPECT_LT (echoLevel (off, k), 1.0e-6) << k;
        // Nothing but the echoes: the line is silent between them.
        EXPECT_LT (rmsAt (on, k * echo - 4000, 2000), 0.01 * first) << k;
    }
}
