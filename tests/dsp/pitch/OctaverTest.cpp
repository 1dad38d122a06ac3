/*
 * Tests the octave voices one at a time, sample by sample, and then the Octaver that mixes them
 * block by block. Steady sines go in, and the pitch is read from the second half of the output,
 * once the filters have settled. Silence must come out as exact zero. The last test follows when
 * the Octaver switches a voice on or off as its level changes.
 */
#include <gtest/gtest.h>

#include "dsp/pitch/OctaveDownVoice.h"
#include "dsp/pitch/OctaveUpFilterBank.h"
#include "dsp/pitch/Octaver.h"

#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

using namespace qs::dsp::pitchshift;

namespace
{
constexpr double rate = 48000.0;

// step is called once per sample in order, and the lambdas passed in hold their voice by
// reference, so filter state carries over from one run to the next.
template <typename Step> std::vector<float> runSamples (const std::vector<float>& in, Step step)
{
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = step (in[i]);
    return out;
}

// Looks only between lo and hi, and only at the second half: 32768 samples are measured from 16384
// on.
double peakAbove (const std::vector<float>& out, double sampleRate, double lo, double hi)
{
    const int half = (int)out.size() / 2;
    return qs::test::dominantFrequency (out.data() + half, half, sampleRate, lo, hi);
}
} // namespace

TEST (OctaveUpFilterBank, SquaringAndFourthPowerGiveTwoAndFourTimesTheFrequency)
{
    struct Case
    {
        int power;
        double erb, perFourErb, inputHz;
    };
    for (const auto& c :
         {Case{2, 5, 4.5, 220}, Case{2, 5, 4.5, 1000}, Case{4, 6, 2.75, 220}, Case{4, 6, 2.75, 700}})
    {
        OctaveUpFilterBank bank;
        bank.design (c.power, c.erb, c.perFourErb, rate);
        const auto out = runSamples (qs::test::makeSine (c.inputHz, rate, 32768, 0.5f),
                                     [&] (float x) { return bank.processSample (x, c.power); });
        // The power is also the frequency ratio, so 220 Hz at power 4 should give 880 Hz. The
        // amplitude check below is needed because a very faint tone could still be the strongest
        // one found.
        const double wanted = c.inputHz * c.power;
        EXPECT_NEAR (qs::test::centsBetween (peakAbove (out, rate, 50, 20000), wanted), 0.0, 5.0)
            << c.power << " x " << c.inputHz;
        EXPECT_GT (qs::test::amplitudeAt (out.data() + 16384, 16384, wanted, rate), 0.1) << c.inputHz;
    }
}

TEST (OctaveUpFilterBank, SilenceGivesExactZeroAndCentresDoNotDependOnTheRate)
{
    OctaveUpFilterBank bank;
    bank.design (2, 5, 4.5, rate);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (bank.processSample (0.0f, 2), 0.0f);
    EXPECT_NEAR (OctaveUpFilterBank::centreFrequency (0, 5, 4.5), 164.0, 1.0);
    EXPECT_NEAR (OctaveUpFilterBank::centreFrequency (31, 5, 4.5), 7490.0, 10.0);
    EXPECT_NEAR (OctaveUpFilterBank::centreFrequency (0, 6, 2.75), 209.0, 1.0);
    // Above Nyquist at 48 kHz: the function takes no rate and returns the nominal centre, whether
    // or not a bank can use that band.
    EXPECT_NEAR (OctaveUpFilterBank::centreFrequency (31, 6, 2.75), 57000.0, 500.0);
    for (int k = 0; k < OctaveUpFilterBank::numBands; ++k)
        EXPECT_TRUE (bank.getA2 (k) > 0.0f && bank.getA2 (k) < 1.0f) << k;
}

// At low rates the +2 octave bank's top bands would listen past Nyquist; they are left out and
// the bank stays stable and keeps working.
TEST (OctaveUpFilterBank, TwoOctaveBankStaysStableAtLowRates)
{
    for (double lowRate : {22050.0, 16000.0, 8000.0})
    {
        OctaveUpFilterBank bank;
        bank.design (4, 6, 2.75, lowRate);
        const auto noise = qs::test::makeNoise ((int)lowRate * 2, 0.5f, 7);
        const auto out = runSamples (noise, [&] (float x) { return bank.processSample (x, 4); });
        ASSERT_TRUE (qs::test::allFinite (out.data(), (int)out.size())) << lowRate;
        // A filter that slowly grows can still be finite after two seconds, so the peak is bounded
        // too.
        EXPECT_LT (qs::test::peakOf (out.data(), (int)out.size()), 10.0f) << lowRate;
        // The same bank goes on with what the noise left in it. 300 Hz times 4 is 1200 Hz, below
        // Nyquist even at 8 kHz, where that is 4000 Hz.
        const auto sine = runSamples (qs::test::makeSine (300.0, lowRate, (int)lowRate * 2, 0.5f),
                                      [&] (float x) { return bank.processSample (x, 4); });
        EXPECT_NEAR (qs::test::centsBetween (peakAbove (sine, lowRate, 50, lowRate / 2), 1200.0), 0.0, 10.0)
            << lowRate;
    }
}

TEST (OctaveDownVoice, HalvesAndQuartersTheFrequency)
{
    for (double ratio : {0.5, 0.25})
    {
        OctaveDownVoice voice;
        voice.prepare (rate);
        voice.setRate (ratio);
        voice.reset();
        // Both values equal 1440 / (1 - ratio): 1440 / 0.5 = 2880 and 1440 / 0.75 = 1920. At 48
        // kHz, 1440 samples are 30 ms, the distance a reader at this ratio falls behind in one
        // period.
        EXPECT_EQ (voice.getPeriod(), ratio == 0.5 ? 2880 : 1920);
        const auto out = runSamples (qs::test::makeSine (440.0, rate, 96000, 0.5f),
                                     [&] (float x) { return voice.processSample (x); });
        EXPECT_NEAR (qs::test::centsBetween (peakAbove (out, rate, 50, 5000), 440.0 * ratio), 0.0, 10.0)
            << ratio;
    }
    OctaveDownVoice clamped;
    clamped.prepare (rate);
    clamped.setRate (2.0);
    // The voice only goes down, so a rate of 2 is held just below 1.
    EXPECT_DOUBLE_EQ (clamped.getRate(), 0.99);
}

TEST (OctaveDownVoice, SilenceStaysSilent)
{
    OctaveDownVoice voice;
    voice.prepare (rate);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ (voice.processSample (0.0f), 0.0f);
}

TEST (Octaver, BaseAloneIsTheHighPassedInputAndRunsNoVoice)
{
    Octaver octaver;
    octaver.baseLevel = 1.0f;
    octaver.prepare (rate, 512);
    auto left = qs::test::makeSine (1000.0, rate, 4096, 0.5f);
    auto right = qs::test::makeSine (2000.0, rate, 4096, 0.5f);
    const auto inLeft = left;
    for (int start = 0; start < 4096; start += 512)
        octaver.process (left.data() + start, right.data() + start, 512);
    for (int v = 0; v < 4; ++v)
        EXPECT_FALSE (octaver.isVoiceActive (v)) << v;
    // Two sines of amplitude 0.5 that differ by a small phase p are at most 0.5 * p apart, so
    // 0.015 allows about 0.03 rad. The first 2048 samples are left for the filter to settle.
    for (int i = 2048; i < 4096; ++i)
        ASSERT_NEAR (left[(size_t)i], inLeft[(size_t)i], 0.015f) << i; // the 20 Hz phase shift at 1 kHz

    // A voice level at the threshold stays off once its ramp has run; above it the voice runs.
    octaver.levels[2] = Octaver::activeLevel;
    // The buffers now hold earlier output, which does no harm because only the activity flags are
    // read from here on. Eight blocks give the ramp time to finish.
    for (int start = 0; start < 4096; start += 512)
        octaver.process (left.data() + start, right.data() + start, 512);
    EXPECT_FALSE (octaver.isVoiceActive (2));
    octaver.levels[2] = 0.5f;
    octaver.process (left.data(), right.data(), 512);
    EXPECT_TRUE (octaver.isVoiceActive (2));
    octaver.levels[2] = 0.0f;
    // 64 samples are fewer than the ramp needs; dropping the voice at once would cut it off
    // audibly.
    octaver.process (left.data(), right.data(), 64);
    EXPECT_TRUE (octaver.isVoiceActive (2)) << "keeps computing while its ramp runs";
}
