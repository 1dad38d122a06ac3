// The bottom section over a real processor: normal, swapped and expanded layouts at scales 1 and
// 2, the swap button flipping "looperLimiterSwapped", the looper mode choosing the panel, and the
// meters following the signal-level switch.
#include <gtest/gtest.h>

#include "dsp/modulation_space/AdvancedLooper.h"
#include "dsp/modulation_space/Looper.h"
#include "gui/editor/BottomSection.h"
#include "gui/panels/PanelCheckRig.h"
#include "gui/panels/looper/AdvancedLooperComponent.h"
#include "gui/panels/looper/LooperComponent.h"
#include "gui/visualiser/VisualizerComponent.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/SettingsManager.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

#include <thread>

namespace
{
using qs::gui::BottomSection;

// All tests share one rig and so one processor. Each test builds its own section on it, and the
// looper mode and parameters are put back afterwards so that no test depends on the order they run
// in.
class BottomSectionTest : public ::testing::Test
{
public:
    static void SetUpTestSuite() { rig = std::make_unique<qs::test::PanelCheckRig>(); }
    static void TearDownTestSuite() { rig.reset(); }

protected:
    // Mode 1 shows the advanced looper, the panel whose bounds the layout tests measure.
    void SetUp() override { rig->processor().setLooperMode (1); }
    void TearDown() override
    {
        rig->processor().setLooperMode (1);
        rig->resetParameters();
    }

    // Owns a built component and ends it through the rig's destroy, so it must go out of scope
    // while the rig still exists. The section pointer is only a typed view of the same object.
    struct Built
    {
        std::unique_ptr<qs::gui::RandomizableEffectComponent> owner;
        BottomSection* section = nullptr;
        Built() = default;
        // The declared destructor suppresses the implicit move and the unique_ptr rules out
        // copying, so build() could not return its local by value without this line.
        Built (Built&&) = default;
        ~Built() { qs::test::PanelCheckRig::destroy (owner); }
    };

    // The row named "bottom" must exist, as the lookup's result is dereferenced unchecked. The
    // section is null if the row builds some other type.
    static Built build (float scale = 1.0f)
    {
        Built built;
        built.owner = rig->build (*qs::gui::findPanelRow ("bottom"), scale);
        built.section = dynamic_cast<BottomSection*> (built.owner.get());
        return built;
    }

    // The parameter's normalised value: 0 is the normal order, 1 the swapped one.
    static float swappedValue() { return rig->parameter ("looperLimiterSwapped")->getValue(); }

    static std::unique_ptr<qs::test::PanelCheckRig> rig;
};

std::unique_ptr<qs::test::PanelCheckRig> BottomSectionTest::rig;

TEST_F (BottomSectionTest, SwapButtonMovesThePanelsAndTheParameterBackAndForth)
{
    for (const float scale : {1.0f, 2.0f})
    {
        // The pass at scale 1 ends with the parameter at 1, so without this the pass at scale 2
        // would start out swapped.
        rig->parameter ("looperLimiterSwapped")->setValueNotifyingHost (0.0f);
        auto built = build (scale);
        ASSERT_NE (built.section, nullptr);
        auto& section = *built.section;
        ASSERT_TRUE (section.arePanelsBuilt());
        const int s = (int)scale;
        // Turns unscaled pixels into expected bounds. The factor is an int, so this suits
        // whole-number scales only.
        const auto at = [s] (int x, int y, int w, int h)
        { return juce::Rectangle<int> (x * s, y * s, w * s, h * s); };
        auto* looper = section.getAdvancedLooperPanel();
        auto* limiter = section.getLimiterPanel();
        ASSERT_NE (looper, nullptr);
        ASSERT_NE (limiter, nullptr);

        struct Layout
        {
            juce::Rectangle<int> looper, button, limiter, inputMeter, outputMeter;
        };
        // The button sits at (110 - 16) / 2 below the top, which is 47 at scale 1 and 94 at scale 2.
        const Layout normal{at (10, 5, 625, 110), at (639, 52, 16, 16), at (659, 5, 203, 110),
                            at (15, 45, 3, 60), at (627, 45, 3, 60)};
        // The limiter now comes first: it ends at 10 + 203 = 213, the button follows after 4 px at
        // 217 and ends at 233, and the looper starts 4 px later at 237. Its right edge, 862, is
        // where the limiter ended in the normal order. The meters move with the looper, staying 5
        // px inside its left and right edges.
        const Layout swapped{at (237, 5, 625, 110), at (217, 52, 16, 16), at (10, 5, 203, 110),
                             at (242, 45, 3, 60), at (854, 45, 3, 60)};
        const auto expectLayout = [&] (const Layout& l, const char* what)
        {
            EXPECT_EQ (looper->getBounds(), l.looper) << what << " x" << s;
            EXPECT_EQ (section.swapButton.getBounds(), l.button) << what << " x" << s;
            EXPECT_EQ (limiter->getBounds(), l.limiter) << what << " x" << s;
            EXPECT_EQ (section.inputMeter.getBounds(), l.inputMeter) << what << " x" << s;
            EXPECT_EQ (section.outputMeter.getBounds(), l.outputMeter) << what << " x" << s;
            // The visualiser's place is the same in both orders.
            EXPECT_EQ (section.getVisualiser()->getBounds(), at (10, 125, 1433, 115)) << what << " x" << s;
        };
        expectLayout (normal, "normal");
        EXPECT_EQ (swappedValue(), 0.0f);

        section.swapButton.triggerClick();
        // triggerClick only posts a message, so the click has no effect until the message loop
        // runs.
        qs::test::pumpMessagesFor (20);
        EXPECT_EQ (swappedValue(), 1.0f);
        EXPECT_TRUE (section.isSwapped());
        expectLayout (swapped, "swapped");

        section.swapButton.triggerClick();
        qs::test::pumpMessagesFor (20);
        EXPECT_EQ (swappedValue(), 0.0f);
        expectLayout (normal, "swapped back");

        // The parameter set from elsewhere (a preset, the host) moves the panels as well.
        rig->parameter ("looperLimiterSwapped")->setValueNotifyingHost (1.0f);
        qs::test::pumpMessagesFor (20);
        expectLayout (swapped, "swapped by the host");
    }
}

TEST_F (BottomSectionTest, TheExpandedVisualiserCoversTheRowAndCollapsingRestoresIt)
{
    for (const float scale : {1.0f, 2.0f})
    {
        auto built = build (scale);
        auto& section = *built.section;
        const int s = (int)scale;
        auto* visualiser = section.getVisualiser();
        ASSERT_NE (visualiser, nullptr);
        const auto before = section.getAdvancedLooperPanel()->getBounds();

        visualiser->maximiseButton.triggerClick();
        qs::test::pumpMessagesFor (20);
        EXPECT_TRUE (section.isVisualiserExpanded());
        // The bottom edge stays at 5 + 235 = 125 + 115 = 240 and the top rises by 120, over the
        // row of panels.
        EXPECT_EQ (visualiser->getBounds(), juce::Rectangle<int> (10 * s, 5 * s, 1433 * s, 235 * s));
        // The simple looper is hidden in mode 1 anyway; it is listed because expanding must not
        // bring it up.
        for (juce::Component* hidden :
             {(juce::Component*)section.getAdvancedLooperPanel(), (juce::Component*)section.getLooperPanel(),
              (juce::Component*)section.getLimiterPanel(), (juce::Component*)&section.swapButton,
              (juce::Component*)&section.inputMeter, (juce::Component*)&section.outputMeter})
            EXPECT_FALSE (hidden->isVisible()) << hidden->getComponentID() << hidden->getName();
        // The timer also sets the meters' visibility from the signal-level switch, so a tick is
        // run by hand to show that it does not bring them back while the visualiser is expanded.
        section.timerCallback();
        EXPECT_FALSE (section.inputMeter.isVisible()) << "the meters stay hidden under the visualiser";

        visualiser->maximiseButton.triggerClick();
        qs::test::pumpMessagesFor (20);
        EXPECT_FALSE (section.isVisualiserExpanded());
        EXPECT_EQ (visualiser->getBounds(), juce::Rectangle<int> (10 * s, 125 * s, 1433 * s, 115 * s));
        EXPECT_TRUE (section.getAdvancedLooperPanel()->isVisible());
        EXPECT_TRUE (section.getLimiterPanel()->isVisible());
        EXPECT_TRUE (section.swapButton.isVisible());
        EXPECT_EQ (section.getAdvancedLooperPanel()->getBounds(), before);
    }
}

TEST_F (BottomSectionTest, TheLooperModeChoosesThePanelWithoutBuildingAnother)
{
    auto built = build();
    auto& section = *built.section;
    // Both panels exist from the start whatever the mode. Their addresses are kept to show that a
    // change of mode only switches which one is visible.
    auto* simple = section.getLooperPanel();
    auto* advanced = section.getAdvancedLooperPanel();
    EXPECT_TRUE (advanced->isVisible());
    EXPECT_FALSE (simple->isVisible());

    // Set on the message thread, the mode takes effect before the call returns, so no messages are
    // pumped before the checks.
    rig->processor().setLooperMode (0);
    EXPECT_EQ (section.getLooperPanel(), simple);
    EXPECT_TRUE (simple->isVisible());
    EXPECT_FALSE (advanced->isVisible());
    EXPECT_EQ (simple->getBounds(), juce::Rectangle<int> (10, 5, 625, 110));
    EXPECT_EQ (section.outputMeter.getBounds().getX(), 627) << "the meters follow the visible panel";

    rig->processor().setLooperMode (1);
    EXPECT_TRUE (advanced->isVisible());
    EXPECT_FALSE (simple->isVisible());

    // A mode set on another thread (a state the host restores there) is followed on the message
    // thread.
    std::thread restore ([] { rig->processor().setLooperMode (0); });
    restore.join();
    // The join proves that the mode has been set, yet the panels still show the old one:
    // components may only be changed on the message thread, which has not run its loop since.
    EXPECT_TRUE (advanced->isVisible());
    qs::test::pumpMessagesFor (20);
    EXPECT_TRUE (simple->isVisible());
    EXPECT_FALSE (advanced->isVisible());
}

TEST_F (BottomSectionTest, MetersAndLooperMeteringFollowTheSignalLevelSwitch)
{
    auto& settings = qs::SettingsManager::getInstance();
    // The settings object is a singleton that outlives this test, so the user's value is kept and
    // put back at the end. The checks in between are EXPECT, which lets the test reach that last
    // line even when one fails.
    const auto shown = settings.getDisplaySignalLevels();
    auto built = build();
    auto& section = *built.section;
    auto& chain = rig->processor().dspChain;

    settings.setDisplaySignalLevels (false);
    // A tick run by hand passes the switch on to the meters and the loopers without waiting for
    // the real timer.
    section.timerCallback();
    EXPECT_FALSE (section.inputMeter.isVisible());
    EXPECT_FALSE (section.outputMeter.isVisible());
    // Both loopers' metering flags follow the switch, not just that of the looper whose panel is
    // visible.
    EXPECT_FALSE (chain.looper.metering.load());
    EXPECT_FALSE (chain.advancedLooper.metering.load());

    settings.setDisplaySignalLevels (true);
    section.timerCallback();
    EXPECT_TRUE (section.inputMeter.isVisible());
    EXPECT_TRUE (section.outputMeter.isVisible());
    EXPECT_TRUE (chain.looper.metering.load());
    EXPECT_TRUE (chain.advancedLooper.metering.load());
    settings.setDisplaySignalLevels (shown);
}
TEST_F (BottomSectionTest, ARightClickOnALooperCommandAsksTheHostsMenuForItsParameter)
{
    auto built = build();
    auto& section = *built.section;
    std::vector<juce::String> asked;
    // Stands in for the host's menu and records each parameter ID it is asked for, in order.
    section.setHostContextMenuCallback ([&asked] (juce::String id, juce::Point<int>)
                                        { asked.push_back (id); });
    for (auto* button :
         {&section.getLooperPanel()->recordButton, &section.getAdvancedLooperPanel()->recordButton})
    {
        // The handlers are called directly, so the simple looper's button answers although its
        // panel is hidden in mode 1.
        button->mouseDown (qs::test::mouseEventAt (*button, {3.0f, 3.0f}, qs::test::rightButton));
        button->mouseUp (qs::test::mouseEventAt (*button, {3.0f, 3.0f}, {}));
    }
    // Exactly two entries: each press asks once, and the release adds no second request.
    EXPECT_EQ (asked, (std::vector<juce::String>{"looperRecord", "advLoopRecord"}));
}
} // namespace
