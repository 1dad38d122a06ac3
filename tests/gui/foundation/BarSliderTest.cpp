#include <gtest/gtest.h>

#include "gui/foundation/BarSlider.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/qsRandomizationManager.h"
#include "support/ImageTools.h"
#include "support/MouseEvents.h"

using qs::test::leftButton;
using qs::test::mouseEventAt;
using qs::test::rightButton;

namespace
{
using R = juce::Rectangle<int>;

struct Bar
{
    explicit Bar (bool small = false)
        : bar (small ? std::make_unique<qs::gui::VerticalBar> (&laf)
                     : std::make_unique<qs::gui::BarSlider> (&laf))
    {
        bar->setLookAndFeel (&laf);
    }
    ~Bar() { bar->setLookAndFeel (nullptr); }

    qsCustomLookAndFeel laf;
    std::unique_ptr<qs::gui::BarSlider> bar;
};
} // namespace

TEST (BarSlider, LayoutPlacesStripsBarTrackAndInnerAreaPerLabelMode)
{
    struct Case
    {
        const char* what;
        bool small;
        int vertical, mode, after, w, h;
        R before, barPart, afterPart;
    };
    const Case cases[] = {
        {"vertical, name below", false, 1, 0, 0, 40, 140, {0, 106, 40, 34}, {0, 0, 40, 103}, {}},
        {"vertical, name above", false, 1, 0, 1, 40, 140, {}, {0, 37, 40, 103}, {0, 0, 40, 34}},
        {"vertical, both strips", false, 1, 2, 0, 40, 140, {0, 106, 40, 34}, {0, 37, 40, 66}, {0, 0, 40, 34}},
        {"vertical, bottom value strip", false, 1, 5, 0, 40, 140, {}, {0, 0, 40, 103}, {0, 106, 40, 34}},
        {"vertical, text inside", false, 1, 3, 0, 40, 140, {}, {0, 0, 40, 140}, {}},
        {"small vertical bar", true, 1, 0, 0, 40, 140, {0, 126, 40, 14}, {0, 0, 40, 123}, {}},
        {"horizontal, name left", false, 0, 0, 0, 180, 40, {0, 0, 34, 40}, {34, 0, 146, 40}, {}},
        {"horizontal, both strips",
         false,
         0,
         2,
         0,
         180,
         40,
         {0, 0, 34, 40},
         {34, 0, 112, 40},
         {146, 0, 34, 40}},
        {"bar shorter than its strip", false, 1, 0, 0, 40, 30, {0, 0, 40, 30}, {0, 0, 40, 0}, {}},
    };
    for (const auto& c : cases)
    {
        Bar b (c.small);
        b.bar->vertical = c.vertical;
        b.bar->labelMode = c.mode;
        b.bar->labelAfter = c.after;
        b.bar->setSize (c.w, c.h);
        const auto parts = b.bar->layout();
        EXPECT_EQ (parts.before, c.before) << c.what;
        EXPECT_EQ (parts.bar, c.barPart) << c.what;
        EXPECT_EQ (parts.after, c.afterPart) << c.what;
    }

    Bar b;
    b.bar->setSize (40, 140);
    EXPECT_EQ (b.bar->getBarArea(), R (9, 0, 22, 103));
    EXPECT_EQ (b.bar->getTrackArea(), R (13, 0, 18, 103));
    EXPECT_EQ (b.bar->getInnerArea(), R (17, 4, 10, 95));
    EXPECT_EQ (b.bar->getMouseDragSensitivity(), 95) << "the track length less the two insets";
    b.bar->setSize (40, 30);
    EXPECT_EQ (b.bar->getMouseDragSensitivity(), 20) << "never below 20 px";

    b.bar->vertical = 0;
    b.bar->setSize (180, 40);
    EXPECT_EQ (b.bar->getLabelTextArea(), R (2, 4, 30, 36)) << "horizontal strips are moved and shrunk";
    EXPECT_EQ (b.bar->getLabelJustification(), juce::Justification (juce::Justification::centredRight));
}

TEST (BarSlider, ABipolarRangeFillsFromZero)
{
    Bar b;
    b.bar->labelMode = 6;
    b.bar->setRange (-12.0, 12.0);
    b.bar->setSize (40, 140);
    const auto inner = b.bar->getInnerArea();
    const int x = inner.getCentreX();
    const auto fillCount = [&]
    {
        const auto image = qs::test::renderComponent (*b.bar);
        int above = 0, below = 0;
        for (int y = inner.getY(); y < inner.getBottom(); ++y)
            if (qs::test::looksLike (image.getPixelAt (x, y), b.laf.fillColour, 8))
                (y < inner.getCentreY() ? above : below)++;
        return std::make_pair (above, below);
    };
    b.bar->setValue (0.0);
    EXPECT_EQ (fillCount(), std::make_pair (0, 0));
    b.bar->setValue (6.0);
    const auto [above, below] = fillCount();
    EXPECT_NEAR (above, inner.getHeight() / 4, 2) << "a quarter of the bar, from the middle upwards";
    EXPECT_EQ (below, 0);
}

TEST (BarSlider, ModulationBandIsThinWithoutReachAndMarksNeedSupport)
{
    Bar b;
    b.bar->labelMode = 6;
    b.bar->setRange (0.0, 1.0);
    b.bar->setValue (0.2);
    b.bar->setSize (40, 140);
    auto& p = b.bar->getProperties();
    p.set ("hasModulation", true);
    p.set ("modulationModulatedNorm", 0.8);
    const auto inner = b.bar->getInnerArea();
    const auto image = qs::test::renderComponent (*b.bar);
    const int y = inner.getY() + (int)(inner.getHeight() * 0.5f);
    EXPECT_TRUE (qs::test::looksLike (image.getPixelAt (inner.getCentreX(), y), b.laf.modulationColour, 8));
    EXPECT_FALSE (qs::test::looksLike (image.getPixelAt (inner.getX(), y), b.laf.modulationColour, 40))
        << "the band is 0.35 of the width";

    const auto markPixels = [&]
    {
        const auto shot = qs::test::renderComponent (*b.bar);
        const auto track = b.bar->getTrackArea();
        int n = 0;
        for (int yy = track.getY(); yy < track.getY() + 10; ++yy)
            for (int xx = track.getX(); xx < track.getX() + 10; ++xx)
                n += qs::test::looksLike (shot.getPixelAt (xx, yy), b.laf.randomizableColour, 30) ? 1 : 0;
        return n;
    };
    p.set ("randomizable", true);
    EXPECT_GT (markPixels(), 0) << "an absent randomizationSupported counts as true";
    p.set ("randomizationSupported", false);
    EXPECT_EQ (markPixels(), 0);
}

TEST (BarSlider, RightClickInTheLowerHalfTogglesTheModulationFlagEvenOnTheLeftEdge)
{
    Bar b;
    qsRandomizationManager manager;
    manager.setChangeNotificationsEnabled (false);
    b.bar->randomizationManager = &manager;
    b.bar->setParameterId ("wahFreq");
    b.bar->setSize (40, 140);
    b.bar->mouseDown (mouseEventAt (*b.bar, {1.0f, 90.0f}, rightButton));
    EXPECT_FALSE (manager.isModRandomizable ("wahFreq"));
    EXPECT_TRUE (manager.isRandomizable ("wahFreq"));
    b.bar->mouseDown (mouseEventAt (*b.bar, {39.0f, 10.0f}, rightButton));
    EXPECT_FALSE (manager.isRandomizable ("wahFreq"));
}

TEST (BarSlider, InsideTextModeOpensTheEditorOnASingleClickOnly)
{
    Bar b;
    b.bar->labelMode = 3;
    b.bar->setRange (0.0, 10.0);
    b.bar->defaultValue = 3.0;
    b.bar->setValue (8.0);
    b.bar->setSize (40, 140);
    const juce::Point<float> p (20.0f, 60.0f);
    b.bar->mouseDown (mouseEventAt (*b.bar, p, leftButton));
    b.bar->mouseUp (mouseEventAt (*b.bar, p, leftButton));
    EXPECT_TRUE (b.bar->isClickTimerRunning());
    b.bar->mouseDoubleClick (mouseEventAt (*b.bar, p, leftButton, 2));
    EXPECT_FALSE (b.bar->isClickTimerRunning());
    EXPECT_EQ (b.bar->getValue(), 3.0);

    qs::test::dragThrough (*b.bar, p, {{20.0f, 40.0f}});
    EXPECT_FALSE (b.bar->isClickTimerRunning()) << "a drag opens nothing";
    b.bar->mouseUp (mouseEventAt (*b.bar, p, qs::test::with (leftButton, juce::ModifierKeys::shiftModifier)));
    EXPECT_FALSE (b.bar->isClickTimerRunning());
}

TEST (BarSlider, TypedTextInTheLabelSetsTheValue)
{
    Bar b;
    b.bar->setRange (0.0, 100.0);
    b.bar->setSize (40, 140);
    b.bar->getValueLabel().setText ("20*2", juce::sendNotificationSync);
    EXPECT_EQ (b.bar->getValue(), 40.0);
    EXPECT_EQ (b.bar->getValueLabel().getText(), b.bar->getTextFromValue (40.0));
}
