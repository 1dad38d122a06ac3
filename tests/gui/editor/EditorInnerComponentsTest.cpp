// The editor's inner components: the large looper icons over the window, the art page's wheel
// forwarding and the viewport that reports its visible area.
#include <gtest/gtest.h>

#include "dsp/modulation_space/Looper.h"
#include "gui/art/ArtMode.h"
#include "gui/editor/BottomSection.h"
#include "gui/editor/EditorArtPage.h"
#include "gui/editor/EditorInnerComponents.h"
#include "gui/panels/PanelCheckRig.h"
#include "processor/QsEffectAudioProcessor.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/StubArtMode.h"

namespace
{
using qs::gui::LooperOverlay;

// Goes up to 1 and back to 0, so the same id can be pressed twice in a row and each press is a
// fresh rise. The play and reverse presses are checked with no audio rendered in between, so the
// looper has to react to the parameter change itself.
void press (qs::test::PanelCheckRig& rig, const char* id)
{
    rig.parameter (id)->setValueNotifyingHost (1.0f);
    rig.parameter (id)->setValueNotifyingHost (0.0f);
}

// processBlock writes its output into the same buffer, so the buffer is cleared before each block
// to keep the input silent.
void renderSilence (QsEffectAudioProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
}

TEST (LooperOverlay, DrawsTheLoopersStateOnlyWithLargeIconsOn)
{
    qs::test::PanelCheckRig rig;
    auto owner = rig.build (*qs::gui::findPanelRow ("bottom"));
    auto* section = dynamic_cast<qs::gui::BottomSection*> (owner.get());
    ASSERT_NE (section, nullptr);
    int mode = 0;
    LooperOverlay overlay;
    // The overlay gets plain pointers to parts of the section, which owner keeps alive.
    overlay.simplePanel = section->getLooperPanel();
    overlay.simpleLooper = section->getLooper();
    overlay.advancedPanel = section->getAdvancedLooperPanel();
    overlay.parameters = &rig.processor().parameters;
    // Captures mode by reference, so changing the variable further down switches the overlay
    // without setting it up again.
    overlay.isAdvancedMode = [&mode] { return mode == 1; };
    overlay.setSize (1453, 946);
    // Both flags start as true, so the check passes only if the overlay clears both of them.
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "the icons never take a click";
    // The art is shown straight to the window outside the overlay's drawn area: an icon must not
    // reach past it.
    const auto drawnOutside = [&overlay]
    {
        // Counts the pixels that are not fully transparent and lie outside the area the overlay
        // reports. One stray pixel is enough to fail.
        const auto picture = qs::test::renderComponent (overlay);
        const auto drawn = overlay.getDrawnArea();
        int outside = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                outside += picture.getPixelAt (x, y).getAlpha() != 0 && !drawn.containsPoint ({x, y}) ? 1 : 0;
        return outside;
    };
    const auto centre = [&]
    {
        // The tick is run by hand so that the overlay picks up the looper's present state before
        // it is drawn.
        overlay.timerCallback();
        EXPECT_EQ (drawnOutside(), 0) << "state " << overlay.currentState();
        return qs::test::renderComponent (overlay).getPixelAt (726, 473);
    };

    // A recording simple looper: nothing while the icons are off.
    press (rig, "looperRecord");
    // Twenty blocks of 480 samples pass 9600 samples through the processor before the state is
    // checked.
    renderSilence (rig.processor(), 20);
    ASSERT_EQ (section->getLooper()->getState(), 1);
    // The comma operator runs the tick first and then renders, so the picture counted is the one
    // after the update.
    EXPECT_EQ (qs::test::countInkedPixels ((overlay.timerCallback(), qs::test::renderComponent (overlay))),
               0);

    rig.parameter ("looperDisplayLargeIcons")->setValueNotifyingHost (1.0f);
    struct Case
    {
        const char* press;
        int state;
        // Colours are ARGB, so 0x00000000 is a fully transparent pixel: no icon at the centre.
        juce::uint32 colour;
    };
    EXPECT_EQ (centre(), juce::Colour (0xFFFF0000)) << "recording";
    // The order of the cases matters, since each press starts from the state the last one left:
    // recording 1, play to 2, reverse to 3, and reverse again to 0.
    for (const auto& c : {Case{"looperPlay", 2, 0xFF008000}, Case{"looperReverse", 3, 0xFF0000FF},
                          Case{"looperReverse", 0, 0x00000000}})
    {
        press (rig, c.press);
        ASSERT_EQ (section->getLooper()->getState(), c.state) << c.press;
        EXPECT_EQ (centre(), juce::Colour (c.colour)) << "state " << c.state;
    }
    // Left of the play triangle's tip and right of the reverse triangle's base: the icons point.
    press (rig, "looperPlay");
    overlay.timerCallback();
    // The two points lie equally far from the centre, at x = 911 and x = 541. Only the right one
    // is inked, so a shape symmetric about the centre would fail.
    EXPECT_EQ (qs::test::renderComponent (overlay).getPixelAt (726 + 185, 473), juce::Colour (0xFF008000));
    EXPECT_EQ (qs::test::renderComponent (overlay).getPixelAt (726 - 185, 473), juce::Colour (0x00000000));

    // In advanced mode the advanced looper (idle) is shown at the next tick.
    mode = 1;
    // The simple looper was just set playing, so a state of 0 shows that the overlay already reads
    // the advanced one, even before the tick.
    EXPECT_EQ (overlay.currentState(), 0);
    EXPECT_EQ (qs::test::countInkedPixels ((overlay.timerCallback(), qs::test::renderComponent (overlay))),
               0);
    // section points into owner, so it must not be used after this.
    qs::test::PanelCheckRig::destroy (owner);
}

// An interactive art mode that counts its wheel turns.
class WheelMode : public qs::test::StubArtMode
{
public:
    WheelMode() : StubArtMode ("wheel", "Wheel") {}
    void render (const qs::gui::ArtRenderContext&, qs::gui::ArtLayerList&) override {}
    bool isInteractive() const override { return true; }
    // Ignores the amount and counts the call, so a turn of zero that got through would be noticed.
    void mouseWheel (qs::gui::ArtSettings&, float) override { ++turns; }
    int turns = 0;
};

TEST (PageScrollingArt, TheForwarderComesFirstAndAZeroTurnNeverReachesTheMode)
{
    qs::gui::ArtModeSet modes;
    auto mode = std::make_unique<WheelMode>();
    // The raw pointer is taken before the mode is moved into the set, and is used below to read
    // the counter while art holds the modes.
    auto* wheelMode = mode.get();
    modes.push_back (std::move (mode));
    qs::gui::PageScrollingArt art (nullptr, std::move (modes));
    art.setSize (400, 300);
    int settingsRefreshes = 0;
    art.onSettingsChangedByMouse = [&settingsRefreshes] { ++settingsRefreshes; };
    bool overThePages = true;
    art.wheelForwarder = [&overThePages] (const juce::MouseEvent&, const juce::MouseWheelDetails&)
    { return overThePages; };

    const auto turn = [&art] (float deltaY)
    {
        // The braces zero all the other fields, so only the vertical amount differs between the
        // turns.
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        const juce::MouseEvent e (
            juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 10.0f}, {},
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY, &art, &art, juce::Time::getCurrentTime(), {10.0f, 10.0f},
            juce::Time::getCurrentTime(), 1, false);
        art.mouseWheelMove (e, wheel);
    };
    turn (0.5f);
    EXPECT_EQ (wheelMode->turns, 0) << "the pages took it";
    overThePages = false;
    turn (0.5f);
    EXPECT_EQ (wheelMode->turns, 1);
    // One refresh for the one turn that reached the mode; the turn the pages took caused none.
    EXPECT_EQ (settingsRefreshes, 1);
    // The forwarder still declines here, so it is not what stops the zero turn: the art has to
    // drop it itself.
    turn (0.0f);
    EXPECT_EQ (wheelMode->turns, 1);
}

TEST (ScrollReportingViewport, ReportsEachNewVisibleArea)
{
    qs::gui::ScrollReportingViewport viewport;
    juce::Component page;
    page.setSize (400, 1000);
    // Passing false leaves the ownership with the test, as page lives on the stack and must not be
    // deleted by the viewport.
    viewport.setViewedComponent (&page, false);
    viewport.setSize (400, 300);
    std::vector<juce::Rectangle<int>> seen;
    // Set only after the page and size are in place, so the areas of the first layout are not
    // recorded.
    viewport.onVisibleAreaChanged = [&seen] (juce::Rectangle<int> area) { seen.push_back (area); };
    // The page is 1000 high and the view 300, so positions up to 700 are possible and 200 is not
    // clamped.
    viewport.setViewPosition (0, 200);
    ASSERT_FALSE (seen.empty());
    // More than one report per move is allowed; only the last has to hold the final area.
    EXPECT_EQ (seen.back().getY(), 200);
    EXPECT_EQ (seen.back(), viewport.getViewArea());
}
} // namespace
