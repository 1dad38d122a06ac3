// The processor's analysis services: decimation, sample history and properties, input-level learn.
#include "processor/DecimationFilter.h"
#include "processor/ProcessorTestRig.h"
#include "processor/SampleHistory.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

using qs::dsp::DecimationFilter;

TEST (DecimationFilter, CutoffFollowsTheFactorWithinItsLimits)
{
    struct Case
    {
        double rate;
        int factor;
        double ratio;
        double expectedCutoff;
    };
    // Rate / factor * ratio gives 3000, 3.125 and 500 Hz. The first is used as it is, the second
    // is raised to the lower limit, and the third is held at 450 Hz, 0.45 of the rate.
    const Case cases[] = {{48000.0, 4, 0.25, 3000.0}, {100.0, 8, 0.25, 9.999}, {1000.0, 2, 1.0, 450.0}};
    for (const auto& c : cases)
    {
        DecimationFilter filter;
        // The two stages run one after the other, so their gains multiply; neither has to be 3 dB
        // down by itself.
        filter.prepare (c.rate, c.factor, c.ratio);
        // A fourth-order Butterworth low-pass is 3 dB down at its cutoff.
        const auto gain = filter.stage1.coefficients->getMagnitudeForFrequency (c.expectedCutoff, c.rate) *
                          filter.stage2.coefficients->getMagnitudeForFrequency (c.expectedCutoff, c.rate);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (gain), -3.01, 0.05) << c.rate << " " << c.factor;
    }
}

TEST (DecimationFilter, KeepsEveryFactorthSampleAndPassesAllAtFactorOne)
{
    DecimationFilter filter;
    filter.prepare (48000.0, 4, 0.25);
    std::vector<int> kept;
    float out = 0.0f;
    // Counted from 1, so the numbers kept are those of the pushes that complete a group of four.
    for (int i = 1; i <= 12; ++i)
        if (filter.push (1.0f, out))
            kept.push_back (i);
    EXPECT_EQ (kept, (std::vector<int>{4, 8, 12}));

    DecimationFilter plain;
    plain.prepare (48000.0, 1, 0.25);
    ASSERT_TRUE (plain.push (0.7f, out));
    EXPECT_EQ (out, 0.7f) << "unfiltered";

    // At these rates the factor is the largest that leaves at least 46000 Hz: 96000 / 2 is 48000,
    // while 96000 / 3 would be 32000. Rates already below that keep factor 1.
    const std::pair<double, int> factors[] = {
        {44100.0, 1}, {48000.0, 1}, {96000.0, 2}, {192000.0, 4}, {22050.0, 1}};
    for (const auto& [rate, factor] : factors)
        EXPECT_EQ (DecimationFilter::factorFor (rate, 46000.0), factor) << rate;
}

TEST (SampleHistory, CopiesTheNewestSamplesOldestFirst)
{
    qs::core::SampleHistory history;
    history.buffer.setSize (2, qs::core::SampleHistory::length);
    std::vector<float> ramp (qs::core::SampleHistory::length);
    // The ramp fills the whole buffer and starts at 1, so a 0 in a copy can only be padding.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float)(i + 1);
    history.write (ramp.data(), ramp.data(), (int)ramp.size());

    std::vector<float> left (4), right (4);
    history.copyLatest (left.data(), right.data(), 4);
    EXPECT_EQ (left, (std::vector<float>{16381, 16382, 16383, 16384}));

    std::vector<float> longLeft (20000), longRight (20000);
    history.copyLatest (longLeft.data(), longRight.data(), 20000);
    // Asking for 20000 of 16384 samples leaves 3616 zeros in front: index 3615 is the last of them
    // and 3616 holds the oldest sample.
    EXPECT_EQ (longLeft[3615], 0.0f);
    EXPECT_EQ (longLeft[3616], 1.0f);
    EXPECT_EQ (longRight.back(), 16384.0f);

    qs::core::SampleHistory unsized;
    // Filled with 9 first, so the zeros must be written by copyLatest even when the history has no
    // buffer.
    left.assign (4, 9.0f);
    unsized.copyLatest (left.data(), right.data(), 4);
    EXPECT_EQ (left, (std::vector<float> (4, 0.0f)));
}

TEST (LockedPropertySet, ReadsIntegersWithDefaults)
{
    qs::core::LockedPropertySet set;
    EXPECT_EQ (set.getInt ("tooltipsEnabled", 1), 1);
    // The value is stored as text and converted when read as an integer.
    set.set ("count", juce::var ("42"));
    EXPECT_EQ (set.getInt ("count", 0), 42);
}

TEST (InputLevelLearn, MovesTheMeasuredPeakToMinusThreeDecibels)
{
    struct Case
    {
        float peak;
        float expectedGainDb;
    };
    // The gain is -3 dB minus the peak's level. A peak of 0.5 is -6.0206 dB and needs 3.0206 dB;
    // 0.001 is -60 dB and would need 57, but the gain stops at 48.
    const Case cases[] = {{0.5f, 3.0206f}, {0.001f, 48.0f}, {1.0f, -3.0f}};
    for (const auto& c : cases)
    {
        qs::test::ProcessorRig rig;
        rig->startInputLevelLearn();
        // Learning takes 144000 samples, three seconds at 48 kHz. The first 72000 bring it to
        // half, and the extra 512 carry the second render past the end.
        auto signal = qs::test::makeSine (1000.0, 48000.0, 48000 * 3 + 512, c.peak);
        rig.render (std::vector<float> (signal.begin(), signal.begin() + 72000), 512);
        EXPECT_NEAR (rig->getInputLevelLearnProgress(), 72000.0f / 144000.0f, 0.01f);
        const auto out = rig.render (std::vector<float> (signal.begin() + 72000, signal.end()), 512);
        EXPECT_EQ (qs::test::peakOf (out.getReadPointer (0), out.getNumSamples()), 0.0f)
            << "silent while learning";
        ASSERT_TRUE (rig->levelLearnDone.load());
        rig->applyInputLevelLearn();
        EXPECT_FALSE (rig->levelLearnActive.load());
        EXPECT_NEAR (rig->parameters.getRawParameterValue ("inputGain")->load(), c.expectedGainDb, 0.02f)
            << c.peak;
    }

    qs::test::ProcessorRig rig;
    // A gain other than 0 shows that silence, which has no peak to work from, leaves the setting
    // alone.
    rig.set ("inputGain", 5.0f);
    rig->startInputLevelLearn();
    rig.render (std::vector<float> (48000 * 3 + 512, 0.0f), 512);
    rig->applyInputLevelLearn();
    EXPECT_FLOAT_EQ (rig->parameters.getRawParameterValue ("inputGain")->load(), 5.0f)
        << "silence changes nothing";
    EXPECT_EQ (rig->getInputLevelLearnProgress(), 0.0f);
}

TEST (KeyDetection, HearsWhatIsAddedToTheInputBeforeTheChain)
{
    // Silent input with the looper's return carrying a tone: the key detection must hear the tone.
    qs::test::ProcessorRig rig;
    auto& chain = rig->dspChain;
    rig->keyDetector.start();
    const auto tone = qs::test::makeSine (261.63, 48000.0, 48000, 0.5f);
    juce::AudioBuffer<float> block (2, 128);
    juce::MidiBuffer midi;
    for (int start = 0; start + 128 <= (int)tone.size(); start += 128)
    {
        for (int ch = 0; ch < 2; ++ch)
            chain.looperReturnBuffer.copyFrom (ch, 0, tone.data() + start, 128);
        // The return is handed over block by block: the buffer is filled, then marked pending,
        // before processBlock runs.
        chain.looperReturnPending = true;
        // The block still holds the last output, which would otherwise go back in as input.
        block.clear();
        rig->processBlock (block, midi);
        if ((start / 128) % 64 == 0)
            rig->keyDetector.poll (440.0f);
    }
    // The last poll in the loop comes after block 320 of 0 to 374; this one takes in the blocks
    // since then.
    rig->keyDetector.poll (440.0f);
    EXPECT_GT (rig->keyDetector.getProgress(), 0.05f);
}
