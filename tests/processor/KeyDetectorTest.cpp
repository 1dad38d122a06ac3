/*
 * Checks key detection in two ways: by streaming audio through a running detector, and by handing
 * ready-made twelve-bin chroma to its static steps. A streaming run needs prepare with the input
 * rate, then start, then pushSamples alternating with poll until a result is valid. The chroma
 * test needs no detector object: chooseKey settles tonic and mode, and refineScale narrows that
 * key to a scale number.
 */
#include "processor/KeyDetector.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

using qs::dsp::KeyDetector;

namespace
{
// Feeds the detector in 128-sample sub-blocks, polling now and then, until it decides.
qs::dsp::KeyDetectionResult learn (KeyDetector& detector, const std::vector<float>& signal)
{
    detector.start();
    for (size_t start = 0; start + 128 <= signal.size(); start += 128)
    {
        detector.pushSamples (signal.data() + start, nullptr, 128);
        // Polls on the first block and then on each 64th, 8192 input samples apart.
        if ((start / 128) % 64 == 0)
            if (const auto result = detector.poll (440.0f); result.valid)
                return result;
    }
    // Picks up the blocks pushed since the last poll in the loop; a remainder shorter than 128
    // samples was never fed.
    return detector.poll (440.0f);
}

std::vector<float> notesInTurn (const std::vector<int>& midiNotes, double secondsEach, double rate)
{
    std::vector<float> signal;
    for (int round = 0; round < 2; ++round)
        for (const auto note : midiNotes)
        {
            const auto f = 440.0 * std::pow (2.0, (note - 69) / 12.0);
            const auto tone = qs::test::makeSine (f, rate, (int)(secondsEach * rate), 0.3f);
            signal.insert (signal.end(), tone.begin(), tone.end());
        }
    return signal;
}
} // namespace

TEST (KeyDetector, EightSecondsOfACMajorScaleGiveCMajor)
{
    KeyDetector detector;
    detector.prepare (48000.0);
    // Seven notes of 0.7 s, played twice, last 9.8 s.
    const auto scale = notesInTurn ({60, 62, 64, 65, 67, 69, 71}, 0.7, 48000.0);
    const auto result = learn (detector, scale);
    ASSERT_TRUE (result.valid);
    EXPECT_EQ (result.tonic, 0);
    EXPECT_FALSE (result.minor);
    // Scale 9 is the major pentatonic, whose five notes all lie in the major scale.
    EXPECT_TRUE (result.scale == 1 || result.scale == 9) << result.scale;
    EXPECT_FALSE (detector.isActive());
}

TEST (KeyDetector, SilenceNeverFinishesAndRatesFollowTheInput)
{
    KeyDetector detector;
    detector.prepare (48000.0);
    EXPECT_EQ (detector.getSampleRate(), 12000.0);
    EXPECT_EQ (detector.getFifoSize(), 24000);
    const auto result = learn (detector, std::vector<float> (48000 * 9, 0.0f));
    EXPECT_FALSE (result.valid);
    EXPECT_EQ (detector.getProgress(), 0.0f);
    EXPECT_TRUE (detector.isActive());

    // What was pushed before a new start never reaches the new run.
    detector.start();
    const auto tone = qs::test::makeSine (440.0, 48000.0, 48000, 0.5f);
    for (size_t start = 0; start + 128 <= tone.size(); start += 128)
        detector.pushSamples (tone.data() + start, nullptr, 128);
    // No poll ran after the push, so those samples are still waiting when this start comes.
    detector.start();
    EXPECT_FALSE (detector.poll (440.0f).valid);
    EXPECT_EQ (detector.getProgress(), 0.0f) << "samples of the earlier run were analysed";

    detector.prepare (44100.0);
    EXPECT_EQ (detector.getSampleRate(), 11025.0);
    EXPECT_EQ (detector.getFifoSize(), 22050);
    EXPECT_FALSE (detector.isActive()) << "preparing stops a run";
}

TEST (KeyDetector, ScaleRefinementPrefersFewerNotesThenTheKeysTonic)
{
    std::array<double, 12> chroma{};
    // Only C, E and G sound: the smallest scale holding 90 % wins.
    chroma[0] = 0.5;
    // C and G alone hold 0.8, short of 90 %, so the scale must contain E too.
    chroma[4] = 0.2;
    chroma[7] = 0.3;
    auto key = KeyDetector::chooseKey (chroma);
    EXPECT_EQ (key.tonic, 0);
    EXPECT_FALSE (key.minor);
    const auto refined = KeyDetector::refineScale (chroma, key);
    EXPECT_EQ (refined.scale, 9) << "the major pentatonic holds C, E and G with five notes";
    EXPECT_EQ (refined.tonic, 0);

    std::array<double, 12> fifth{};
    fifth[2] = 0.7;
    fifth[9] = 0.3;
    // D and A hold no third to tell major from minor, so only scale and tonic are checked.
    const auto onD = KeyDetector::refineScale (fifth, KeyDetector::chooseKey (fifth));
    EXPECT_EQ (onD.scale, 14) << "two notes a fifth apart";
    EXPECT_EQ (onD.tonic, 2);
}
