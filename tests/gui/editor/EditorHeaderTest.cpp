// The header in the editor window: its strip, the input gain and meters, and the UI scale choice.
#include <gtest/gtest.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "processor/ProcessorTestRig.h"
#include "state/SettingsManager.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using Editor = QsEffectAudioProcessorEditor;
using qs::test::ProcessorRig;

struct LargeDisplay
{
    LargeDisplay() : previous (Editor::mainDisplayArea)
    {
        Editor::mainDisplayArea = [] { return std::optional<juce::Rectangle<int>> ({0, 0, 3840, 2160}); };
    }
    ~LargeDisplay() { Editor::mainDisplayArea = previous; }
    std::function<std::optional<juce::Rectangle<int>>()> previous;
};

void collectStrips (juce::Component& root, std::vector<qs::qsRandomizationControlStrip*>& found)
{
    if (auto* strip = dynamic_cast<qs::qsRandomizationControlStrip*> (&root))
        found.push_back (strip);
    for (auto* child : root.getChildren())
        collectStrips (*child, found);
}
} // namespace

TEST (EditorHeader, OneGlobalStripAndItIsTheHeaders)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    auto& header = editor.getHeader();
    EXPECT_EQ (&editor.getHeaderStrip(), &header.randomizationStrip);
    EXPECT_EQ (&editor.getRandomizationStrip(), &header.randomizationStrip);

    std::vector<qs::qsRandomizationControlStrip*> strips;
    collectStrips (editor, strips);
    int global = 0;
    for (auto* strip : strips)
        if (strip->groupKeys.contains ("global"))
        {
            ++global;
            EXPECT_EQ (strip, &header.randomizationStrip);
            EXPECT_EQ (strip->getParentComponent(), &header);
        }
    EXPECT_EQ (global, 1);

    // Laid out by the header inside its own bounds, at every scale.
    for (const float scale : {1.0f, 0.5f, 2.0f})
    {
        editor.setUiScale (scale);
        const auto bounds = header.randomizationStrip.getBounds();
        EXPECT_FALSE (bounds.isEmpty()) << scale;
        EXPECT_TRUE (header.getLocalBounds().contains (bounds)) << scale;
        EXPECT_FALSE (bounds.intersects (header.smoothSlider.getBounds())) << scale;
    }
}

TEST (EditorHeader, InputGainSliderAndParameterMoveTogether)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    auto& slider = editor.getHeader().inputGainSlider;
    auto* gain = rig->parameters.getParameter ("inputGain");
    ASSERT_NE (gain, nullptr);
    const auto db = [gain] { return gain->convertFrom0to1 (gain->getValue()); };

    for (const double value : {12.0, -30.5, 0.0})
    {
        slider.setValue (value, juce::sendNotificationSync);
        EXPECT_NEAR (db(), value, 0.05) << value;
    }
    gain->setValueNotifyingHost (gain->convertTo0to1 (-6.0f));
    qs::test::pumpMessagesFor (20);
    EXPECT_NEAR (slider.getValue(), -6.0, 0.05);
}

TEST (EditorHeader, AToneThroughTheProcessorShowsOnBothMeters)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    auto& header = editor.getHeader();
    ASSERT_TRUE (rig.set ("inputGain", 6.0f));

    header.refreshInputMeter();
    EXPECT_LE (header.inputMeterBeforeGain.getLevelDb(), -60.0f); // the meter's floor
    EXPECT_LE (header.inputMeterAfterGain.getLevelDb(), -60.0f);  // the meter's floor

    // A quarter-scale sine (-12 dBFS peak), long enough for the peak followers and the gain's smoothing.
    std::vector<float> tone (48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] =
            0.25f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double)i / 48000.0);
    rig.render (tone, 512);
    header.refreshInputMeter();
    EXPECT_NEAR (header.inputMeterBeforeGain.getLevelDb(), -12.04f, 0.5f);
    EXPECT_NEAR (header.inputMeterAfterGain.getLevelDb(), -6.04f, 0.5f);
}

TEST (EditorHeader, SettingsPanelScaleChoiceSizesTheWindow)
{
    LargeDisplay display;
    auto& store = qs::SettingsManager::getInstance();
    const auto previous = store.getUIScaleFactor();
    ProcessorRig rig;
    Editor editor (*rig);
    qs::test::pumpMessagesFor (250); // the editor's deferred scale checks have run
    auto& header = editor.getHeader();
    header.showSettings();
    ASSERT_NE (header.settingsPanel, nullptr);

    struct Case
    {
        int id, width, height;
        float scale;
    };
    // 50% twice: a choice picked again after a hand resize returns to it.
    for (const auto& c : {Case{6, 2906, 1892, 2.0f}, Case{1, 726, 473, 0.5f}, Case{1, 726, 473, 0.5f},
                          Case{3, 1453, 946, 1.0f}})
    {
        editor.setSize (1000, 651);
        header.settingsPanel->uiScaleBox.setSelectedId (0, juce::dontSendNotification);
        header.settingsPanel->uiScaleBox.setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_EQ (store.getUIScaleFactor(), c.id);
        // The update job's next ticks keep the size: the stored scale is the chosen one.
        for (int tick = 0; tick < 3; ++tick)
            editor.getUpdateJob().followStoredScale();
        EXPECT_EQ (editor.getWidth(), c.width) << c.id;
        EXPECT_EQ (editor.getHeight(), c.height) << c.id;
        EXPECT_FLOAT_EQ (editor.getUiScale(), c.scale) << c.id;
        EXPECT_NEAR (rig->instanceSettings.uiScaleFactor, c.scale, 0.001f) << c.id;
    }
    store.setUIScaleFactor (previous);
}

TEST (EditorHeader, AScaleChosenInTheSettingsComesBackWithTheNextEditor)
{
    // The choice lives with the instance (and its host state), not in the settings file.
    LargeDisplay display;
    auto& store = qs::SettingsManager::getInstance();
    const auto previous = store.getUIScaleFactor();
    const auto fileBefore = store.toJsonText();
    ProcessorRig rig;
    {
        Editor editor (*rig);
        qs::test::pumpMessagesFor (250);
        auto& header = editor.getHeader();
        header.showSettings();
        ASSERT_NE (header.settingsPanel, nullptr);
        header.settingsPanel->uiScaleBox.setSelectedId (5, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (editor.getUiScale(), 1.5f);
    }
    EXPECT_EQ (store.toJsonText(), fileBefore);
    // The next editor of the instance starts there even with the process-wide choice gone.
    store.setUIScaleFactor (qs::SettingsManager::scaleAutomatic);
    Editor reopened (*rig);
    qs::test::pumpMessagesFor (250);
    EXPECT_FLOAT_EQ (reopened.getUiScale(), 1.5f);
    EXPECT_EQ (reopened.getWidth(), (int)(1453 * 1.5f));
    store.setUIScaleFactor (previous);
}
