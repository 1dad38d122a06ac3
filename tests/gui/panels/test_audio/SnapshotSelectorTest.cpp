// The snapshot row: its width, the highlight, and a click on a slot heard through the processor.
#include <gtest/gtest.h>

#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/test_audio/SnapshotSelector.h"
#include "processor/ProcessorTestRig.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/SnapshotManager.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ParameterValueLog.h"

#include <cmath>

namespace
{
using qs::gui::SnapshotSelector;

using ValueLog = qs::test::ParameterValueLog;

// Puts a selector over the parameters and snapshot manager of a real processor. The look and feel
// is declared before the selector and so outlives it, and the destructor detaches it from the
// components first.
struct SelectorRig
{
    explicit SelectorRig (float scale = 1.0f)
    {
        // The scale has to be set before the selector is built and laid out, or its sizes would be
        // worked out for another scale.
        laf.uiScale = scale;
        selector = std::make_unique<SnapshotSelector> (&laf);
        selector->setLookAndFeel (&laf);
        selector->attach (&rig->parameters, &rig->snapshotManager);
        selector->resized();
    }
    ~SelectorRig()
    {
        // The pointer is null when a test has already closed the row itself, as the last one does.
        if (selector != nullptr)
            qs::gui::clearLookAndFeelRecursively (selector.get());
    }

    // A press on a slot button as the mouse delivers it (slots act on mouse-down).
    void click (int slot)
    {
        auto& button = selector->slotButtons[(size_t)slot];
        const auto at = qs::test::mouseEventAt (button, button.getLocalBounds().getCentre().toFloat(),
                                                qs::test::leftButton);
        button.mouseDown (at);
        button.mouseUp (at);
    }

    // RMS of a 1 kHz sine at 0.1 through the processor, after the given samples of settling.
    float renderLevel (int settle = 24000)
    {
        // The level is measured over the last 4800 samples, which are 100 whole cycles of 1 kHz at
        // 48 kHz, so no partial cycle skews it. The samples before them let the gain settle.
        std::vector<float> sine ((size_t)(settle + 4800));
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = 0.1f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float)i / 48000.0f);
        const auto out = rig.render (sine, 256);
        return out.getRMSLevel (0, settle, 4800);
    }

    qs::test::ProcessorRig rig;
    qsCustomLookAndFeel laf;
    std::unique_ptr<SnapshotSelector> selector;
};

TEST (SnapshotSelector, RowWidthAndPlacesAtBothScales)
{
    for (const float scale : {1.0f, 2.0f})
    {
        SelectorRig r (scale);
        const auto s = (int)scale;
        EXPECT_EQ (r.selector->getPreferredWidth(), 244 * s);
        EXPECT_EQ (r.selector->getWidth(), 244 * s);
        EXPECT_EQ (r.selector->previousButton.getBounds(), juce::Rectangle<int> (0, 0, 25 * s, 24 * s));
        // The slots start at 27 and lie 32 apart, so the sixth starts at 187, or at 374 at scale
        // 2.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (r.selector->slotButtons[(size_t)i].getX(), (27 + 32 * i) * s) << i;
        EXPECT_EQ (r.selector->nextButton.getRight(), 244 * s);
        EXPECT_FALSE (r.selector->copyButton.isVisible());
        EXPECT_EQ (r.selector->slotButtons[5].getButtonText(), "F");
    }
    // A right click asks the host's menu for the slot's parameter instead of switching.
    SelectorRig r;
    std::vector<juce::String> asked;
    r.selector->setHostContextMenuCallback ([&] (juce::String id, juce::Point<int>)
                                            { asked.push_back (id); });
    auto& b = r.selector->slotButtons[1];
    const auto right = qs::test::mouseEventAt (b, {5.0f, 5.0f}, qs::test::rightButton);
    b.mouseDown (right);
    b.mouseUp (right);
    EXPECT_EQ (asked, (std::vector<juce::String>{"selectSlotB"}));
    // Still idle means that the right click started no switch.
    EXPECT_EQ (r.rig->snapshotManager.getTransitionState(), qs::core::SnapshotManager::idle);

    // Slots out of range are clamped to the ends: -2 gives the first letter and 9 the last.
    EXPECT_EQ (SnapshotSelector::letterOf (-2), "A");
    EXPECT_EQ (SnapshotSelector::letterOf (9), "F");
}

TEST (SnapshotSelector, AClickOnBIsHeardAfterTheFadeAndASecondClickIsIgnored)
{
    SelectorRig r;
    auto& manager = r.rig->snapshotManager;
    auto* gain = r.rig->parameters.getParameter ("outputGain");
    ASSERT_NE (gain, nullptr);
    // Slot B holds the sound 12 dB quieter; A stays at 0 dB.
    r.rig.set ("outputGain", -12.0f);
    // Slots count from 0, so 1 is B. The sound is stored while the gain is at -12 dB, and the gain
    // is then put back so that the live sound differs from the stored one.
    manager.storeCurrentSound (1);
    r.rig.set ("outputGain", 0.0f);
    const auto levelA = r.renderLevel();
    // The level is a divisor further down, so silence has to stop the test here.
    ASSERT_GT (levelA, 0.01f);

    r.click (1);
    EXPECT_EQ (r.selector->getHighlightedSlot(), 1) << "B shows as selected while it is pending";
    r.click (2); // during the switch: ignored
    // Brings the slot colours up to date in mid-switch: the pending slot is filled and the ignored
    // one keeps the background colour.
    r.selector->refresh();
    const auto& laf = r.laf;
    EXPECT_EQ (r.selector->slotButtons[1].findColour (juce::TextButton::buttonColourId), laf.fillColour);
    EXPECT_EQ (r.selector->slotButtons[2].findColour (juce::TextButton::buttonColourId),
               laf.backgroundColour);

    // The fade runs on audio; the sound is applied on the message thread in between.
    for (int i = 0; i < 200 && manager.isTransitionRunning(); ++i)
    {
        r.renderLevel (0);
        qs::test::pumpMessagesFor (2);
    }
    ASSERT_FALSE (manager.isTransitionRunning());
    EXPECT_EQ (manager.getCurrentSlot(), 1) << "the second click did not take over";
    const auto levelB = r.renderLevel();
    // A drop of 12 dB is a level ratio of about 0.25, which shows that B's stored gain is what is
    // heard.
    EXPECT_NEAR (20.0f * std::log10 (levelB / levelA), -12.0f, 0.5f);

    r.click (1); // the current slot: nothing happens
    EXPECT_EQ (manager.getTransitionState(), qs::core::SnapshotManager::idle);
    r.selector->refresh();
    // On the current slot the text takes the background colour, to stand out from the fill, while
    // other slots keep the normal text colour.
    EXPECT_EQ (r.selector->slotButtons[1].findColour (juce::TextButton::textColourOffId),
               laf.backgroundColour);
    EXPECT_EQ (r.selector->slotButtons[0].findColour (juce::TextButton::textColourOffId), laf.textColour);
}

TEST (SnapshotSelector, StepPulsesEndEvenWhenTheRowGoesFirst)
{
    SelectorRig r;
    auto* next = r.rig->parameters.getParameter ("snapshotSlotNext");
    std::vector<float> values;
    {
        // The log lives in its own scope so that it stops listening before the second half. Its
        // values are copied out first.
        ValueLog log (*next);
        r.selector->nextButton.triggerClick();
        qs::test::pumpMessagesUntil ([&] { return log.values.size() >= 2; });
        values = log.values;
    }
    EXPECT_EQ (values, (std::vector<float>{1.0f, 0.0f})) << "1, then 0 one message later";

    // Pressed, then the row is closed before the reset message arrives.
    r.selector->pulseParameter ("snapshotSlotNext");
    // The pulse sets 1 within the call, while the return to 0 waits for a message that has not run
    // yet.
    EXPECT_EQ (next->getValue(), 1.0f);
    qs::gui::clearLookAndFeelRecursively (r.selector.get());
    r.selector.reset();
    // No message has been pumped since the press, so the 0 must come from the row's own
    // destruction. The pumping after it shows that the late message does no harm once its row is
    // gone.
    EXPECT_EQ (next->getValue(), 0.0f);
    qs::test::pumpMessagesFor (10);
    EXPECT_EQ (next->getValue(), 0.0f);
}
} // namespace
