// The global modulation rate, ratio and smoothing changed on the message thread (the header's
// sliders, a modulation state saved and restored) while the processor's audio runs on its own
// thread. Under a thread checker the test also shows any of them read across the threads without
// an atomic.
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/header/qsHeader.h"
#include "processor/ProcessorTestRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double rate = 48000.0;

float parameterValue (QsEffectAudioProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}
} // namespace

TEST (GlobalModulationAcrossThreads, HeaderAndStateChangesReachTheEngineWhileTheAudioRuns)
{
    qs::test::ProcessorRig rig (rate, 256);
    rig->setNonRealtime (false);
    auto& manager = rig->modulationManager;
    auto& engine = manager.getEngine();
    qs::modulation::ModulationSettings lfo;
    lfo.enabled = true;
    lfo.lfoEnabled = true;
    lfo.smoothing = 0.5f;
    manager.setSettings ("outputGain", lfo);

    qsCustomLookAndFeel laf;
    qsHeader header (&laf);
    header.setGlobalModulationSource (&manager);
    header.attachToState (rig->parameters);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;
            while (!stop.load())
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        block.setSample (ch, i, 0.3f * (float)std::sin (0.05 * i));
                rig->processBlock (block, midi);
                blocks.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    for (int i = 0; i < 60; ++i)
    {
        header.rateSlider.setValue (0.5 + (i % 20), juce::sendNotificationSync);
        header.ratioSlider.setValue (i % 8, juce::sendNotificationSync);
        header.smoothSlider.setValue ((i % 9) * 0.75, juce::sendNotificationSync);
        const auto saved = manager.writeXml();
        manager.readXml (saved.get());
        const auto until = blocks.load() + 2;
        while (blocks.load() < until)
            std::this_thread::yield();
    }
    header.rateSlider.setValue (4.5, juce::sendNotificationSync);
    header.ratioSlider.setValue (6.0, juce::sendNotificationSync);
    header.smoothSlider.setValue (2.0, juce::sendNotificationSync);
    stop = true;
    audio.join();

    // A second of blocks settles the parameters' smoothing; the engine then holds the header's values.
    rig.render (std::vector<float> ((size_t)rate, 0.0f), 256);
    EXPECT_NEAR (parameterValue (*rig, "globalModRate"), 4.5f, 0.01f);
    EXPECT_NEAR (engine.globalRate.load(), 4.5f, 0.01f);
    EXPECT_EQ (engine.globalRatioIndex.load(), 6);
    EXPECT_NEAR (engine.globalSmoothing.load(), 2.0f, 0.01f);
}
