// The tone stage's EQs, cabinet and impulse-response loader heard through the whole processor,
// each switched on by its "...Enabled" parameter.
#include "processor/ProcessorTestRig.h"
#include "support/ChangeMeasures.h"
#include "support/MessageLoop.h"
#include "support/SignalTools.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using qs::test::ProcessorRig;
constexpr double rate = 48000.0;

struct Rig
{
    explicit Rig (std::initializer_list<std::pair<const char*, float>> settings)
    {
        EXPECT_TRUE (rig.set ("limiterEnabled", 0.0f));
        for (auto& [id, value] : settings)
            EXPECT_TRUE (rig.set (id, value)) << id;
        rig->prepareToPlay (rate, 512);
    }

    double gainDb (double frequency, float amplitude = 0.25f)
    {
        const auto in = qs::test::makeSine (frequency, rate, 48000, amplitude);
        const auto out = rig.render (in, 512);
        return qs::test::toDb (
            qs::test::amplitudeAt (out.getReadPointer (0) + 24000, 24000, frequency, rate) / amplitude);
    }

    qs::core::DSPChain& chain() { return rig->dspChain; }

    ProcessorRig rig{rate, 512};
};
} // namespace

TEST (ToneChainEffects, EachEqSlotRunsTheEqItsModeChooses)
{
    for (const juce::String slot : {"1", "2"})
    {
        const auto peq = "peq" + slot, eq = "eq" + slot;
        Rig parametric ({});
        for (auto [id, value] : {std::pair{eq + "Enabled", 1.0f},
                                 {eq + "Mode", 1.0f},
                                 {peq + "NumBands", 1.0f},
                                 {peq + "Type0", 8.0f},
                                 {peq + "Freq0", 1000.0f},
                                 {peq + "Gain0", 0.5f}})
            EXPECT_TRUE (parametric.rig.set (id, value)) << id;
        EXPECT_NEAR (parametric.gainDb (1000.0), 12.0, 0.05) << slot; // 0.5 x the global 24 dB
        const auto design =
            juce::dsp::IIR::Coefficients<float>::makePeakFilter (rate, 1000.0f, 0.5f, 3.981072f);
        EXPECT_NEAR (parametric.gainDb (200.0),
                     qs::test::toDb (design->getMagnitudeForFrequency (200.0, rate)), 0.05);

        // Mode 0: the slot's graphic EQ, flat until its curve is drawn.
        parametric.rig.set (eq + "Mode", 0.0f);
        EXPECT_NEAR (parametric.gainDb (1000.0), 0.0, 0.01) << slot;
        auto& graphic = slot == "1" ? parametric.chain().eq1Graphic : parametric.chain().eq2Graphic;
        std::vector<float> seeds ((size_t)graphic.getBandCount(), 0.0f);
        seeds[17] = -1.0f; // 1000 Hz of 31 bands; strength 12 dB
        graphic.copyBandSeedsFrom (seeds.data(), (int)seeds.size());
        EXPECT_NEAR (parametric.gainDb (1000.0), -12.0, 0.05) << slot;

        parametric.rig.set (eq + "Enabled", 0.0f);
        EXPECT_NEAR (parametric.gainDb (1000.0), 0.0, 0.001) << slot;
        EXPECT_EQ (parametric.rig->getLatencySamples(), 0);
    }
}

TEST (ToneChainEffects, GraphicEqBandLayoutsFollowTheirParameterFromAnyThread)
{
    Rig r ({{"geq1Bands", 0.0f}, {"geq2Bands", 4.0f}});
    EXPECT_EQ (r.chain().eq1Graphic.getBandCount(), 10);
    EXPECT_EQ (r.chain().eq2Graphic.getBandCount(), 121);

    r.rig.set ("geq1Bands", 3.0f); // from the message thread: at once
    EXPECT_EQ (r.chain().eq1Graphic.getBandCount(), 61);

    // From another thread (a host's automation): handed to the message thread.
    std::thread automation ([&] { r.rig.set ("geq2Bands", 1.0f); });
    automation.join();
    EXPECT_EQ (r.chain().eq2Graphic.getBandCount(), 121);
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return r.chain().eq2Graphic.getBandCount() == 15; }));

    // A state saved right after, on that thread, comes back with the layout chosen at once.
    juce::MemoryBlock saved;
    std::thread host (
        [&]
        {
            r.rig.set ("geq2Bands", 3.0f);
            r.rig->getStateInformation (saved);
        });
    host.join();
    Rig restored ({});
    std::thread restoring ([&]
                           { restored.rig->setStateInformation (saved.getData(), (int)saved.getSize()); });
    restoring.join();
    EXPECT_EQ (restored.chain().eq2Graphic.getBandCount(), 61);
}

// Before the first preparation (an editor opened while the host's engine is stopped) the layouts
// and the parametric bands already follow, and the first preparation keeps what they are.
TEST (ToneChainEffects, TheEqsFollowTheirParametersBeforeTheFirstPreparation)
{
    ProcessorRig rig (qs::test::Preparation::neverPrepared);
    auto& chain = rig->dspChain;
    EXPECT_TRUE (rig.set ("geq1Bands", 3.0f));
    EXPECT_EQ (chain.eq1Graphic.getBandCount(), 61);
    for (auto [id, value] : {std::pair{"peq1NumBands", 1.0f}, {"peq1Freq0", 500.0f}, {"peq1Gain0", 0.25f}})
        EXPECT_TRUE (rig.set (id, value)) << id;
    EXPECT_EQ (chain.eq1Parametric.getNumBands(), 1);

    rig->setRateAndBufferSizeDetails (rate, 512);
    rig->prepareToPlay (rate, 512);
    EXPECT_EQ (chain.eq1Graphic.getBandCount(), 61);
    EXPECT_EQ (chain.eq1Parametric.getNumBands(), 1);
    EXPECT_TRUE (rig.set ("geq1Bands", 0.0f));
    EXPECT_EQ (chain.eq1Graphic.getBandCount(), 10);
}

TEST (ToneChainEffects, CabinetShapesTheSpectrumWithoutDelay)
{
    Rig off ({});
    Rig on ({{"cabEnabled", 1.0f}, {"cabLPFreq", 4000.0f}, {"cabLPCascade", 3.0f}});
    EXPECT_NEAR (off.gainDb (9000.0), 0.0, 0.01);
    EXPECT_LT (on.gainDb (9000.0), -60.0);
    EXPECT_GT (on.gainDb (1000.0), -12.0);
    EXPECT_EQ (on.rig->getLatencySamples(), 0);
}

TEST (ToneChainEffects, ImpulseResponseLoaderConvolvesInTimeSoMixAndBypassStayAligned)
{
    qs::test::ScratchFolder scratch;
    juce::AudioBuffer<float> ir (1, 600);
    ir.clear();
    ir.setSample (0, 0, 1.0f);
    ir.setSample (0, 500, 0.5f); // an echo 500 samples late
    const auto file = scratch.file ("echo.wav");
    ASSERT_TRUE (qs::test::writeWav (file, ir, rate, 32));

    Rig r ({{"irEnabled", 1.0f}, {"irMix", 1.0f}, {"irOutputGain", 0.0f}});
    ASSERT_TRUE (r.chain().irLoader.loadIrFile (file.getFullPathName()).wasOk());
    r.rig->prepareToPlay (rate, 512);
    // The new response is built on the convolution's thread and switched in with a crossfade.
    ASSERT_TRUE (qs::test::pumpMessagesUntil (
        [&]
        {
            r.rig.render (std::vector<float> (512, 0.0f), 512);
            return r.chain().irLoader.getCurrentIrSize() == 501;
        }));
    r.rig.render (std::vector<float> (9600, 0.0f), 512);

    std::vector<float> click (2048, 0.0f);
    click[100] = 1.0f;
    const auto out = r.rig.render (click, 512);
    // Normalised to the energy 0.125: the direct sound where the click was, the echo 500 later.
    const float scale = 0.125f / std::sqrt (1.25f);
    EXPECT_NEAR (out.getSample (0, 100), scale, 1e-5f);
    EXPECT_NEAR (out.getSample (0, 600), 0.5f * scale, 1e-5f);
    EXPECT_NEAR (out.getSample (1, 600), 0.5f * scale, 1e-5f);
    EXPECT_EQ (r.rig->getLatencySamples(), 0);

    // All dry: the input at 0.125, in place.
    r.rig.set ("irMix", 0.0f);
    r.rig.render (std::vector<float> (4800, 0.0f), 512);
    const auto dry = r.rig.render (click, 512);
    EXPECT_NEAR (dry.getSample (0, 100), 0.125f, 1e-5f);
    EXPECT_NEAR (dry.getSample (0, 600), 0.0f, 1e-6f);
}

// A host's state that brings the first response, or names one that is gone, is never louder than
// the settled sound before or after it (a host's state starts the chain clean, so only the level
// is compared). The output gain of 12 dB would make the dry input carried as wet four times as
// loud.
TEST (ToneChainEffects, AResponseThatAHostStateBringsOrTakesAwayComesWithoutABurst)
{
    qs::test::ScratchFolder scratch;
    juce::AudioBuffer<float> room (1, 2400);
    for (int i = 0; i < room.getNumSamples(); ++i)
        room.setSample (0, i,
                        (i == 0 ? 1.0f : 0.3f * std::sin (0.37f * (float)i)) * std::exp (-0.002f * (float)i));
    const auto kept = scratch.file ("room.wav"), gone = scratch.file ("gone.wav");
    ASSERT_TRUE (qs::test::writeWav (kept, room, rate, 32));
    ASSERT_TRUE (qs::test::writeWav (gone, room, rate, 32));
    const auto stateWith = [] (const juce::File* ir)
    {
        ProcessorRig source{rate, 512};
        EXPECT_TRUE (source.set ("limiterEnabled", 0.0f));
        EXPECT_TRUE (source.set ("irEnabled", 1.0f));
        if (ir != nullptr)
        {
            EXPECT_TRUE (source->dspChain.irLoader.loadIrFile (ir->getFullPathName()).wasOk());
        }
        juce::MemoryBlock state;
        source->getStateInformation (state);
        return state;
    };
    const auto none = stateWith (nullptr), withRoom = stateWith (&kept), withGone = stateWith (&gone);
    ASSERT_TRUE (gone.deleteFile());

    struct Case
    {
        const char* what;
        const juce::MemoryBlock& from;
        const juce::MemoryBlock& to;
    };
    const Case cases[]{{"the first response", none, withRoom},
                       {"a response that is gone", withRoom, withGone}};
    for (const auto& c : cases)
    {
        ProcessorRig rig{rate, 512};
        rig->setStateInformation (c.from.getData(), (int)c.from.getSize());
        int played = 0;
        const auto render = [&] (int n)
        {
            std::vector<float> in ((size_t)n);
            for (int i = 0; i < n; ++i)
                in[(size_t)i] = 0.5f * (float)std::sin (qs::test::twoPi * 777.0 * (played + i) / rate);
            played += n;
            const auto out = rig.render (in, 256);
            return std::vector<float> (out.getReadPointer (0), out.getReadPointer (0) + n);
        };
        const auto around = qs::test::measureAroundAChange (
            render, [&] { rig->setStateInformation (c.to.getData(), (int)c.to.getSize()); }, 24000, 14400);
        EXPECT_TRUE (around.isNoLouder())
            << c.what << ": peak " << around.peakBefore << " / " << around.peakDuring << " / "
            << around.peakAfter << ", step " << around.stepBefore << " / " << around.stepDuring << " / "
            << around.stepAfter;
        EXPECT_GT (std::abs (around.peakAfter - around.peakBefore), 0.05f) << c.what << ": no change heard";
    }
}
