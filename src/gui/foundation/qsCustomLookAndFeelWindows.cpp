// Tooltips, group outlines, call-outs, alerts, text editors, scroll bars and the corner resizer.
#include "gui/foundation/ControlProperties.h"
#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include <cmath>

namespace
{
// The cast drops the fraction toward zero, so 20.0f at a scale of 1.33 is 26 pixels, not 27.
int trunc (float v)
{
    return (int)v;
}
} // namespace

// Measuring in getTooltipSize and painting in drawTooltip both come through here, so they break
// lines by the same rules. The font has to stay the same in both calls, or the painted text no
// longer fits the measured box.
juce::TextLayout qsCustomLookAndFeel::layoutTooltipText (const juce::String& text, float maxWidth,
                                                         juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, getScaledFont(), colour);

    juce::TextLayout layout;
    // getTooltipSize can pass zero or less for a narrow area, so the wrap width is held at 1 or
    // more. The huge height keeps the text from being limited vertically.
    layout.createLayout (attributed, juce::jmax (1.0f, maxWidth), 10000000.0f);

    juce::Rectangle<float> extent;
    // The first line seeds the extent and the others widen it, which gives the left edge of the
    // whole text.
    for (int i = 0; i < layout.getNumLines(); ++i)
        extent = i == 0 ? layout.getLine (i).getLineBounds()
                        : extent.getUnion (layout.getLine (i).getLineBounds());
    // All lines move by the same amount, so the leftmost one starts at x 0 and their offsets to
    // each other stay as they were.
    for (int i = 0; i < layout.getNumLines(); ++i)
        layout.getLine (i).lineOrigin.x -= extent.getX();
    // The layout's stored width and height have to follow the moved lines, because getTooltipSize
    // reads both.
    layout.recalculateSize();
    return layout;
}

juce::Point<int> qsCustomLookAndFeel::getTooltipSize (const juce::String& text, int maxWidth)
{
    const float s = uiScale;
    // At scale 1 an area 1920 wide wraps at 520, and one 300 wide wraps at 280, which leaves 20
    // for the side margins.
    const int wrap = juce::jmin (maxWidth - trunc (20.0f * s), trunc (520.0f * s));
    // The colour has no effect on the measured size.
    const auto layout = layoutTooltipText (text, (float)wrap, juce::Colours::black);
    // The extra pixel leaves drawTooltip slightly more room than the longest line needs, so
    // rounding can't make it wrap differently there.
    return {trunc (20.0f * s) + 1 + (int)std::ceil (layout.getWidth()),
            (int)std::ceil (layout.getHeight()) + trunc (16.0f * s)};
}

juce::Rectangle<int> qsCustomLookAndFeel::getTooltipBounds (const juce::String& tipText,
                                                            juce::Point<int> screenPos, juce::Rectangle<int>)
{
    const float s = uiScale;
    juce::Rectangle<int> area;
    // The editor's screen area wins while it still has width left after taking off 100 scaled
    // pixels, otherwise the display at the pointer is used. With neither, the area stays empty and
    // the returned bounds are 0 by 0.
    if (editorScreenArea.getHeight() > 0 && editorScreenArea.getWidth() - trunc (100.0f * s) > 0)
        area = editorScreenArea.withWidth (editorScreenArea.getWidth() - trunc (100.0f * s));
    else if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (screenPos))
        area = display->userArea;

    const auto size = getTooltipSize (tipText, area.getWidth());
    // The inner jmax keeps the upper limit from falling below the lower one when the tip is wider
    // than the area. In an area from 0 to 900, a tip 200 wide with the pointer at 850 starts at
    // 700.
    const int x =
        juce::jlimit (area.getX(), area.getX() + juce::jmax (area.getWidth() - size.x, 0), screenPos.x);
    // The tip hangs 20 scaled pixels below the pointer and is pushed up when the area ends too
    // soon, which can put it over the pointer.
    const int y = juce::jlimit (area.getY(), area.getY() + juce::jmax (area.getHeight() - size.y, 0),
                                screenPos.y + trunc (20.0f * s));
    return {x, y, juce::jmin (size.x, area.getWidth()), juce::jmin (size.y, area.getHeight())};
}

void qsCustomLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const float s = uiScale;
    const juce::Rectangle<float> area (0.0f, 0.0f, (float)width, (float)height);
    // Fill and outline share one radius so that the line follows the edge of the filled shape.
    const float r = automaticRadius (area);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    fillPanelCorners (g, area, allCorners, r);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    drawPanelWithOutline (g, area, 1.0f, allCorners, r);

    // These margins must match the ones getTooltipSize adds. At scale 1.25 they take 2 * 12 = 24
    // from the width where 25 was added, so truncation leaves room over and never too little.
    const juce::Rectangle<float> textArea ((float)trunc (10.0f * s), (float)trunc (8.0f * s),
                                           (float)juce::jmax (width - 2 * trunc (10.0f * s), 0),
                                           (float)juce::jmax (height - 2 * trunc (8.0f * s), 0));
    layoutTooltipText (text, textArea.getWidth(), findColour (juce::TooltipWindow::textColourId))
        .draw (g, textArea);
}

//==============================================================================
void qsCustomLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height,
                                                     const juce::String& text, const juce::Justification&,
                                                     juce::GroupComponent& group)
{
    const float s = uiScale;
    const float w = (float)width, h = (float)height;
    // The line never gets thinner than one pixel, however small the scale.
    const float lt = juce::jmax (s * outlineWidth, 1.0f);
    const auto font = getScaledFont();
    g.setFont (font);

    // The component's name picks the style: a filled panel with a title bar, or, if the name
    // contains "minimal" in lower case, just a frame with the caption set into its top line.
    if (!group.getName().contains ("minimal"))
    {
        const float t = s * titleBarHeight;
        // Half the shorter side is the most a corner can take before opposite arcs would overlap.
        const float r = juce::jmax (0.0f, juce::jmin (getPanelCornerRadius(), w / 2.0f, h / 2.0f));
        g.setColour (groupBkgColour);
        // The order matters: the title strip covers the top of the body, and the outline then
        // covers the edges of both.
        fillPanelCorners (g, {0.0f, 0.0f, w, h}, allCorners, r);
        g.setColour (groupTitleBarColour);
        fillPanelCorners (g, {0.0f, 0.0f, w, t}, topLeft | topRight, r);
        g.setColour (outlineColour);
        drawPanelWithOutline (g, {0.0f, 0.0f, w, h}, lt, allCorners, r);
        // The separator is the last row of the title strip. Rounding its top down puts it on a
        // whole pixel: a strip 22.5 high with a line of 1 starts it at 21.
        g.fillRect (juce::Rectangle<float> (0.0f, std::floor (t - lt), w, lt));
        if (text.isNotEmpty())
        {
            g.setColour (groupTitleBarTextColour);
            qs::gui::drawTextMeasured (g, &group, text, getTitleBounds (group),
                                       juce::Justification::centredRight, true);
        }
        return;
    }

    const float p = 8.0f * s;
    // The caption gets 8 scaled pixels of air on each side, and without text the gap has no width.
    const float tw = text.isEmpty() ? 0.0f : font.getStringWidthFloat (text) + 2.0f * p;
    // Half of the caption's 15 scaled pixels of height, so the top line runs through the middle of
    // the text.
    const float top = 7.5f * s;
    // The radius is that of the stroke's centre line, half a line inside the visible edge: a panel
    // radius of 6 with a line of 2 gives 5. The height counts only from the top line down.
    const float r = juce::jmax (
        0.0f, juce::jmax (0.0f, juce::jmin (getPanelCornerRadius(), w / 2.0f, (h - top + lt / 2.0f) / 2.0f)) -
                  lt / 2.0f);
    // Insetting by half the line keeps the whole stroke inside the component, which would
    // otherwise clip its outer half.
    const float left = lt / 2.0f, right = w - lt / 2.0f, bottom = h - lt / 2.0f;
    // The gap sits near the right end. At scale 1, a width of 200 and a caption of 60 put it from
    // 122 to 182.
    const float gapStart = w - tw - p - 10.0f * s, gapEnd = gapStart + tw;
    const float pi = juce::MathConstants<float>::pi;

    juce::Path outline;
    // With a caption the path starts at the gap's right end, runs clockwise and stops at its left
    // end, still open, so no line crosses the text. Without one it starts after the top left
    // corner and is closed.
    if (text.isNotEmpty())
    {
        outline.startNewSubPath (gapEnd, top);
    }
    else
        outline.startNewSubPath (left + r, top);
    outline.lineTo (right - r, top);
    // Arc angles run clockwise from the top, so each corner covers the next quarter turn. With a
    // radius of 0 the straight lines already meet in the corner and no arc is added.
    if (r > 0.0f)
        outline.addCentredArc (right - r, top + r, r, r, 0.0f, 0.0f, 0.5f * pi);
    outline.lineTo (right, bottom - r);
    if (r > 0.0f)
        outline.addCentredArc (right - r, bottom - r, r, r, 0.0f, 0.5f * pi, pi);
    outline.lineTo (left + r, bottom);
    if (r > 0.0f)
        outline.addCentredArc (left + r, bottom - r, r, r, 0.0f, pi, 1.5f * pi);
    outline.lineTo (left, top + r);
    if (r > 0.0f)
        outline.addCentredArc (left + r, top + r, r, r, 0.0f, 1.5f * pi, 2.0f * pi);
    if (text.isNotEmpty())
        outline.lineTo (gapStart, top);
    else
        outline.closeSubPath();
    g.setColour (outlineColour);
    g.strokePath (outline, juce::PathStrokeType (lt));

    g.setColour (group.findColour (juce::GroupComponent::textColourId));
    // The text box is the gap itself, so caption and opening move together.
    qs::gui::drawTextMeasured (
        g, &group, text,
        {juce::roundToInt (gapStart), 0, juce::roundToInt (tw), juce::roundToInt (15.0f * s)},
        juce::Justification::centred, true);
}

//==============================================================================
void qsCustomLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g,
                                                    const juce::Path&, juce::Image&)
{
    // The panel is painted around the first child, so without one there is nothing to place it by.
    // The path passed in is ignored, and with it the arrow.
    if (box.getNumChildComponents() == 0)
        return;
    auto* content = box.getChildComponent (0);
    const auto bounds = content->getBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    // Whole pixels, so that the strip and the body below it meet without a blurred seam.
    const float t = (float)trunc (uiScale * titleBarHeight);
    const float r = juce::jmax (0.0f, juce::jmin (getPanelCornerRadius(), w / 2.0f, h / 2.0f));

    g.setColour (groupTitleBarColour);
    fillPanelCorners (g, {x, y, w, t}, topLeft | topRight, r);
    // The content itself chooses the colour of its body through this switch.
    g.setColour (qs::gui::readSwitch (*content, "useBackgroundColour") ? backgroundColour : groupBkgColour);
    // Strip and body round only their outer corners and share a straight edge at y + t.
    fillPanelCorners (g, {x, y + t, w, h - t}, bottomLeft | bottomRight, r);
    g.setColour (outlineColour);
    g.fillRect (juce::Rectangle<float> (x, y + t, w, 1.0f));
    drawPanelWithOutline (g, bounds, juce::jmax (uiScale * outlineWidth, 1.0f), allCorners, r);
}

// No extra border is asked for, as the background is painted within the content's own bounds.
int qsCustomLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    return 0;
}

// The corners drawn come from getPanelCornerRadius in drawCallOutBoxBackground, not from this
// value.
float qsCustomLookAndFeel::getCallOutBoxCornerSize (const juce::CallOutBox&)
{
    return 0.0f;
}

//==============================================================================
void qsCustomLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window,
                                        const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    const auto bounds = window.getLocalBounds().toFloat();
    g.setColour (trackColour);
    fillPanelCorners (g, bounds, allCorners, -1.0f);
    g.setColour (outlineColour);
    // The alert's line starts from 2 scaled pixels instead of outlineWidth, again with a minimum
    // of 1.
    drawPanelWithOutline (g, bounds, juce::jmax (2.0f * uiScale, 1.0f), allCorners, -1.0f);
    g.setColour (buttonTextColour);
    // The layout arrives finished and is drawn last, on top of the panel.
    layout.draw (g, textArea.toFloat());
}

int qsCustomLookAndFeel::getAlertBoxWindowFlags()
{
    // No title bar flag is set, so the panel painted by drawAlertBox is the whole visible frame.
    return juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow;
}

int qsCustomLookAndFeel::getAlertWindowButtonHeight()
{
    // The fraction is cut: a scale of 1.25 gives 32, not 32.5.
    return trunc (26.0f * uiScale);
}
// Title, message and the other alert text share one font, so the title does not stand out by size.
juce::Font qsCustomLookAndFeel::getAlertWindowTitleFont()
{
    return getScaledFont();
}
juce::Font qsCustomLookAndFeel::getAlertWindowMessageFont()
{
    return getScaledFont();
}
juce::Font qsCustomLookAndFeel::getAlertWindowFont()
{
    return getScaledFont();
}

//==============================================================================
void qsCustomLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                    juce::TextEditor& editor)
{
    // Only the direct parent counts. An editor without a parent is treated as outside an alert,
    // while one inside an alert, or any editor when corners are square, gets JUCE's own
    // background.
    if (cornerRadius > 0.0f && dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) == nullptr)
    {
        g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
        fillPanelCorners (g, {0.0f, 0.0f, (float)width, (float)height}, allCorners, -1.0f);
        return;
    }
    juce::LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);
}

void qsCustomLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                                 juce::TextEditor& editor)
{
    // Disabled editors, and those placed directly in an alert, are left without an outline.
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) != nullptr ||
        !qs::gui::isEnabledWithParent (editor))
        return;
    float thickness = 1.0f;
    auto colour = editor.findColour (juce::TextEditor::outlineColourId);
    // Focus in a child of the editor counts too. Read-only editors and those with the
    // "plainOutline" switch keep the thin line, since the thick one marks where typing goes.
    if (editor.hasKeyboardFocus (true) && !editor.isReadOnly() &&
        !qs::gui::readSwitch (editor, "plainOutline"))
    {
        thickness = 2.0f;
        colour = editor.findColour (juce::TextEditor::focusedOutlineColourId);
    }
    g.setColour (colour);
    drawPanelWithOutline (g, {0.0f, 0.0f, (float)width, (float)height}, thickness, allCorners, -1.0f);
}

//==============================================================================
void qsCustomLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                                         int height, bool isVertical, int thumbStart, int thumbSize,
                                         bool isMouseOver, bool isMouseDown)
{
    const juce::Rectangle<float> track ((float)x, (float)y, (float)width, (float)height);
    g.setColour (trackColour);
    fillPanelCorners (g, track, allCorners, -1.0f);
    g.setColour (outlineColour);
    // Rounded to whole pixels: a scaled line of 1.6 is drawn as 2.
    drawPanelWithOutline (g, track, (float)juce::roundToInt (juce::jmax (uiScale * outlineWidth, 1.0f)),
                          allCorners, -1.0f);

    // The thumb leaves one pixel of the track free on both long sides, and jmax stops a bar under
    // 2 pixels from giving a negative size.
    const auto thumb = isVertical
                           ? juce::Rectangle<float> ((float)x + 1.0f, (float)thumbStart,
                                                     (float)juce::jmax (width - 2, 0), (float)thumbSize)
                           : juce::Rectangle<float> ((float)thumbStart, (float)y + 1.0f, (float)thumbSize,
                                                     (float)juce::jmax (height - 2, 0));
    auto colour = fillColour;
    // The order sets the priority: disabled beats pressed, and pressed beats hovered. The cast
    // picks the 8-bit overload of withAlpha, where 0x66 is 102 of 255, or 40 percent.
    if (!qs::gui::isEnabledWithParent (bar))
        colour = colour.withAlpha ((juce::uint8)0x66);
    else if (isMouseDown)
        colour = qs::gui::brighterBy (colour, 0.35f);
    else if (isMouseOver)
        colour = qs::gui::brighterBy (colour, 0.18f);
    g.setColour (colour);
    fillPanelCorners (g, thumb, allCorners, -1.0f);
}

void qsCustomLookAndFeel::drawCornerResizer (juce::Graphics& g, int width, int height, bool isMouseOver,
                                             bool isMouseDragging)
{
    // The stroke grows with the smaller side: 20 pixels give 1.4, and 10 would give 0.7 but is
    // raised to 1.
    const float k = juce::jmax (0.07f * (float)juce::jmin (width, height), 1.0f);
    g.setColour (isMouseDragging ? fillColour
                 : isMouseOver   ? qs::gui::brighterBy (trackColour, 0.3f)
                                 : trackColour);
    // Two parallel diagonals cut the bottom right corner. For a 20 by 20 area they start 3.5 and
    // 7.7 pixels from it along each side.
    for (int i = 0; i < 2; ++i)
        g.drawLine ((float)width - 2.5f * k - 3.0f * (float)i * k, (float)height, (float)width,
                    (float)height - 2.5f * k - 3.0f * (float)i * k, k);
}
