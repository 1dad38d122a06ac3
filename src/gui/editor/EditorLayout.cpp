// The editor's scale, layout and paint.
#include "gui/editor/BottomSection.h"
#include "gui/editor/QsEffectAudioProcessorEditor.h"

#include "gui/foundation/Theme.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/pages/ReorderablePage.h"
#include "processor/QsEffectAudioProcessor.h"

#include <cmath>

using Editor = QsEffectAudioProcessorEditor;

namespace
{
// Cuts the fraction off, so a sum of scaled parts can differ from the scaled sum: at 0.75, 70 and
// 30 give 52 + 22 = 74, while 100 gives 75. Places that must line up therefore have to add the
// same parts.
int t (float designSize, float scale)
{
    return (int)(designSize * scale);
}

// The tighter of the two directions decides: a size of 1.2 times the design width but 0.9 times
// its height gives 0.9.
float fitted (int width, int height)
{
    return juce::jlimit (
        0.5f, 2.0f,
        juce::jmin ((float)width / (float)Editor::designWidth, (float)height / (float)Editor::designHeight));
}
} // namespace

// A replaceable function, so the display can be substituted; computeInitialUiScale() also copes
// with it being empty. No primary display gives nullopt, which leads to scale 1.
std::function<std::optional<juce::Rectangle<int>>()> Editor::mainDisplayArea =
    []() -> std::optional<juce::Rectangle<int>>
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return std::nullopt;
};

// Tries three sources in turn: the stored scale, the choice in the settings, then the largest step
// that fits the display. The tests are written as !(x > 0) so that a NaN counts as unset, just
// like zero or a negative value. Whatever the source, the result is held to 0.5 to 2.
float Editor::computeInitialUiScale (float storedScale, juce::Rectangle<int> design)
{
    auto x = storedScale;
    if (!(x > 0.0f))
        x = qs::gui::scaleFactorForChoice ((int)qs::SettingsManager::getInstance().getUIScaleFactor());
    if (!(x > 0.0f))
    {
        const auto area = mainDisplayArea ? mainDisplayArea() : std::nullopt;
        if (!area.has_value())
        {
            x = 1.0f;
        }
        else
        {
            const auto w = area->getWidth(), h = area->getHeight();
            // Steps down from 100 to 55 percent and falls back to 50 when none of them fits. A
            // 1000 x 800 design on a 1400 x 700 area fails at 90 (720 high) and fits at 85 (680
            // high), giving 0.85.
            x = 0.5f;
            for (int n = 100; n > 50; n -= 5)
                if (design.getWidth() * n / 100 <= w && design.getHeight() * n / 100 <= h)
                {
                    x = (float)n / 100.0f;
                    break;
                }
        }
    }
    return juce::jlimit (0.5f, 2.0f, x);
}

void Editor::setUiScale (float x)
{
    if (!(x > 0.0f))
        x = 1.0f;
    // While this is set, resized() keeps the scale chosen here instead of deriving one from the
    // size, and parentSizeChanged() does not start another scale change from inside this one.
    inScaleChange = true;
    lookAndFeel.uiScale = juce::jmax (x, 0.5f);
    lookAndFeel.invalidateFonts();
    processor.instanceSettings.uiScaleFactor = x;

    const auto w0 = t ((float)designWidth, x), h0 = t ((float)designHeight, x);
    // setBounds() with unchanged bounds would not call resized(), yet the new scale still needs a
    // layout, so it is called directly.
    if (getWidth() == w0 && getHeight() == h0)
        resized();
    else
        setBounds (getX(), getY(), w0, h0);
    inScaleChange = false;

    // Two pixels of slack keep a rounding difference from counting as a refusal.
    if (getWidth() < w0 - 2 || getHeight() < h0 - 2)
    {
        // The host or the parent refused the size: take the largest scale that fits what we got.
        const auto f = fitted (getWidth(), getHeight());
        lookAndFeel.uiScale = juce::jmax (f, 0.5f);
        lookAndFeel.invalidateFonts();
        processor.instanceSettings.uiScaleFactor = f;
        // The flag is down again, so this layout works the scale out from the size actually
        // received.
        resized();
    }
}

// Only ever shrinks the editor: a parent that grows leaves it as it is. A parent without a size
// yet is ignored, since fitting to it would force the smallest scale.
void Editor::parentSizeChanged()
{
    auto* parent = getParentComponent();
    if (inScaleChange || parent == nullptr || parent->getWidth() <= 0 || parent->getHeight() <= 0)
        return;
    if (parent->getWidth() < getWidth() - 2 || parent->getHeight() < getHeight() - 2)
        setUiScale (fitted (parent->getWidth(), parent->getHeight()));
}

// Compares the size actually held with the one the stored scale asks for. Afterwards resized() may
// write the scale to the instance settings; until then, sizes set from outside leave the stored
// factor alone.
void Editor::fitToParentIfSmaller (float storedScale)
{
    if (getWidth() < t ((float)designWidth, storedScale) - 2 ||
        getHeight() < t ((float)designHeight, storedScale) - 2)
        setUiScale (fitted (getWidth(), getHeight()));
    scaleFollowsSize = true;
}

// A move alone does not call resized(), so the screen area is refreshed here as well.
void Editor::moved()
{
    lookAndFeel.editorScreenArea = getScreenBounds();
}

void Editor::resized()
{
    if (!inScaleChange)
    {
        // The look and feel gets at least 0.5, while the instance settings receive the plain
        // ratio. An editor of 0.4 times the design size is drawn at 0.5 and remembered as 0.4.
        const auto s0 =
            juce::jmin ((float)getHeight() / (float)designHeight, (float)getWidth() / (float)designWidth);
        lookAndFeel.uiScale = juce::jmax (s0, 0.5f);
        lookAndFeel.invalidateFonts();
        if (scaleFollowsSize)
            processor.instanceSettings.uiScaleFactor = s0;
    }
    const auto s = lookAndFeel.uiScale;
    const auto w = getWidth(), h = getHeight();

    // 1. Content and header.
    content.setBounds (0, 0, w, h);
    lookAndFeel.editorScreenArea = getScreenBounds();
    const auto headerHeight = t (70.0f, s);
    header.setBounds (0, 0, w, headerHeight);

    // 2. Tab labels.
    const auto bounds = getTabLabelBounds();
    for (size_t i = 0; i < tabLabels.size(); ++i)
        tabLabels[i].setBounds (bounds[i]);

    // 3. The tab row's strip, right of the labels.
    const auto tabWidth = t (100.0f, s);
    const auto rowBottom = headerHeight + t (30.0f, s);
    // The labels end one pixel below the row, overlapping the top of the tab area. At scale 1 the
    // row ends at 100 and the labels run from 77 to 101. getTabLabelBounds() computes the same
    // position and must change along with this.
    const auto labelY = rowBottom + 1 - t (24.0f, s);
    const auto stripHeight = tabStrip.getPreferredHeight();
    // The strip ends 3 design pixels above the row's bottom but never starts below the labels'
    // top. At scale 1 a strip 24 high starts at 73; one 18 high would start at 79 and is moved up
    // to 77.
    const auto stripY = juce::jmin (rowBottom - t (3.0f, s) - stripHeight, labelY);
    // Neighbouring labels share one pixel, so four of them are 3 pixels narrower than four full
    // widths: at scale 1 they end at 10 + 400 - 3 = 407.
    const auto labelsRight = t (10.0f, s) + 4 * tabWidth - 3;
    tabStrip.setBounds (labelsRight + t (20.0f, s), stripY, tabStrip.getPreferredWidth(), stripHeight);

    // 4. Fonts of the labels.
    const auto font = lookAndFeel.getScaledFont();
    for (auto& label : tabLabels)
        if (label.getFont() != font)
            label.setFont (font);

    // 5. Snapshot selector (its preferred width with the copy button hidden).
    if (snapshotSelector != nullptr)
    {
        // Each part is scaled and cut separately; at scale 1 this is 14 + 2 * (25 + 90) = 244.
        const auto p = 7 * t (2.0f, s) + 2 * (t (25.0f, s) + 3 * t (30.0f, s));
        snapshotSelector->setBounds (w - t (10.0f, s) - p, labelY - t (2.0f, s), p, t (24.0f, s));
    }

    // 6. Bottom section.
    const auto bottomHeight = t (250.0f, s);
    if (bottomSection != nullptr)
        bottomSection->setBounds (0, h - bottomHeight, w, bottomHeight);

    // 7. Viewport.
    viewport.setBounds (0, rowBottom, w - t (10.0f, s) - 1, h - bottomHeight - rowBottom - t (5.0f, s) - 1);
    const auto thickness = t (12.0f, s);
    viewport.setScrollBarThickness (thickness > 0 ? thickness : getLookAndFeel().getDefaultScrollbarWidth());

    // 8. The art page from the tab labels' top down to the bottom section, behind all siblings.
    if (artPage != nullptr)
    {
        // The art page starts above the viewport, by 23 pixels at scale 1, because it also lies
        // behind the tab row. computePageHoles() allows for that offset.
        artPage->setBounds (0, labelY, w, h - bottomHeight - labelY);
        artPage->toBack();
    }

    // 9. Overlays.
    callOutOverlay.setBounds (content.getLocalBounds());
    // The large looper icons centre on the page area, between the tab row and the bottom section.
    looperOverlay.setBounds (0, rowBottom, w, h - bottomHeight - rowBottom);

    // 10. Pages: the full width, the viewport's height (more when their panels need it).
    for (int tab : tabOrder)
        if (auto* page = getPage (tab))
        {
            // The page's resized() grows the page to the larger of this height and what its panels
            // need, so the height has to be known before the bounds are set. Keeping the page's
            // own x and y preserves the scroll position.
            page->setVisibleHeight (viewport.getHeight());
            page->setBounds (page->getX(), page->getY(), w, viewport.getHeight());
        }

    // 11.
    collectTabPanels();
    layoutTooltipLabel();
    if (artPage != nullptr)
        artPage->backgroundChanged();
}

std::vector<juce::Rectangle<int>> Editor::getTabLabelBounds() const
{
    const auto s = lookAndFeel.uiScale;
    const auto tabWidth = t (100.0f, s), tabHeight = t (24.0f, s);
    const auto y = t (70.0f, s) + t (30.0f, s) + 1 - tabHeight;
    std::vector<juce::Rectangle<int>> list;
    // Each label starts one pixel before the previous one ends, so their edges coincide: at scale
    // 1 they start at 10, 109, 208 and 307.
    for (int i = 0; i < 4; ++i)
        list.emplace_back (t (10.0f, s) + i * (tabWidth - 1), y, tabWidth, tabHeight);
    return list;
}

juce::Rectangle<int> Editor::getSelectedTabBounds() const
{
    const auto bounds = getTabLabelBounds();
    // Labels are placed by position while currentTab is a tab's number, so the number is looked up
    // in tabOrder. A tab that is not listed gives an empty rectangle.
    for (size_t i = 0; i < tabOrder.size(); ++i)
        if (tabOrder[i] == currentTab)
            return bounds[i];
    return {};
}

juce::Rectangle<int> Editor::getTabAreaBounds() const
{
    const auto s = lookAndFeel.uiScale;
    return {t (10.0f, s), viewport.getY(), getWidth() - 2 * t (10.0f, s), viewport.getHeight() + 1};
}

void Editor::layoutTooltipLabel()
{
    const auto s = lookAndFeel.uiScale;
    tooltipAreaLabel.setFont (lookAndFeel.getScaledFont());
    tooltipAreaLabel.setColour (juce::Label::textColourId, lookAndFeel.textColour);
    if (tooltipMode == 1)
    {
        // freeArea() is relative to the bottom section, hence the shift down to that section's
        // top. The other modes leave the label's bounds alone.
        tooltipAreaLabel.setBounds (
            qs::gui::BottomSection::freeArea (s, getWidth()).translated (0, getHeight() - t (250.0f, s)));
        tooltipAreaLabel.setMinimumHorizontalScale (1.0f);
    }
    tooltipAreaLabel.toFront (false);
}

void Editor::setTooltipMode (int mode)
{
    tooltipMode = mode;
    desktopTooltip.setMode (mode);
    tooltipAreaLabel.setVisible (mode != 0);
    // Comes after the mode is stored, since the layout places the label only in mode 1.
    layoutTooltipLabel();
}

// Paints from back to front: the plain colour, the background image, the tab area with its own
// image, and last the look and feel's editor background, which therefore lies over both images.
void Editor::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.fillAll (lookAndFeel.backgroundColour);
    const auto& theme = qs::gui::Theme::current();
    const auto& image = backgroundImage.forPath (theme.backgroundImagePath);
    qs::gui::drawFilling (g, image, getLocalBounds(), theme.backgroundImageOpacity);
    drawTabArea (g);
    g.setColour (lookAndFeel.outlineColour);
    lookAndFeel.drawEditorBackground (g, getTabLabelBounds(), getSelectedTabBounds(), getTabAreaBounds());
}

void Editor::drawTabArea (juce::Graphics& g)
{
    const auto tabs = getTabLabelBounds();
    const auto selected = getSelectedTabBounds();
    const auto area = getTabAreaBounds();
    g.setColour (lookAndFeel.tabBackgroundColour);
    lookAndFeel.drawSectionPanels (g, tabs, selected, area);

    const auto& theme = qs::gui::Theme::current();
    const auto& image = tabImage.forPath (theme.tabBackgroundImagePath);
    // The negated test also skips a NaN opacity.
    if (!image.isValid() || !(theme.tabBackgroundImageOpacity > 0.0f))
        return;
    juce::Path clip;
    for (const auto& tab : tabs)
        clip.addPath (lookAndFeel.makePanelPath (
            tab.toFloat(), qsCustomLookAndFeel::topLeft | qsCustomLookAndFeel::topRight, -1.0f));
    // The area's top corners are rounded only where the selected tab does not reach that edge.
    // With the first tab selected both start at the same x, so the top left stays square and the
    // tab runs straight into the area.
    auto corners = qsCustomLookAndFeel::bottomLeft | qsCustomLookAndFeel::bottomRight;
    if (selected.getX() > area.getX())
        corners |= qsCustomLookAndFeel::topLeft;
    if (selected.getRight() < area.getRight())
        corners |= qsCustomLookAndFeel::topRight;
    clip.addPath (lookAndFeel.makePanelPath (area.toFloat(), corners, -1.0f));
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (clip);
    // The image is laid out for the whole editor and cut to the clip, so the labels and the area
    // show parts of one continuous picture.
    qs::gui::drawFilling (g, image, getLocalBounds(), theme.tabBackgroundImageOpacity);
}

// Collects, in the art page's coordinates, the rectangles where the page should not count as free:
// the panels and order buttons of the current tab, and the tab row around the selected label.
// collectTabPanels() turns them into the free areas. Without an art page the list is empty.
juce::Array<juce::Rectangle<int>> Editor::computePageHoles() const
{
    juce::Array<juce::Rectangle<int>> holes;
    if (artPage == nullptr)
        return holes;

    // 1, 2. The current page's effect panels (and order buttons), each shrunk inside its rounded
    // outline.
    const auto* page = getPage (currentTab);
    if (page != nullptr && page->isPopulated())
    {
        // Each panel with whether it is a panel (rounded like one) or one of the order buttons
        // that stand on the page beside the panels (rounded like a control).
        std::vector<std::pair<const juce::Component*, bool>> panels;
        // A ReorderablePage is a single row component holding many panels, so its inner panels are
        // listed one by one; otherwise the whole page would be one hole. Null entries are dropped
        // in the loop below.
        if (auto* real = dynamic_cast<qs::gui::ReorderablePage*> (page->getPageRow()))
        {
            for (auto* panel : real->getAllPanels())
                panels.emplace_back (panel, true);
            panels.emplace_back (&real->getReorderButton(), false);
            panels.emplace_back (&real->getInitButton(), false);
        }
        else
            for (auto* panel : page->getPanels())
                panels.emplace_back (panel, true);

        const auto panelRadius = lookAndFeel.getPanelCornerRadius(),
                   controlRadius = lookAndFeel.getCornerRadius();
        const auto view = viewport.getViewPosition();
        for (const auto& [panel, isPanel] : panels)
        {
            if (panel == nullptr || !panel->isVisible() || panel->getParentComponent() == nullptr)
                continue;
            // In the page's coordinates (a real page's panels sit inside its page row).
            auto r = page->getLocalArea (panel->getParentComponent(), panel->getBounds());
            // A corner cannot be rounder than half the shorter side: a 30 x 24 button with a
            // radius of 16 gets 12. A panel uses the larger of the two radii, so a panel radius of
            // 4 and a control radius of 6 give 6.
            const auto limit =
                juce::jmax (0.0f, juce::jmin ((float)r.getWidth() / 2.0f, (float)r.getHeight() / 2.0f));
            const auto controlCorner = juce::jlimit (0.0f, limit, controlRadius);
            const auto radius =
                isPanel ? juce::jmax (juce::jlimit (0.0f, limit, panelRadius), controlCorner) : controlCorner;
            r = qs::gui::insideRoundedOutline (r, radius);
            // 3. Into the art page's coordinates.
            r = r.translated (-view.x, viewport.getY() - artPage->getY() - view.y);
            if (!r.isEmpty())
                holes.add (r);
        }
    }

    // 4. The tab row above the viewport, less the current tab's label.
    if (viewport.getY() > artPage->getY())
    {
        juce::RectangleList<int> row (
            juce::Rectangle<int> (0, 0, artPage->getWidth(), viewport.getY() - artPage->getY()));
        // Cutting the label out leaves the pieces around it as holes, so the art stays free behind
        // the selected tab. With no selected tab the rectangle is empty and the whole row is one
        // hole.
        row.subtract (getSelectedTabBounds().translated (-artPage->getX(), -artPage->getY()));
        for (const auto& r : row)
            if (!r.isEmpty())
                holes.add (r);
    }
    return holes;
}

std::vector<qs::gui::RandomizableEffectComponent*> Editor::getShownPanels() const
{
    const auto* page = getPage (currentTab);
    if (page == nullptr || !page->isPopulated())
        return {};
    // For a real page, getPanels() would return just the page row itself, so a hosting page is
    // asked for the panels inside it.
    if (auto* hosting = dynamic_cast<qs::gui::PanelHostingPage*> (page->getPageRow()))
        return hosting->getAllPanels();
    return page->getPanels();
}

juce::RectangleList<int> Editor::computeCoveredArtArea() const
{
    juce::RectangleList<int> covered;
    if (artPage == nullptr || !viewport.isVisible())
        return covered;
    // Cutting to the viewport keeps the parts of a panel that are scrolled out of view from
    // counting as covering the art.
    const auto view = artPage->getLocalArea (&viewport, viewport.getLocalBounds());
    for (auto* panel : getShownPanels())
        if (panel != nullptr && !qs::core::isHiddenFromView (*panel) &&
            lookAndFeel.paintsOpaquePanelFace (*panel))
            covered.add (artPage->getLocalArea (panel, panel->getLocalBounds()).getIntersection (view));
    return covered;
}

void Editor::refreshPanelBuffering()
{
    // A panel whose face lets the art show through is drawn from a picture of itself, so that an
    // art frame only blends that picture again; an opaque one is never drawn by an art frame.
    for (int tab : tabOrder)
        if (auto* page = getPage (tab); page != nullptr && page->isPopulated())
        {
            const auto* hosting = dynamic_cast<qs::gui::PanelHostingPage*> (page->getPageRow());
            const auto panels = hosting != nullptr ? hosting->getAllPanels() : page->getPanels();
            for (auto* panel : panels)
                if (panel != nullptr)
                    panel->setBufferedToImage (!lookAndFeel.paintsOpaquePanelFace (*panel));
            bufferButtonsOutside (*page, panels);
        }
    // The strips, buttons and tab labels on the art outside the panels, the same way.
    tabStrip.setBufferedToImage (true);
    for (auto& label : tabLabels)
        label.setBufferedToImage (true);
    if (snapshotSelector != nullptr)
        snapshotSelector->setBufferedToImage (true);
}

void Editor::bufferButtonsOutside (juce::Component& parent,
                                   const std::vector<qs::gui::RandomizableEffectComponent*>& panels)
{
    // Walks the component tree. A listed panel is skipped with everything inside it, since
    // refreshPanelBuffering() has already decided how it is drawn; a button is buffered whole and
    // not searched further; anything else is searched for buttons deeper down.
    for (auto* child : parent.getChildren())
    {
        if (std::any_of (panels.begin(), panels.end(),
                         [child] (const juce::Component* panel) { return panel == child; }))
            continue;
        if (dynamic_cast<juce::Button*> (child) != nullptr)
            child->setBufferedToImage (true);
        else
            bufferButtonsOutside (*child, panels);
    }
}

void Editor::collectTabPanels()
{
    if (artPage == nullptr)
        return;
    // Runs before the comparison of holes, because a panel's face can turn opaque or see-through
    // without its bounds changing.
    refreshPanelBuffering();
    auto holes = computePageHoles();
    // 5. Handed over only when different: every change makes the art page render a new frame.
    if (holes == pageHoles)
        return;
    pageHoles = std::move (holes);
    artPage->setFreeRectangles (qs::gui::freeAreasOf (artPage->getLocalBounds(), pageHoles));
    artPage->requestRender();
    artPage->repaint();
}

bool Editor::forwardWheelToViewport (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    auto* page = viewport.getViewedComponent();
    if (page == nullptr)
        return false;
    // The event arrives in the coordinates of the component it hit, so it is converted first. The
    // art page also reaches behind the tab row, and a wheel there lies outside the viewport and is
    // left unused.
    const auto at = viewport.getLocalPoint (event.eventComponent, event.position).toInt();
    if (at.x < 0 || at.y < 0 || at.x >= viewport.getWidth() || at.y >= viewport.getHeight())
        return false;
    // The page's top is negative once scrolled. A page 600 high in a viewport 400 high, scrolled
    // by 100, runs from -100 to 500 and so can scroll.
    const auto top = page->getY(), bottom = page->getBottom();
    if (top >= 0 && bottom <= viewport.getHeight())
        return false; // the page fits: nothing to scroll
    return viewport.useMouseWheelMoveIfNeeded (event.getEventRelativeTo (&viewport), wheel);
}
