// The voice panels bound to a real processor, driven as a user drives them: parameters set, the
// strip pressed, audio rendered and the clock ticked, then the texts, the meters and the dimming read.
#include <gtest/gtest.h>

#include "dsp/voice/Air.h"
#include "dsp/voice/BreathControl.h"
#include "dsp/voice/DeEsser.h"
#include "dsp/voice/Doubler.h"
#include "gui/panels/voice/AirComponent.h"
#include "gui/panels/voice/BreathControlComponent.h"
#include "gui/panels/voice/DeEsserComponent.h"
#include "gui/panels/voice/DoublerComponent.h"
#include "gui/panels/voice/VoicePanelLayouts.h"
#include "gui/panels/voice/VoicePanelRig.h"
#include "gui/panels/voice/VoicePanelRules.h"
#include "processor/EffectContextFromProcessor.h"
#include "state/SettingsManager.h"
#include "support/MessageLoop.h"
#include "support/VoiceSignals.h"

#include <algorithm>

namespace
{
using namespace qs::gui;
using qs::test::Bound;
using qs::test::isDimmed;
using qs::test::PanelCheckRig;
using qs::test::ScopedSignalLevels;

class VoicePanels : public ::testing::Test
{
public:
    static void SetUpTestSuite() { rig = std::make_unique<PanelCheckRig>(); }
    static void TearDownTestSuite() { rig.reset(); }

protected:
    static std::unique_ptr<PanelCheckRig> rig;
};
std::unique_ptr<PanelCheckRig> VoicePanels::rig;

// An ess burst over a sung vowel, then the vowel alone.
std::vector<float> sibilantPhrase()
{
    constexpr double rate = 48000.0;
    auto signal = qs::test::makeVowel (200.0, rate, 96000, 0.3f);
    const auto noise = qs::test::makeBandNoise (6000.0, 8000.0, rate, 96000, 1.0f, 3);
    for (int i = 24000; i < 48000; ++i)
        signal[(size_t)i] += noise[(size_t)i];
    return signal;
}
} // namespace

TEST (VoicePanelRules, TextsAndDisplaySteps)
{
    using namespace qs::gui::voice;
    const std::pair<float, const char*> reductions[] = {
        {3.26f, "-3.3 dB"}, {0.04f, "0 dB"}, {0.05f, "-0.1 dB"}, {9.0f, "-9.0 dB"}};
    for (const auto& [db, text] : reductions)
        EXPECT_EQ (reductionText (db), text) << db;
    EXPECT_NEAR (reductionFraction (3.26f, 6.0f), 0.5433f, 1e-3f);
    EXPECT_EQ (reductionFraction (9.0f, 6.0f), 1.0f);
    EXPECT_EQ (reductionFraction (3.0f, 0.0f), 0.0f);
    EXPECT_FALSE (movedBeyondStep (0.0f, 0.05f));
    EXPECT_TRUE (movedBeyondStep (0.0f, 0.051f));

    // A breath of -20 dB shows at once and recovers 1.5 dB per tick.
    float shown = nextShownGainChange (0.0f, -20.0f);
    EXPECT_EQ (gainChangeText (shown), "-20.0 dB");
    std::vector<juce::String> texts;
    for (int tick = 0; tick < 15; ++tick)
    {
        shown = nextShownGainChange (shown, 0.0f);
        texts.push_back (gainChangeText (shown));
    }
    EXPECT_EQ (texts[0], "-18.5 dB");
    EXPECT_EQ (texts[1], "-17.0 dB");
    EXPECT_EQ (texts[13], "0 dB");
    EXPECT_EQ (nextShownGainChange (-5.0f, -30.0f), -30.0f);

    EXPECT_EQ (airBoostText (false, 4.0f), "-");
    EXPECT_EQ (airBoostText (true, 4.5f), "+4.5 dB");
    EXPECT_EQ (airBoostText (true, -0.3f), "+0.0 dB");

    const std::pair<float, const char*> learn[] = {
        {0.424f, "42%"}, {1.2f, "100%"}, {-0.1f, "0%"}, {0.425f, "42%"}, {0.0f, "0%"}};
    for (const auto& [fraction, text] : learn)
        EXPECT_EQ (learnProgressText (fraction), text) << fraction;

    EXPECT_EQ (intervalText (3.2, " st"), "+3 st");
    EXPECT_EQ (intervalText (0.0, " st"), "0 st");
    EXPECT_EQ (intervalText (-2.0, " deg"), "-2 deg");
    EXPECT_EQ (parseInterval ("+3 st"), 3);
    EXPECT_EQ (parseInterval ("-12deg"), -12);
    EXPECT_EQ (parseInterval ("abc"), 0);
    EXPECT_TRUE (engineKeepsFormant (1) && engineKeepsFormant (4));
    EXPECT_FALSE (engineKeepsFormant (2) || engineKeepsFormant (3));
}

TEST (VoicePanelLayouts, BreathBoxesFillColumnsAboveTheKnobsBottom)
{
    const Scaled one (1.0f);
    const auto three = layoutBreathControl (one, 3);
    EXPECT_EQ (three["combo2"], juce::Rectangle<int> (255, 86, 85, 22));
    EXPECT_EQ (three["text"], juce::Rectangle<int> (255, 113, 85, 17));
    EXPECT_EQ (three["bar"], juce::Rectangle<int> (345, 36, 12, 94));
    EXPECT_EQ (three["repaint"], three["text"].getUnion (three["bar"]));
    const auto five = layoutBreathControl (one, 5);
    EXPECT_EQ (five["combo3"], juce::Rectangle<int> (345, 32, 85, 22));
    EXPECT_EQ (five["bar"].getX(), 435);
    EXPECT_EQ (layoutDeEsser (one)["bar"], juce::Rectangle<int> (470, 36, 10, 94));
    EXPECT_EQ (layoutDeEsser (one)["text"], juce::Rectangle<int> (375, 113, 90, 17));
    const auto air = layoutAir (one, 570);
    EXPECT_EQ (air["Harmonics"], juce::Rectangle<int> (200, 40, 60, 60));
    EXPECT_EQ (air["AirGain"], juce::Rectangle<int> (420, 40, 60, 60));
    EXPECT_EQ (air["divider"].getX(), 280);
    EXPECT_EQ (air["readout"], juce::Rectangle<int> (495, 105, 70, 22));
    // At scale 2 every length doubles.
    EXPECT_EQ (layoutAir (Scaled (2.0f), 1140)["readout"], juce::Rectangle<int> (990, 210, 140, 44));
}

// The scheme over the de-esser: meters, the reduction display, the mode callback and the strip.
TEST_F (VoicePanels, SchemeMetersReductionModeAndStripOverTheProcessor)
{
    ScopedSignalLevels levels (true);
    Bound<DeEsserComponent, qs::dsp::DeEsser> b (*rig, "deEsser");
    ASSERT_NE (b.panel, nullptr);
    ASSERT_NE (b.effect, nullptr);
    auto& p = *b.panel;

    // Before any audio the display is empty; the tick turns metering on and shows the meters.
    p.timerCallback();
    EXPECT_TRUE (b.effect->meteringEnabled.load());
    EXPECT_TRUE (p.inputMeter.isVisible() && p.outputMeter.isVisible());
    EXPECT_EQ (p.getReductionText(), "0 dB");

    b.set ("deessEnabled", 1.0f);
    b.set ("deessRange", 6.0f);
    float deepest = 0.0f;
    b.render (sibilantPhrase(), [&] { deepest = std::max (deepest, p.getShownReduction()); });
    EXPECT_GT (deepest, 1.0f);
    EXPECT_LE (deepest, 6.05f);
    EXPECT_GT (p.outputMeter.getLevelDb(), -60.0f);

    // Range alone rescales the bar within a tick.
    b.set ("deessRange", 12.0f);
    p.timerCallback();
    EXPECT_FLOAT_EQ (p.getShownRange(), 12.0f);

    // Signal levels hidden: meters gone, metering off, the display still follows.
    qs::SettingsManager::getInstance().setDisplaySignalLevels (false);
    p.timerCallback();
    EXPECT_FALSE (b.effect->meteringEnabled.load());
    EXPECT_FALSE (p.inputMeter.isVisible());

    // Effect off: reduction 0, and with levels shown both meters at -60 dB.
    qs::SettingsManager::getInstance().setDisplaySignalLevels (true);
    p.enableButton.setToggleState (false, juce::sendNotificationSync);
    p.timerCallback();
    EXPECT_EQ (p.getReductionText(), "0 dB");
    // The meters fall there with their release.
    for (int tick = 0; tick < 300; ++tick)
        p.timerCallback();
    EXPECT_NEAR (p.inputMeter.getLevelDb(), -60.0f, 0.5f);
    EXPECT_NEAR (p.outputMeter.getLevelDb(), -60.0f, 0.5f);

    // Mode by automation: Uniform dims Thresh, Ratio and Knee; Relative brings them back.
    b.set ("deessMode", 2.0f);
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return isDimmed (p, p.knee); }));
    EXPECT_TRUE (isDimmed (p, p.threshold) && isDimmed (p, p.ratio));
    b.set ("deessMode", 0.0f);
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return !isDimmed (p, p.knee); }));

    // The strip's Randomize restarts the fade and leaves the switch alone.
    b.set ("deessEnabled", 1.0f);
    b.effect->enableFade.restartRequested.store (false);
    p.strip.randomizeClicked (1.0f);
    qs::test::pumpMessagesFor (5);
    EXPECT_TRUE (b.effect->enableFade.restartRequested.load());
    EXPECT_EQ (rig->parameter ("deessEnabled")->getValue(), 1.0f);
    EXPECT_EQ (p.getRandomisationGroups(), juce::StringArray ({"global", "deess", "input"}));
}

TEST_F (VoicePanels, DoublerDimsWowAndFlutterUnlessTape)
{
    Bound<DoublerComponent, qs::dsp::Doubler> b (*rig, "doubler");
    auto& p = *b.panel;
    EXPECT_TRUE (isDimmed (p, p.wow) && isDimmed (p, p.flutter));
    p.styleBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (rig->parameter ("dblStyle")->getValue(), 1.0f);
    EXPECT_FALSE (isDimmed (p, p.wow) || isDimmed (p, p.flutter));
    b.set ("dblStyle", 1.0f);
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return isDimmed (p, p.wow); }));
    EXPECT_TRUE (isDimmed (p, p.flutter));
    // Voices takes no modulation; the others do.
    EXPECT_FALSE (p.voices.isModulationSupported());
    EXPECT_TRUE (p.mix.isModulationSupported());
    // Mono-safe is a switch of the panel's own scope.
    p.monoSafeButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (rig->parameter ("dblMonoSafe")->getValue(), 1.0f);
    p.refreshFromParameters();
    EXPECT_EQ (rig->parameter ("dblMonoSafe")->getValue(), 0.0f);
}

TEST_F (VoicePanels, AirReadoutFollowsTheShelfBoostAndRepaintsOnlyOnChange)
{
    Bound<AirComponent, qs::dsp::Air> b (*rig, "air");
    auto& p = *b.panel;
    EXPECT_EQ (p.getReadoutText(), "");
    p.timerCallback();
    EXPECT_EQ (p.getReadoutText(), "-");

    b.set ("airEnabled", 1.0f);
    b.set ("airAirGain", 6.0f);
    b.set ("airDynamics", 0.0f);
    b.render (qs::test::makeVowel (200.0, 48000.0, 24000, 0.3f), [] {});
    EXPECT_EQ (p.getReadoutText(), "+6.0 dB");
    const int repaints = p.getReadoutRepaints();
    for (int i = 0; i < 10; ++i)
        p.timerCallback();
    EXPECT_EQ (p.getReadoutRepaints(), repaints);
    EXPECT_FALSE (p.q.isModulationSupported() || p.highCut.isModulationSupported() ||
                  p.dynThreshold.isModulationSupported());
}

TEST_F (VoicePanels, BreathControlSharedDetectionModeAndRecovery)
{
    Bound<BreathControlComponent, qs::dsp::BreathControl> b (*rig, "breathControl");
    auto& p = *b.panel;
    ASSERT_TRUE (p.usesSharedDetection());
    EXPECT_FALSE (p.rangeBox.isVisible() || p.detectorBox.isVisible());
    for (const auto& row : p.getControlBinding()->getRows())
        EXPECT_TRUE (row.suffix != "Range" && row.suffix != "Detector") << row.suffix;
    // Three boxes in one column, the text under them.
    EXPECT_EQ (p.listenBox.getX(), p.modeBox.getX());
    EXPECT_EQ (p.getTextArea().getY(), p.listenBox.getBottom() + 5);

    // Mode picks which knob stands in the first place.
    p.modeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (p.reduce.isVisible());
    EXPECT_FALSE (p.target.isVisible());
    b.set ("breathMode", 0.0f);
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return p.target.isVisible(); }));
    EXPECT_FALSE (p.reduce.isVisible());

    // A breath 20 dB below a sung phrase is turned down; once the effect goes off the display
    // climbs back by 1.5 dB per tick.
    b.set ("breathEnabled", 1.0f);
    b.set ("breathMode", 1.0f);
    b.set ("breathReduction", -20.0f);
    auto signal = qs::test::makeVowel (200.0, 48000.0, 48000, 0.3f);
    const auto noise = qs::test::makeBandNoise (100.0, 3000.0, 48000.0, 24000, 0.01f, 9);
    signal.insert (signal.end(), noise.begin(), noise.end());
    float deepest = 0.0f;
    b.render (signal, [&] { deepest = std::min (deepest, p.getShownGainChange()); });
    ASSERT_LT (deepest, -3.0f);

    b.set ("breathEnabled", 0.0f);
    float before = p.getShownGainChange();
    while (before < -0.05f)
    {
        p.timerCallback();
        const float now = p.getShownGainChange();
        if (before < -1.55f)
        {
            EXPECT_NEAR (now - before, 1.5f, 1e-4f);
        }
        before = now;
    }
    EXPECT_EQ (p.getGainChangeText(), "0 dB");
}
