/*
 * Checks the vocoder as a complete effect, from parameter changes to latency, restart requests,
 * displayed notes and sound. Some tests send parameters straight to a Vocoder to watch its latency
 * and callbacks; the others take a prepared one from makeVocoder and run silence or a synthetic
 * vowel through it. Mode 2, the robot, is the special case throughout: it alone adds latency,
 * reacts to the range, and plays the chosen note whatever the carrier. Level and pitch are
 * measured in the second half of a render, after the start has settled.
 */
#include <gtest/gtest.h>

#include "dsp/voice/Vocoder.h"
#include "support/EffectRendering.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"
#include "support/VoiceSignals.h"

#include <initializer_list>
#include <utility>

using qs::dsp::Vocoder;
using namespace qs::test;

namespace
{

// Setting names are given without their prefix: "Mode" here is the parameter "vocMode" that other
// tests set directly.
std::unique_ptr<Vocoder> makeVocoder (EffectSettings settings, double rate = 48000.0)
{
    return makePreparedEffect<Vocoder> ("voc", settings, rate);
}
} // namespace

TEST (Vocoder, OnlyRobotAddsLatencyTwiceTheLongestPeriodOfTheRange)
{
    struct Case
    {
        float mode, range;
        double rate;
        bool on;
        int expected;
    };
    // The longest periods are 20, 25 and 10 ms for ranges 0, 1 and 2. At 44100 Hz, 25 ms rounds to
    // 1103 samples before doubling, hence 2206. Modes 0 and 1 and a disabled effect give 0 at any
    // range.
    const std::vector<Case> cases{{2.0f, 2.0f, 48000.0, true, 960},  {2.0f, 0.0f, 48000.0, true, 1920},
                                  {2.0f, 1.0f, 48000.0, true, 2400}, {2.0f, 1.0f, 44100.0, true, 2206},
                                  {0.0f, 2.0f, 48000.0, true, 0},    {1.0f, 1.0f, 48000.0, true, 0},
                                  {2.0f, 2.0f, 48000.0, false, 0}};
    for (const auto& c : cases)
    {
        Vocoder vocoder;
        // The parameters arrive before prepare, so the latency must be worked out there from the
        // stored values and the new rate.
        vocoder.parameterChanged ("vocEnabled", c.on ? 1.0f : 0.0f);
        vocoder.parameterChanged ("vocMode", c.mode);
        vocoder.parameterChanged ("vocRange", c.range);
        vocoder.prepare (c.rate, 1024);
        EXPECT_EQ (vocoder.getCurrentLatencySamples(), c.expected)
            << c.mode << " " << c.range << " " << c.rate;
        EXPECT_EQ (vocoder.latencySamples.load(), c.expected);
    }
}

TEST (Vocoder, ModeAndRangeChangesUpdateTheLatencyAndDipOnlyWhereTheyMatter)
{
    Vocoder vocoder;
    vocoder.parameterChanged ("vocEnabled", 1.0f);
    vocoder.prepare (48000.0, 1024);
    int calls = 0;
    // The callback is attached after prepare, so the count starts with the changes made below.
    vocoder.onLatencyChanged = [&calls] { ++calls; };

    vocoder.parameterChanged ("vocRange", 2.0f);
    EXPECT_EQ (calls, 0);
    EXPECT_FALSE (vocoder.enableFade.restartRequested.load()) << "range matters only to the robot";
    // The range set above was stored without effect. It counts now: 960 is the latency of range 2.
    vocoder.parameterChanged ("vocMode", 2.0f);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (vocoder.latencySamples.load(), 960);
    // The exchange reads the request and clears it, so the next check sees a request of its own
    // and not this one.
    EXPECT_TRUE (vocoder.enableFade.restartRequested.exchange (false));
    vocoder.parameterChanged ("vocRange", 1.0f);
    EXPECT_EQ (calls, 2);
    EXPECT_TRUE (vocoder.enableFade.restartRequested.exchange (false));
    // A new carrier needs the dip, but the latency stays as it was, so the callback count must not
    // move.
    vocoder.parameterChanged ("vocCarrier", 3.0f);
    EXPECT_TRUE (vocoder.enableFade.restartRequested.exchange (false));
    EXPECT_EQ (calls, 2);
}

TEST (Vocoder, MixZeroIsTheDryInputDelayedOnlyInRobot)
{
    const auto in = makeVowel (220.0, 48000.0, 24000, 0.3f);
    for (float mode : {0.0f, 1.0f, 2.0f})
    {
        auto vocoder = makeVocoder ({{"Mode", mode}, {"Mix", 0.0f}});
        // The range changes on a prepared vocoder in all three modes, and delays the signal just
        // in the robot.
        vocoder->parameterChanged ("vocRange", 2.0f);
        auto l = in, r = in;
        processInBlocks (*vocoder, l, r, 300);
        const int delay = mode == 2.0f ? 960 : 0;
        EXPECT_EQ (vocoder->getCurrentLatencySamples(), delay);
        // Setting the mode asked for a restart dip; compare after it.
        for (int i = delay + 1024; i < 24000; ++i)
            ASSERT_EQ (l[(size_t)i], in[(size_t)(i - delay)]) << mode << " at " << i;
    }
}

TEST (Vocoder, RobotHoldsTheVoiceOnTheChosenNote)
{
    // "A" in octave 4 is MIDI note 69: the reference pitch.
    for (float reference : {440.0f, 480.0f, 520.0f})
    {
        auto vocoder = makeVocoder ({{"Mode", 2.0f}, {"Note", 9.0f}, {"Octave", 4.0f}});
        // The reference is limited to 400 to 500 Hz, so 520 must sound at 500.
        vocoder->parameterChanged ("tunerBaseFrequency", reference);
        const int n = 96000;
        auto l = makeVowel (196.0, 48000.0, n, 0.3f), r = l;
        processInBlocks (*vocoder, l, r);
        const double expected = std::clamp (reference, 400.0f, 500.0f);
        // The search starts above the 196 Hz of the input, so an unshifted fundamental cannot be
        // taken for the robot's note.
        EXPECT_NEAR (
            centsBetween (dominantFrequency (l.data() + n / 2, n / 2, 48000.0, 300.0, 700.0), expected), 0.0,
            25.0)
            << reference;
        EXPECT_EQ (vocoder->carrierNote, 69.0f);
        // The voice's note is counted from the reference: 196 Hz is note 55.0 against 440 Hz but
        // 53.5 against 480 Hz. The carrier's note stays 69, since its frequency moves along with
        // the reference.
        EXPECT_NEAR (vocoder->voiceNote, 12.0 * std::log2 (196.0 / expected) + 69.0, 0.2);
    }
}

TEST (Vocoder, CarrierNoteShowsWhatTheCarrierPlays)
{
    struct Case
    {
        float carrier, mode;
        float expected;
    };
    // Octave 3, note "C" is MIDI 48; noise shows -1; before any voiced analysis "Voice" plays the note.
    for (const auto& c : std::vector<Case>{
             {1.0f, 0.0f, 48.0f}, {3.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 48.0f}, {3.0f, 2.0f, 48.0f}})
    {
        // The input below is silent, so no voiced analysis can take place. In the last case the
        // robot shows 48 although the carrier is set to noise, because it plays the chosen note.
        auto vocoder = makeVocoder ({{"Carrier", c.carrier}, {"Mode", c.mode}});
        std::vector<float> l (512, 0.0f), r (512, 0.0f);
        vocoder->processStereo (l.data(), r.data(), 512);
        EXPECT_EQ (vocoder->carrierNote, c.expected) << c.carrier << " " << c.mode;
    }
}

TEST (Vocoder, WetSignalIsLevelMatchedToTheVoice)
{
    for (float mode : {0.0f, 1.0f})
    {
        for (float carrier : {0.0f, 2.0f, 3.0f})
        {
            // Sibilance is off so that its share of the signal does not enter the level
            // comparison.
            auto vocoder = makeVocoder ({{"Mode", mode}, {"Carrier", carrier}, {"Sibilance", 0.0f}});
            const int n = 96000;
            const auto in = makeVowel (220.0, 48000.0, n, 0.3f);
            auto l = in, r = in;
            processInBlocks (*vocoder, l, r);
            const double ratioDb = toDb (rmsOf (l.data() + n / 2, n / 2) / rmsOf (in.data() + n / 2, n / 2));
            // Within 3 dB means an RMS between about 0.71 and 1.41 times that of the voice.
            EXPECT_NEAR (ratioDb, 0.0, 3.0) << mode << " " << carrier;
        }
    }
}

TEST (Vocoder, VoiceCarrierFollowsTheSungPitch)
{
    auto vocoder = makeVocoder ({{"Carrier", 0.0f}, {"Mode", 1.0f}, {"Detune", 0.0f}});
    const int n = 96000;
    auto l = makeVowel (330.0, 48000.0, n, 0.3f), r = l;
    processInBlocks (*vocoder, l, r);
    // 330 Hz is three quarters of 440 Hz, which makes note 64.02. Detune is 0 in this test to keep
    // it out of the comparison.
    EXPECT_NEAR (vocoder->carrierNote, 12.0 * std::log2 (330.0 / 440.0) + 69.0, 0.2);
}

TEST (Vocoder, TalkboxRunsAtHighRates)
{
    for (double rate : {44100.0, 96000.0, 192000.0})
    {
        auto vocoder = makeVocoder ({{"Mode", 1.0f}, {"Carrier", 2.0f}}, rate);
        const int n = (int)rate;
        const auto in = makeVowel (200.0, rate, n, 0.3f);
        auto l = in, r = in;
        processInBlocks (*vocoder, l, r, 1024);
        ASSERT_TRUE (allFinite (l.data(), n) && allFinite (r.data(), n)) << rate;
        // Silence is finite too, so a level above 0.01 is needed to show that the talkbox still
        // sounds at this rate.
        EXPECT_GT (rmsOf (l.data() + n / 2, n / 2), 0.01) << rate;
    }
}
