// The noise gate's panel over a real processor: learning the noise floor with its progress on the
// button, the floors reaching the denoiser, and the advanced panel.
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/NoiseGate.h"
#include "gui/panels/PanelCheckRig.h"
#include "gui/panels/voice/NoiseGateAdvancedPanel.h"
#include "gui/panels/voice/NoiseGateComponent.h"
#include "processor/EffectContextFromProcessor.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/SignalTools.h"

namespace
{
using namespace qs::gui;
using qs::test::PanelCheckRig;

class NoiseGatePanel : public ::testing::Test
{
protected:
    void build (float scale = 1.0f)
    {
        built = rig.build (*findPanelRow ("noiseGate"), scale);
        panel = dynamic_cast<NoiseGateComponent*> (built.get());
        gate = dynamic_cast<qs::dsp::NoiseGate*> (
            qs::core::makeEffectContext (rig.processor()).effectAt ("noiseGate"));
        editor.setSize (1200, 600);
        editor.addAndMakeVisible (*panel);
        panel->setTopLeftPosition (20, 20);
    }
    void TearDown() override
    {
        if (built != nullptr)
            PanelCheckRig::destroy (built);
        rig.resetParameters();
    }

    void set (const juce::String& id, float value)
    {
        auto* p = rig.parameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        qs::test::pumpMessagesFor (5);
    }

    // Renders the signal in blocks of 480 on both channels, giving the learn timer a tick after
    // each block while it runs; returns the left output.
    std::vector<float> render (const std::vector<float>& signal)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> block (2, 480);
        juce::MidiBuffer midi;
        for (size_t start = 0; start + 480 <= signal.size(); start += 480)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, signal.data() + start, 480);
            rig.processor().processBlock (block, midi);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + 480);
            if (panel->isLearnTimerRunning())
            {
                panel->getLearnTimer()->timerCallback();
                texts.add (panel->learnButton.getButtonText());
            }
        }
        return out;
    }

    PanelCheckRig rig;
    juce::Component editor;
    std::unique_ptr<RandomizableEffectComponent> built;
    NoiseGateComponent* panel = nullptr;
    qs::dsp::NoiseGate* gate = nullptr;
    juce::StringArray texts;
};

// A 440 Hz tone with noise under it, and the noise alone.
std::vector<float> noise (int n)
{
    return qs::test::makeNoise (n, 0.05f, 7);
}
} // namespace

TEST_F (NoiseGatePanel, LearningShowsProgressRestartsAndLowersTheNoiseFloor)
{
    build();
    ASSERT_NE (gate, nullptr);
    EXPECT_EQ (panel->learnButton.getButtonText(), "learn noise");
    panel->setLearnProgress (0.424f);
    EXPECT_EQ (panel->learnButton.getButtonText(), "42%");
    panel->setLearnProgress (1.2f);
    EXPECT_EQ (panel->learnButton.getButtonText(), "100%");
    panel->setLearnProgress (-0.1f);
    EXPECT_EQ (panel->learnButton.getButtonText(), "0%");

    // With the gate on and nothing learned, the noise passes.
    set ("denoiseEnabled", 1.0f);
    const auto before = render (noise (48000));
    const double passedBefore = qs::test::rmsOf (before.data() + 24000, 24000);

    // Learn, with the gate switched off: it still completes.
    set ("denoiseEnabled", 0.0f);
    panel->learnButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    EXPECT_EQ (panel->learnButton.getButtonText(), "0%");
    EXPECT_TRUE (panel->learnButton.getToggleState());
    render (noise (24000));
    ASSERT_FALSE (texts.isEmpty());
    EXPECT_EQ (texts[texts.size() - 1], "50%");

    // A second click starts again from zero.
    panel->learnButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    EXPECT_EQ (panel->learnButton.getButtonText(), "0%");
    texts.clear();
    render (noise (24000));
    EXPECT_EQ (texts[0], "1%");
    EXPECT_EQ (texts[texts.size() - 1], "50%");
    render (noise (26400));
    // The tick after the learn ends puts the button back.
    EXPECT_TRUE (texts.contains ("100%") || texts.contains ("99%"));
    EXPECT_EQ (panel->learnButton.getButtonText(), "learn noise");
    EXPECT_FALSE (panel->learnButton.getToggleState());
    EXPECT_FALSE (panel->isLearnTimerRunning());
    for (const auto& t : texts)
        EXPECT_TRUE (t == "learn noise" || (t.getIntValue() >= 0 && t.getIntValue() <= 100)) << t;

    // The learned floors reach the denoiser: the same noise now comes out well below.
    set ("denoiseEnabled", 1.0f);
    const auto after = render (noise (48000));
    const double passedAfter = qs::test::rmsOf (after.data() + 24000, 24000);
    EXPECT_LT (qs::test::toDb (passedAfter / passedBefore), -6.0);
}

TEST_F (NoiseGatePanel, AdvancedPanelOpensClosesAndFollowsTheSwitch)
{
    build();
    set ("denoiseEnabled", 1.0f);
    panel->advancedButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    auto* open = dynamic_cast<NoiseGateAdvancedPanel*> (panel->getAdvancedHost().getContent());
    ASSERT_NE (open, nullptr);
    EXPECT_EQ (open->getBounds().getWidth(), 265);
    EXPECT_EQ (open->getBounds().getHeight(), 102);
    EXPECT_EQ (open->strip.groupKeys, juce::StringArray ("denoise-advanced"));
    EXPECT_EQ (open->getGroups(), juce::StringArray ({"global", "denoise-advanced", "input"}));
    EXPECT_EQ (open->getControlBinding().getBoundIds(),
               juce::StringArray (
                   {"denoiseFilterBandThreshold", "denoiseRatio", "denoiseAttack", "denoiseRelease"}));
    EXPECT_FALSE (open->isDimmed());
    EXPECT_EQ (open->threshold.getX(), 5);
    EXPECT_EQ (open->release.getX(), 3 * 60 + 4 * 5);

    // A dial moves its parameter; Initialize on the gate panel brings it back, open or not.
    open->ratio.setValue (3.0, juce::sendNotificationSync);
    EXPECT_NEAR (rig.parameter ("denoiseRatio")->convertFrom0to1 (rig.parameter ("denoiseRatio")->getValue()),
                 3.0f, 1e-3f);

    // Switching the gate off veils the open panel at once.
    panel->enableButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    EXPECT_TRUE (open->isDimmed());
    EXPECT_TRUE (qs::test::writeGalleryPng (
        qs::test::renderComponent (*open),
        qs::test::galleryFolder ("panels").getChildFile ("noiseGate-advanced@1x.png")));

    // A click closes it; a click during the fade-out replaces it at once.
    panel->advancedButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    EXPECT_TRUE (panel->getAdvancedHost().isClosing());
    panel->advancedButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    auto* again = dynamic_cast<NoiseGateAdvancedPanel*> (panel->getAdvancedHost().getContent());
    ASSERT_NE (again, nullptr);
    EXPECT_FALSE (panel->getAdvancedHost().isClosing());
    EXPECT_TRUE (again->isDimmed());

    panel->refreshFromParameters();
    auto* ratio = rig.parameter ("denoiseRatio");
    EXPECT_EQ (ratio->getValue(), ratio->getDefaultValue());
    panel->getAdvancedHost().closeNow();
    auto* threshold = rig.parameter ("denoiseFilterBandThreshold");
    threshold->setValueNotifyingHost (0.9f);
    panel->refreshFromParameters();
    EXPECT_EQ (threshold->getValue(), threshold->getDefaultValue());
}

TEST_F (NoiseGatePanel, AdvancedPanelAtScaleTwo)
{
    build (2.0f);
    panel->advancedButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    auto* open = dynamic_cast<NoiseGateAdvancedPanel*> (panel->getAdvancedHost().getContent());
    ASSERT_NE (open, nullptr);
    EXPECT_EQ (open->getWidth(), 530);
    EXPECT_EQ (open->getHeight(), 204);
    EXPECT_TRUE (qs::test::writeGalleryPng (
        qs::test::renderComponent (*open),
        qs::test::galleryFolder ("panels").getChildFile ("noiseGate-advanced@2x.png")));
}
