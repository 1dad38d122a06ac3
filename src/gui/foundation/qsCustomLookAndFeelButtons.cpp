// Buttons, toggle buttons, combo boxes and popup menus.
#include "gui/foundation/ControlProperties.h"
#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include <cmath>

namespace
{
using qs::gui::brighterBy;
using qs::gui::isEnabledWithParent;

// Short form for the by-name switches that controls carry; "randomizable" and "labelOnLeft" are
// the ones read here.
bool property (const juce::Component& c, const char* name)
{
    return qs::gui::readSwitch (c, name);
}

// Cuts towards zero and does not round, so 5.2 and 5.8 both give 5. Insets computed this way are
// never larger than their exact scaled value.
int trunc (float v)
{
    return (int)v;
}
} // namespace

// Fills the body in the colour of the button's state, squares off the corners that touch a
// neighbour, then adds the randomize mark on request.
void qsCustomLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                const juce::Colour& background, bool isMouseOver,
                                                bool isButtonDown)
{
    const float s = uiScale;
    const float w = (float)button.getWidth(), h = (float)button.getHeight();
    // Inset on the left and top only, which leaves a strip there for the randomize mark. A button
    // of 100 x 26 at scale 1 gets a body at (4, 4) of 96 x 22 that ends flush with the right and
    // bottom edges. The limit at zero keeps a tiny button from producing negative sizes.
    const juce::Rectangle<float> body (4.0f * s, 4.0f * s, juce::jmax (w - 4.0f * s, 0.0f),
                                       juce::jmax (h - 4.0f * s, 0.0f));

    // Held down and toggled on look the same and win over hovering; the hover brightening applies
    // only to the normal background.
    if (isButtonDown || button.getToggleState())
        g.setColour (button.findColour (juce::TextButton::buttonOnColourId));
    else
        g.setColour (isMouseOver ? brighterBy (background, 0.1f) : background);

    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    int corners = allCorners;
    // Joined sides stay square so that a row of buttons reads as one strip: the first rounds its
    // left corners, the last its right ones, and those in between none.
    if (left && right)
        corners = 0;
    else if (left)
        corners = topRight | bottomRight;
    else if (right)
        corners = topLeft | bottomLeft;
    fillPanelCorners (g, body, corners, -1.0f);

    if (property (button, "randomizable") && showRandomizeMarks)
    {
        g.setColour (randomizableColour);
        drawCornerRandomizeMark (g, {0.0f, 0.0f, w, h}, 4.0f * s, markWidth(), -1.0f);
    }
}

void qsCustomLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const float s = uiScale;
    const int w = button.getWidth(), h = button.getHeight();
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);
    if (!isEnabledWithParent (button))
        colour = colour.withMultipliedAlpha (0.5f);
    g.setFont (getScaledFont());
    g.setColour (colour);

    // At most 4 scaled pixels, less on a low button so that the text keeps some height. With h =
    // 26 at scale 1, 0.3 * 26 rounds to 8 and the limit gives 4; with h = 10 it is 3.
    const int yIndent = juce::jmin (juce::roundToInt (0.3f * (float)h), trunc (4.0f * s));
    // Each part is cut to whole pixels on its own, so at scale 1.7 this is 3 + 6 = 9, although
    // 10.2 would give 10. For a button of 100 x 26 at scale 1 the text gets x = 6, y = 8, 92 x 14,
    // which leaves 2 pixels on either side inside the body.
    const int x = trunc (2.0f * s) + trunc (4.0f * s);
    const int y = trunc (4.0f * s) + yIndent;
    const int width = w - 2 * trunc (2.0f * s) - trunc (4.0f * s);
    const int height = h - trunc (4.0f * s) - 2 * yIndent;
    if (width > 0)
        qs::gui::drawFittedTextMeasured (g, &button, button.getButtonText(), {x, y, width, height},
                                         juce::Justification::centred, 2);
}

// The box is a square as high as the button, at the left end or, with "labelOnLeft", at the right
// end, and the text gets the remaining width. One alpha dims all parts alike when the button or
// its parent is disabled.
void qsCustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const float s = uiScale;
    const float w = (float)button.getWidth(), h = (float)button.getHeight();
    const float alpha = isEnabledWithParent (button) ? 1.0f : 0.4f;
    const bool labelOnLeft = property (button, "labelOnLeft");
    g.setFont (getScaledFont());

    // Zero while the button is at least as wide as high. If it is narrower, the square is centred
    // and overhangs on both sides: w = 20 and h = 30 give -5. With the label on the left the
    // square moves to the far end, so 100 x 26 gives x0 = 74.
    float x0 = (juce::jmin (w, h) - h) / 2.0f;
    if (labelOnLeft)
        x0 += w - juce::jmin (w, h);
    const juce::Rectangle<float> body (x0 + 4.0f * s, 4.0f * s, juce::jmax (h - 4.0f * s, 0.0f),
                                       juce::jmax (h - 4.0f * s, 0.0f));
    g.setColour (trackColour.withMultipliedAlpha (alpha));
    fillPanelCorners (g, body, allCorners, -1.0f);

    if (property (button, "randomizable") && showRandomizeMarks)
    {
        g.setColour (randomizableColour.withMultipliedAlpha (alpha));
        // Uses the full square from x0, not the button's width, so that the mark follows the box
        // when the label is on the left.
        drawCornerRandomizeMark (g, {x0, 0.0f, h, h}, 4.0f * s, markWidth(), -1.0f);
    }
    if (button.getToggleState())
    {
        // Inset by 4 scaled pixels on all four sides: a body of 22 x 22 holds a tick of 14 x 14.
        const auto tick = juce::Rectangle<float> (body.getX() + 4.0f * s, body.getY() + 4.0f * s,
                                                  juce::jmax (body.getWidth() - 8.0f * s, 0.0f),
                                                  juce::jmax (body.getHeight() - 8.0f * s, 0.0f));
        g.setColour (fillColour.withMultipliedAlpha (alpha));
        // The inner radius is the box's radius less the inset, so both curves share a centre: 6
        // becomes 2. The limit turns 3 into 0, since a negative number would read as "no radius
        // given", which is how -1.0f is used above.
        fillPanelCorners (g, tick, allCorners, juce::jmax (0.0f, automaticRadius (body) - 4.0f * s));
    }

    const auto text = button.getButtonText();
    // Box, mark and tick are already painted here, so leaving early drops only the text.
    if (text.isEmpty())
        return;
    // What remains beside the square, a 5 pixel gap and a 2 pixel margin: 100 - 26 - 5 - 2 = 67 at
    // scale 1. The text then spans 31 to 98, or 2 to 69 with the label on the left, where the
    // square starts at 74.
    const int width = trunc (w) - trunc (h) - trunc (5.0f * s) - trunc (2.0f * s);
    if (width <= 0)
        return;
    const int x = labelOnLeft ? trunc (2.0f * s) : trunc (h) + trunc (5.0f * s);
    g.setColour (textColour.withMultipliedAlpha (alpha));
    // Starts at the top inset like the box, so vertical centring lines the text up with the box
    // and not with the whole button.
    qs::gui::drawFittedTextMeasured (
        g, &button, text, {x, trunc (4.0f * s), width, trunc (h) - trunc (4.0f * s)},
        labelOnLeft ? juce::Justification::centredRight : juce::Justification::centredLeft, 10);
}

//==============================================================================
void qsCustomLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX,
                                        int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    const float s = uiScale;
    // Cut to a whole number once and reused for body, mark and arrow, so the three stay aligned on
    // whole pixels at fractional scales.
    const int i = trunc (4.0f * s);
    const juce::Rectangle<float> body ((float)i, (float)i, (float)juce::jmax (width - i, 0),
                                       (float)juce::jmax (height - i, 0));
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    fillPanelCorners (g, body, allCorners, -1.0f);

    if (property (box, "randomizable") && showRandomizeMarks)
    {
        g.setColour (randomizableColour);
        drawCornerRandomizeMark (g, {0.0f, 0.0f, (float)width, (float)height}, (float)i, markWidth(), -1.0f);
    }

    // Centre of the body, not of the component: with buttonY = 0, buttonH = 26 and i = 4 it is 4 +
    // 11 = 15, halfway between 4 and 26.
    const float c = (float)(buttonY + i + (buttonH - i) / 2);
    juce::Path arrow;
    // An open chevron, 8 scaled pixels clear of each side of the button area. With c = 15 at scale
    // 1 it runs from y = 13 down to 18 and back.
    arrow.startNewSubPath ((float)buttonX + 8.0f * s, c - 2.0f * s);
    arrow.lineTo ((float)(buttonX + buttonW / 2), c + 3.0f * s);
    arrow.lineTo ((float)(buttonX + buttonW) - 8.0f * s, c - 2.0f * s);
    // withAlpha replaces the alpha of the arrow colour, so a translucent arrow colour does not
    // stay as translucent as it was set.
    g.setColour (
        box.findColour (juce::ComboBox::arrowColourId).withAlpha (isEnabledWithParent (box) ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (juce::jmax (2.0f * s, 1.0f), juce::PathStrokeType::mitered,
                                               juce::PathStrokeType::butt));
}

juce::Font qsCustomLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return getScaledFont();
}

// The label paints only the text: its background and outline are transparent so that the body from
// drawComboBox shows through.
juce::Label* qsCustomLookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    auto* label = new juce::Label();
    label->setFont (getComboBoxFont (box));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    const int i = trunc (4.0f * uiScale);
    // Order is top, left, bottom, right. The top gap matches the body's inset and the left one is
    // twice that, so at scale 1 the text begins 4 pixels inside the body.
    label->setBorderSize ({i, i + i, 0, 0});
    label->setEditable (false);
    return label;
}

void qsCustomLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Leaves about 30 scaled pixels on the right for the arrow. The height set here is also used
    // as the row height of the popup menu, so changing it changes the menu.
    label.setBounds (1, 1, box.getWidth() - trunc (30.0f * uiScale), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

// Builds the options twice at least: once to learn the menu's parent and scale, then with the
// target area moved to where the selected row should lie. If the menu's height can be predicted
// and fits, a third build shifts the area so the menu stays within the visible space; each early
// return leaves that last step to the framework.
juce::PopupMenu::Options qsCustomLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                              juce::Label& label)
{
    const auto base = [&] (juce::Rectangle<int> area)
    {
        return juce::PopupMenu::Options()
            .withTargetComponent (&box)
            .withTargetScreenArea (area)
            .withInitiallySelectedItem (box.getSelectedId())
            .withMinimumWidth (box.getWidth())
            .withMaximumNumColumns (1)
            .withStandardItemHeight (label.getHeight());
    };

    auto area = box.getScreenBounds();
    auto options = base (area);
    auto* parent = getParentComponentForMenuOptions (options);
    // Screen pixels per unit of the component the menu will live in. Label, row and border sizes
    // are in component units and need this factor before they meet screen coordinates.
    const float k =
        juce::Component::getApproximateScaleFactorForComponent (parent != nullptr ? parent : &box);
    // Puts the top of the area half a row above the box's centre, so a row lying there is centred
    // on the box. Box y = 100, height 26, label height 24 and k = 1 give 113 - 12 = 101. setY
    // moves the area and keeps its size.
    area.setY (area.getCentreY() - juce::roundToInt ((float)label.getHeight() * k / 2.0f));
    options = base (area);

    auto* menu = box.getRootMenu();
    int total = 0, above = 0;
    bool found = false;
    for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
    {
        const auto& item = it.getItem();
        // A custom component sets its own size, so the total height cannot be worked out from the
        // text.
        if (item.customComponent != nullptr)
            return options;
        int idealWidth = 0, idealHeight = 0;
        getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, label.getHeight(), idealWidth,
                                              idealHeight, options);
        // An ID of 0 stands for "nothing selected" in a combo box, so items without an ID must not
        // count as a match.
        if (!item.isSeparator && item.itemID != 0 && item.itemID == box.getSelectedId())
            found = true;
        // found is set just before this, so the selected row itself is not counted. Three rows of
        // 24 with the second selected give above = 24 and total = 72.
        if (!found)
            above += idealHeight;
        total += idealHeight;
    }
    if (!found || box.getSelectedId() == 0)
        return options;

    const int b = getPopupMenuBorderSizeWithOptions (options);
    const auto centre = options.getTargetScreenArea().getCentre();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (centre);
    juce::Rectangle<int> available;
    if (display != nullptr)
    {
        available = display->userArea;
        // A menu inside a parent cannot leave it, so the parent's inner area limits the space as
        // well as the screen does.
        if (parent != nullptr)
            available = available.getIntersection (parent->getScreenBounds().reduced (b));
    }
    const float menuHeight = (float)(2 * b + total) * k;
    // A menu too tall for the space cannot be fitted by shifting. Passing this test also ensures
    // lowest <= highest, which jlimit below requires.
    if (available.getWidth() <= 0 || available.getHeight() <= 0 ||
        menuHeight > (float)juce::jmax (available.getHeight() - 2, 0))
        return options;

    // Limits for the y of the menu's top edge, with one pixel spare at each end; "lowest" is the
    // smallest y, so it is nearest the top of the screen. Space from 0 to 1000 and a menu of 76
    // give 1 and 923.
    const float lowest = (float)available.getY() + 1.0f;
    const float highest = lowest + (float)(available.getHeight() - 2) - menuHeight;
    // Distance from the menu's top edge to the top of the selected row: with above = 24, a border
    // of 2 and k = 1 it is 26.
    const float offset = (float)(above + b) * k;
    const float top = (float)area.getY() - offset;
    if (top < lowest || top > highest)
    {
        // The area marks the row and not the menu, so the offset goes back on after limiting. A
        // row at 990 would put the menu's top at 964; limited to 923, the row moves to 949.
        area.setY (juce::roundToInt (juce::jlimit (lowest, highest, top) + offset));
        options = base (area);
    }
    return options;
}

//==============================================================================
void qsCustomLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float)width, (float)height);
    const float r = automaticRadius (area);
    g.setColour (trackColour);
    fillPanelCorners (g, area, allCorners, r);
    g.setColour (outlineColour);
    drawPanelWithOutline (g, area, 1.0f, allCorners, r);
}

void qsCustomLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                              const juce::PopupMenu::Options&)
{
    drawPopupMenuBackground (g, width, height);
}

// Works through the row from the left: icon column, text, then the submenu arrow at the right end.
// The tick state and the shortcut text are not painted.
void qsCustomLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             bool isSeparator, bool isActive, bool isHighlighted, bool,
                                             bool hasSubMenu, const juce::String& text, const juce::String&,
                                             const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (isSeparator)
    {
        // The cast picks the overload that takes alpha from 0 to 255, so 0x4C is 76 / 255, about
        // 0.3.
        g.setColour (outlineColour.withAlpha ((juce::uint8)0x4C));
        g.fillRect (x + 5, y + h / 2, juce::jmax (w - 10, 0), 1);
        return;
    }

    auto colour = textColourToUse != nullptr ? *textColourToUse : buttonTextColour;
    // An inactive row gets no highlight. On the highlight the text takes the theme's button text
    // colour, even if the item brought its own.
    if (isActive && isHighlighted)
    {
        const juce::Rectangle<float> highlight ((float)x + 1.0f, (float)y, (float)juce::jmax (w - 2, 0),
                                                (float)h);
        g.setColour (fillColour);
        fillPanelCorners (g, highlight, allCorners, -1.0f);
        colour = buttonTextColour;
    }
    const float alpha = isActive ? 1.0f : 0.5f;
    const auto font = getScaledFont();
    g.setFont (font);
    auto inner = juce::Rectangle<int> (x + 1, y + 1, juce::jmax (w - 2, 0), juce::jmax (h - 2, 0));
    // Square for an icon, otherwise a margin of 6 pixels. A row 24 high has an inner height of 22,
    // so the icon column is 22 wide and the icon is drawn in 18 x 18.
    const int column =
        icon != nullptr ? juce::jmin (inner.getWidth(), inner.getHeight()) : juce::jmin (inner.getWidth(), 6);
    auto rest = inner;
    const auto iconArea = rest.removeFromLeft (column);
    if (icon != nullptr)
        icon->drawWithin (g, iconArea.reduced (2).toFloat(), juce::RectanglePlacement::centred, alpha);

    if (hasSubMenu)
    {
        // The arrow scales with the font: height 14 gives a triangle 8.4 high and about 5 wide in
        // a column of 8. That column is then taken off the text area so long names do not run
        // under the arrow.
        const float a = 0.6f * font.getHeight();
        const int arrowWidth = juce::jmin (rest.getWidth(), (int)a);
        const float xr = (float)(rest.getRight() - arrowWidth);
        const float cy = (float)(inner.getY() + inner.getHeight() / 2);
        juce::Path triangle;
        triangle.addTriangle (xr, cy - a / 2.0f, xr, cy + a / 2.0f, xr + 0.6f * a, cy);
        g.setColour (colour.withMultipliedAlpha (alpha));
        g.fillPath (triangle);
        rest.setWidth (rest.getWidth() - arrowWidth);
    }
    g.setColour (colour.withMultipliedAlpha (alpha));
    g.drawFittedText (text, rest.withTrimmedRight (3), juce::Justification::centredLeft, 1);
}

juce::Font qsCustomLookAndFeel::getPopupMenuFont()
{
    return getScaledFont();
}

void qsCustomLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                     int standardMenuItemHeight, int& idealWidth,
                                                     int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = trunc (50.0f * uiScale);
        // Half a normal row, so rows of 24 get separators of 12; the fixed size counts only when
        // no standard height is given.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : trunc (10.0f * uiScale);
        return;
    }
    const auto font = getScaledFont();
    idealHeight =
        standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (1.3f * font.getHeight());
    // Adds one row height of space on each side of the text, room for the icon column and the
    // arrow: text 50 wide in rows of 24 gives 98.
    idealWidth = juce::roundToInt (font.getStringWidthFloat (text)) + 2 * standardMenuItemHeight;
}

// An explicitly set parent wins. Otherwise a menu opened from within a call-out box goes into that
// box's parent, so the box's small area does not confine it; a call-out with no parent has to
// serve as the parent itself.
juce::Component*
qsCustomLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = options.getParentComponent())
        return parent;
    if (auto* target = options.getTargetComponent())
        if (auto* callOut = target->findParentComponentOfClass<juce::CallOutBox>())
            return callOut->getParentComponent() != nullptr ? callOut->getParentComponent() : callOut;
    return nullptr;
}
