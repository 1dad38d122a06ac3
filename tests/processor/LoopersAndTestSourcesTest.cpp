// The loopers and the test sources heard through the whole processor.
#include "processor/ProcessorTestRig.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"
#include "test_audio/TestSignalGenerator.h"

#include <gtest/gtest.h>

using qs::test::ProcessorRig;

namespace
{
constexpr double rate = 48000.0;

// The limiter off and the generator on with a 1 kHz sine at gainDb.
void startGeneratorSine (ProcessorRig& rig, float gainDb)
{
    rig.set ("limiterEnabled", 0.0f);
    rig.set ("testGenEnabled", 1.0f);
    rig.set ("testGenType", 12.0f); // sine
    rig.set ("testGenFrequency", 1000.0f);
    rig.set ("testGenGain", gainDb);
}

// Measures one frequency in the left channel only. The caller picks the window, so that fades and
// settling at the start of a render stay out of the level.
double levelAt (const juce::AudioBuffer<float>& out, int from, int n, double frequency)
{
    return qs::test::toDb (qs::test::amplitudeAt (out.getReadPointer (0) + from, n, frequency, rate));
}
} // namespace

TEST (LoopersInTheProcessor, EachLooperModeReplaysARecordedTone)
{
    struct Case
    {
        int mode;
        const char* record;
        const char* play;
    };
    for (const auto& c : {Case{0, "looperRecord", "looperPlay"}, Case{1, "advLoopRecord", "advLoopPlay"}})
    {
        ProcessorRig rig;
        rig.set ("limiterEnabled", 0.0f);
        rig->dspChain.looperMode = c.mode;
        rig.press (c.record);
        rig.render (qs::test::makeSine (440.0, rate, 24000, 0.25f), 512);
        // Record is not pressed a second time: play itself ends the recording and starts the loop.
        rig.press (c.play);
        const auto out = rig.render (std::vector<float> (24000, 0.0f), 512);
        // The window runs from 2048 to 22048, after the fade-in and before the 24000-sample loop
        // comes round again.
        EXPECT_NEAR (levelAt (out, 2048, 20000, 440.0), qs::test::toDb (0.25), 0.5) << c.mode;
        // The other looper stays silent: no sound without its own recording.
        EXPECT_EQ (c.mode == 0 ? rig->dspChain.advancedLooper.getOverallState()
                               : rig->dspChain.looper.getState(),
                   0);
        EXPECT_EQ (rig->getLatencySamples(), 0);
    }
}

TEST (LoopersInTheProcessor, ReturnedSlotIsHeardThroughTheChainOneSubBlockLater)
{
    ProcessorRig rig;
    rig.set ("limiterEnabled", 0.0f);
    auto& looper = rig->dspChain.advancedLooper;
    rig->dspChain.looperMode = 1;
    rig.press ("advLoopRecord");
    // A constant level makes single samples meaningful: wherever the loop happens to stand, a
    // sample of it reads 0.25.
    rig.render (std::vector<float> (12000, 0.25f), 128);
    rig.press ("advLoopPlay");
    rig.render (std::vector<float> (2048, 0.0f), 128); // past the fade-in
    const auto direct = rig.render (std::vector<float> (512, 0.0f), 128);
    EXPECT_NEAR (direct.getSample (0, 300), 0.25f, 1.0e-3f);

    looper.setSlotReturn (0, true);
    const auto returned = rig.render (std::vector<float> (512, 0.0f), 128);
    // Sample 10 lies in the first 128-sample sub-block and sample 300 in the third. A slot that
    // kept its direct output besides the return would already show 0.25 here.
    EXPECT_LT (std::abs (returned.getSample (0, 10)), 1.0e-4f) << "the first sub-block only fills the return";
    // From the next sub-block on it enters the chain and also reaches the output stage.
    EXPECT_NEAR (returned.getSample (0, 300), 0.25f, 1.0e-3f);
}

TEST (TestSourcesInTheProcessor, GeneratorAndPlayerAddToTheInput)
{
    ProcessorRig rig;
    startGeneratorSine (rig, -12.0f);
    const auto out = rig.render (std::vector<float> (24000, 0.0f), 512);
    // Only the second half is measured, and the input is silent, so the level is the generator's
    // alone.
    EXPECT_NEAR (levelAt (out, 12000, 12000, 1000.0), -12.0, 0.5);

    // The generator stays enabled, so the silence has to come from the type. The first 2400
    // samples are left out of the check, which gives the sound 50 ms to end.
    rig.set ("testGenType", 0.0f);
    const auto quiet = rig.render (std::vector<float> (4800, 0.0f), 512);
    EXPECT_LT (qs::test::peakOf (quiet.getReadPointer (0) + 2400, 2400), 1.0e-5f) << "type Off is silent";

    // The player records a take, then plays it back over silence.
    rig.set ("testPlayerEnabled", 1.0f);
    rig.press ("testPlayerRecord");
    rig.render (qs::test::makeSine (300.0, rate, 24000, 0.5f), 512);
    rig.press ("testPlayerRecord");
    // The second press of record ended the take. It is exactly as long as the signal, although
    // 24000 samples are 46 blocks of 512 and 448 samples more.
    ASSERT_EQ (rig->dspChain.testPlayer.getTotalSamples(), 24000);
    rig.press ("testPlayerPlay");
    const auto played = rig.render (std::vector<float> (12000, 0.0f), 512);
    EXPECT_NEAR (levelAt (played, 2000, 8000, 300.0), qs::test::toDb (0.5), 0.5);
}

TEST (TestSourcesInTheProcessor, InputStageLevelShowsTheSourcesOverTheInput)
{
    // Every input-stage effect off and silent input: the pre page shows the sources' level.
    ProcessorRig rig;
    startGeneratorSine (rig, -12.0f);
    // The value is dropped here. The call has to come before the render, because the level is
    // taken while blocks are processed.
    rig->getInputChainLevelDb(); // asks the sources to measure
    rig.render (std::vector<float> (9600, 0.0f), 480);
    EXPECT_NEAR (rig->getInputChainLevelDb(), -12.0f, 0.5f);

    // A playing player: its level, and the generator's while that runs too.
    rig.set ("testGenType", 0.0f);
    rig.set ("testPlayerEnabled", 1.0f);
    rig.press ("testPlayerRecord");
    rig.render (qs::test::makeSine (300.0, rate, 24000, 0.25f), 512);
    rig.press ("testPlayerRecord");
    rig.press ("testPlayerPlay");
    rig->getInputChainLevelDb();
    rig.render (std::vector<float> (9600, 0.0f), 480);
    // The generator's type is off, so this is the player's take alone: 0.25 is about -12 dB.
    EXPECT_NEAR (rig->getInputChainLevelDb(), qs::test::toDb (0.25), 0.5);
    rig.set ("testGenGain", -20.0f);
    rig.set ("testGenType", 12.0f);
    rig.render (std::vector<float> (9600, 0.0f), 480);
    // The two renders since play come to 19200 samples, less than the take's 24000, so the player
    // still sounds at -12 dB. The generator's -20 dB is shown all the same, neither the louder of
    // the two nor their sum.
    EXPECT_NEAR (rig->getInputChainLevelDb(), -20.0f, 0.5);
    rig.set ("testGenType", 0.0f);

    rig.set ("testPlayerEnabled", 0.0f);
    rig.render (std::vector<float> (9600, 0.0f), 480);
    EXPECT_LT (rig->getInputChainLevelDb(), -40.0f) << "both sources off: the silent input's level";
}

TEST (TestSourcesInTheProcessor, GeneratorStartsAtItsSetGainWhenPreparedOrSwitchedOn)
{
    const auto peakDb = [] (const juce::AudioBuffer<float>& out, int from, int n)
    { return qs::test::toDb (qs::test::peakOf (out.getReadPointer (0) + from, n)); };
    const auto silence = [] (int n) { return std::vector<float> ((size_t)n, 0.0f); };
    for (const float db : {-40.0f, -20.0f, -6.0f})
        for (const int block : {64, 512})
        {
            SCOPED_TRACE (testing::Message() << db << " dB, blocks of " << block);
            ProcessorRig rig (rate, block);
            startGeneratorSine (rig, db);
            const auto first = rig.render (silence (4800), block);
            // The upper bound covers the very first sample, so a gain that glides down from a
            // louder starting value fails here. The lower bound below looks at samples 480 to 959,
            // where a slow rise from silence would still be too quiet.
            EXPECT_LE (peakDb (first, 0, 4800), db + 0.1);
            EXPECT_GT (peakDb (first, 480, 480), db - 0.5) << "at its level within 10 ms";

            // Loud, switched off (by the switch, then by the type), a new gain, switched on.
            for (const char* off : {"testGenEnabled", "testGenType"})
            {
                SCOPED_TRACE (off);
                // At 12 dB the old gain is at least 18 dB above each tested level, so any remnant
                // of it after switching on breaks the bound.
                rig.set ("testGenGain", 12.0f);
                rig.render (silence (2400), block);
                rig.set (off, 0.0f);
                rig.render (silence (2400), block);
                // The gain changes while the generator is off and before it is switched on again,
                // so no block sounds in which it could glide to the new value.
                rig.set ("testGenGain", db);
                // Each way of switching off needs its own value to come back: 12 selects the sine
                // again, 1 sets the switch. The juce::String makes this a comparison of text
                // instead of pointers.
                rig.set (off, juce::String (off) == "testGenType" ? 12.0f : 1.0f);
                const auto again = rig.render (silence (2400), block);
                EXPECT_LE (peakDb (again, 0, 2400), db + 0.1);
            }
        }
}

TEST (TestSourcesInTheProcessor, SourceLevelsAreTheSignalsPeakWhateverTheBlockSize)
{
    // One period at 40 Hz is 1200 samples, so blocks of 32 to 480 hold only part of a wave. A
    // level taken from the latest block alone would change with the block size.
    const int blocks[] = {32, 128, 480, 2048};
    // The generator's saw at -6 dB against the peak of a long render of a generator of its own,
    // after its 10 ms glide from 440 Hz.
    for (const float frequency : {40.0f, 220.0f, 1000.0f})
    {
        qs::TestSignalGenerator reference;
        reference.prepare (rate);
        reference.currentType = qs::TestSignalGenerator::saw;
        std::vector<float> saw (48000, 0.0f);
        reference.process (saw.data(), saw.data(), 48000, -6.0f, frequency);
        // The peak is measured instead of assumed to be -6 dB, so the waveform's real shape
        // counts. Skipping 4800 samples leaves the glide out.
        const auto truePeak = qs::test::toDb (qs::test::peakOf (saw.data() + 4800, 43200));
        for (const int block : blocks)
        {
            ProcessorRig rig (rate, block);
            startGeneratorSine (rig, -6.0f);
            // Replaces the sine and the 1 kHz set by the helper before anything is rendered.
            rig.set ("testGenType", 14.0f); // saw
            rig.set ("testGenFrequency", frequency);
            rig->dspChain.testGenerator.measuring = true;
            rig.render (std::vector<float> (9600, 0.0f), block);
            EXPECT_NEAR (rig->dspChain.testGenerator.getLevelDb(), truePeak, 0.1)
                << frequency << " Hz, blocks of " << block;
        }
    }

    // The player's take of a low sine against the take's own peak.
    for (const double frequency : {40.0, 100.0})
        for (const int block : blocks)
        {
            ProcessorRig rig (rate, block);
            rig.set ("limiterEnabled", 0.0f);
            rig.set ("testPlayerEnabled", 1.0f);
            rig.press ("testPlayerRecord");
            rig.render (qs::test::makeSine (frequency, rate, 24000, 0.5f), block);
            rig.press ("testPlayerRecord");
            auto& player = rig->dspChain.testPlayer;
            // The peak search below reads 24000 samples of the play buffer, so the test must stop
            // if the take is shorter.
            ASSERT_EQ (player.getTotalSamples(), 24000);
            const auto truePeak =
                qs::test::toDb (qs::test::peakOf (player.getPlayBuffer().getReadPointer (0), 24000));
            player.measuring = true;
            rig.press ("testPlayerPlay");
            rig.render (std::vector<float> (9600, 0.0f), block);
            EXPECT_NEAR (player.getLevelDb(), truePeak, 0.1) << frequency << " Hz, blocks of " << block;
        }
}

TEST (TestSourcesInTheProcessor, SourceLevelsReadNothingWhileSwitchedOffAndTheFirstBlockOnceOn)
{
    // Ten whole cycles of 1 kHz, so a single block already contains the sine's full peak.
    constexpr int block = 480;
    const auto silence = [] (int n) { return std::vector<float> ((size_t)n, 0.0f); };
    ProcessorRig rig (rate, block);
    startGeneratorSine (rig, 12.0f);
    auto& generator = rig->dspChain.testGenerator;
    generator.measuring = true;
    rig.render (silence (4800), block);
    EXPECT_NEAR (generator.getLevelDb(), 12.0f, 0.1f);
    rig.set ("testGenEnabled", 0.0f);
    rig.render (silence (block), block);
    // One block after switching off the reading is exactly the floor of -100 dB; a meter that
    // falls gradually would fail.
    EXPECT_EQ (generator.getLevelDb(), -100.0f);
    rig.set ("testGenGain", -40.0f);
    rig.set ("testGenEnabled", 1.0f);
    rig.render (silence (block), block);
    // The level before the switch-off was 52 dB higher, so a held or smoothed old value would show
    // in this first block.
    EXPECT_NEAR (generator.getLevelDb(), -40.0f, 0.1f) << "after its first block";
    rig.set ("testGenEnabled", 0.0f);

    // The player's take of a 1 kHz sine at -6 dB.
    rig.set ("testPlayerEnabled", 1.0f);
    rig.press ("testPlayerRecord");
    rig.render (qs::test::makeSine (1000.0, rate, 24000, 0.5f), block);
    rig.press ("testPlayerRecord");
    auto& player = rig->dspChain.testPlayer;
    ASSERT_EQ (player.getTotalSamples(), 24000);
    player.measuring = true;
    rig.set ("testPlayerGain", 12.0f);
    rig.press ("testPlayerPlay");
    rig.render (silence (4800), block);
    // The take peaks at about -6 dB and the player's gain adds 12.
    EXPECT_NEAR (player.getLevelDb(), 6.0f, 0.1f);
    rig.set ("testPlayerEnabled", 0.0f);
    rig.render (silence (block), block);
    EXPECT_EQ (player.getLevelDb(), -100.0f);
    rig.set ("testPlayerGain", -40.0f);
    // Play is not pressed again: the player was disabled, not stopped, and goes on once enabled.
    // The take at -6 dB with -40 dB of gain gives -46.
    rig.set ("testPlayerEnabled", 1.0f);
    rig.render (silence (block), block);
    EXPECT_NEAR (player.getLevelDb(), -46.0f, 0.1f) << "after its first block";
}
