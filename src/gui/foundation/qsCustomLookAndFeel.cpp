/*
 * Draws the shared shapes of the user interface (panels, tabs, arcs, randomize marks, disabled
 * veils) from colours and radii copied out of the current theme. applyTheme fills the members and
 * passes them to JUCE's colour ids, and the drawing methods read only the members. Radii come from
 * computeCornerRadii, and a negative radius argument generally asks for the automatic one, limited
 * to half the shape's shorter side. Most sizes are multiplied by uiScale when used, so a new scale
 * takes effect at the next paint. Fonts are built on demand from one embedded typeface.
 */
#include "gui/foundation/qsCustomLookAndFeel.h"

#include "BinaryData.h"
#include "gui/foundation/ControlProperties.h"
#include "gui/foundation/PerformanceMonitor.h"
#include "gui/foundation/Theme.h"
#include "gui/foundation/WindowGraphics.h"

#include <cmath>

// Works out three matching radii from the theme radius r, the nesting mode n and the scale s. The
// gap is added after scaling and affects only the second value. With r 12, n 3, s 1.5 and gap 2
// the result is 6, then the smaller of 8 and 12, then 18.
CornerRadii computeCornerRadii (float r, int n, float s, float gap)
{
    // A theme with square corners stays square in every mode. Without this return, mode 2 would
    // still give 8 times the scale as its third value.
    if (r <= 0.0f)
        return {0.0f, 0.0f, 0.0f};
    // Differences below zero become zero: a radius of 5 in mode 3 gives 0 for r - 8.
    const auto scaled = [s] (float v) { return juce::jmax (0.0f, v) * s; };
    switch (n)
    {
    case 1:
        return {scaled (r), scaled (r) + gap, scaled (r)};
    case 2:
        return {scaled (r), scaled (r) + gap, scaled (r + 8.0f)};
    case 3:
        return {scaled (r - 8.0f), juce::jmin (scaled (r - 8.0f) + gap, scaled (r - 4.0f)), scaled (r)};
    case 4:
        return {scaled (r - 4.0f), scaled (r - 4.0f) + gap, scaled (r + 4.0f)};
    default:
        return {scaled (r), scaled (r), scaled (r)};
    }
}

qsCustomLookAndFeel::qsCustomLookAndFeel()
{
    applyTheme();
    auto& monitor = qs::perf::PerformanceMonitor::instance();
    monitor.addToggle (
        this, "look and feel", "draw randomizable rings", [this] { return drawRandomizableRingsEnabled; },
        [this] (bool on) { drawRandomizableRingsEnabled = on; },
        "Two stroked arcs per rotary. Off, only the dial is drawn.");
    monitor.addToggle (
        this, "look and feel", "draw rotary names", [this] { return drawRotaryNames; },
        [this] (bool on) { drawRotaryNames = on; },
        "The parameter name under each dial, shaped and drawn on every paint.");
    // applyTheme has already set these ids with a menu background that may be translucent. This
    // second pass makes it opaque until the theme is applied again.
    setColourIds (false);
    // Alpha 0 hides the slider's text box. setColourIds leaves these four ids alone, so they stay
    // hidden when the theme changes.
    setColour (juce::Slider::textBoxTextColourId, textColour.withAlpha ((juce::uint8)0));
    setColour (juce::Slider::textBoxBackgroundColourId, trackColour.withAlpha ((juce::uint8)0));
    setColour (juce::Slider::textBoxHighlightColourId, fillColour.withAlpha ((juce::uint8)0));
    setColour (juce::Slider::textBoxOutlineColourId, outlineColour.withAlpha ((juce::uint8)0));
}

std::unique_ptr<juce::LowLevelGraphicsContext>
qsCustomLookAndFeel::createGraphicsContext (const juce::Image& image, juce::Point<int> origin,
                                            const juce::RectangleList<int>& clip)
{
    return qs::gui::createWindowGraphicsContext (image, origin, clip);
}

qsCustomLookAndFeel::~qsCustomLookAndFeel()
{
    // The toggles registered in the constructor capture this object, so they must be gone from the
    // monitor before it is.
    qs::perf::PerformanceMonitor::instance().removeTweaks (this);
    scaledFont = juce::Font();
    baseFont = juce::Font();
    typeface = nullptr;
}

// Copies the theme, so a later change to it has no effect here until this is called again. Nothing
// is repainted: components show the new colours at their next paint.
void qsCustomLookAndFeel::applyTheme()
{
    const auto& theme = qs::gui::Theme::current();
    backgroundColour = theme.backgroundColour;
    fillColour = theme.fillColour;
    trackColour = theme.trackColour;
    randomizableColour = theme.randomizableColour;
    textColour = theme.textColour;
    outlineColour = theme.outlineColour;
    groupTitleBarColour = theme.groupTitleBarColour;
    groupTitleBarTextColour = theme.groupTitleBarTextColour;
    groupBkgColour = theme.groupBkgColour;
    buttonTextColour = theme.buttonTextColour;
    graphLineColour = theme.graphLineColour;
    modulationColour = theme.modulationColour;
    disabledOverlayAlpha = theme.disabledOverlayAlpha;
    disabledOverlayDither = theme.disabledOverlayDither;
    graphGridColour = theme.graphGridColour;
    graphGridAlpha = theme.graphGridAlpha;
    visualizerLeftColour = theme.visualizerLeftColour;
    visualizerRightColour = theme.visualizerRightColour;
    visualizerOutline = theme.visualizerOutline;
    tabBackgroundColour = theme.tabBackgroundColour;
    cornerRadius = theme.cornerRadius;
    cornerNesting = theme.cornerNesting;
    setColourIds (true);
}

void qsCustomLookAndFeel::setColourIds (bool menuMayBeTranslucent)
{
    using namespace juce;
    setColour (TextButton::buttonColourId, trackColour);
    setColour (TextButton::buttonOnColourId, fillColour);
    setColour (TextButton::textColourOffId, buttonTextColour);
    setColour (TextButton::textColourOnId, buttonTextColour);
    setColour (ToggleButton::textColourId, textColour);
    setColour (ToggleButton::tickColourId, fillColour);
    setColour (ToggleButton::tickDisabledColourId, trackColour);
    setColour (Slider::trackColourId, fillColour);
    setColour (Slider::backgroundColourId, trackColour);
    setColour (Slider::rotarySliderFillColourId, fillColour);
    setColour (Slider::rotarySliderOutlineColourId, trackColour);
    setColour (ComboBox::backgroundColourId, trackColour);
    setColour (ComboBox::textColourId, buttonTextColour);
    setColour (ComboBox::outlineColourId, outlineColour);
    setColour (ComboBox::buttonColourId, fillColour);
    setColour (ComboBox::arrowColourId, buttonTextColour);
    setColour (GroupComponent::outlineColourId, outlineColour);
    setColour (GroupComponent::textColourId, textColour);
    setColour (TooltipWindow::backgroundColourId, trackColour);
    setColour (TooltipWindow::textColourId, buttonTextColour);
    setColour (TooltipWindow::outlineColourId, outlineColour);
    // JUCE makes a popup's window opaque when this colour is, and rounded corners could then not
    // show what is behind them. An alpha of 0xFE looks solid but keeps the window translucent.
    setColour (PopupMenu::backgroundColourId, menuMayBeTranslucent && cornerRadius > 0.0f
                                                  ? trackColour.withAlpha ((juce::uint8)0xFE)
                                                  : trackColour);
    setColour (PopupMenu::textColourId, buttonTextColour);
    setColour (PopupMenu::headerTextColourId, fillColour);
    setColour (PopupMenu::highlightedBackgroundColourId, fillColour);
    setColour (PopupMenu::highlightedTextColourId, buttonTextColour);
}

float qsCustomLookAndFeel::getCornerRadius() const
{
    return computeCornerRadii (cornerRadius, cornerNesting, uiScale, 0.0f).control;
}

float qsCustomLookAndFeel::getPanelCornerRadius() const
{
    return computeCornerRadii (cornerRadius, cornerNesting, uiScale, 0.0f).panel;
}

float qsCustomLookAndFeel::getMarkRadius (float gap) const
{
    return computeCornerRadii (cornerRadius, cornerNesting, uiScale, gap).mark;
}

float qsCustomLookAndFeel::automaticRadius (juce::Rectangle<float> area) const
{
    // An area of 30 x 12 with a control radius of 8 gets 6, so that opposite corners meet without
    // overlapping.
    return juce::jmax (0.0f, juce::jmin (area.getWidth() / 2.0f, area.getHeight() / 2.0f, getCornerRadius()));
}

float qsCustomLookAndFeel::markWidth() const
{
    // Never thinner than one unit, so the mark doesn't fade away at small scales.
    return juce::jmax (uiScale * markThickness, 1.0f);
}

//==============================================================================
juce::Typeface::Ptr qsCustomLookAndFeel::getEmbeddedTypeface()
{
    // Created at the first request and then shared by the fonts made here. invalidateFonts does
    // not drop it.
    if (typeface == nullptr)
        typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::UiFont_ttf,
                                                            (size_t)BinaryData::UiFont_ttfSize);
    return typeface;
}

juce::Font qsCustomLookAndFeel::getScaledFont()
{
    const float height = uiScale * baseFontHeight;
    // The cached font is keyed by its height, so a change of uiScale rebuilds it without a call to
    // invalidateFonts.
    if (height != cachedScaledHeight)
    {
        scaledFont = juce::Font (getEmbeddedTypeface()).withHeight (height);
        cachedScaledHeight = height;
    }
    return scaledFont;
}

juce::Font qsCustomLookAndFeel::getFontWithHeight (float height)
{
    // The height is used as given, without uiScale. Only the base height is cached; another one
    // builds a font on each call, limited to between 0.1 and 10000.
    if (height == baseFontHeight)
    {
        if (!baseFontValid)
        {
            baseFont = juce::Font (getEmbeddedTypeface()).withHeight (baseFontHeight);
            baseFontValid = true;
        }
        return baseFont;
    }
    return juce::Font (getEmbeddedTypeface()).withHeight (juce::jlimit (0.1f, 10000.0f, height));
}

void qsCustomLookAndFeel::invalidateFonts()
{
    baseFontValid = false;
    // No positive scale gives height 0, so the next getScaledFont is sure to rebuild.
    cachedScaledHeight = 0.0f;
}

//==============================================================================
juce::Path qsCustomLookAndFeel::makePanelPath (juce::Rectangle<float> area, int f, float r) const
{
    // The bits of f say which corners are round, and a negative r asks for the automatic radius.
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const bool tl = (f & topLeft) != 0, tr = (f & topRight) != 0, bl = (f & bottomLeft) != 0,
               br = (f & bottomRight) != 0;
    // Two round corners on the same edge get half of it each, while a single one may use the whole
    // edge. A 40 x 20 tab with both top corners round and r 25 is limited to 20 by its half width
    // and also by its full height.
    const float horizontalLimit = (tl && tr) || (bl && br) ? w / 2.0f : w;
    const float verticalLimit = (tl && bl) || (tr && br) ? h / 2.0f : h;
    if (r < 0.0f)
        r = juce::jmax (0.0f, juce::jmin (w / 2.0f, h / 2.0f, getCornerRadius()));
    const float t = juce::jmin (horizontalLimit, verticalLimit, r);

    juce::Path path;
    if (t <= 0.0f || (f & allCorners) == 0)
    {
        path.addRectangle (area);
        return path;
    }
    // JUCE's rounded rectangle caps the radius at half of each side, so it serves only up to
    // there. The tab with radius 20 exceeds half its height, 10, and is traced by hand below.
    if (t <= juce::jmin (w, h) / 2.0f)
    {
        path.addRoundedRectangle (x, y, w, h, t, t, tl, tr, bl, br);
        return path;
    }

    // The outline runs clockwise from the top left. Arc angles count clockwise from twelve
    // o'clock, so 0 to pi/2 is the top right corner, and each arc is joined to the point before it
    // by a straight line.
    const float pi = juce::MathConstants<float>::pi;
    path.startNewSubPath (tl ? x + t : x, y);
    if (tr)
        path.addCentredArc (x + w - t, y + t, t, t, 0.0f, 0.0f, pi / 2.0f);
    else
        path.lineTo (x + w, y);
    if (br)
        path.addCentredArc (x + w - t, y + h - t, t, t, 0.0f, pi / 2.0f, pi);
    else
        path.lineTo (x + w, y + h);
    if (bl)
        path.addCentredArc (x + t, y + h - t, t, t, 0.0f, pi, 1.5f * pi);
    else
        path.lineTo (x, y + h);
    if (tl)
        path.addCentredArc (x + t, y + t, t, t, 0.0f, 1.5f * pi, 2.0f * pi);
    else
        path.lineTo (x, y);
    path.closeSubPath();
    return path;
}

void qsCustomLookAndFeel::clipToPanel (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // With square corners the clip is left alone, which keeps it a plain list of rectangles if it
    // was one.
    if (automaticRadius (area) > 0.0f)
        g.reduceClipRegion (makePanelPath (area, allCorners, -1.0f));
}

void qsCustomLookAndFeel::fillPanelCorners (juce::Graphics& g, juce::Rectangle<float> area, int flags,
                                            float radius) const
{
    // Zero is a valid radius and means square; only a negative one is replaced.
    if (radius < 0.0f)
        radius = automaticRadius (area);
    if (radius <= 0.0f || (flags & allCorners) == 0)
        g.fillRect (area);
    else
        g.fillPath (makePanelPath (area, flags, radius));
}

void qsCustomLookAndFeel::drawPanelWithOutline (juce::Graphics& g, juce::Rectangle<float> area,
                                                float thickness, int flags, float radius) const
{
    if (radius < 0.0f)
        radius = automaticRadius (area);
    if (radius > 0.0f)
    {
        // A stroke spreads half its thickness to either side of its path, so the path is moved
        // inwards to stay within the area. At thickness 2 and radius 8, a 100 x 40 panel strokes a
        // 98 x 38 path of radius 7, whose outer edge has radius 8 again.
        const auto inner = juce::Rectangle<float> (
            area.getX() + thickness / 2.0f, area.getY() + thickness / 2.0f,
            juce::jmax (0.0f, area.getWidth() - thickness), juce::jmax (0.0f, area.getHeight() - thickness));
        g.strokePath (
            makePanelPath (inner, flags, juce::jmax (0.0f, radius - thickness / 2.0f)),
            juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    else
        g.drawRect (area, thickness);
}

void qsCustomLookAndFeel::drawSectionPanels (juce::Graphics& g, const std::vector<juce::Rectangle<int>>& tabs,
                                             juce::Rectangle<int> selectedTab,
                                             juce::Rectangle<int> page) const
{
    // Everything is filled with the colour already set on g. Tabs are round only at the top, where
    // they don't touch the page.
    for (const auto& tab : tabs)
        fillPanelCorners (g, tab.toFloat(), topLeft | topRight, -1.0f);
    // A top corner of the page is round only if the page reaches past the selected tab on that
    // side. Where the two are flush, their shared edge runs straight down.
    int flags = bottomLeft | bottomRight;
    if (page.getX() < selectedTab.getX())
        flags |= topLeft;
    if (page.getRight() > selectedTab.getRight())
        flags |= topRight;
    fillPanelCorners (g, page.toFloat(), flags, -1.0f);
}

void qsCustomLookAndFeel::drawEditorBackground (juce::Graphics& g,
                                                const std::vector<juce::Rectangle<int>>& tabs,
                                                juce::Rectangle<int> selected,
                                                juce::Rectangle<int> page) const
{
    if (cornerRadius > 0.0f)
    {
        // The other tabs get outlines of their own. The selected one is traced together with the
        // page as a single outline, so no line separates them.
        for (const auto& tab : tabs)
            if (tab != selected)
                drawPanelWithOutline (g, tab.toFloat(), 1.0f, topLeft | topRight, -1.0f);

        // Half a unit of offset centres a 1-wide line on pixels. A page at x 10 and 100 wide runs
        // from 10.5 to 109.5, so its strokes fill columns 10 and 109, its first and last.
        const auto s = selected.toFloat().translated (0.5f, 0.5f);
        const auto p = page.toFloat().translated (0.5f, 0.5f);
        // The path lies half a unit inside the shape, so its radius is smaller by that much.
        const float tabRadius = juce::jmax (
            0.0f, juce::jmin (s.getWidth() / 2.0f, s.getHeight() / 2.0f, getCornerRadius()) - 0.5f);
        const float pageRadius = juce::jmax (
            0.0f, juce::jmin (p.getWidth() / 2.0f, p.getHeight() / 2.0f, getCornerRadius()) - 0.5f);
        const bool roundTopLeft = page.getX() < selected.getX();
        const bool roundTopRight = page.getRight() > selected.getRight();
        const float pi = juce::MathConstants<float>::pi;

        juce::Path path;
        const float top = p.getY(), left = p.getX(), right = p.getRight() - 1.0f,
                    bottom = p.getBottom() - 1.0f;
        const float sLeft = s.getX(), sRight = s.getRight() - 1.0f, sTop = s.getY();
        // Starts at the foot of the tab's left side, goes up and over the tab, then clockwise
        // around the page.
        path.startNewSubPath (sLeft, top);
        path.lineTo (sLeft, sTop + tabRadius);
        path.addCentredArc (sLeft + tabRadius, sTop + tabRadius, tabRadius, tabRadius, 0.0f, 1.5f * pi,
                            2.0f * pi);
        path.lineTo (sRight - tabRadius, sTop);
        path.addCentredArc (sRight - tabRadius, sTop + tabRadius, tabRadius, tabRadius, 0.0f, 0.0f,
                            0.5f * pi);
        path.lineTo (sRight, top);
        if (roundTopRight)
        {
            path.lineTo (right - pageRadius, top);
            path.addCentredArc (right - pageRadius, top + pageRadius, pageRadius, pageRadius, 0.0f, 0.0f,
                                0.5f * pi);
        }
        else
            path.lineTo (right, top);
        path.lineTo (right, bottom - pageRadius);
        path.addCentredArc (right - pageRadius, bottom - pageRadius, pageRadius, pageRadius, 0.0f, 0.5f * pi,
                            pi);
        path.lineTo (left + pageRadius, bottom);
        path.addCentredArc (left + pageRadius, bottom - pageRadius, pageRadius, pageRadius, 0.0f, pi,
                            1.5f * pi);
        if (roundTopLeft)
        {
            path.lineTo (left, top + pageRadius);
            path.addCentredArc (left + pageRadius, top + pageRadius, pageRadius, pageRadius, 0.0f, 1.5f * pi,
                                2.0f * pi);
        }
        else
            path.lineTo (left, top);
        // The closing line runs along the page's top edge from its left end back to the tab's
        // foot. The tab's own width at the bottom stays open.
        path.closeSubPath();
        g.strokePath (path, juce::PathStrokeType (1.0f));
        return;
    }

    // The square version leaves the same opening: the page's top line is drawn in two pieces on
    // either side of the selected tab. For a page from 0 to 200 and a tab from 50 to 90 they are 0
    // to 50 and 90 to 200. A side without overhang gets width 0.
    g.fillRect (page.getX(), page.getY(), juce::jmax (0, selected.getX() - page.getX()), 1);
    g.fillRect (selected.getRight(), page.getY(), juce::jmax (0, page.getRight() - selected.getRight()), 1);
    g.fillRect (page.getX(), page.getY(), 1, page.getHeight());
    g.fillRect (page.getRight() - 1, page.getY(), 1, page.getHeight());
    g.fillRect (page.getX(), page.getBottom() - 1, page.getWidth(), 1);
    g.fillRect (selected.getX(), selected.getY(), selected.getWidth(), 1);
    g.fillRect (selected.getX(), selected.getY(), 1, selected.getHeight());
    g.fillRect (selected.getRight() - 1, selected.getY(), 1, selected.getHeight());
    for (const auto& tab : tabs)
        if (tab != selected)
            g.drawRect (tab, 1);
}

//==============================================================================
juce::Image qsCustomLookAndFeel::makeDisabledPattern() const
{
    // Holds each sixteenth from 0 to 15/16 once, spread so that neighbours differ widely. The
    // alpha thus becomes a share of opaque pixels: 0.5 sets 8 of the 16, 0 sets none and 1 sets
    // them all. Pixels not set stay transparent.
    static constexpr float thresholds[4][4] = {{0.0f, 0.5f, 0.125f, 0.625f},
                                               {0.75f, 0.25f, 0.875f, 0.375f},
                                               {0.1875f, 0.6875f, 0.0625f, 0.5625f},
                                               {0.9375f, 0.4375f, 0.8125f, 0.3125f}};
    juce::Image tile (juce::Image::ARGB, 4, 4, true);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            if (thresholds[j][i] < disabledOverlayAlpha)
                tile.setPixelAt (i, j, groupBkgColour.withAlpha ((juce::uint8)0xFF));
    return tile;
}

void qsCustomLookAndFeel::fillDisabledPattern (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // The tile is anchored at the origin of g, not at the area, so the patterns of adjoining areas
    // line up. Either branch leaves its fill set on g.
    if (disabledOverlayDither)
        g.setTiledImageFill (makeDisabledPattern(), 0, 0, 1.0f);
    else
        g.setColour (groupBkgColour.withAlpha (qs::gui::alphaByte (disabledOverlayAlpha)));
    g.fillRect (area);
}

void qsCustomLookAndFeel::drawDisabledOverlay (juce::Graphics& g, juce::Rectangle<int> panel) const
{
    // Both are rounded up, so the veil doesn't cover part of the outline or the title bar.
    const int b = (int)std::ceil (juce::jmax (uiScale * outlineWidth, 1.0f));
    const int t = (int)std::ceil (uiScale * titleBarHeight);
    const int x = panel.getX(), y = panel.getY(), w = panel.getWidth(), h = panel.getHeight();
    // Leaves out the outline at the sides and bottom and the title bar at the top. With b 2 and t
    // 20, a 200 x 100 panel gets a veil of 196 x 78 at (2, 20). In a panel too small for that the
    // size becomes 0, not negative.
    const juce::Rectangle<int> veil (x + b, y + t, juce::jmax (juce::jmax (w - b, 0) - b, 0),
                                     juce::jmax (juce::jmax (h - b, 0) - t, 0));
    // The veil follows the inner edge of the outline, whose radius is smaller than the panel's by
    // the outline's thickness.
    const float radius = juce::jmax (
        0.0f, juce::jmax (0.0f, juce::jmin (getPanelCornerRadius(), w / 2.0f, h / 2.0f)) - (float)b);

    const juce::Graphics::ScopedSaveState saved (g);
    if (disabledOverlayDither)
        g.setTiledImageFill (makeDisabledPattern(), veil.getX(), veil.getY(), 1.0f);
    else
        g.setColour (groupBkgColour.withAlpha (qs::gui::alphaByte (disabledOverlayAlpha)));
    if (radius > 0.0f)
        g.fillPath (makePanelPath (veil.toFloat(), bottomLeft | bottomRight, radius));
    else
        g.fillRect (veil);
}

bool qsCustomLookAndFeel::paintsOpaquePanelFace (const juce::Component& panel) const
{
    // A round corner or a translucent colour would let what is behind the panel show through.
    if (getPanelCornerRadius() > 0.0f || !groupBkgColour.isOpaque() || !groupTitleBarColour.isOpaque() ||
        !outlineColour.isOpaque())
        return false;
    // The face is a visible group that covers the panel exactly and is drawn by this very object,
    // since another look and feel might paint it differently. A name containing "minimal", in
    // lower case, rules a group out.
    for (auto* child : panel.getChildren())
        if (auto* group = dynamic_cast<const juce::GroupComponent*> (child))
            if (group->isVisible() && group->getBounds() == panel.getLocalBounds() &&
                !group->getName().contains ("minimal") && &group->getLookAndFeel() == this)
                return true;
    return false;
}

//==============================================================================
juce::Rectangle<int> qsCustomLookAndFeel::getTitleBounds (juce::Component& component)
{
    // A group's title is its text; another component's is its accessible title. An empty one gives
    // an empty rectangle.
    auto* group = dynamic_cast<juce::GroupComponent*> (&component);
    const auto text = group != nullptr ? group->getText() : component.getTitle();
    if (text.isEmpty())
        return {};
    const float p = 8.0f * uiScale;
    // The title is aligned to the right with a margin of 8 scaled units at each end. At scale 1, a
    // 60 wide text in a 200 wide component starts at 8 + 184 - 60 = 132 and ends at 192. A text
    // longer than the 184 available gets just that width.
    const int available = juce::roundToInt (juce::jmax ((float)component.getWidth() - 2.0f * p, 0.0f));
    const int textWidth = juce::roundToInt (std::ceil (getScaledFont().getStringWidthFloat (text)));
    const int tw = juce::jmin (textWidth, available);
    return {juce::roundToInt (p) + available - tw, 0, juce::jmax (tw, 0),
            juce::roundToInt (uiScale * titleBarHeight)};
}

int qsCustomLookAndFeel::getWidthForText (const juce::String& text, int base)
{
    // The text width is rounded up, or the last letter might not fit. The three paddings are cut
    // to whole numbers one by one: at scale 1.3 they add 5 + 6 + 2 = 13, where a single 11 * 1.3
    // would give 14.
    const int textWidth = juce::roundToInt (std::ceil (getScaledFont().getStringWidthFloat (text)));
    const int width =
        base + textWidth + (int)(4.0f * uiScale) + (int)(5.0f * uiScale) + (int)(2.0f * uiScale);
    return juce::jmax (width, base);
}

int qsCustomLookAndFeel::getWidthForTextPadded (const juce::String& text, int minimum)
{
    const int textWidth = juce::roundToInt (std::ceil (getScaledFont().getStringWidthFloat (text)));
    // At scale 1 the padding is 12 in total, so a text 30 wide needs 42, and a minimum of 50 would
    // win.
    return juce::jmax (minimum, textWidth + 2 * (int)(4.0f * uiScale) + 2 * (int)(2.0f * uiScale));
}

//==============================================================================
void qsCustomLookAndFeel::drawArcBand (juce::Graphics& g, juce::Point<float> c, float radius, float thickness,
                                       float a1, float a2) const
{
    // The steps below take the band clockwise, so the smaller angle has to come first.
    if (a1 > a2)
        std::swap (a1, a2);
    const float ri = radius - thickness / 2.0f, ro = radius + thickness / 2.0f;
    // k is how far the rounding of each corner reaches. It is limited to half the thickness and
    // half the inner arc's length, so the corners at the two ends can't overlap. With an inner
    // radius of 10 and a span of 0.4 radians that arc is 4 long, and k is at most 2.
    float k = juce::jmin (getCornerRadius(), thickness / 2.0f);
    if (ri > 0.0f)
        k = juce::jmin (k, (a2 - a1) * ri / 2.0f);

    // Square corners need no custom shape, and a band that reaches the centre has no inner arc to
    // follow. Leaving here also keeps k / ri from dividing by zero.
    if (k <= 0.0f || ri <= 0.0f)
    {
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, a1, a2, true);
        g.strokePath (arc, juce::PathStrokeType (thickness, strokeJointStyle, strokeEndCap));
        return;
    }

    // Turns a radius and an angle into a point, with angles clockwise from twelve o'clock as in
    // addCentredArc.
    const auto at = [c] (float rho, float theta)
    { return juce::Point<float> (c.x + rho * std::sin (theta), c.y - rho * std::cos (theta)); };
    juce::Path band;
    // An arc length k on radius ro is the angle k / ro, which is what each end gives up for its
    // corner. The outline follows the outer arc forwards, rounds the far end, returns along the
    // inner arc and rounds the near end. Each quadratic curve uses the sharp corner as its control
    // point.
    band.addCentredArc (c.x, c.y, ro, ro, 0.0f, a1 + k / ro, a2 - k / ro, true);
    band.quadraticTo (at (ro, a2), at (ro - k, a2));
    band.lineTo (at (ri + k, a2));
    band.quadraticTo (at (ri, a2), at (ri, a2 - k / ri));
    band.addCentredArc (c.x, c.y, ri, ri, 0.0f, a2 - k / ri, a1 + k / ri, false);
    band.quadraticTo (at (ri, a1), at (ri + k, a1));
    band.lineTo (at (ro - k, a1));
    band.quadraticTo (at (ro, a1), at (ro, a1 + k / ro));
    band.closeSubPath();
    g.fillPath (band);
}

void qsCustomLookAndFeel::drawRandomizeMark (juce::Graphics& g, juce::Rectangle<float> area, float gap,
                                             float t, float rho, const juce::AffineTransform& transform) const
{
    // The mark is a line of thickness t along the left and top edges of the area, joined at the
    // top left. The area includes the gap, so the control beneath is smaller by that amount, and
    // the automatic rho is worked out from this smaller size.
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (rho < 0.0f)
        rho = juce::jmax (0.0f, juce::jmin (juce::jmax (h - gap, 0.0f) / 2.0f,
                                            juce::jmax (w - gap, 0.0f) / 2.0f, getCornerRadius()));
    float q = 0.0f;
    if (cornerRadius > 0.0f)
    {
        // Adding the gap to the control's radius keeps the two curves concentric: gap 3 and rho 6
        // give 9. Nesting 0 uses the same radius for both. Nesting 3 has the same cap as in
        // computeCornerRadii, so a theme radius of 10 at scale 1 limits it to 6.
        q = cornerNesting != 0 ? gap + rho : rho;
        if (cornerNesting == 3)
            q = juce::jmin (q, juce::jmax (0.0f, (cornerRadius - 4.0f) * uiScale));
    }

    if (q > 0.0f)
    {
        const float qq = juce::jmin (q, w, h);
        // The stroke is centred on its path, so the path's radius is half a thickness less and the
        // outer edge gets qq. With qq 9 and t 2 the arc has radius 8 around (x + 9, y + 9) and
        // meets the left line at x + 1.
        const float qi = juce::jmax (qq - t / 2.0f, 0.0f);
        juce::Path mark;
        mark.startNewSubPath (x + t / 2.0f, y + h);
        mark.lineTo (x + t / 2.0f, y + qq);
        mark.addCentredArc (x + qq, y + qq, qi, qi, 0.0f, -juce::MathConstants<float>::halfPi, 0.0f);
        mark.lineTo (x + w, y + t / 2.0f);
        g.strokePath (mark,
                      juce::PathStrokeType (t, juce::PathStrokeType::curved, juce::PathStrokeType::butt),
                      transform);
        return;
    }
    // Plain rectangle fills can't take the transform, so only an identity one may use them.
    // Otherwise both bars go through a path.
    if (transform.isIdentity())
    {
        g.fillRect (juce::Rectangle<float> (x, y, w, t));
        g.fillRect (juce::Rectangle<float> (x, y, t, h));
        return;
    }
    juce::Path bars;
    bars.addRectangle (x, y, w, t);
    bars.addRectangle (x, y, t, h);
    g.fillPath (bars, transform);
}

void qsCustomLookAndFeel::drawCornerRandomizeMark (juce::Graphics& g, juce::Rectangle<float> area, float gap,
                                                   float t, float rho) const
{
    const float w = area.getWidth(), h = area.getHeight();
    // The mark covers a square that reaches to half the control's shorter side, plus the gap,
    // without leaving the area. With gap 3, an area of 43 x 23 holds a 40 x 20 control, so d is 10
    // + 3 = 13.
    const float d =
        juce::jmin (w, h, juce::jmin (juce::jmax (h - gap, 0.0f), juce::jmax (w - gap, 0.0f)) / 2.0f + gap);
    // Must be worked out from the whole area before the call. Given a negative rho,
    // drawRandomizeMark would use the small square instead and, with d 13 and gap 3, limit the
    // radius to 5 where the control itself may have 10.
    if (rho < 0.0f)
        rho = juce::jmax (0.0f, juce::jmin (juce::jmax (w - gap, 0.0f) / 2.0f,
                                            juce::jmax (h - gap, 0.0f) / 2.0f, getCornerRadius()));
    drawRandomizeMark (g, {area.getX(), area.getY(), d, d}, gap, t, rho, {});
}

// Returns null when the look and feel in effect is of another class, so callers have to check.
qsCustomLookAndFeel* findCustomLookAndFeel (juce::Component& component)
{
    // getLookAndFeel walks up the parents to the first one that has a look and feel.
    return dynamic_cast<qsCustomLookAndFeel*> (&component.getLookAndFeel());
}
