/*
 * Draws controls through the look and feel into images and probes single pixels, and checks the
 * layouts, radii and menu options it computes. Most drawing tests call a draw method directly on a
 * component that is not on screen, so the component's size and properties are the input. Corner
 * settings come either from the fields of the look and feel or from the process theme, which
 * applyTheme() reads. The helpers at the top put back the shared state they change. The combo box
 * and window tests put real windows on the desktop, and the tooltip test also needs a display.
 */
#include <gtest/gtest.h>

#include "gui/foundation/PerformanceMonitor.h"
#include "gui/foundation/Theme.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/WindowPaints.h"

#include <cmath>

using qs::test::drawInto;
using qs::test::looksLike;

namespace
{
// Angles run clockwise from twelve o'clock, as for JUCE's rotary sliders, and y grows downwards:
// centre (30, 30), radius 20 and angle 0 give (30, 10).
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return {centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle)};
}

// Pixel i covers i to i + 1 and has its centre at i + 0.5, so half a pixel comes off before
// rounding: 12.5 reads pixel 12.
juce::Colour pixel (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt (juce::roundToInt (p.x - 0.5f), juce::roundToInt (p.y - 0.5f));
}

// A dial with its text box below, drawn the way the slider paints it.
struct Dial
{
    // Borrows the look and feel, which must outlive the dial, and changes its scale. The fonts are
    // invalidated after the scale is set, so that none made for the old scale stays in use. At the
    // default scale of 2 the slider measures 200 x 180 px, which makes the thin rings wide enough
    // to probe.
    explicit Dial (qsCustomLookAndFeel& l, float scale = 2.0f) : laf (l)
    {
        laf.uiScale = scale;
        laf.invalidateFonts();
        slider.setLookAndFeel (&laf);
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
        slider.setRange (0.0, 1.0);
        slider.setSize ((int)(100 * scale), (int)(90 * scale));
    }
    // The slider lets go of the look and feel before anything else is torn down. The scale goes
    // back to 1, not to the value it had before the dial was built, so a test that wants another
    // scale must set it again afterwards.
    ~Dial()
    {
        slider.setLookAndFeel (nullptr);
        laf.uiScale = 1.0f;
        laf.invalidateFonts();
    }

    // Control state reaches the drawing code as component properties. A change shows up in the
    // next draw(), not in an image already made.
    void set (const char* name, const juce::var& value) { slider.getProperties().set (name, value); }

    // Stores the geometry for the same area and position that it paints, so ringAt() and bandAt()
    // probe where the drawing put things. The rotary start and end angles are passed as 0; the
    // probes expect the sweep of the look and feel instead.
    juce::Image draw (float position)
    {
        const auto area = laf.getSliderLayout (slider).sliderBounds;
        geometry = laf.computeDialGeometry (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                            position, slider);
        return drawInto (slider.getWidth(), slider.getHeight(),
                         [&] (juce::Graphics& g)
                         {
                             laf.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(),
                                                   area.getHeight(), position, 0.0f, 0.0f, slider);
                         });
    }

    // Samples one band thickness outside the centre line of the value band, where the rings lie.
    // It uses the geometry of the last draw(), so the image must come from that call.
    juce::Colour ringAt (const juce::Image& image, float angle) const
    {
        return pixel (image, polar (geometry.centre, geometry.radius + geometry.thickness, angle));
    }
    // Samples the centre line of the value band. As with ringAt(), draw() must have run first.
    juce::Colour bandAt (const juce::Image& image, float angle) const
    {
        return pixel (image, polar (geometry.centre, geometry.radius, angle));
    }

    qsCustomLookAndFeel& laf;
    juce::Slider slider;
    // Unset until the first draw(), and overwritten by the next one.
    qsCustomLookAndFeel::DialGeometry geometry;
};

// Sets the process theme's corner settings for one test.
struct ScopedCorners
{
    // The theme is shared by the whole process, so without the restore in the destructor these
    // values would leak into later tests. Two holders in one scope work as well: they are
    // destroyed in reverse order, so the outer one puts back the original values last.
    ScopedCorners (float radius, int nesting)
        : theme (qs::gui::Theme::current()), oldRadius (theme.cornerRadius), oldNesting (theme.cornerNesting)
    {
        theme.cornerRadius = radius;
        theme.cornerNesting = nesting;
    }
    ~ScopedCorners()
    {
        theme.cornerRadius = oldRadius;
        theme.cornerNesting = oldNesting;
    }
    // Must stay declared before the saved values, because members are initialised in declaration
    // order and the other two read through this reference.
    qs::gui::Theme& theme;
    float oldRadius;
    int oldNesting;
};
} // namespace

TEST (LookAndFeel, CornerRulesByNesting)
{
    struct Case
    {
        float radius;
        int nesting;
        float scale, gap, control, mark, panel;
    };
    // With nesting 0 the three radii are equal. With nesting 2 the control keeps 6, the mark adds
    // the gap, 6 + 4 = 10, and the panel has the largest radius, 14. With nesting 3 the panel
    // keeps the scaled radius, 6 * 2 = 12, and the inner radii are smaller, with 0 as the lowest
    // control radius. In the last row the mark is again the control plus the gap, 1 + 0.5 = 1.5.
    const Case cases[] = {
        {0.0f, 2, 1.0f, 4.0f, 0.0f, 0.0f, 0.0f},  {6.0f, 0, 1.0f, 4.0f, 6.0f, 6.0f, 6.0f},
        {6.0f, 1, 1.0f, 4.0f, 6.0f, 10.0f, 6.0f}, {6.0f, 2, 1.0f, 4.0f, 6.0f, 10.0f, 14.0f},
        {6.0f, 3, 1.0f, 4.0f, 0.0f, 2.0f, 6.0f},  {6.0f, 3, 2.0f, 8.0f, 0.0f, 4.0f, 12.0f},
        {6.0f, 4, 2.0f, 4.0f, 4.0f, 8.0f, 20.0f}, {9.0f, 3, 1.0f, 0.5f, 1.0f, 1.5f, 9.0f},
    };
    for (const auto& c : cases)
    {
        const auto radii = computeCornerRadii (c.radius, c.nesting, c.scale, c.gap);
        EXPECT_FLOAT_EQ (radii.control, c.control) << c.radius << "/" << c.nesting;
        EXPECT_FLOAT_EQ (radii.mark, c.mark) << c.radius << "/" << c.nesting;
        EXPECT_FLOAT_EQ (radii.panel, c.panel) << c.radius << "/" << c.nesting;
    }

    qsCustomLookAndFeel laf;
    laf.cornerRadius = 6.0f;
    laf.cornerNesting = 3;
    // The getters apply the scale themselves: the panel radius is 6 * 1.5 = 9, while nesting 3
    // leaves the control at 0.
    laf.uiScale = 1.5f;
    EXPECT_FLOAT_EQ (laf.getCornerRadius(), 0.0f);
    EXPECT_FLOAT_EQ (laf.getPanelCornerRadius(), 9.0f);
}

TEST (LookAndFeel, PanelPathsRoundOnlyTheFlaggedCorners)
{
    qsCustomLookAndFeel laf;
    laf.cornerRadius = 0.0f;
    // A negative radius asks for the automatic one, which comes from the theme radius of 0 here.
    const auto square = laf.makePanelPath ({0, 0, 10, 40}, qsCustomLookAndFeel::allCorners, -1.0f);
    EXPECT_TRUE (square.contains (0.2f, 0.2f)) << "radius 0: a plain rectangle";

    // Left corners only on 10 x 40: the horizontal limit is the whole width, so radius 8 stays 8.
    const auto left = laf.makePanelPath (
        {0, 0, 10, 40}, qsCustomLookAndFeel::topLeft | qsCustomLookAndFeel::bottomLeft, 8.0f);
    // The centre of a radius-8 corner is (8, 8), and (1, 4) is sqrt (49 + 16) = 8.06 away, just
    // outside. For radius 5 the centre is (5, 5) and the distance 4.12, which is inside. The point
    // therefore tells whether the radius was cut to half the width.
    EXPECT_FALSE (left.contains (1.0f, 4.0f)) << "outside a radius-8 corner, inside a radius-5 one";
    EXPECT_FALSE (left.contains (1.0f, 36.0f));
    EXPECT_TRUE (left.contains (9.8f, 0.2f)) << "top-right stays square";
    EXPECT_TRUE (left.contains (9.8f, 39.8f));
    EXPECT_TRUE (left.contains (3.0f, 3.0f));

    // Top corners on 40 x 10 with radius 8: larger than half the short side, built by hand.
    const auto top = laf.makePanelPath ({0, 0, 40, 10},
                                        qsCustomLookAndFeel::topLeft | qsCustomLookAndFeel::topRight, 8.0f);
    EXPECT_FALSE (top.contains (0.5f, 0.5f));
    EXPECT_FALSE (top.contains (39.5f, 0.5f));
    EXPECT_TRUE (top.contains (0.3f, 9.7f));
    EXPECT_TRUE (top.contains (39.7f, 9.7f));
    EXPECT_TRUE (top.contains (20.0f, 5.0f));
    // The path built by hand must not bulge beyond its area.
    EXPECT_NEAR (top.getBounds().getWidth(), 40.0f, 0.01f);

    // An automatic radius follows the theme radius, limited by the area.
    laf.cornerRadius = 3.0f;
    const auto automatic = laf.makePanelPath ({0, 0, 40, 40}, qsCustomLookAndFeel::allCorners, -1.0f);
    // With radius 3 the corner's centre is (3, 3): (0.3, 0.3) is 3.8 away and outside, (1.5, 1.5)
    // is 2.1 away and inside.
    EXPECT_FALSE (automatic.contains (0.3f, 0.3f));
    EXPECT_TRUE (automatic.contains (1.5f, 1.5f));
}

TEST (LookAndFeel, SquareThemesDrawPlainRectanglesAndLeaveTheClipAlone)
{
    qsCustomLookAndFeel laf;
    for (const float radius : {0.0f, 4.0f})
    {
        laf.cornerRadius = radius;
        const auto image = drawInto (20, 20,
                                     [&] (juce::Graphics& g)
                                     {
                                         // The clip is set before the fill, so the corner pixel
                                         // shows whether the clip was rounded.
                                         laf.clipToPanel (g, {0, 0, 20, 20});
                                         g.fillAll (juce::Colours::red);
                                     });
        // Both sides are booleans: the corner must be fully opaque exactly when the radius is 0. A
        // corner pixel that is only partly covered by smoothing counts as rounded.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() == 255, radius == 0.0f) << radius;
        EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::red);

        const auto outline = drawInto (20, 20,
                                       [&] (juce::Graphics& g)
                                       {
                                           // The outline takes the current colour of the graphics
                                           // context, so it is set first.
                                           g.setColour (juce::Colours::white);
                                           laf.drawPanelWithOutline (g, {0, 0, 20, 20}, 1.0f);
                                       });
        EXPECT_EQ (outline.getPixelAt (0, 0).getAlpha() == 255, radius == 0.0f) << radius;
        EXPECT_EQ (outline.getPixelAt (10, 10).getAlpha(), 0) << "no fill";
    }
}

TEST (LookAndFeel, DisabledVeilDithersByTheOrderedMatrix)
{
    qsCustomLookAndFeel laf;
    // The tile has 16 cells, and the number lit is 16 * alpha rounded up: 0.3 gives 4.8 and so 5,
    // 0.7 gives 11.2 and so 12.
    const std::pair<float, int> cases[] = {{0.0f, 0}, {0.3f, 5}, {0.5f, 8}, {0.7f, 12}, {1.0f, 16}};
    for (const auto& [alpha, lit] : cases)
    {
        laf.disabledOverlayAlpha = alpha;
        const auto tile = laf.makeDisabledPattern();
        ASSERT_EQ (tile.getWidth(), 4);
        EXPECT_EQ (qs::test::countInkedPixels (tile), lit) << alpha;
        if (lit > 0)
        {
            // The first cell is lit as soon as there is a lit cell. Lit cells are fully opaque:
            // the strength of the veil lies in their number, not in their alpha.
            EXPECT_EQ (tile.getPixelAt (0, 0), laf.groupBkgColour.withAlpha ((juce::uint8)255));
        }
    }

    // The veil covers the panel inside its outline and below its title bar.
    laf.disabledOverlayDither = false;
    // Without dithering the veil is one even layer, so alpha 0.5 should read as about 128 of 255.
    // The square corners keep rounding out of the pixels probed at the edge.
    laf.disabledOverlayAlpha = 0.5f;
    laf.cornerRadius = 0.0f;
    const auto veil = drawInto (100, 80,
                                [&] (juce::Graphics& g) {
                                    laf.drawDisabledOverlay (g, {0, 0, 100, 80});
                                });
    EXPECT_EQ (veil.getPixelAt (50, 20).getAlpha(), 0) << "title bar";
    EXPECT_EQ (veil.getPixelAt (0, 50).getAlpha(), 0) << "outline";
    EXPECT_NEAR (veil.getPixelAt (50, 50).getAlpha(), 128, 1);
    EXPECT_EQ (veil.getPixelAt (99, 79).getAlpha(), 0);
}

TEST (LookAndFeel, MenusBecomeTranslucentOnlyOnceTheThemeIsApplied)
{
    // Set on the process theme rather than on the object, because applyTheme() takes the corner
    // settings from there.
    const ScopedCorners corners (4.0f, 0);
    qsCustomLookAndFeel laf;
    EXPECT_EQ (laf.findColour (juce::PopupMenu::backgroundColourId).getAlpha(), laf.trackColour.getAlpha())
        << "opaque right after construction";
    EXPECT_TRUE (laf.findColour (juce::Slider::textBoxOutlineColourId).isTransparent());
    laf.applyTheme();
    // One step below opaque. JUCE makes a menu window opaque when its background colour is, and an
    // opaque window could not show what lies behind its rounded corners.
    EXPECT_EQ (laf.findColour (juce::PopupMenu::backgroundColourId).getAlpha(), 0xFE);

    // Saves the radius 4 set above, not the original one. It is destroyed first, and then the
    // outer holder restores the original.
    const ScopedCorners square (0.0f, 0);
    laf.applyTheme();
    EXPECT_EQ (laf.findColour (juce::PopupMenu::backgroundColourId).getAlpha(), laf.trackColour.getAlpha());
}

TEST (LookAndFeel, ArcBandsWithEqualAnglesDrawNothing)
{
    qsCustomLookAndFeel laf;
    laf.cornerRadius = 4.0f;
    const auto image = drawInto (60, 60,
                                 [&] (juce::Graphics& g)
                                 {
                                     g.setColour (juce::Colours::white);
                                     // An empty sweep must not leave even a dot from rounded band
                                     // ends, which the radius of 4 would allow.
                                     laf.drawArcBand (g, {30, 30}, 20.0f, 6.0f, 1.0f, 1.0f);
                                 });
    EXPECT_EQ (qs::test::countInkedPixels (image), 0);

    const auto band =
        drawInto (60, 60,
                  [&] (juce::Graphics& g)
                  {
                      g.setColour (juce::Colours::white);
                      laf.drawArcBand (g, {30, 30}, 20.0f, 6.0f, 1.0f, -1.0f); // angles in either order
                  });
    EXPECT_EQ (pixel (band, polar ({30, 30}, 20.0f, 0.0f)), juce::Colours::white);
    // The band ends at angle 1, which is 0.5 rad or 10 px along the arc from this point, far more
    // than a rounded end of a 6 px band could reach.
    EXPECT_EQ (pixel (band, polar ({30, 30}, 20.0f, 1.5f)).getAlpha(), 0);
}

TEST (LookAndFeel, DialRingsFollowTheControlProperties)
{
    qsCustomLookAndFeel laf;
    struct Case
    {
        bool supported, randomizable, modulationSupported, modRandomizable;
        bool leftRing, rightRing;
    };
    // The left ring needs "randomizationSupported" and "randomizable". The right one needs
    // "randomizationSupported", "modulationSupported" and "modRandomizable". The first row shows
    // that without the first property the others have no effect, and the fourth that the right
    // ring does not depend on "randomizable".
    const Case cases[] = {
        {false, true, true, true, false, false}, {true, true, true, true, true, true},
        {true, true, false, true, true, false},  {true, false, true, true, false, true},
        {true, true, true, false, true, false},  {true, false, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        Dial dial (laf);
        dial.set ("randomizationSupported", c.supported);
        dial.set ("randomizable", c.randomizable);
        dial.set ("modulationSupported", c.modulationSupported);
        dial.set ("modRandomizable", c.modRandomizable);
        const auto image = dial.draw (0.5f);
        // Negative angles lie left of twelve o'clock and positive ones right of it. Both probes
        // stay well away from the gap at the top.
        const auto left = dial.ringAt (image, -1.2f), right = dial.ringAt (image, 1.2f);
        EXPECT_EQ (looksLike (left, laf.randomizableColour), c.leftRing)
            << c.supported << c.randomizable << c.modulationSupported << c.modRandomizable;
        EXPECT_EQ (looksLike (right, laf.modulationColour), c.rightRing)
            << c.supported << c.randomizable << c.modulationSupported << c.modRandomizable;
        EXPECT_EQ (dial.ringAt (image, 0.0f).getAlpha(), 0) << "the gap at the top";
        // Position 0.5 is the middle of the sweep, at angle 0, so the value band covers -1 and
        // ends before +1.
        EXPECT_TRUE (looksLike (dial.bandAt (image, -1.0f), laf.fillColour)) << "value band up to the value";
        EXPECT_TRUE (looksLike (dial.bandAt (image, 1.0f), laf.trackColour)) << "background band beyond it";
    }

    // Off rings, when asked for, are faint and thin.
    laf.showOffRings = true;
    // The two "supported" properties are set, but "randomizable" is missing, which counts as off.
    // Without showOffRings the left ring would not be drawn.
    Dial dial (laf);
    dial.set ("randomizationSupported", true);
    dial.set ("modulationSupported", true);
    const auto image = dial.draw (0.5f);
    const auto faint = dial.ringAt (image, -1.2f);
    // 0x38 is 56 of 255. The wide tolerance allows for the smoothed edges of a thin ring.
    EXPECT_NEAR (faint.getAlpha(), 0x38, 12);
}

TEST (LookAndFeel, ModulationArcsShowReachAndOffset)
{
    qsCustomLookAndFeel laf;
    Dial dial (laf);
    dial.set ("hasModulation", true);
    dial.set ("modulationModulatedNorm", 0.75);
    dial.set ("modulationReachLowNorm", 0.1);
    dial.set ("modulationReachHighNorm", 0.9);
    // Maps 0 to 1 onto the dial's sweep of -2.34 to 2.34 rad, so 0.5 is at the top. It has to
    // match the sweep the look and feel uses, or the probes below would miss their bands.
    const auto angle = [] (double norm) { return (float)norm * 4.68f - 2.34f; };
    const auto image = dial.draw (0.5f);
    // 0.625 is halfway between the base value 0.5 and the modulated value 0.75.
    EXPECT_TRUE (looksLike (dial.bandAt (image, angle (0.625)), laf.modulationColour)) << "offset band";
    // 0.2 lies inside the reach of 0.1 to 0.9 and below the value 0.5, so two bands overlap here.
    const auto reach = dial.bandAt (image, angle (0.2)); // over the value band
    EXPECT_FALSE (looksLike (reach, laf.modulationColour));
    EXPECT_FALSE (looksLike (reach, laf.fillColour)) << "the faint reach band tints the value band";

    // No reach band below 0.01 rad; no offset band when the modulated value is the base value.
    dial.set ("modulationReachLowNorm", 0.5);
    // The reach is now 0.001 of the sweep, 0.001 * 4.68 = 0.0047 rad, which is under the limit.
    dial.set ("modulationReachHighNorm", 0.501);
    dial.set ("modulationModulatedNorm", 0.5);
    const auto still = dial.draw (0.5f);
    EXPECT_TRUE (looksLike (dial.bandAt (still, angle (0.2)), laf.fillColour));
    EXPECT_TRUE (looksLike (dial.bandAt (still, angle (0.7)), laf.trackColour));

    // A modulated position beyond the range is clamped to the sweep; a disabled dial keeps its arcs
    // but loses its value band.
    dial.set ("modulationModulatedNorm", 1.4);
    dial.slider.setEnabled (false);
    const auto disabled = dial.draw (0.5f);
    EXPECT_TRUE (looksLike (dial.bandAt (disabled, angle (0.2)), laf.trackColour));
    EXPECT_TRUE (looksLike (dial.bandAt (disabled, angle (0.95)), laf.modulationColour));
}

TEST (LookAndFeel, SliderLayoutByStyleAndBoxPosition)
{
    qsCustomLookAndFeel laf;
    using S = juce::Slider;
    // Rotary dials give the text a strip 20 px high over the full width, even for a box on the
    // left; only a box on the right keeps its own width of 50. Horizontal sliders leave 4 px
    // beside the box, so the track starts at 50 + 4 = 54. Vertical sliders leave no gap at the
    // side, but reserve 20 px for a box above or below that is itself 16 px high. Boxes are
    // centred along the free side: (120 - 50) / 2 = 35 and (100 - 16) / 2 = 42.
    struct Case
    {
        S::SliderStyle style;
        S::TextEntryBoxPosition position;
        juce::Rectangle<int> text, slider;
    };
    // A 120 x 100 slider with an 50 x 16 text box, at scale 1.
    const Case cases[] = {
        {S::RotaryVerticalDrag, S::TextBoxBelow, {0, 80, 120, 20}, {0, 0, 120, 80}},
        {S::Rotary, S::TextBoxLeft, {0, 80, 120, 20}, {0, 0, 120, 80}},
        {S::RotaryHorizontalDrag, S::TextBoxAbove, {0, 0, 120, 20}, {0, 20, 120, 80}},
        {S::RotaryHorizontalVerticalDrag, S::TextBoxRight, {70, 40, 50, 20}, {0, 0, 70, 100}},
        {S::LinearHorizontal, S::TextBoxLeft, {0, 0, 50, 100}, {54, 0, 66, 100}},
        {S::LinearBar, S::TextBoxRight, {70, 0, 50, 100}, {0, 0, 66, 100}},
        {S::LinearHorizontal, S::TextBoxAbove, {35, 0, 50, 16}, {0, 16, 120, 84}},
        {S::TwoValueHorizontal, S::TextBoxBelow, {35, 84, 50, 16}, {0, 0, 120, 84}},
        {S::LinearVertical, S::TextBoxAbove, {35, 0, 50, 16}, {0, 20, 120, 80}},
        {S::LinearVertical, S::TextBoxBelow, {35, 84, 50, 16}, {0, 0, 120, 80}},
        {S::LinearVertical, S::TextBoxLeft, {0, 42, 50, 16}, {50, 0, 70, 100}},
        {S::TwoValueVertical, S::TextBoxRight, {70, 42, 50, 16}, {0, 0, 70, 100}},
        {S::LinearHorizontal, S::NoTextBox, {}, {0, 0, 120, 100}},
    };
    for (const auto& c : cases)
    {
        // The slider never gets this look and feel assigned; the layout is asked for directly and
        // depends on the slider's style, text box settings and size.
        S slider;
        slider.setSliderStyle (c.style);
        slider.setTextBoxStyle (c.position, false, 50, 16);
        slider.setSize (120, 100);
        const auto layout = laf.getSliderLayout (slider);
        EXPECT_EQ (layout.textBoxBounds, c.text) << (int)c.style << "/" << (int)c.position;
        EXPECT_EQ (layout.sliderBounds, c.slider) << (int)c.style << "/" << (int)c.position;
    }

    // Scaled metrics are truncated: 4s and 20s at s = 1.3 are 5 and 26.
    laf.uiScale = 1.3f;
    S slider;
    slider.setSliderStyle (S::LinearHorizontal);
    slider.setTextBoxStyle (S::TextBoxLeft, false, 50, 16);
    slider.setSize (120, 100);
    // The gap is 4 * 1.3 = 5.2, cut to 5, and 50 + 5 = 55. The text box width of 50 is not scaled.
    EXPECT_EQ (laf.getSliderLayout (slider).sliderBounds.getX(), 55);
    slider.setSliderStyle (S::Rotary);
    slider.setTextBoxStyle (S::TextBoxBelow, false, 50, 16);
    // The strip is 20 * 1.3 = 26 px high, so it starts at 100 - 26 = 74.
    EXPECT_EQ (laf.getSliderLayout (slider).textBoxBounds, juce::Rectangle<int> (0, 74, 120, 26));
}

TEST (LookAndFeel, TooltipsWrapAtFiveHundredTwentyAndStayInsideTheEditor)
{
    qsCustomLookAndFeel laf;
    const juce::String longText =
        juce::String::repeatedString ("a rather long tooltip text that keeps going ", 12);
    const auto size = laf.getTooltipSize (longText, 1453);
    EXPECT_LE (size.x, 541);
    // A lower bound as well, so that a tooltip wrapped far too narrow would fail too.
    EXPECT_GT (size.x, 400);
    EXPECT_GT (size.y, 40) << "wrapped onto several lines";
    EXPECT_LT (laf.getTooltipSize ("short", 1453).x, 100);

    // The editor does not start at the origin, so a mix-up of local and screen coordinates would
    // show in the results. Its right edge is at 1553 and its bottom edge at 1046.
    laf.editorScreenArea = {100, 100, 1453, 946};
    const auto placed = laf.getTooltipBounds ("tip", {200, 200}, {});
    EXPECT_EQ (placed.getPosition(), juce::Point<int> (200, 220)) << "20 px below the pointer";
    // The pointer is already right of the limit 1553 - 100 = 1453, and 20 px below it would be
    // 1060, past the bottom edge at 1046. The tooltip therefore has to move left and up.
    const auto nearEdge = laf.getTooltipBounds (longText, {1500, 1040}, {});
    EXPECT_LE (nearEdge.getRight(), 100 + 1453 - 100) << "inside the editor less 100 px";
    EXPECT_LE (nearEdge.getBottom(), 100 + 946);

    // No editor area yet, or one narrower than 100 px: the display's user area bounds it instead.
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Without a display this test fails rather than being skipped.
    ASSERT_NE (display, nullptr);
    for (const auto area : {juce::Rectangle<int>(), juce::Rectangle<int> (0, 0, 90, 500)})
    {
        laf.editorScreenArea = area;
        const auto bounds =
            laf.getTooltipBounds (longText, display->userArea.getBottomRight() - juce::Point<int> (5, 5), {});
        EXPECT_TRUE (display->userArea.contains (bounds)) << area.toString();
        // Wider than the 90 px editor area, which shows that this area was not used as the limit.
        EXPECT_GT (bounds.getWidth(), 90);
    }
}

TEST (LookAndFeel, GroupOutlineStyleFollowsTheWordMinimalInTheName)
{
    qsCustomLookAndFeel laf;
    struct Case
    {
        const char* name;
        bool minimal;
    };
    // The test is a case-sensitive search anywhere in the component name: "minimalist" matches and
    // "Minimal" does not. The title plays no part.
    const Case cases[] = {{"panel", false}, {"eq minimal", true}, {"minimalist", true}, {"Minimal", false}};
    for (const auto& c : cases)
    {
        juce::GroupComponent group (c.name, "Title");
        group.setSize (200, 120);
        const auto image = drawInto (200, 120,
                                     [&] (juce::Graphics& g) {
                                         laf.drawGroupComponentOutline (
                                             g, 200, 120, "Title", juce::Justification::centredRight, group);
                                     });
        // The middle of the body, away from outline and title, so its alpha depends on the fill
        // alone.
        EXPECT_EQ (image.getPixelAt (100, 80).getAlpha() == 0, c.minimal)
            << c.name << ": the minimal style has no fill";
        if (!c.minimal)
        {
            EXPECT_TRUE (looksLike (image.getPixelAt (100, 80), laf.groupBkgColour));
            EXPECT_TRUE (looksLike (image.getPixelAt (20, 15), laf.groupTitleBarColour));
        }
    }
    // An empty title has no bounds. The temporary component lives until the end of this statement,
    // long enough for the call.
    EXPECT_TRUE (laf.getTitleBounds (*std::make_unique<juce::GroupComponent> ("g", "")).isEmpty());
    juce::GroupComponent titled ("g", "Delay");
    titled.setSize (200, 120);
    const auto title = laf.getTitleBounds (titled);
    // 8 px stay free at the right edge. The height of 30 is that of the title bar at scale 1.
    EXPECT_EQ (title.getRight(), 200 - 8) << "the title sits at the right end";
    EXPECT_EQ (title.getHeight(), 30);
}

TEST (LookAndFeel, ButtonsTogglesAndMenuItems)
{
    // The corner radius has to come from the process theme, since applyTheme() below reads it
    // there.
    const ScopedCorners corners (5.0f, 0);
    qsCustomLookAndFeel laf;
    laf.applyTheme();

    // Connected on both sides: a plain rectangle even with a corner radius.
    for (const bool connected : {false, true})
    {
        juce::TextButton button ("b");
        button.setSize (80, 30);
        button.setConnectedEdges (connected ? juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                            : 0);
        const auto image = drawInto (
            80, 30,
            [&] (juce::Graphics& g) { laf.drawButtonBackground (g, button, laf.trackColour, false, false); });
        // (4, 4) is just inside the corner of the body, so it is opaque only when the corner is
        // square. (2, 2) lies outside the body in both cases.
        EXPECT_EQ (image.getPixelAt (4, 4).getAlpha() == 255, connected) << connected;
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "the body leaves room for the bracket";
    }

    // A disabled toggle draws at 40 % of its alpha.
    juce::ToggleButton toggle ("t");
    toggle.setSize (120, 24);
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.setEnabled (false);
    const auto dimmed =
        drawInto (120, 24, [&] (juce::Graphics& g) { laf.drawToggleButton (g, toggle, false, false); });
    // 0.4 * 255 = 102 for one layer. Where the tick fill lies on top, the same share of the rest
    // is added: 102 + 0.4 * (255 - 102) = 163. The alpha therefore applies to the shapes one by
    // one, not to the finished toggle.
    EXPECT_NEAR (dimmed.getPixelAt (6, 14).getAlpha(), 102, 3) << "the box body alone";
    EXPECT_NEAR (dimmed.getPixelAt (14, 14).getAlpha(), 163, 3) << "the tick fill over the body";

    // A separator is the same at every scale.
    juce::Image separators[2];
    for (int i = 0; i < 2; ++i)
    {
        laf.uiScale = i == 0 ? 1.0f : 2.0f;
        separators[i] = drawInto (100, 10,
                                  [&] (juce::Graphics& g) {
                                      laf.drawPopupMenuItem (g, {0, 0, 100, 10}, true, true, false, false,
                                                             false, {}, {}, nullptr, nullptr);
                                  });
    }
    EXPECT_EQ (qs::test::countDifferingPixels (separators[0], separators[1]), 0);
    // The line starts exactly 5 px from the left. As the two images are equal, that inset does not
    // grow with the scale either.
    EXPECT_EQ (separators[0].getPixelAt (5, 5).getAlpha(), 0x4C);
    EXPECT_EQ (separators[0].getPixelAt (4, 5).getAlpha(), 0);

    // A ticked item looks like an unticked one.
    laf.uiScale = 1.0f;
    // Only the ticked flag varies; text, size and the other flags stay the same, so a differing
    // pixel could come from nothing else.
    const auto item = [&] (bool ticked)
    {
        return drawInto (120, 22,
                         [&] (juce::Graphics& g)
                         {
                             laf.drawPopupMenuItem (g, {0, 0, 120, 22}, false, true, false, ticked, false,
                                                    "Item", {}, nullptr, nullptr);
                         });
    };
    EXPECT_EQ (qs::test::countDifferingPixels (item (true), item (false)), 0);
}

TEST (LookAndFeel, ScrollBarThumbAndLabels)
{
    qsCustomLookAndFeel laf;
    laf.cornerRadius = 0.0f;
    juce::ScrollBar bar (true);
    bar.setSize (12, 100);
    // The bar is disabled while the last two flags passed below report hover and press, so the
    // disabled state has to win over them.
    bar.setEnabled (false);
    const auto thumb = drawInto (12, 100,
                                 [&] (juce::Graphics& g)
                                 { laf.drawScrollbar (g, bar, 0, 0, 12, 100, true, 20, 30, true, true); });
    // The thumb is the fill colour at alpha 0x66, 102 of 255 or 40 %, over the track. It spans y
    // 20 to 50, so the probe at 35 hits its middle.
    const auto expected = laf.trackColour.overlaidWith (laf.fillColour.withAlpha ((juce::uint8)0x66));
    EXPECT_TRUE (looksLike (thumb.getPixelAt (6, 35), expected, 4)) << "no hover or press brightening";

    // A label with the property "randomizable" (even false) keeps 4 px free on its left and top.
    juce::Label label ("l", "text");
    label.setSize (80, 24);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::white);
    // The presence of the property reserves the space, and its value decides whether the bracket
    // is drawn there. Labels therefore keep their text in place when the value changes.
    label.getProperties().set ("randomizable", false);
    const auto inset = drawInto (80, 24, [&] (juce::Graphics& g) { laf.drawLabel (g, label); });
    EXPECT_EQ (inset.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (inset.getPixelAt (5, 5), juce::Colours::white);
    label.getProperties().set ("randomizable", true);
    const auto marked = drawInto (80, 24, [&] (juce::Graphics& g) { laf.drawLabel (g, label); });
    EXPECT_TRUE (looksLike (marked.getPixelAt (1, 1), laf.randomizableColour)) << "the bracket";
    // Removing the property, unlike setting it to false, gives the background its full area back.
    label.getProperties().remove ("randomizable");
    const auto plain = drawInto (80, 24, [&] (juce::Graphics& g) { laf.drawLabel (g, label); });
    EXPECT_EQ (plain.getPixelAt (1, 1), juce::Colours::white);
}

TEST (LookAndFeel, RegistersItsTweaksAndRemovesThemWhenDestroyed)
{
    auto& registry = qs::perf::PerformanceMonitor::instance().tweaks();
    // The registry is shared by the process and may already hold entries of other objects, so the
    // test compares with this count instead of a fixed number.
    const auto count = registry.tweakCount();
    {
        qsCustomLookAndFeel laf;
        EXPECT_EQ (registry.tweakCount(), count + 2);
        // Matched by owner as well as label, since another look and feel may have registered the
        // same label.
        const auto rings = std::find_if (registry.toggles.begin(), registry.toggles.end(),
                                         [&] (const auto& t)
                                         { return t.owner == &laf && t.label == "draw randomizable rings"; });
        ASSERT_NE (rings, registry.toggles.end());
        EXPECT_EQ (rings->section, "look and feel");
        // The setter writes straight into the object. An entry left behind after its destruction
        // would write to freed memory, which is why the count has to drop back below.
        rings->setter (false);
        EXPECT_FALSE (laf.drawRandomizableRingsEnabled);
    }
    EXPECT_EQ (registry.tweakCount(), count);
}

TEST (LookAndFeel, ComboMenusOpenWithTheSelectedItemOverTheBox)
{
    qsCustomLookAndFeel laf;
    juce::Component top;
    top.setLookAndFeel (&laf);
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The window sits at the very top of the display, so there is no room above the box for the
    // rows of a long menu. It must be on the desktop for the box to have real screen bounds.
    top.setBounds (display.getX() + 20, display.getY(), 300, 200);
    top.addToDesktop (0);
    top.setVisible (true);
    juce::ComboBox box;
    top.addAndMakeVisible (box);
    box.setBounds (10, 4, 150, 28);
    // Ids start at 1 because JUCE uses 0 for "nothing selected". With these ids, item n has n - 1
    // rows above it.
    for (int i = 1; i <= 10; ++i)
        box.addItem ("Item " + juce::String (i), i);
    // The combo box creates its label itself, as its first child. The options need it for the row
    // height.
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    const int lh = label->getHeight();
    const int centredTop = box.getScreenBounds().getCentreY() - juce::roundToInt (lh / 2.0f);

    // Nothing selected: the base options, a row of the label's height centred on the box.
    EXPECT_EQ (laf.getOptionsForComboBoxPopupMenu (box, *label).getTargetScreenArea().getY(), centredTop);

    // The ninth item selected: the menu would start above the screen, so its top is clamped.
    box.setSelectedId (9, juce::dontSendNotification);
    const auto options = laf.getOptionsForComboBoxPopupMenu (box, *label);
    const int border = laf.getPopupMenuBorderSizeWithOptions (options);
    // The menu is clamped to start 1 px below the top of the display. Eight rows and the border
    // lie above the ninth item, so the target area moves down by 8 * lh + border, and the item no
    // longer covers the box.
    EXPECT_EQ (options.getTargetScreenArea().getY(), display.getY() + 1 + 8 * lh + border);
    // The menu is at least as wide as the box.
    EXPECT_EQ (options.getMinimumWidth(), 150);

    // The first item selected: it already fits over the box.
    box.setSelectedId (1, juce::dontSendNotification);
    EXPECT_EQ (laf.getOptionsForComboBoxPopupMenu (box, *label).getTargetScreenArea().getY(), centredTop);
    top.removeFromDesktop();
    top.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, CallOutsArePlainPanelsAroundTheirContent)
{
    qsCustomLookAndFeel laf;
    laf.cornerRadius = 0.0f;
    juce::Component content;
    content.setSize (120, 90);
    // The box takes the content as its child and positions it, so the bounds are read only after
    // this line. The content is declared first and thus outlives the box.
    juce::CallOutBox box (content, {200, 200, 10, 10}, nullptr);
    EXPECT_EQ (laf.getCallOutBoxBorderSize (box), 0);
    EXPECT_EQ (laf.getCallOutBoxCornerSize (box), 0.0f);
    const auto bounds = content.getBounds();
    juce::Image cache;
    for (const bool useBackground : {false, true})
    {
        // The property changes the colour of the body alone; title bar, separator and outline are
        // expected to be the same in both passes.
        content.getProperties().set ("useBackgroundColour", useBackground);
        // The outline path is passed empty, so the panel cannot depend on it. The probes are
        // placed relative to the content's bounds instead.
        const auto image =
            drawInto (box.getWidth(), box.getHeight(),
                      [&] (juce::Graphics& g) { laf.drawCallOutBoxBackground (box, g, {}, cache); });
        EXPECT_TRUE (
            looksLike (image.getPixelAt (bounds.getX() + 10, bounds.getY() + 10), laf.groupTitleBarColour));
        EXPECT_TRUE (looksLike (image.getPixelAt (bounds.getX() + 10, bounds.getY() + 60),
                                useBackground ? laf.backgroundColour : laf.groupBkgColour));
        EXPECT_TRUE (looksLike (image.getPixelAt (bounds.getX(), bounds.getY() + 60), laf.outlineColour))
            << "a 1 px outline around the whole panel";
        // The title bar is 30 px high, so the separator is the row right below it.
        EXPECT_TRUE (looksLike (image.getPixelAt (bounds.getX() + 10, bounds.getY() + 30), laf.outlineColour))
            << "the separator under the title bar";
    }
}

// A window's paint ends in copies to the display, which the framework queues without sending: a
// paint that waited for them would wait a vertical blank more (the art then shows half its
// frames). Once the messages that were waiting have run, nothing drawn is left unsent.
TEST (LookAndFeel, AWindowsPaintIsSentToTheDisplayOnceItEnds)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    // Counts its paints, so that the test can tell a real paint from a request that was dropped.
    struct Window : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::darkorange);
            ++paints;
        }
        int paints = 0;
    };
    qsCustomLookAndFeel laf;
    Window window;
    window.setLookAndFeel (&laf);
    // It fills its whole area, so nothing behind it has to be drawn.
    window.setOpaque (true);
    window.setBounds (40, 40, 320, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    for (int round = 0; round < 3; ++round)
    {
        // The copies of the paint before are done.
        ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return qs::test::windowPaintsDone (*peer); }));
        const int before = window.paints;
        // This only marks the area as dirty; the next call paints it at once instead of waiting
        // for the message loop. Exactly one paint must follow, or the check at the end would be
        // about some other drawing.
        window.repaint();
        peer->performAnyPendingRepaintsNow();
        ASSERT_EQ (window.paints, before + 1);
        // With the argument true the call returns false once no message is waiting, which ends the
        // loop. The limit of 100 stops it when new messages keep arriving.
        for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        EXPECT_TRUE (qs::test::windowDrawingSent()) << "round " << round;
    }
    window.removeFromDesktop();
    window.setLookAndFeel (nullptr);
}
