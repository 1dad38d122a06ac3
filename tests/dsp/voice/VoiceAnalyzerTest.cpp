/*
 * Checks how the pitch analyser splits input into hops, decides between voiced and unvoiced, and
 * measures frequency and level. Samples go in through process, which returns true once a hop is
 * complete; analyse then works on the buffered frame with the range and detector set at that
 * moment, and its results are read from voiced, frequencyHz and levelDb. Most tests run whole
 * signals through analyseAll and examine the list of readings, whose index is the hop number. The
 * signals are synthetic sines, so the expected frequency and level follow from the arguments.
 */
#include <gtest/gtest.h>

#include "dsp/voice/VoiceAnalyzer.h"

#include "support/AllocationCounter.h"
#include "support/SignalTools.h"

using qs::dsp::VoiceAnalyzer;

namespace
{
// Copies the public result fields after one analysis, because the next analyse call overwrites
// them in the analyser.
struct Reading
{
    bool voiced;
    float frequency, level;
};

// Feeds a mono signal in blocks cut at the hops and analyses after every hop.
std::vector<Reading> analyseAll (VoiceAnalyzer& analyzer, const std::vector<float>& signal, int range = 0,
                                 int detector = 0)
{
    std::vector<Reading> readings;
    size_t position = 0;
    while (position < signal.size())
    {
        // Cutting at samplesUntilHop keeps a block from spanning two hops. That matters because
        // process reports a single true however many hops a block completes, and a hidden hop
        // would shift the reading indices the tests rely on. The last block may be shorter than a
        // hop.
        const int n = (int)std::min<size_t> ((size_t)analyzer.samplesUntilHop(), signal.size() - position);
        if (analyzer.process (signal.data() + position, signal.data() + position, n))
        {
            // Range and detector are plain fields that analyse reads, so they have to be set
            // before the call.
            analyzer.range = range;
            analyzer.detector = detector;
            analyzer.analyse();
            readings.push_back ({analyzer.voiced, analyzer.frequencyHz, analyzer.levelDb});
        }
        position += (size_t)n;
    }
    return readings;
}

// Returning the local by value requires the analyser to stay movable or copyable.
VoiceAnalyzer preparedAt (double rate)
{
    VoiceAnalyzer analyzer;
    analyzer.prepare (rate);
    return analyzer;
}
} // namespace

TEST (VoiceAnalyzer, DecimationAndHopFollowTheRate)
{
    // The expected factors fit rate / 12000 rounded to the nearest integer, with a minimum of 1:
    // 88200 / 12000 = 7.35 gives 7, and 22050 / 12000 = 1.84 gives 2.
    const std::pair<double, int> cases[] = {{44100.0, 4}, {48000.0, 4}, {88200.0, 7}, {96000.0, 8},
                                            {8000.0, 1},  {6000.0, 1},  {22050.0, 2}};
    for (auto [rate, decimation] : cases)
    {
        auto analyzer = preparedAt (rate);
        EXPECT_EQ (analyzer.getDecimation(), decimation) << rate;
        // The 6000 Hz case makes this a lower bound: the analyser has to report at least 8000 Hz
        // even when prepared with less.
        EXPECT_GE (analyzer.getSampleRate(), 8000.0);
        // A hop is 64 decimated samples but is counted in input samples, so at 44100 Hz it is 64 *
        // 4 = 256.
        EXPECT_EQ (analyzer.samplesUntilHop(), 64 * decimation) << rate;
    }
    auto analyzer = preparedAt (44100.0);
    // Range 1, which accepts the lowest notes, has the longest window, and range 2, for the high
    // notes, has half the window of range 0.
    EXPECT_EQ (analyzer.getWindowSamples (0), 882);
    EXPECT_EQ (analyzer.getWindowSamples (1), 1103);
    EXPECT_EQ (analyzer.getWindowSamples (2), 441);
}

TEST (VoiceAnalyzer, SineIsVoicedAtItsFrequencyFromTheFirstFullFrame)
{
    for (int detector : {0, 1})
        for (double rate : {44100.0, 48000.0})
        {
            auto analyzer = preparedAt (rate);
            const auto readings =
                analyseAll (analyzer, qs::test::makeSine (220.0, rate, (int)rate / 2, 0.1f), 0, detector);
            // Wide frames are 512 decimated samples: eight hops.
            ASSERT_GT (readings.size(), 20u);
            // Readings 0 to 6 come before the 512-sample frame is full, so they hold the unvoiced
            // state and the -120 dB floor. Reading 7 completes it: 8 * 64 = 512.
            for (size_t i = 0; i < 7; ++i)
            {
                EXPECT_FALSE (readings[i].voiced) << i;
                EXPECT_EQ (readings[i].level, -120.0f) << i;
            }
            for (size_t i = 7; i < readings.size(); ++i)
            {
                ASSERT_TRUE (readings[i].voiced)
                    << "detector " << detector << " rate " << rate << " hop " << i;
                ASSERT_NEAR (readings[i].frequency, 220.0f, 0.5f) << "detector " << detector << " hop " << i;
            }
            // The level is RMS, and a sine's RMS is its peak divided by the square root of 2: 0.1
            // gives -20 - 3.01 = -23.01 dB.
            EXPECT_NEAR (readings.back().level, 20.0 * std::log10 (0.1 / std::sqrt (2.0)), 0.5);
        }
}

TEST (VoiceAnalyzer, QuietSignalIsUnvoicedButMeasured)
{
    // Amplitude 0.001 is an RMS level of -60 - 3.01 = -63.01 dB, too quiet to count as voiced, yet
    // the level must still be reported.
    auto analyzer = preparedAt (44100.0);
    const auto readings = analyseAll (analyzer, qs::test::makeSine (220.0, 44100.0, 22050, 0.001f));
    for (const auto& r : readings)
        EXPECT_FALSE (r.voiced);
    EXPECT_NEAR (readings.back().level, -63.0f, 0.5f);
}

TEST (VoiceAnalyzer, EachRangeAcceptsOnlyItsBand)
{
    struct Case
    {
        double frequency;
        int range;
        bool voiced;
    };
    // 45 Hz passes in range 1 alone, 1100 Hz in range 2 alone, and 300 Hz in all three. Range 7
    // does not exist; 60 Hz being voiced there shows that an unknown range does not behave like
    // range 2, which rejects 60 Hz.
    const Case cases[] = {{45.0, 0, false},   {45.0, 1, true},   {45.0, 2, false},  {1100.0, 0, false},
                          {1100.0, 1, false}, {1100.0, 2, true}, {300.0, 0, true},  {300.0, 1, true},
                          {300.0, 2, true},   {60.0, 2, false},  {700.0, 1, false}, {60.0, 7, true}};
    for (const auto& c : cases)
    {
        auto analyzer = preparedAt (44100.0);
        const auto readings =
            analyseAll (analyzer, qs::test::makeSine (c.frequency, 44100.0, 22050, 0.2f), c.range);
        const auto& last = readings.back();
        EXPECT_EQ (last.voiced, c.voiced) << c.frequency << " Hz in range " << c.range;
        // The frequency is compared for voiced cases alone, with a tolerance of 0.5 percent: 5.5
        // Hz at 1100 Hz.
        if (c.voiced)
        {
            EXPECT_NEAR (last.frequency, c.frequency, c.frequency * 0.005)
                << c.frequency << " in range " << c.range;
        }
    }
}

// After more than four unvoiced analyses the note history starts afresh, so the first note of a
// new phrase is reported at once rather than as the median with the old note.
TEST (VoiceAnalyzer, NewPhraseAfterAPauseIsReportedImmediately)
{
    auto analyzer = preparedAt (44100.0);
    auto signal = qs::test::makeSine (220.0, 44100.0, 22050, 0.2f);
    // Half a second of silence is about 86 hops of 256 samples, far more than the four unvoiced
    // analyses after which the history is dropped.
    signal.resize (signal.size() + 22050, 0.0f);
    const auto second = qs::test::makeSine (330.0, 44100.0, 22050, 0.2f);
    signal.insert (signal.end(), second.begin(), second.end());

    const auto readings = analyseAll (analyzer, signal);
    // The first voiced reading after the pause's unvoiced ones.
    size_t firstAfterPause = 0;
    bool pauseSeen = false;
    for (size_t i = 0; i < readings.size() && firstAfterPause == 0; ++i)
    {
        // The unvoiced readings while the first frame fills must not be taken for the pause. The
        // first tone lasts 22050 / 256 = 86 hops, so looking beyond index 80 skips them.
        if (!readings[i].voiced && i > 80)
            pauseSeen = true;
        else if (readings[i].voiced && pauseSeen)
            firstAfterPause = i;
    }
    ASSERT_GT (firstAfterPause, 0u);
    // The tolerance is wider here than for the last reading, since this frame can still contain
    // some of the silence.
    EXPECT_NEAR (readings[firstAfterPause].frequency, 330.0f, 2.0f);
    EXPECT_NEAR (readings.back().frequency, 330.0f, 0.5f);
}

TEST (VoiceAnalyzer, BlockSpanningTwoHopsReportsOne)
{
    auto analyzer = preparedAt (44100.0);
    const auto sine = qs::test::makeSine (220.0, 44100.0, 512, 0.2f);
    // 512 samples are exactly two hops of 256. The remainder is zero afterwards, so a full hop is
    // due again, and the 255 + 1 split shows that the last sample triggers it.
    EXPECT_TRUE (analyzer.process (sine.data(), sine.data(), 512));
    EXPECT_EQ (analyzer.samplesUntilHop(), 256);
    EXPECT_FALSE (analyzer.process (sine.data(), sine.data(), 255));
    EXPECT_TRUE (analyzer.process (sine.data(), sine.data(), 1));
}

TEST (VoiceAnalyzer, RepeatedPrepareAndAnalysisAllocateNothing)
{
    auto analyzer = preparedAt (48000.0);
    const auto sine = qs::test::makeSine (220.0, 48000.0, 48000, 0.2f);
    int voicedCount = 0;
    // Created after the first prepare and after the sine, so their allocations stay out of the
    // count.
    qs::test::AllocationCounter allocations;
    analyzer.prepare (48000.0);
    // At 48000 Hz a hop is 256 samples, so each block completes one: 187 per pass and 374 for both
    // detectors. The voiced count guards against a run that allocates nothing because it analyses
    // nothing.
    for (int detector : {0, 1})
        for (int start = 0; start + 256 <= (int)sine.size(); start += 256)
            if (analyzer.process (sine.data() + start, sine.data() + start, 256))
            {
                analyzer.detector = detector;
                analyzer.analyse();
                voicedCount += analyzer.voiced ? 1 : 0;
            }
    analyzer.reset();
    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_GT (voicedCount, 100);
}
