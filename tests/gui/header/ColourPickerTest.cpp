// Picking a colour from the screen through the theme editor's "+" buttons, on a real X server
// (run under xvfb-run).
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/header/ColorPickerOverlay.h"
#include "gui/header/ColourRow.h"
#include "gui/header/ColourSelectorPanel.h"
#include "platform/ScreenCapture.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

using qs::gui::ColorPickerOverlay;

namespace
{
const juce::Colour shown (0xFF2A9D4B);

// A window in one colour on the screen, and the overlay the "+" button opens over it.
struct PickerRig
{
    struct Window : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (shown);
            ++paints;
        }
        int paints = 0;
    };

    // Puts the window at x 300 to 419 and y 200 to 279 and returns once its colour can be read
    // back from the screen. The live-screen tests click inside that area, so moving or shrinking
    // the window means changing their points too.
    PickerRig()
    {
        window.setOpaque (true);
        window.setBounds (300, 200, 120, 80);
        window.addToDesktop (0);
        window.setVisible (true);
        // A paint call alone does not prove that the pixels have reached the screen, so the wait
        // also reads one back. An overlay opened earlier could take a picture without the window's
        // colour.
        qs::test::pumpMessagesUntil (
            [this]
            {
                // This is the window's centre. The capture is given physical pixels, which differ
                // from logical points on a scaled display.
                const auto p = juce::Desktop::getInstance().getDisplays().logicalToPhysical (
                    juce::Point<int> (360, 240));
                const auto pixels = qs::platform::captureScreenArea (p.x, p.y, 1, 1);
                return window.paints > 0 && !pixels.empty() && pixels.at (0, 0) == shown.getARGB();
            });
    }
    ~PickerRig() { window.removeFromDesktop(); }

    // The overlay on the desktop, if one is open.
    static ColorPickerOverlay* openOverlay()
    {
        // Other desktop windows, such as the rig's own, fail the cast, and an overlay that has
        // closed but not yet been deleted is passed over by isDone().
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* overlay =
                    dynamic_cast<ColorPickerOverlay*> (juce::Desktop::getInstance().getComponent (i)))
                if (!overlay->isDone())
                    return overlay;
        return nullptr;
    }

    // Calls mouseDown directly instead of sending a click through the X server, so the effect can
    // be checked as soon as this returns. The point is in screen coordinates, which a null source
    // component stands for in getLocalPoint.
    static void clickAt (ColorPickerOverlay& overlay, juce::Point<int> screen, juce::ModifierKeys mods)
    {
        const auto local = overlay.getLocalPoint (nullptr, screen).toFloat();
        overlay.mouseDown (qs::test::mouseEventAt (overlay, local, mods));
    }

    Window window;
};

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace

TEST (ColourPicker, OverlayCoversTheScreenAndAClickTakesTheColourUnderIt)
{
    if (!hasDisplay())
        GTEST_SKIP() << "no display";
    PickerRig rig;
    int calls = 0;
    juce::Colour picked;
    auto* overlay = qs::gui::launchColourPicker (
        [&] (juce::Colour c)
        {
            picked = c;
            ++calls;
        });
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->isOnDesktop());
    EXPECT_TRUE (overlay->isAlwaysOnTop());
    EXPECT_EQ (overlay->getScreenBounds(),
               juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea);
    EXPECT_EQ (overlay->colourAt (overlay->getLocalPoint (nullptr, juce::Point<int> (310, 210))), shown);

    // Moving shows the swatch; the click picks, closes the overlay and deletes it.
    juce::Component::SafePointer<ColorPickerOverlay> safe (overlay);
    overlay->mouseMove (qs::test::mouseEventAt (*overlay, {330.0f, 230.0f}, {}));
    PickerRig::clickAt (*overlay, {350, 230}, qs::test::leftButton);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (picked, shown);
    EXPECT_FALSE (overlay->isOnDesktop());
    // Deletion is left to the message loop, so the pointer turns null only after messages have
    // run.
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return safe == nullptr; }));
}

TEST (ColourPicker, EscapeOrAnotherButtonGivesUpWithoutAnswer)
{
    if (!hasDisplay())
        GTEST_SKIP() << "no display";
    PickerRig rig;
    int calls = 0;
    auto* byKey = qs::gui::launchColourPicker ([&] (juce::Colour) { ++calls; });
    ASSERT_NE (byKey, nullptr);
    EXPECT_TRUE (byKey->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Reading the closed overlay relies on its deletion waiting for the message loop; pumping
    // messages before this line could leave byKey dangling. The same holds for byButton, which is
    // clicked again after it has closed.
    EXPECT_TRUE (byKey->isDone());
    auto* byButton = qs::gui::launchColourPicker ([&] (juce::Colour) { ++calls; });
    ASSERT_NE (byButton, nullptr);
    PickerRig::clickAt (*byButton, {350, 230}, qs::test::rightButton);
    PickerRig::clickAt (*byButton, {350, 230}, qs::test::leftButton); // already closed
    EXPECT_EQ (calls, 0);
    qs::test::pumpMessagesFor (30);
    EXPECT_EQ (PickerRig::openOverlay(), nullptr);
}

TEST (ColourPicker, PlusButtonsOfRowAndPanelTakeThePickedColour)
{
    if (!hasDisplay())
        GTEST_SKIP() << "no display";
    PickerRig rig;
    // Declared before the row and the panel, which get its address, so that it is destroyed after
    // them.
    qsCustomLookAndFeel laf;

    qs::gui::ColourRow row ("Fill", juce::Colour (0xFF101010), &laf);
    row.setSize (400, 24);
    // A list, so that a second report of the same pick would show up as an extra entry.
    juce::Array<juce::Colour> reported;
    row.onColourChanged = [&] (juce::Colour c) { reported.add (c); };
    row.pickButton.onClick();
    auto* overlay = PickerRig::openOverlay();
    ASSERT_NE (overlay, nullptr);
    PickerRig::clickAt (*overlay, {320, 220}, qs::test::leftButton);
    EXPECT_EQ (row.getColour(), shown);
    EXPECT_EQ (row.swatch.getButtonText(), "2A9D4B");
    EXPECT_EQ (reported, juce::Array<juce::Colour> ({shown}));

    // Starts half transparent, so the expected FF2A9D4B also proves that a pick replaces the
    // alpha. The row's swatch text above leaves the alpha out.
    qs::gui::ColourSelectorPanel panel ("Fill", juce::Colour (0x80101010), &laf);
    panel.setSize (300, 440);
    juce::Colour panelReported;
    panel.onColourChanged = [&] (juce::Colour c) { panelReported = c; };
    panel.pickButton.onClick();
    overlay = PickerRig::openOverlay();
    ASSERT_NE (overlay, nullptr);
    PickerRig::clickAt (*overlay, {400, 270}, qs::test::leftButton);
    EXPECT_EQ (panel.getColour(), shown);
    EXPECT_EQ (panelReported, shown);
    EXPECT_EQ (panel.hexEditor.getText(), "FF2A9D4B");

    // A row gone before the click: the answer is dropped.
    auto gone = std::make_unique<qs::gui::ColourRow> ("Text", juce::Colour (0xFF101010), &laf);
    gone->pickButton.onClick();
    overlay = PickerRig::openOverlay();
    ASSERT_NE (overlay, nullptr);
    // The row dies while its overlay is still open, so the click below delivers an answer with no
    // row to receive it. No value is left to compare; a failure would show as a crash or a memory
    // checker's report.
    gone.reset();
    PickerRig::clickAt (*overlay, {320, 220}, qs::test::leftButton);
    qs::test::pumpMessagesFor (30);
}

TEST (ColourPicker, PictureOfAScaledDisplayMapsPointsToItsPixelsAndTheSwatchStaysOnIt)
{
    // Twice as many pixels as points, as on a display scaled by 2: red left, green right.
    juce::Image picture (juce::Image::ARGB, 400, 240, true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::lime);
        g.fillRect (200, 0, 200, 240);
    }
    // Built straight from a picture, without a callback or a screen capture, so this test does not
    // ask for a display. 400 by 240 pixels over 200 by 120 points gives a factor of 2.
    ColorPickerOverlay overlay (picture, {0, 0, 200, 120}, nullptr);
    // Point 99 maps to pixel 198, still red, and point 100 to pixel 200, where green begins. x =
    // -1 and x = 200 lie just outside and give transparent black, not the nearest edge pixel.
    const std::pair<juce::Point<int>, juce::Colour> points[] = {{{10, 10}, juce::Colours::red},
                                                                {{99, 0}, juce::Colours::red},
                                                                {{100, 0}, juce::Colours::lime},
                                                                {{199, 119}, juce::Colours::lime},
                                                                {{-1, 5}, juce::Colours::transparentBlack},
                                                                {{200, 5}, juce::Colours::transparentBlack}};
    for (const auto& [point, colour] : points)
        EXPECT_EQ (overlay.colourAt (point), colour) << point.toString();

    // The swatch beside the mouse shows the colour under it: below right, or above when the
    // bottom edge is near; here a red swatch over the green half.
    overlay.mouseMove (qs::test::mouseEventAt (overlay, {20.0f, 10.0f}, {}));
    auto image = qs::test::renderComponent (overlay);
    EXPECT_EQ (image.getPixelAt (60, 50), juce::Colours::red);
    // At x 95 the mouse is over pixel 190, still red, while x 135 lies in the green half, so red
    // at (135, 50) can only come from the swatch. Just 10 points remain below the mouse, so the
    // swatch sits higher up and (135, 110) shows the picture's green.
    overlay.mouseMove (qs::test::mouseEventAt (overlay, {95.0f, 110.0f}, {}));
    image = qs::test::renderComponent (overlay);
    EXPECT_EQ (image.getPixelAt (135, 50), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (135, 110), juce::Colours::lime);
    EXPECT_EQ (image.getPixelAt (20, 110), juce::Colours::red);
}
