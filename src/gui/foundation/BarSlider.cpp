/*
 * Lays out, paints and handles the mouse for a bar slider whose look is chosen by plain public
 * fields such as labelMode and vertical. layout splits the component into label strips and a bar,
 * and getBarArea, getTrackArea and getInnerArea narrow that bar step by step; resized, paint and
 * mouseDown read this same chain, so drawing and hit testing agree. The value text is kept in
 * valueLabel but drawn by paint, the label itself showing only its editor. Writing a field lays
 * nothing out, so resized and repaint have to follow, as in the constructor of VerticalBar.
 */
#include "gui/foundation/BarSlider.h"
#include "gui/foundation/TextFitting.h"

#include "gui/foundation/ControlProperties.h"
#include "gui/foundation/OverflowText.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include <cmath>

namespace qs::gui
{
namespace
{
// Nearest integer, a half going to the even neighbour.
int nearest (float x)
{
    // nearbyint follows the current rounding mode; the default one gives 2 for 2.5 and 4 for 3.5.
    return (int)std::nearbyint (x);
}

float propertyNumber (const juce::Component& c, const char* name, float fallback)
{
    const auto* v = c.getProperties().getVarPointer (name);
    return v != nullptr ? (float)(double)*v : fallback;
}

void fillRounded (juce::Graphics& g, const qsCustomLookAndFeel& laf, juce::Rectangle<float> area,
                  float radius)
{
    if (radius > 0.0f)
        g.fillPath (laf.makePanelPath (area, qsCustomLookAndFeel::allCorners, radius));
    else
        g.fillRect (area);
}
} // namespace

BarSlider::ValueLabel::~ValueLabel() = default;

void BarSlider::ValueLabel::mouseDown (const juce::MouseEvent& e)
{
    const auto& m = e.mods;
    // These presses belong to the bar. The event is moved into the bar's coordinates because
    // BarSlider::mouseDown compares the position with its inner area.
    if (m.isShiftDown() || m.isCtrlDown() || m.isAltDown() || m.isRightButtonDown())
    {
        bar.mouseDown (e.getEventRelativeTo (&bar));
        return;
    }
    juce::Label::mouseDown (e);
}

void BarSlider::ValueLabel::editorAboutToBeHidden (juce::TextEditor* textEditor)
{
    juce::Label::editorAboutToBeHidden (textEditor);
    // paint leaves the value text out while the editor is open, so closing it needs a fresh paint
    // to bring the text back.
    bar.repaint();
}

BarSlider::BarSlider (qsCustomLookAndFeel* customLookAndFeel) : laf (customLookAndFeel)
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // A press leaves the value where it is and a drag moves it relative to the press, over the
    // distance that resized sets.
    setSliderSnapsToMousePosition (false);
    addAndMakeVisible (valueLabel);
    // One click on the label opens the editor, and losing the focus keeps what was typed. In modes
    // 3 and 4 the label gets no clicks, and mouseUp with the timer opens the editor instead.
    valueLabel.setEditable (true, false, false);
    applyLabelColours();
    valueLabel.onTextChange = [this]
    {
        setValue (getValueFromText (valueLabel.getText()), juce::sendNotificationSync);
        // Needed even when setValue changes nothing: text that was out of range or not a number is
        // replaced by the text of the value the slider really holds.
        refreshValueText();
    };
    valueLabel.onEditorShow = [this]
    {
        if (auto* editor = valueLabel.getCurrentTextEditor())
        {
            editor->setJustification (getLabelJustification());
            editor->selectAll();
        }
    };
    refreshValueText();
}

BarSlider::~BarSlider()
{
    // timerCallback uses valueLabel, so no call may come once the members start to go.
    stopTimer();
}

float BarSlider::scale() const
{
    return laf != nullptr ? laf->uiScale : 1.0f;
}

int BarSlider::innerInset() const
{
    const float s = scale();
    const float mark = laf != nullptr ? laf->markThickness : 2.0f;
    // Two scaled pixels plus the corner mark's line, which is at least one pixel thick. With scale
    // 1 and thickness 2 this gives 4. paint uses the same sum, unrounded, as the gap of the marks.
    return nearest (2.0f * s + juce::jmax (1.0f, s * mark));
}

void BarSlider::refreshValueText()
{
    // Setting a label's text closes its editor, so a value that changes during typing, by
    // automation for example, must not touch it. The notification is off because onTextChange
    // would set the value again.
    if (valueLabel.getCurrentTextEditor() == nullptr)
        valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
    repaint();
}

void BarSlider::applyLabelColours()
{
    if (laf == nullptr)
        return;
    // The label's resting colours are clear because paint draws the text; otherwise it would show
    // twice. Only the colours used while editing are visible.
    const auto clear = juce::Colours::transparentBlack;
    valueLabel.setColour (juce::Label::textColourId, clear);
    valueLabel.setColour (juce::Label::backgroundColourId, clear);
    valueLabel.setColour (juce::Label::outlineColourId, clear);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, clear);
    valueLabel.setColour (juce::Label::textWhenEditingColourId, laf->textColour);
    valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, laf->backgroundColour);
    valueLabel.setColour (juce::TextEditor::textColourId, laf->textColour);
    valueLabel.setColour (juce::TextEditor::backgroundColourId, laf->backgroundColour);
    valueLabel.setColour (juce::TextEditor::highlightColourId, laf->fillColour);
    valueLabel.setColour (juce::TextEditor::outlineColourId, clear);
    valueLabel.setColour (juce::TextEditor::focusedOutlineColourId, clear);
}

// Splits the component by labelMode: modes 0 and 1 have one strip on the side labelAfter picks, 2
// has both, 5 has one at the bottom, and the others give the whole area to the bar. Each jmin
// keeps a strip or gap within the space left, so sizes stay at zero or above in a tiny component.
BarSlider::Layout BarSlider::layout() const
{
    const float s = scale();
    const int W = getWidth(), H = getHeight();
    const bool stripMode = labelMode <= 2 || labelMode == 5;
    const int c = stripMode ? (int)((float)labelSize * s) : 0;
    // A strip that scales down to nothing takes no gap either.
    const int g = c >= 1 ? (int)(3.0f * s) : 0;
    const bool before = labelMode == 2 || (labelMode <= 1 && labelAfter == 0);
    const bool after = labelMode == 2 || (labelMode <= 1 && labelAfter == 1);
    Layout result;
    if (labelMode == 5)
    {
        const int strip = juce::jmin (H, c);
        result.after = {0, H - strip, W, strip};
        int e = H - strip;
        if (vertical != 0)
            e -= juce::jmin (e, g);
        result.bar = {0, 0, W, e};
        return result;
    }
    if (vertical != 0)
    {
        // In a vertical bar "before" is the bottom and "after" the top. With H 200, scale 1,
        // labelSize 34 and only a strip before, the strip starts at y 166 and the bar is 166 - 3 =
        // 163 high.
        int b = H;
        if (before)
        {
            const int strip = juce::jmin (H, c);
            result.before = {0, H - strip, W, strip};
            b = H - strip;
        }
        int y = 0, height = b;
        if (after)
        {
            const int strip = juce::jmin (b, c);
            result.after = {0, 0, W, strip};
            y = strip;
            height = b - strip;
        }
        if (before)
            height -= juce::jmin (height, g);
        if (after)
        {
            const int gap = juce::jmin (height, g);
            y += gap;
            height -= gap;
        }
        result.bar = {0, y, W, height};
        return result;
    }
    // A horizontal bar touches its strips; horizontalTextStrip insets the text instead of a gap
    // here. With W 200 and two strips of 34, the bar runs from x 34 for 132 pixels and the second
    // strip starts at 166.
    int x = 0, width = W;
    if (before)
    {
        const int strip = juce::jmin (W, c);
        result.before = {0, 0, strip, H};
        x = strip;
        width = W - strip;
    }
    if (after)
    {
        const int strip = juce::jmin (width, c);
        result.after = {x + width - strip, 0, strip, H};
        width -= strip;
    }
    result.bar = {x, 0, width, H};
    return result;
}

juce::Rectangle<int> BarSlider::getBarArea() const
{
    const auto bar = layout().bar;
    const int t = (int)((float)barThickness * scale());
    if (vertical != 0)
    {
        const int w = juce::jmin (t, bar.getWidth());
        // The bar is centred across its thickness: 22 pixels in a width of 40 start at x 9.
        return {bar.getX() + (bar.getWidth() - w) / 2, bar.getY(), w, bar.getHeight()};
    }
    const int h = juce::jmin (t, bar.getHeight());
    return {bar.getX(), bar.getY() + (bar.getHeight() - h) / 2, bar.getWidth(), h};
}

juce::Rectangle<int> BarSlider::getTrackArea() const
{
    // The cut is taken from one side only, the left of a vertical bar or the top of a horizontal
    // one, so a 22 pixel bar leaves an 18 pixel track at scale 1.
    const int a = nearest (4.0f * scale());
    const auto area = getBarArea();
    if (vertical != 0)
        return {area.getX() + a, area.getY(), juce::jmax (0, area.getWidth() - a), area.getHeight()};
    return {area.getX(), area.getY() + a, area.getWidth(), juce::jmax (0, area.getHeight() - a)};
}

juce::Rectangle<int> BarSlider::getInnerArea() const
{
    // The inset applies on all four sides: an 18 pixel track with an inset of 4 leaves 10 pixels
    // to fill. A track too small for it gives an empty area, not a negative one.
    const int i = innerInset();
    const auto t = getTrackArea();
    return {t.getX() + i, t.getY() + i, juce::jmax (0, t.getWidth() - 2 * i),
            juce::jmax (0, t.getHeight() - 2 * i)};
}

juce::Rectangle<int> BarSlider::getInsideTextArea() const
{
    const auto inner = getInnerArea();
    const float fontHeight = laf != nullptr ? laf->getScaledFont().getHeight() : 14.0f;
    if (vertical != 0)
    {
        // Text rarely fits the width of a vertical bar, so the area grows to at least three font
        // heights about the same centre and may reach past the bar: 10 pixels become 42 with a 14
        // pixel font.
        const int w = juce::jmax (inner.getWidth(), nearest (3.0f * fontHeight));
        return inner.withSizeKeepingCentre (w, inner.getHeight());
    }
    const int h = juce::jmax (inner.getHeight(), nearest (fontHeight));
    return inner.withSizeKeepingCentre (inner.getWidth(), h);
}

juce::Rectangle<int> BarSlider::horizontalTextStrip (juce::Rectangle<int> strip) const
{
    if (vertical != 0)
        return strip;
    const float s = scale();
    // Cutting dy from the top alone keeps the text level with the track, which loses the same
    // amount there. At height 40 and scale 1 the track spans 13 to 31 and the text 4 to 40, both
    // centred on 22.
    const int dx = (int)(2.0f * s), dy = nearest (4.0f * s);
    return {strip.getX() + dx, strip.getY() + dy, juce::jmax (0, strip.getWidth() - 2 * dx),
            juce::jmax (0, strip.getHeight() - dy)};
}

juce::Rectangle<int> BarSlider::getLabelTextArea() const
{
    const auto parts = layout();
    if (labelMode == 5)
        return parts.after;
    // In mode 2 the value goes in the strip after the bar, whatever labelAfter says, since the
    // name takes the one before.
    return horizontalTextStrip (labelMode == 2 || labelAfter != 0 ? parts.after : parts.before);
}

juce::Justification BarSlider::getLabelJustification() const
{
    // The order matters: modes 3 to 5 stay centred even with an override set. Without one, the
    // text of a horizontal bar leans towards the bar.
    if (labelMode >= 3 && labelMode <= 5)
        return juce::Justification::centred;
    if (useLabelJustificationOverride)
        return labelJustificationOverride;
    if (vertical != 0)
        return juce::Justification::centred;
    return labelMode == 2 || labelAfter != 0 ? juce::Justification::centredLeft
                                             : juce::Justification::centredRight;
}

juce::Rectangle<float> BarSlider::getBandArea (juce::Rectangle<float> r, float p1, float p2, float k,
                                               bool vertical)
{
    // The two ends may come in either order and are held to 0..1, so a modulated position outside
    // the range cannot draw past the bar.
    const float lo = juce::jlimit (0.0f, 1.0f, juce::jmin (p1, p2));
    const float hi = juce::jlimit (0.0f, 1.0f, juce::jmax (p1, p2));
    if (vertical)
    {
        const float w = r.getWidth() * k;
        // Screen y grows downwards, so the higher proportion gives the top edge. For a height of
        // 100, the ends 0.5 and 0.8 give a band from y 20, 30 high.
        return {r.getCentreX() - w / 2.0f, r.getY() + r.getHeight() * (1.0f - hi), w,
                (hi - lo) * r.getHeight()};
    }
    const float h = r.getHeight() * k;
    return {r.getX() + r.getWidth() * lo, r.getCentreY() - h / 2.0f, (hi - lo) * r.getWidth(), h};
}

void BarSlider::drawValueText (juce::Graphics& g, juce::Rectangle<int> area,
                               juce::Justification justification)
{
    if (laf == nullptr)
        return;
    // The text comes from the label, so what is drawn is also what the editor starts with;
    // refreshValueText keeps it current.
    drawTextOrOverflow (g, *this, valueLabel.getText(), area, justification, laf->getScaledFont(),
                        laf->textColour, laf->groupBkgColour);
}

bool BarSlider::isHovered() const
{
    // The label is a child over the strip, so the pointer there does not count as over the bar; it
    // and its editor are asked separately.
    return isMouseOverOrDragging() || valueLabel.isMouseOver (true) || isMouseButtonDown();
}

void BarSlider::resized()
{
    const auto style = vertical != 0 ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal;
    // The fields may have changed since the last layout. The check also ends the nested call, as
    // the style already matches by then.
    if (getSliderStyle() != style)
        setSliderStyle (style); // lays the slider out again
    juce::Slider::resized();
    const auto track = getTrackArea();
    const int length = vertical != 0 ? track.getHeight() : track.getWidth();
    // A drag over the filled length covers the whole range, so the band's end keeps pace with the
    // pointer: a track of 163 with an inset of 4 gives 155 pixels. Very short bars use 20 to stay
    // controllable.
    setMouseDragSensitivity (juce::jmax (20, length - 2 * innerInset()));
    const bool inside = labelMode == 3 || labelMode == 4;
    valueLabel.setBounds (inside           ? getInsideTextArea()
                          : labelMode == 5 ? layout().after
                                           : getLabelTextArea());
    // A label inside the bar would take the presses meant for dragging, so it lets them through to
    // the bar.
    valueLabel.setInterceptsMouseClicks (!inside, false);
    if (laf != nullptr)
        valueLabel.setFont (laf->getScaledFont());
    const auto justification = getLabelJustification();
    if (valueLabel.getJustificationType() != justification)
    {
        valueLabel.setJustificationType (justification);
        valueLabel.repaint();
    }
    applyLabelColours();
}

void BarSlider::paint (juce::Graphics& g)
{
    if (laf == nullptr)
        return;
    const float s = laf->uiScale;
    const bool isVertical = vertical != 0;
    const auto inner = getInnerArea().toFloat();
    // The radius is held to half the shorter side, and a result of 0 makes fillRounded draw a
    // plain rectangle.
    const float r = juce::jmax (
        0.0f, juce::jmin (laf->getCornerRadius(), inner.getWidth() / 2.0f, inner.getHeight() / 2.0f));
    g.setColour (laf->trackColour);
    fillRounded (g, *laf, inner, r);

    const auto range = getRange();
    const float v = (float)valueToProportionOfLength (getValue());
    // The band grows from zero only when the range lies on both sides of it. A linear -10 to 10 at
    // value 5 fills from 0.5 to 0.75; a range of 0 to 10 fills from its start.
    const float z =
        range.getStart() < 0.0 && range.getEnd() > 0.0 ? (float)valueToProportionOfLength (0.0) : 0.0f;
    const auto band = getBandArea (inner, z, v, 1.0f, isVertical);
    g.setColour (laf->fillColour);
    fillRounded (g, *laf, band,
                 juce::jmax (0.0f, juce::jmin (laf->getCornerRadius(), band.getWidth() / 2.0f,
                                               band.getHeight() / 2.0f)));

    const bool modulated = readSwitch (*this, "hasModulation");
    if (modulated)
    {
        const float m = propertyNumber (*this, "modulationModulatedNorm", 0.0f);
        // Both ends fall back to m, so without reach properties lo equals hi and the reach band is
        // skipped.
        const float lo = propertyNumber (*this, "modulationReachLowNorm", m);
        const float hi = propertyNumber (*this, "modulationReachHighNorm", m);
        if (lo < hi)
        {
            // The cast picks the byte version of withAlpha; an alpha of 255 becomes 89.
            g.setColour (laf->modulationColour.withAlpha (
                (juce::uint8)juce::jmin (255, nearest ((float)laf->modulationColour.getAlpha() * 0.35f))));
            g.fillRect (getBandArea (inner, lo, hi, 0.35f, isVertical));
        }
        g.setColour (laf->modulationColour);
        g.fillRect (getBandArea (inner, v, m, 0.35f, isVertical));
    }

    // Unlike the switches read by readSwitch, a missing property counts as true here.
    const auto* supported = getProperties().getVarPointer ("randomizationSupported");
    if (laf->showRandomizeMarks && (supported == nullptr || (bool)*supported))
    {
        const auto track = getTrackArea().toFloat();
        const float J = juce::jmin (10.0f * s, track.getWidth(), track.getHeight());
        float K = J;
        // Only the side across the bar is halved: on an 18 pixel wide vertical track at scale 1
        // the mark is 9 wide and 10 high.
        if (halfThicknessMarks)
            K = juce::jmin (J, (isVertical ? track.getWidth() : track.getHeight()) / 2.0f);
        const juce::Rectangle<float> markArea =
            isVertical ? juce::Rectangle<float> (track.getX(), track.getY(), K, J)
                       : juce::Rectangle<float> (track.getX(), track.getY(), J, K);
        const float n = juce::jmax (1.0f, s * laf->markThickness);
        const float gap = 2.0f * s + n;
        if (readSwitch (*this, "randomizable"))
        {
            g.setColour (laf->randomizableColour);
            laf->drawRandomizeMark (g, markArea, gap, n, r, {});
        }
        if (readSwitch (*this, "modulationSupported") && readSwitch (*this, "modRandomizable"))
        {
            g.setColour (laf->modulationRingColour.getAlpha() == 0 ? laf->modulationColour
                                                                   : laf->modulationRingColour);
            // Half a turn about the track's centre carries the same mark from the top left corner
            // to the bottom right.
            laf->drawRandomizeMark (g, markArea, gap, n, r,
                                    juce::AffineTransform::rotation (juce::MathConstants<float>::pi,
                                                                     track.getCentreX(), track.getCentreY()));
        }
    }

    if (labelMode == 6)
        return;
    const auto font = laf->getScaledFont();
    g.setFont (font);
    const bool hovered = isHovered();
    const bool editing = valueLabel.getCurrentTextEditor() != nullptr;
    const auto nameColour = modulated ? laf->modulationColour : laf->textColour;
    const auto parts = layout();
    // Mode 2 comes before the general editing check because its name has a strip of its own and
    // stays visible during typing; only the value is left out.
    if (labelMode == 2)
    {
        const auto nameArea = horizontalTextStrip (parts.before);
        const auto justification = useLabelJustificationOverride ? labelJustificationOverride
                                   : isVertical                  ? juce::Justification::centred
                                                                 : juce::Justification::centredRight;
        g.setColour (nameColour);
        qs::gui::drawTextMeasured (g, this, getName(), nameArea, justification, true);
        if (editing)
            return;
        const auto valueArea = getLabelTextArea();
        if (hovered)
            drawValueText (g, valueArea, getLabelJustification());
        else
        {
            g.setColour (laf->textColour);
            qs::gui::drawTextMeasured (g, this, valueLabel.getText(), valueArea, getLabelJustification(),
                                       true);
        }
        return;
    }
    if (editing)
        return;
    // Modes 0 and 4 swap the name for the value on hover, 1 and 3 show nothing until then, and 5
    // shows the value at all times.
    switch (labelMode)
    {
    case 0:
        if (hovered)
            drawValueText (g, getLabelTextArea(), getLabelJustification());
        else
        {
            g.setColour (nameColour);
            qs::gui::drawTextMeasured (g, this, getName(), getLabelTextArea(), getLabelJustification(), true);
        }
        break;
    case 1:
        if (hovered)
            drawValueText (g, getLabelTextArea(), getLabelJustification());
        break;
    case 3:
        if (hovered)
            drawValueText (g, getInsideTextArea(), juce::Justification::centred);
        break;
    case 4:
        if (hovered)
            drawValueText (g, getInsideTextArea(), juce::Justification::centred);
        else
        {
            g.setColour (nameColour);
            qs::gui::drawTextMeasured (g, this, getName(), getInsideTextArea(), juce::Justification::centred,
                                       true);
        }
        break;
    case 5:
        if (hovered)
            drawValueText (g, parts.after, juce::Justification::centred);
        else
        {
            g.setColour (laf->textColour);
            qs::gui::drawTextMeasured (g, this, valueLabel.getText(), parts.after,
                                       juce::Justification::centred, true);
        }
        break;
    default:
        break;
    }
}

void BarSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        const auto inner = getInnerArea();
        const bool firstHalf = vertical != 0
                                   ? e.position.y < (float)inner.getY() + (float)inner.getHeight() * 0.5f
                                   : e.position.x < (float)inner.getX() + (float)inner.getWidth() * 0.5f;
        // The half that was pressed is passed on as an x at the left or right edge, also for a
        // vertical bar. With an inner area from y 4, 155 high, the middle is 81.5: in a component
        // 60 wide, a press at y 40 becomes x 0 and one at 120 becomes x 59.
        qsRandomizableSlider::mouseDown (e.withNewPosition (
            juce::Point<float> (firstHalf ? 0.0f : (float)(getWidth() - 1), e.position.y)));
        return;
    }
    qsRandomizableSlider::mouseDown (e);
}

void BarSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    const auto& m = e.mods;
    const bool plainClick = !e.mouseWasDraggedSinceMouseDown() && !m.isShiftDown() && !m.isCtrlDown() &&
                            !m.isAltDown() && !m.isRightButtonDown() && e.getNumberOfClicks() == 1;
    // The editor waits editDelayMs so that a double click can still cancel it. The second release
    // has a click count of 2 and does not start the wait again.
    if ((labelMode == 3 || labelMode == 4) && isEnabled() && plainClick)
        startTimer (editDelayMs);
}

void BarSlider::timerCallback()
{
    // A juce::Timer repeats until stopped. The bar may have been hidden or disabled during the
    // wait, hence the test before the editor opens.
    stopTimer();
    if (isShowing() && isEnabled())
        valueLabel.showEditor();
}

void BarSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Drops the editor that the first click of the pair asked for.
    stopTimer();
    qsRandomizableSlider::mouseDoubleClick (e);
}

void BarSlider::mouseEnter (const juce::MouseEvent& e)
{
    qsRandomizableSlider::mouseEnter (e);
    // paint picks the name or the value by isHovered, so entering and leaving both need a repaint.
    repaint();
}

void BarSlider::mouseExit (const juce::MouseEvent& e)
{
    qsRandomizableSlider::mouseExit (e);
    repaint();
}

VerticalBar::VerticalBar (qsCustomLookAndFeel* customLookAndFeel) : BarSlider (customLookAndFeel)
{
    labelSize = 14;
    // The base constructor ran with the default labelSize, so the layout is done again for the new
    // one.
    resized();
    repaint();
}
} // namespace qs::gui
