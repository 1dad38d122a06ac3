// The loopers and the test sources heard through the whole processor.
#include "processor/ProcessorTestRig.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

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
        rig.press (c.play);
        const auto out = rig.render (std::vector<float> (24000, 0.0f), 512);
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
    rig.render (std::vector<float> (12000, 0.25f), 128);
    rig.press ("advLoopPlay");
    rig.render (std::vector<float> (2048, 0.0f), 128); // past the fade-in
    const auto direct = rig.render (std::vector<float> (512, 0.0f), 128);
    EXPECT_NEAR (direct.getSample (0, 300), 0.25f, 1.0e-3f);

    looper.setSlotReturn (0, true);
    const auto returned = rig.render (std::vector<float> (512, 0.0f), 128);
    EXPECT_LT (std::abs (returned.getSample (0, 10)), 1.0e-4f) << "the first sub-block only fills the return";
    // From the next sub-block on it enters the chain and also reaches the output stage.
    EXPECT_NEAR (returned.getSample (0, 300), 0.25f, 1.0e-3f);
}

TEST (TestSourcesInTheProcessor, GeneratorAndPlayerAddToTheInput)
{
    ProcessorRig rig;
    startGeneratorSine (rig, -12.0f);
    const auto out = rig.render (std::vector<float> (24000, 0.0f), 512);
    EXPECT_NEAR (levelAt (out, 12000, 12000, 1000.0), -12.0, 0.5);

    rig.set ("testGenType", 0.0f);
    const auto quiet = rig.render (std::vector<float> (4800, 0.0f), 512);
    EXPECT_LT (qs::test::peakOf (quiet.getReadPointer (0) + 2400, 2400), 1.0e-5f) << "type Off is silent";

    // The player records a take, then plays it back over silence.
    rig.set ("testPlayerEnabled", 1.0f);
    rig.press ("testPlayerRecord");
    rig.render (qs::test::makeSine (300.0, rate, 24000, 0.5f), 512);
    rig.press ("testPlayerRecord");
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
    EXPECT_NEAR (rig->getInputChainLevelDb(), qs::test::toDb (0.25), 0.5);
    rig.set ("testGenGain", -20.0f);
    rig.set ("testGenType", 12.0f);
    rig.render (std::vector<float> (9600, 0.0f), 480);
    EXPECT_NEAR (rig->getInputChainLevelDb(), -20.0f, 0.5);
    rig.set ("testGenType", 0.0f);

    rig.set ("testPlayerEnabled", 0.0f);
    rig.render (std::vector<float> (9600, 0.0f), 480);
    EXPECT_LT (rig->getInputChainLevelDb(), -40.0f) << "both sources off: the silent input's level";
}
