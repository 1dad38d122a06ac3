// The scale keyboard over a small tree of Key, Scale and the twelve note overrides, driven by
// presses, box picks and parameter changes; the masks, the stored overrides and the drawn keys read.
#include <gtest/gtest.h>

#include "dsp/voice/ScaleTables.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/pitch/ScaleKeyboard.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeHolder.h"

namespace
{
using qs::gui::ScaleKeyboard;
using namespace qs::test;

juce::AudioProcessorValueTreeState::ParameterLayout keyboardLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeChoiceParameter ("pitchKey", qs::dsp::getKeyChoices(), 0));
    layout.add (makeChoiceParameter ("pitchScale", qs::dsp::getScaleNames(), 1));
    for (int n = 0; n < 12; ++n)
        layout.add (makeChoiceParameter ("pitchNote" + juce::String (n), {"Scale", "On", "Off"}, 0));
    return layout;
}

int maskOf (std::initializer_list<int> pitchClasses)
{
    int mask = 0;
    for (int n : pitchClasses)
        mask |= 1 << n;
    return mask;
}

class ScaleKeyboardTest : public ::testing::Test
{
protected:
    ScaleKeyboardTest()
    {
        keyboard.setSize (168, 48);
        keyBox.addItemList (qs::dsp::getKeyChoices(), 1);
        scaleBox.addItemList (qs::dsp::getScaleNames(), 1);
        keyboard.attachToState (holder.tree(), "pitch", keyBox, scaleBox);
    }

    int value (const juce::String& id)
    {
        return juce::roundToInt (holder.tree().getRawParameterValue (id)->load());
    }
    int note (int n) { return value ("pitchNote" + juce::String (n)); }
    void press (int pitchClass, juce::ModifierKeys mods = leftButton)
    {
        keyboard.mouseDown (mouseEventAt (keyboard, keyboard.getKeyBounds (pitchClass).getCentre(), mods));
    }

    ParameterTreeHolder holder{keyboardLayout()};
    qsCustomLookAndFeel laf;
    juce::ComboBox keyBox, scaleBox; // outlive the keyboard, which detaches from them
    ScaleKeyboard keyboard{&laf};
};

TEST_F (ScaleKeyboardTest, MasksFollowKeyScaleAndOverrides)
{
    struct Case
    {
        int key, scale;
        std::vector<std::pair<int, int>> overrides;
        int scaleMask, activeMask;
    };
    const int cMajor = maskOf ({0, 2, 4, 5, 7, 9, 11});
    const int dMajor = maskOf ({2, 4, 6, 7, 9, 11, 1});
    const Case cases[] = {
        {0, 1, {}, cMajor, cMajor},
        {2, 1, {}, dMajor, dMajor},
        {0, 0, {}, 0xFFF, 0xFFF},
        // "On" adds a note the scale leaves out, "Off" removes one it holds.
        {0, 1, {{1, 1}, {0, 2}}, cMajor, (cMajor | 2) & ~1},
        // "On" on a note already in the scale changes nothing.
        {0, 1, {{4, 1}}, cMajor, cMajor},
    };
    for (const auto& c : cases)
    {
        holder.setValue ("pitchKey", (float)c.key);
        holder.setValue ("pitchScale", (float)c.scale);
        for (int n = 0; n < 12; ++n)
            holder.setValue ("pitchNote" + juce::String (n), 0.0f);
        for (auto [n, v] : c.overrides)
            holder.setValue ("pitchNote" + juce::String (n), (float)v);
        EXPECT_EQ (keyboard.getScaleMask(), c.scaleMask) << c.key << "/" << c.scale;
        EXPECT_EQ (keyboard.getActiveMask(), c.activeMask) << c.key << "/" << c.scale;
    }
}

TEST_F (ScaleKeyboardTest, ClicksFlipNotesAndRightClicksPutThemBack)
{
    // C major: C is on by the scale, C# off.
    press (0);
    EXPECT_EQ (note (0), 2) << "a scale note clicked off is stored as Off";
    press (0);
    EXPECT_EQ (note (0), 0) << "clicked on again it follows the scale, not On";
    press (1);
    EXPECT_EQ (note (1), 1) << "a note outside the scale clicked on is stored as On";
    press (1, rightButton);
    EXPECT_EQ (note (1), 0);
    press (1, rightButton);
    EXPECT_EQ (note (1), 0) << "a right-click on a note at Scale keeps it there";
    // The keys show the change from the owner's next display call.
    press (4);
    EXPECT_NE (keyboard.getShownMask() & (1 << 4), 0) << "not before the owner's tick";
    keyboard.setDisplayState (-1, -1, -1);
    EXPECT_EQ (keyboard.getShownMask() & (1 << 4), 0);
}

TEST_F (ScaleKeyboardTest, BoxPicksResetOverridesButAutomationDoesNot)
{
    holder.setValue ("pitchNote3", 1.0f);
    holder.setValue ("pitchNote5", 2.0f);

    holder.setValue ("pitchKey", 4.0f);
    pumpMessagesFor (5);
    EXPECT_EQ (keyBox.getSelectedId(), 5) << "the box follows the parameter";
    EXPECT_EQ (note (3), 1) << "automation keeps the overrides";
    EXPECT_EQ (note (5), 2);

    scaleBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (value ("pitchScale"), 2);
    EXPECT_EQ (note (3), 0) << "a pick in the box rewrites the keys";
    EXPECT_EQ (note (5), 0);

    holder.setValue ("pitchNote7", 1.0f);
    keyBox.setSelectedId (10, juce::sendNotificationSync);
    EXPECT_EQ (value ("pitchKey"), 9);
    EXPECT_EQ (note (7), 0);
}

TEST_F (ScaleKeyboardTest, HitTestPrefersBlackKeysAndIgnoresTheMargin)
{
    // Width 168 less the 1-unit margins gives white keys 166 / 7 wide.
    const float c = 166.0f / 7.0f;
    struct Case
    {
        juce::Point<float> at;
        int key;
    };
    const Case cases[] = {
        {{1.0f + c * 0.5f, 40.0f}, 0},  // low on C
        {{1.0f + c, 10.0f}, 1},         // the border of C and D, high: C#
        {{1.0f + c, 40.0f}, 2},         // the same border below the black key: D's rectangle
        {{1.0f + 3.0f * c, 10.0f}, 5},  // no black key between E and F
        {{1.0f + 6.5f * c, 40.0f}, 11}, // B
        {{0.5f, 20.0f}, -1},            // in the left margin
        {{100.0f, 47.5f}, -1},          // in the bottom margin
        {{167.5f, 20.0f}, -1},          // in the right margin
    };
    for (const auto& c2 : cases)
        EXPECT_EQ (keyboard.getKeyAt (c2.at), c2.key) << c2.at.toString();

    keyboard.setSize (1, 1);
    for (int n = 0; n < 12; ++n)
        EXPECT_TRUE (keyboard.getKeyBounds (n).isEmpty());
    EXPECT_EQ (keyboard.getKeyAt ({0.5f, 0.5f}), -1);
}

TEST_F (ScaleKeyboardTest, UnboundItShowsAllNotesAndWritesNothing)
{
    keyboard.detachFromState();
    EXPECT_EQ (keyboard.getScaleMask(), 0xFFF);
    EXPECT_EQ (keyboard.getNoteOverride (0), 0);
    press (0);
    EXPECT_EQ (note (0), 0);
    keyBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (value ("pitchKey"), 0) << "a detached box writes nothing";
}

TEST_F (ScaleKeyboardTest, DrawsShownNotesAndRings)
{
    // 14 rings D (14 mod 12), the poly mask rings G.
    keyboard.setDisplayState (maskOf ({0, 2}), 14, maskOf ({7}));
    EXPECT_EQ (keyboard.getRingMask(), maskOf ({2, 7}));
    keyboard.setDisplayState (-1, -1, -1);
    EXPECT_EQ (keyboard.getRingMask(), maskOf ({7})) << "the poly mask is kept";

    keyboard.setDisplayState (maskOf ({0, 2, 1}), 14, 0);
    const auto image = renderComponent (keyboard);
    const auto pixel = [&] (juce::Point<float> p) { return image.getPixelAt ((int)p.x, (int)p.y); };
    const auto low = [&] (int n)
    {
        const auto r = keyboard.getKeyBounds (n);
        return juce::Point<float> (r.getCentreX(), r.getBottom() - 6.0f);
    };
    EXPECT_TRUE (looksLike (pixel (low (0)), laf.fillColour)) << "C is shown";
    EXPECT_TRUE (looksLike (pixel (low (4)), laf.trackColour)) << "E is not";
    EXPECT_TRUE (looksLike (pixel (keyboard.getKeyBounds (1).getCentre()), laf.fillColour)) << "C# is shown";
    const auto d = keyboard.getKeyBounds (2);
    EXPECT_TRUE (looksLike (pixel ({d.getCentreX(), d.getBottom() - 0.5f}), laf.graphLineColour))
        << "D's ring";
    const auto e = keyboard.getKeyBounds (4);
    EXPECT_TRUE (looksLike (pixel ({e.getCentreX(), e.getBottom() - 0.5f}), laf.tabBackgroundColour))
        << "E has a plain gap";
}
} // namespace
