/*
 * Checks a pair of left and right knobs that show either a plain value or a note value, where mode
 * 0 works with rates in Hz and mode 1 with times in ms. The static conversions are tested by
 * themselves first. Rig then joins a control to a parameter tree and to a tempo read through a
 * callback. A user's click on the sync button converts the values into the other view, while the
 * same switch set through its parameter changes just the view. Clicks and parameter changes arrive
 * through the message loop, so the tests pump it before they look.
 */
#include <gtest/gtest.h>

#include "gui/foundation/TempoSyncControl.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "support/MessageLoop.h"
#include "support/ParameterTreeHolder.h"

using qs::TempoSyncControl;

TEST (TempoSync, ConversionsBetweenNoteValuesRatesAndTimes)
{
    EXPECT_EQ (TempoSyncControl::noteValueNames().size(), 16);
    EXPECT_EQ (TempoSyncControl::noteValueNames()[9], "1/4T");
    // At 120 bpm a quarter note lasts 500 ms, which is 2 Hz. An eighth is twice as fast, 4 Hz, and
    // a dotted quarter lasts 1.5 * 500 = 750 ms. At 30 bpm a quarter lasts 2000 ms and 4/1 is 16
    // of them, 32000 ms.
    EXPECT_FLOAT_EQ (TempoSyncControl::rateForNote (10, 120.0), 4.0f) << "1/8 at 120 bpm";
    EXPECT_FLOAT_EQ (TempoSyncControl::timeForNote (5, 120.0), 750.0f) << "1/4D at 120 bpm";
    EXPECT_FLOAT_EQ (TempoSyncControl::timeForNote (0, 30.0), 32000.0f) << "4/1 at 30 bpm";
    struct Case
    {
        const char* what;
        int index;
        int expected;
    };
    // The factor is the rate divided by the rate of a quarter note: 3 Hz / 2 Hz = 1.5 is 1/4T,
    // index 9. For 1.25 the distance to 4/3 is 0.083 but to 1.5 it is 0.25, hence index 8. 0.09375
    // lies midway between 0.0625 and 0.125, the first two factors. Tempo 0 has no quarter length
    // to divide by and gives index 7, and a factor beyond the table ends at its last index, 15.
    const Case cases[] = {
        {"3 Hz at 120 bpm: factor 1.5", TempoSyncControl::noteIndexForRate (3.0, 120.0), 9},
        {"2.5 Hz at 120 bpm: 1.25 is nearer 4/3", TempoSyncControl::noteIndexForRate (2.5, 120.0), 8},
        {"half-way keeps the lower index", TempoSyncControl::nearestNoteIndex (0.09375), 0},
        {"500 ms at 120 bpm", TempoSyncControl::noteIndexForTime (500.0, 120.0), 7},
        {"250 ms at 120 bpm", TempoSyncControl::noteIndexForTime (250.0, 120.0), 10},
        {"tempo 0, a rate", TempoSyncControl::noteIndexForRate (2.0, 0.0), 7},
        {"tempo 0, a time", TempoSyncControl::noteIndexForTime (300.0, 0.0), 7},
        {"far above the table", TempoSyncControl::nearestNoteIndex (100.0), 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.index, c.expected) << c.what;
}

namespace
{
// The ids are put together from parts: "fx" + "Left" + "Rate" is fxLeftRate. The value range and
// the link id depend on the mode, while the note values start at index 7, a quarter, in both.
juce::AudioProcessorValueTreeState::ParameterLayout layoutFor (const juce::String& kind, float min, float max,
                                                               float def, const juce::String& link)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const juce::String side : {"Left", "Right"})
    {
        layout.add (qs::test::makeFloatParameter ("fx" + side + kind, min, max, def));
        layout.add (
            qs::test::makeChoiceParameter ("fx" + side + "NoteValue", TempoSyncControl::noteValueNames(), 7));
    }
    layout.add (qs::test::makeBoolParameter ("fxTempoSync", false));
    layout.add (qs::test::makeBoolParameter ("fx" + link, false));
    return layout;
}

// The member order matters: the control is destroyed before the parameter tree it is attached to
// and the look-and-feel it points to.
struct Rig
{
    Rig (int mode, double bpm)
        : holder (mode == 1 ? layoutFor ("Time", 1.0f, 5000.0f, 500.0f, "TimeLinked")
                            : layoutFor ("Rate", 0.01f, 20.0f, 1.0f, "RateLinked")),
          control (&laf, mode), tempo (bpm)
    {
        control.setBounds (control.naturalSize());
    }
    // Kept out of the constructor so that a test can set parameters first and see what the control
    // makes of them on attaching.
    void attach()
    {
        // Before attaching, a control of mode 1 is linked and one of mode 0 is not, so isLinked
        // picks the link id that layoutFor created. The tempo callback reads the member at each
        // call.
        control.attach (
            holder.tree(), "fxLeft", "fxRight", "fxTempoSync", [this] { return tempo; },
            control.isLinked() ? "fxTimeLinked" : "fxRateLinked");
    }
    float value (const juce::String& id)
    {
        auto* p = holder.tree().getParameter (id);
        // getValue is normalised to 0..1, so it is converted back to Hz or ms.
        return p->convertFrom0to1 (p->getValue());
    }
    // A click as the keyboard or an accessibility client makes it.
    void clickSync()
    {
        // Remembering the old state lets the wait work in both directions. If it times out, the
        // ASSERT leaves this helper but not the calling test.
        const bool before = control.syncButton.getToggleState();
        control.syncButton.triggerClick();
        ASSERT_TRUE (
            qs::test::pumpMessagesUntil ([&] { return control.syncButton.getToggleState() != before; }));
    }

    qsCustomLookAndFeel laf;
    qs::test::ParameterTreeHolder holder;
    TempoSyncControl control;
    double tempo;
};
} // namespace

TEST (TempoSyncControl, NoteValueKnobsWriteTheRateOrTimeParameter)
{
    Rig rate (0, 120.0);
    // Set before attaching, so the control has to come up in the note view without a click.
    rate.holder.setValue ("fxTempoSync", 1.0f);
    rate.attach();
    EXPECT_TRUE (rate.control.isTempoSynced());
    EXPECT_TRUE (rate.control.leftNoteSlider.isVisible());
    EXPECT_FALSE (rate.control.leftSlider.isVisible());
    // The synchronous notification runs the listeners before setValue returns, so the parameter
    // can be read at once.
    rate.control.leftNoteSlider.setValue (10.0, juce::sendNotificationSync);
    EXPECT_NEAR (rate.value ("fxLeftRate"), 4.0f, 1e-3f);
    EXPECT_EQ (rate.control.leftNoteSlider.getTextFromValue (10.0), "1/8");

    Rig time (1, 120.0);
    time.holder.setValue ("fxTempoSync", 1.0f);
    time.attach();
    time.control.rightNoteSlider.setValue (5.0, juce::sendNotificationSync);
    EXPECT_NEAR (time.value ("fxRightTime"), 750.0f, 0.01f);
}

TEST (TempoSyncControl, UserSwitchingConvertsBetweenTheViews)
{
    Rig rate (0, 120.0);
    rate.attach();
    // At 120 bpm these are factors 1.5 and 1.25, the same as in the conversion table, hence
    // indices 9 and 8.
    rate.control.leftSlider.setValue (3.0, juce::sendNotificationSync);
    rate.control.rightSlider.setValue (2.5, juce::sendNotificationSync);
    rate.clickSync();
    EXPECT_TRUE (rate.control.isTempoSynced());
    EXPECT_EQ (rate.control.leftNoteSlider.getValue(), 9.0);
    EXPECT_EQ (rate.control.rightNoteSlider.getValue(), 8.0);

    Rig time (1, 30.0);
    time.holder.setValue ("fxTempoSync", 1.0f);
    time.attach();
    // 4/1 at 30 bpm is 32000 ms, while the time parameter ends at 5000.
    time.control.leftNoteSlider.setValue (0.0, juce::sendNotificationSync);
    time.clickSync();
    EXPECT_FALSE (time.control.isTempoSynced());
    EXPECT_EQ (time.control.leftSlider.getValue(), 5000.0) << "32000 ms clamped";
    EXPECT_TRUE (time.control.leftSlider.isVisible());

    Rig stopped (0, 0.0);
    stopped.attach();
    stopped.clickSync();
    EXPECT_EQ (stopped.control.leftNoteSlider.getValue(), 7.0) << "tempo 0 gives 1/4";
}

TEST (TempoSyncControl, HostChangesOfTheSwitchesConvertAndCopyNothing)
{
    Rig rate (0, 120.0);
    rate.attach();
    rate.control.leftSlider.setValue (3.0, juce::sendNotificationSync);
    // 3 Hz would convert to index 9, so a note value still at 2 proves that nothing was converted.
    rate.control.leftNoteSlider.setValue (2.0, juce::sendNotificationSync);
    rate.holder.setValue ("fxTempoSync", 1.0f);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return rate.control.isTempoSynced(); }));
    EXPECT_TRUE (rate.control.leftNoteSlider.isVisible());
    EXPECT_EQ (rate.control.leftNoteSlider.getValue(), 2.0);

    // Differs from the 3 Hz on the left, so a copy in either direction would show.
    rate.control.rightSlider.setValue (1.0, juce::sendNotificationSync);
    rate.holder.setValue ("fxRateLinked", 1.0f);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return rate.control.isLinked(); }));
    EXPECT_EQ (rate.control.rightSlider.getValue(), 1.0) << "the host's link copies nothing";
    rate.holder.setValue ("fxLeftRate", 7.0f);
    // The check is that nothing happens, so there is no condition to wait for, just a fixed time
    // for late updates to arrive.
    qs::test::pumpMessagesFor (30);
    EXPECT_EQ (rate.control.rightSlider.getValue(), 1.0) << "automation of one side moves only that side";
}

TEST (TempoSyncControl, ALinkClickWithThePointerElsewhereCopiesNothing)
{
    Rig rate (0, 120.0);
    rate.attach();
    rate.control.leftSlider.setValue (3.0, juce::sendNotificationSync);
    rate.control.rightSlider.setValue (1.0, juce::sendNotificationSync);
    rate.control.linkButton.triggerClick(); // the keyboard's Return on the focused button
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return rate.control.isLinked(); }));
    EXPECT_EQ (rate.control.rightSlider.getValue(), 1.0);
    EXPECT_NEAR (rate.value ("fxRateLinked"), 1.0f, 1e-6f) << "the link parameter follows the button";
}

TEST (TempoSyncControl, LayoutAndStartingLink)
{
    qsCustomLookAndFeel laf;
    TempoSyncControl rate (&laf, 0), time (&laf, 1);
    EXPECT_FALSE (rate.isLinked());
    EXPECT_TRUE (time.isLinked());
    // Two knobs of 60 px with a gap of 10 make 130. The 20 px buttons are centred on x = 65 and so
    // reach 5 px into the box of each knob.
    EXPECT_EQ (rate.naturalSize(), juce::Rectangle<int> (0, 0, 130, 60));
    rate.setBounds (rate.naturalSize());
    EXPECT_EQ (rate.leftSlider.getBounds(), juce::Rectangle<int> (0, 0, 60, 60));
    EXPECT_EQ (rate.rightNoteSlider.getBounds(), juce::Rectangle<int> (70, 0, 60, 60));
    EXPECT_EQ (rate.linkButton.getBounds(), juce::Rectangle<int> (55, 0, 20, 20));
    EXPECT_EQ (rate.syncButton.getBounds(), juce::Rectangle<int> (55, 22, 20, 20));
    EXPECT_EQ (rate.leftSlider.getName(), "L Rate");
    EXPECT_EQ (time.rightSlider.getName(), "R Time");
    EXPECT_FALSE ((bool)rate.leftNoteSlider.getProperties()["modulationSupported"]);
}
