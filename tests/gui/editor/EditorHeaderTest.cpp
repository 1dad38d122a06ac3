// The header in the editor window: its strip, the input gain and meters, and the UI scale choice.
#include <gtest/gtest.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/foundation/TextFitting.h"
#include "gui/header/ThemeEditorComponent.h"
#include "processor/ProcessorTestRig.h"
#include "state/SettingsManager.h"
#include "support/LargeDisplay.h"
#include "support/MessageLoop.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using qs::test::LargeDisplay;
using Editor = QsEffectAudioProcessorEditor;
using qs::test::ProcessorRig;

// Walks the component tree depth first and appends to found without clearing it, so the caller
// starts with an empty vector. The root itself is tested too, and the walk goes on below a strip,
// so a strip nested in another one is also collected.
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
    // Strips with other keys may exist in the editor and are skipped. The identity and parent
    // checks alone would pass if no global strip existed, so the count has to be exactly one as
    // well.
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
        // The bounds are read straight after this call with no messages pumped, so the header must
        // be laid out by the time it returns.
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
    // A parameter holds its value normalised from 0 to 1. This turns it back into the range the
    // slider uses, so both can be compared directly.
    const auto db = [gain] { return gain->convertFrom0to1 (gain->getValue()); };

    for (const double value : {12.0, -30.5, 0.0})
    {
        // The synchronous notification runs the slider's listeners before setValue returns, so the
        // parameter can be read on the next line without pumping messages.
        slider.setValue (value, juce::sendNotificationSync);
        EXPECT_NEAR (db(), value, 0.05) << value;
    }
    // Now the other direction: the parameter changes as if by the host, and the slider gets a
    // moment of the message loop to follow.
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

    // Refreshed by hand here and after the tone, so the readings do not depend on a timer firing.
    header.refreshInputMeter();
    EXPECT_LE (header.inputMeterBeforeGain.getLevelDb(), -60.0f); // the meter's floor
    EXPECT_LE (header.inputMeterAfterGain.getLevelDb(), -60.0f);  // the meter's floor

    // A quarter-scale sine (-12 dBFS peak), long enough for the peak followers and the gain's smoothing.
    std::vector<float> tone (48000);
    // The phase is computed in double from the sample index, so no rounding error builds up over
    // the 48000 samples.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] =
            0.25f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double)i / 48000.0);
    rig.render (tone, 512);
    header.refreshInputMeter();
    // A peak of 0.25 is 20 * log10 (0.25) = -12.04 dB. The second meter sits behind the 6 dB input
    // gain set above, so it should read -12.04 + 6 = -6.04 dB.
    EXPECT_NEAR (header.inputMeterBeforeGain.getLevelDb(), -12.04f, 0.5f);
    EXPECT_NEAR (header.inputMeterAfterGain.getLevelDb(), -6.04f, 0.5f);
}

TEST (EditorHeader, SettingsPanelScaleChoiceSizesTheWindow)
{
    LargeDisplay display;
    auto& store = qs::SettingsManager::getInstance();
    // The settings object is shared by the whole process, so the choice found here is written back
    // at the end for the tests that follow.
    const auto previous = store.getUIScaleFactor();
    ProcessorRig rig;
    Editor editor (*rig);
    qs::test::pumpMessagesFor (250); // the editor's deferred scale checks have run
    auto& header = editor.getHeader();
    header.showSettings();
    ASSERT_NE (header.settingsPanel, nullptr);

    struct Case
    {
        // The id is the item's id in the scale box. The sizes are the 1453 x 946 window times the
        // scale, with fractions dropped: at 0.5 the width 726.5 becomes 726.
        int id, width, height;
        float scale;
    };
    // 50% twice: a choice picked again after a hand resize returns to it.
    for (const auto& c : {Case{6, 2906, 1892, 2.0f}, Case{1, 726, 473, 0.5f}, Case{1, 726, 473, 0.5f},
                          Case{3, 1453, 946, 1.0f}})
    {
        // A size that belongs to none of the cases, so the checks below can pass only if the
        // choice itself resizes the window.
        editor.setSize (1000, 651);
        // A combo box sends nothing when the id it already shows is selected again. Clearing it
        // silently first makes the second 50% choice a real change that notifies.
        header.settingsPanel->uiScaleBox.setSelectedId (0, juce::dontSendNotification);
        header.settingsPanel->uiScaleBox.setSelectedId (c.id, juce::sendNotificationSync);
        // The store keeps the item's id, not the factor: choosing 200% stores 6, while the editor
        // reports 2.0.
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
    // The whole settings text is kept, so a change to any entry would show up in the comparison,
    // not just one to the scale.
    const auto fileBefore = store.toJsonText();
    ProcessorRig rig;
    {
        // The inner scope destroys the first editor while the rig lives on, so whatever the second
        // editor finds must have been kept outside the first.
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
    // 1453 * 1.5 is 2179.5, and the cast drops the fraction, so the expected width is 2179.
    EXPECT_EQ (reopened.getWidth(), (int)(1453 * 1.5f));
    store.setUIScaleFactor (previous);
}

namespace
{
// The texts each slider drew at rest (nothing under the mouse) while the component was painted.
std::vector<qs::gui::DrawnText> textsDrawnBy (juce::Component& painted,
                                              const std::vector<juce::Slider*>& sliders)
{
    std::vector<qs::gui::DrawnText> drawn;
    // The observer is told of texts from other components as well, so they are filtered by the
    // component that drew them. It must be in place before the snapshot below starts painting.
    const qs::gui::ScopedDrawnTextObserver observer (
        [&] (const qs::gui::DrawnText& text)
        {
            for (auto* slider : sliders)
                if (text.component == slider)
                    drawn.push_back (text);
        });
    // Taking a snapshot paints the component at once. The picture is thrown away, as only the
    // texts reported during the painting matter.
    juce::ignoreUnused (painted.createComponentSnapshot (painted.getLocalBounds(), true, 1.0f));
    return drawn;
}

// Each slider's value box shows its value, fits it and lies inside the window that shows it.
void expectReadableValues (juce::Component& window, const std::vector<juce::Slider*>& sliders,
                           const std::string& where)
{
    const auto drawn = textsDrawnBy (window, sliders);
    for (auto* slider : sliders)
    {
        // The expected text comes from the slider's own formatting of its current value, so the
        // check holds for any value or unit.
        const auto value = slider->getTextFromValue (slider->getValue());
        const auto found =
            std::find_if (drawn.begin(), drawn.end(),
                          [&] (const auto& d) { return d.component == slider && d.text == value; });
        // The iterator is dereferenced below, so a missing text has to end the helper here. An
        // ASSERT leaves only this function; the calling test carries on.
        ASSERT_NE (found, drawn.end())
            << where << ": " << slider->getName() << " shows no \"" << value << "\"";
        EXPECT_TRUE (found->fits()) << where << ": \"" << value << "\" needs " << found->width << " px";
        // The text's area is in the slider's coordinates and has to be converted before it is
        // compared with the window's bounds.
        const auto box = window.getLocalArea (slider, found->area);
        EXPECT_TRUE (window.getLocalBounds().contains (box))
            << where << ": \"" << value << "\" at " << box.toString();
    }
}
} // namespace

TEST (EditorHeader, TheSettingsSlidersShowTheirValuesInsideTheEditor)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    for (const float scale : {1.0f, 2.0f})
    {
        editor.setUiScale (scale);
        // triggerClick only posts the click, so the overlay may not exist yet on return. The wait
        // therefore fetches the pointer anew on each try and also requires full opacity.
        editor.getHeader().settingsButton.triggerClick();
        ASSERT_TRUE (qs::test::pumpMessagesUntil (
            [&]
            {
                auto* overlay = editor.getHeader().settingsOverlay.get();
                return overlay != nullptr && overlay->isVisible() && overlay->getAlpha() >= 1.0f;
            }))
            << "the overlay fades in";
        auto* panel = editor.getHeader().settingsPanel.get();
        ASSERT_NE (panel, nullptr);
        ASSERT_TRUE (panel->tunerBaseSlider.isVisible());
        const auto at = "at scale " + std::to_string ((int)scale);
        expectReadableValues (editor, {&panel->smoothingSlider, &panel->tunerBaseSlider}, at);
        // A change from outside must reach the box's text too: the helper compares what is drawn
        // with the slider's value after the move.
        rig.set ("tunerBaseFrequency", 432.0f);
        qs::test::pumpMessagesFor (20);
        expectReadableValues (editor, {&panel->tunerBaseSlider}, at + " after the parameter moved");
        // Back to 440 so that the pass at the next scale starts from the same value.
        rig.set ("tunerBaseFrequency", 440.0f);
        qs::test::pumpMessagesFor (20);
        // The label's font has to match the look and feel's scaled font in both passes, so text
        // left at the size of the earlier scale would fail in the second.
        EXPECT_EQ (panel->randomizableStateLabel.getFont().getHeight(),
                   editor.getCustomLookAndFeel().getScaledFont().getHeight())
            << at;
        editor.getHeader().settingsOverlay->dismiss();
        // The next pass changes the scale and opens the panel again, so this one must be gone
        // first. A destroyed overlay and a hidden one both count as closed.
        ASSERT_TRUE (qs::test::pumpMessagesUntil (
            [&]
            {
                auto* overlay = editor.getHeader().settingsOverlay.get();
                return overlay == nullptr || !overlay->isVisible();
            }))
            << "the overlay fades out";
    }
}

TEST (EditorHeader, TheThemeEditorShowsItsValuesAndTheCornerSettings)
{
    LargeDisplay display;
    ProcessorRig rig;
    Editor editor (*rig);
    editor.openThemeEditor();
    auto* window = dynamic_cast<juce::DocumentWindow*> (editor.getThemeEditorWindow());
    ASSERT_NE (window, nullptr);
    auto* theme = dynamic_cast<qs::gui::ThemeEditorComponent*> (window->getContentComponent());
    ASSERT_NE (theme, nullptr);
    expectReadableValues (
        *theme, {&theme->minDeltaERow.slider, &theme->minContrastRow.slider, &theme->cornerRadiusRow.slider},
        "theme editor");

    // The corner radius and nesting reach the theme and the editor's look and feel.
    auto& current = qs::gui::Theme::current();
    const auto saved = current; // the theme is process-wide: every field comes back at the end
    theme->cornerRadiusRow.slider.setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (current.cornerRadius, 5.0f);
    EXPECT_EQ (editor.getCustomLookAndFeel().getCornerRadius(), 5.0f);
    EXPECT_EQ (theme->cornerNestingBox.getNumItems(), 5);
    // getItemText takes a zero-based index, so this is the fourth of the five items, whereas
    // setSelectedId below takes an item id.
    EXPECT_EQ (theme->cornerNestingBox.getItemText (3), "shrink inward");
    // Item ids are the nesting value plus one, because id 0 means no selection in a combo box. Id
    // 3 therefore sets nesting 2.
    theme->cornerNestingBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (current.cornerNesting, 2);
    expectReadableValues (*theme, {&theme->cornerRadiusRow.slider}, "theme editor after a change");

    theme->resetTheme();
    // The defaults are not spelled out here. What counts is that both controls show whatever the
    // theme holds after the reset.
    EXPECT_EQ (theme->cornerRadiusRow.slider.getValue(), (double)current.cornerRadius);
    EXPECT_EQ (theme->cornerNestingBox.getSelectedId(), current.cornerNesting + 1);
    // current is a reference, so this assignment writes the saved fields back into the shared
    // theme, and themeChanged follows once they are in place.
    current = saved;
    theme->themeChanged();
    // Deleted by the test itself, while the editor that opened it is still alive.
    delete window;
}
