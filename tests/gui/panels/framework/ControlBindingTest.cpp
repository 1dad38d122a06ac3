// The control table's one binding over a small tree: what it binds and reports, the combo box of
// whole-number items, randomisation registration by kind, the reset and the value boxes.
#include <gtest/gtest.h>

#include "gui/foundation/TextFitting.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/ControlTable.h"
#include "modulation/qsRandomizationController.h"
#include "support/MessageLoop.h"
#include "support/ParameterTreeHolder.h"

#include <thread>

namespace
{
using qs::gui::ControlBinding;
using qs::gui::ControlRow;

// The layout has no tstGian, and tstOn exists but is paired below with a plain component, so a rig
// holds two rows that fail to bind for different reasons.
juce::AudioProcessorValueTreeState::ParameterLayout smallLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (qs::test::makeFloatParameter ("tstGain", 0.0f, 10.0f, 2.0f));
    layout.add (qs::test::makeBoolParameter ("tstOn", false));
    layout.add (qs::test::makeChoiceParameter ("tstMode", {"A", "B", "C"}, 1));
    // The range is every whole number from 2 to 12, while the combo box lists only the even ones.
    // The default 6 is the third item, so a selected ID of 6 can't be confused with a position.
    layout.add (
        std::make_unique<juce::AudioParameterInt> (juce::ParameterID{"tstStages", 1}, "Stages", 2, 12, 6));
    layout.add (qs::test::makeFloatParameter ("tstLow", 20.0f, 20000.0f, 100.0f));
    layout.add (qs::test::makeFloatParameter ("tstHigh", 20.0f, 20000.0f, 5000.0f));
    layout.add (qs::test::makeBoolParameter ("tstEnabled", true));
    return layout;
}

// Members are destroyed in reverse order. The binding comes last because it must let go of the
// controls and the tree while they still exist.
struct Rig
{
    qs::test::ParameterTreeHolder holder{smallLayout()};
    qsRandomizableSlider gain, typo;
    juce::Component notAButton;
    qsRandomizableButton enable;
    qsRandomizableComboBox mode, stages;
    qs::gui::TwoValueRotarySlider range;
    ControlBinding binding{{
        ControlRow::enableSwitch (enable, "Enable/disable the test"),
        ControlRow::rotary (gain, "Gain", "Gain", "Gain in steps", {60, 20}),
        ControlRow::rotary (typo, "Gian", "Typo", "A misspelt suffix"),
        ControlRow::toggle (notAButton, "On", "", "Not a button"),
        ControlRow::combo (mode, "Mode", {"A", "B", "C"}, "Mode"),
        ControlRow::combo (stages, "Stages", {"2", "4", "6", "8", "10", "12"}, "Stages",
                           qs::gui::ComboItems::itemValue),
        ControlRow::rangeKnob (range, "Low", "High", "Range", "Low and high"),
    }};

    // The lookup result is dereferenced unchecked, so the ID must be one from smallLayout().
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *holder.tree().getParameter (id);
    }
    // Turns the normalised value into the parameter's own units: for tstStages, 0.4 gives 2 + 0.4
    // * 10 = 6.
    float real (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    // Sets up the controls without touching the tree; each test that needs attachments calls
    // bind() itself.
    Rig() { binding.setUp(); }
};

TEST (ControlBinding, ReportsWhatItCouldNotBindAndBindsTheRest)
{
    // The count is shared by all bindings, so the test compares against its starting value, not
    // zero.
    const auto before = ControlBinding::liveAttachmentCount();
    {
        Rig rig;
        const auto missing = rig.binding.bind (rig.holder.tree(), "tst");
        // Failures come back as full IDs in row order, and one bad row doesn't stop the rows after
        // it.
        EXPECT_EQ (missing, (juce::StringArray{"tstGian", "tstOn"}));
        EXPECT_EQ (rig.binding.getBoundIds(),
                   (juce::StringArray{"tstEnabled", "tstGain", "tstMode", "tstStages", "tstLow", "tstHigh"}));
        // Five rows bound, though six IDs are listed: the range knob covers tstLow and tstHigh but
        // counts once.
        EXPECT_EQ (ControlBinding::liveAttachmentCount(), before + 5);

        EXPECT_EQ (rig.gain.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (rig.gain.getName(), "Gain");
        EXPECT_EQ (rig.gain.getTooltip(), "Gain in steps");
        EXPECT_DOUBLE_EQ (rig.gain.getValue(), 2.0);
        // A choice combo numbers its items from 1, so the default index 1 shows as ID 2. The
        // itemValue combo below uses the number in the item's text as its ID.
        EXPECT_EQ (rig.mode.getSelectedId(), 2);
        EXPECT_EQ (rig.stages.getSelectedId(), 6);
        EXPECT_DOUBLE_EQ (rig.range.getHighValue(), 5000.0);
        EXPECT_TRUE (rig.enable.getToggleState());

        // No ID starts with "none", so all seven rows fail, and the range knob reports both of its
        // IDs: eight in total.
        EXPECT_TRUE (rig.binding.bind (rig.holder.tree(), "none").size() == 8)
            << "rebinding releases the old";
        EXPECT_EQ (ControlBinding::liveAttachmentCount(), before);
        // Binds again so that the end of the scope has live attachments to release.
        rig.binding.bind (rig.holder.tree(), "tst");
    }
    EXPECT_EQ (ControlBinding::liveAttachmentCount(), before) << "the binding's attachments die with it";
}

TEST (ControlBinding, WholeNumberItemsWriteTheValueTheyNameAndFollowOtherThreadsThroughTheLoop)
{
    Rig rig;
    rig.binding.bind (rig.holder.tree(), "tst");
    rig.stages.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (rig.real ("tstStages"), 4.0f);

    std::thread other (
        [&] {
            rig.parameter ("tstStages")
                .setValueNotifyingHost (rig.parameter ("tstStages").convertTo0to1 (10.0f));
        });
    // Joining first means the parameter has surely changed, so a combo box still at 4 shows the
    // update is waiting and not merely late.
    other.join();
    EXPECT_EQ (rig.stages.getSelectedId(), 4) << "a change from another thread waits for the message loop";
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return rig.stages.getSelectedId() == 10; }));

    rig.mode.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (rig.real ("tstMode"), 2.0f);
}

TEST (ControlBinding, RegistersByKindSoThatTheOwnKeyLeavesTheEnableSwitchAndResetRestoresDefaults)
{
    Rig rig;
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    rig.binding.bind (rig.holder.tree(), "tst");
    // The first group list goes to the ordinary controls, the second to the enable switch. The
    // second lacks "tst", which the initialize() calls below depend on.
    rig.binding.attachRandomisation (manager, controller, {"global", "tst", "pre"}, {"global", "pre"});
    EXPECT_EQ (rig.gain.getParameterId(), "tstGain");
    EXPECT_EQ (rig.gain.groups, (juce::StringArray{"global", "tst", "pre"}));
    // Defaults are held in each control's own terms: a plain value for the slider, an item ID for
    // the combo boxes (choice index 1 becomes 2).
    EXPECT_DOUBLE_EQ (rig.gain.defaultValue, 2.0);
    EXPECT_EQ (rig.stages.defaultValue, 6);
    EXPECT_EQ (rig.mode.defaultValue, 2);
    EXPECT_EQ (rig.range.getRandomizationId(), "tstLow");
    EXPECT_DOUBLE_EQ (rig.range.getDefaultHighValue(), 5000.0);
    EXPECT_TRUE (rig.enable.getDefaultToggle());
    EXPECT_EQ (rig.enable.groups, (juce::StringArray{"global", "pre"}));
    EXPECT_TRUE (rig.typo.getParameterId().isEmpty()) << "an unbound row keeps its constructor state";

    // Every bound control ends up away from its default; one left in place would pass the later
    // checks without having been reset.
    const auto moveAll = [&]
    {
        rig.gain.setValue (7.0, juce::sendNotificationSync);
        rig.mode.setSelectedId (1, juce::sendNotificationSync);
        rig.stages.setSelectedId (12, juce::sendNotificationSync);
        rig.range.setLowAndHighValues (300.0, 900.0, 3);
        rig.enable.setToggleState (false, juce::sendNotificationSync);
    };
    // The two frequencies get a tolerance because a trip through the normalised range can lose
    // precision. The enable switch is left out, since its expected value differs between the
    // calls.
    const auto atDefaults = [&]
    {
        return rig.real ("tstGain") == 2.0f && rig.real ("tstMode") == 1.0f &&
               rig.real ("tstStages") == 6.0f && std::abs (rig.real ("tstLow") - 100.0f) < 0.5f &&
               std::abs (rig.real ("tstHigh") - 5000.0f) < 0.5f;
    };

    moveAll();
    controller.initialize ({"tst"});
    EXPECT_TRUE (atDefaults());
    EXPECT_EQ (rig.real ("tstEnabled"), 0.0f) << "the panel's own key leaves the enable switch";
    controller.initialize ({"pre"});
    EXPECT_EQ (rig.real ("tstEnabled"), 1.0f) << "the page group reaches it";

    // The initialize() calls have already restored everything, so the controls must be moved again
    // before the reset can prove anything. The reset also reaches the enable switch, whatever its
    // groups.
    moveAll();
    rig.binding.resetToDefaults();
    EXPECT_TRUE (atDefaults());
    EXPECT_EQ (rig.real ("tstEnabled"), 1.0f);
}

TEST (ControlBinding, ValueBoxesGoBelowAtTheScaledSize)
{
    Rig rig;
    // The row's {60, 20} box times 2 gives 120 by 40. No parameters need to be bound for this.
    rig.binding.applyTextBoxStyle (2.0f);
    EXPECT_EQ (rig.gain.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (rig.gain.getTextBoxWidth(), 120);
    EXPECT_EQ (rig.gain.getTextBoxHeight(), 40);
    EXPECT_TRUE (rig.gain.isTextBoxEditable());
    EXPECT_EQ (rig.typo.getTextBoxPosition(), qsRandomizableSlider().getTextBoxPosition())
        << "a row without a box";
}

TEST (TextFitting, AControlTextTooWideForItsAreaIsReported)
{
    qsCustomLookAndFeel laf;
    juce::Label label;
    label.setLookAndFeel (&laf);
    label.setText ("Barberpole Down", juce::dontSendNotification);
    std::vector<qs::gui::DrawnText> seen;
    const qs::gui::ScopedDrawnTextObserver observer ([&] (const qs::gui::DrawnText& t)
                                                     { seen.push_back (t); });
    for (const int width : {30, 200})
    {
        seen.clear();
        label.setSize (width, 22);
        juce::Image image (juce::Image::ARGB, width, 22, true);
        juce::Graphics g (image);
        // Painting into an image runs the real drawing code without a window; the observer
        // collects the text as it is drawn.
        label.paintEntireComponent (g, false);
        // Must stop the test on failure, because seen[0] is read next.
        ASSERT_EQ (seen.size(), 1u) << width;
        EXPECT_EQ (seen[0].component, &label);
        EXPECT_EQ (seen[0].fits(), width == 200) << width << ": " << seen[0].width;
    }
    label.setLookAndFeel (nullptr);
}
} // namespace
