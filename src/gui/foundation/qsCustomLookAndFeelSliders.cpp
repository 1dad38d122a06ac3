// Dials, linear sliders, the slider layout and value box, and labels.
#include "gui/foundation/ControlProperties.h"
#include "gui/foundation/OverflowText.h"
#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include <cmath>

namespace
{
using qs::gui::isEnabledWithParent;

bool property (const juce::Component& c, const char* name)
{
    return qs::gui::readSwitch (c, name);
}

// Styles not listed here, such as LinearBarVertical, count as vertical wherever this test is used,
// so a style added to the list changes both the painting in drawLinearSlider and the layout in
// getSliderLayout.
bool isHorizontal (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar ||
           style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}

// getSliderLayout tests this before isHorizontal, because dials size their text box by the UI
// scale rather than by the slider's own text box height.
bool isRotary (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag ||
           style == juce::Slider::RotaryVerticalDrag || style == juce::Slider::RotaryHorizontalVerticalDrag;
}

// Passing true includes child components, so a pointer over the slider's text box still counts as
// being over the slider. The button test keeps the state true while a drag runs outside the
// bounds. Both painting methods use this to choose between showing the name and showing the value.
bool isHoveredOrDragged (juce::Component& c)
{
    return c.isMouseOver (true) || c.isMouseButtonDown (true);
}

} // namespace

// Fits the dial into the slider bounds plus the height of the text box. With scale 1, a 100 by 100
// slider and its box below, the call gets height 80 and adds the 20 back: w, h and d are all 80,
// thickness is 8 and radius is 36. The painting methods share the result, so the rings, the
// modulation arc and the text stay aligned.
qsCustomLookAndFeel::DialGeometry qsCustomLookAndFeel::computeDialGeometry (int x, int y, int width,
                                                                            int height, float sliderPos,
                                                                            juce::Slider& slider)
{
    const auto layout = getSliderLayout (slider);
    const float s = uiScale;
    // The margin is 10 scaled pixels on each side, which leaves room for the randomize ring
    // outside the band. The clamp to zero keeps a tiny slider from getting a negative radius.
    const float w = juce::jmax ((float)width - 20.0f * s, 0.0f);
    const float h = juce::jmax ((float)(height + layout.textBoxBounds.getHeight()) - 20.0f * s, 0.0f);
    const float d = juce::jmin (w, h);
    DialGeometry dial;
    // The offset is subtracted from y, so a positive rotaryNameOffset lifts the dial away from
    // text below it.
    dial.centre = {(float)x + 10.0f * s + w / 2.0f, (float)y + 10.0f * s + h / 2.0f - s * rotaryNameOffset};
    dial.thickness = juce::jmin (d / 4.0f, 8.0f * s);
    // The radius runs to the middle of the band, so half a thickness is taken off to put the
    // band's outer edge exactly at d / 2: 36 plus 4 gives 40 for a diameter of 80.
    dial.radius = d / 2.0f - dial.thickness / 2.0f;
    // Maps the 0 to 1 position onto -sweep to +sweep: 0 gives -sweep, 0.5 gives 0 and 1 gives
    // +sweep. drawModulationArc repeats this mapping for its own values, so the two must change
    // together.
    dial.angle = sliderPos * 2.0f * sweep - sweep;
    dial.textBox = layout.textBoxBounds;
    return dial;
}

// Paints from back to front: rings, then the modulation arc over them, then one line of text. The
// two unnamed floats are the start and end angles JUCE passes in; they are ignored because the
// dial is drawn from sweep alone.
void qsCustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float, float, juce::Slider& slider)
{
    const auto dial = computeDialGeometry (x, y, width, height, sliderPos, slider);
    drawRotaryRings (g, dial, slider);
    const bool modulated = property (slider, "hasModulation");
    if (modulated)
        drawModulationArc (g, dial, slider);

    // At rest the text box area shows the name, and under the mouse it shows the value. The early
    // returns keep the two from being drawn over each other.
    if (!isHoveredOrDragged (slider))
    {
        if (!drawRotaryNames || slider.getName().isEmpty())
            return;
        g.setColour (modulated ? modulationColour : textColour);
        g.setFont (getScaledFont());
        // A name a little too wide for its box is drawn narrower rather than cut.
        if (getScaledFont().getStringWidthFloat (slider.getName()) > (float)dial.textBox.getWidth())
            qs::gui::drawSqueezedTextMeasured (g, &slider, slider.getName(), dial.textBox,
                                               juce::Justification::centred, rotaryNameMinimumSqueeze);
        else
            qs::gui::drawTextMeasured (g, &slider, slider.getName(), dial.textBox,
                                       juce::Justification::centred, true);
        return;
    }
    const auto text = slider.getTextFromValue (slider.getValue());
    // A slider whose text conversion yields an empty string gets no value text, and its name is
    // not shown in its place.
    if (text.isNotEmpty())
        qs::gui::drawTextOrOverflow (g, slider, text, dial.textBox, juce::Justification::centred,
                                     getScaledFont(), textColour, groupBkgColour);
}

void qsCustomLookAndFeel::drawRotaryRings (juce::Graphics& g, const DialGeometry& dial, juce::Slider& slider)
{
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    // The background band is a tenth thinner than the value band, so the value arc covers it fully
    // and no background colour shows along its edges.
    drawArcBand (g, dial.centre, dial.radius, 0.9f * dial.thickness, -sweep, sweep);
    // A disabled dial, or one inside a disabled parent, keeps its background ring but loses the
    // value arc.
    if (isEnabledWithParent (slider))
    {
        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        drawArcBand (g, dial.centre, dial.radius, dial.thickness, -sweep, dial.angle);
    }
    // The marks sit on a wider circle: with radius 36 and thickness 8 the value band ends at 40
    // and this ring is centred on 44, inside the margin left by computeDialGeometry.
    if (property (slider, "randomizationSupported"))
        drawRandomizableRings (g, dial.centre, dial.radius + dial.thickness, markWidth(), -sweep, sweep,
                               property (slider, "randomizable"), property (slider, "modRandomizable"),
                               property (slider, "modulationSupported"));
}

// Draws either one full ring or two half rings. In split mode the half below angle zero stands for
// the value being randomizable and the half above it for the modulation being so. The caller
// supplies the angles and radius, so nothing here depends on a slider.
void qsCustomLookAndFeel::drawRandomizableRings (juce::Graphics& g, juce::Point<float> centre, float radius,
                                                 float thickness, float a1, float a2, bool randomizable,
                                                 bool modRandomizable, bool modulationSupported) const
{
    if (!drawRandomizableRingsEnabled || !showRandomizeMarks)
        return;
    // In single ring mode modRandomizable, modulationSupported and showOffRings have no effect;
    // the ring appears only when the value itself is randomizable.
    if (!splitRings)
    {
        if (randomizable && a1 < a2)
        {
            g.setColour (randomizableColour);
            drawArcBand (g, centre, radius, thickness, a1, a2);
        }
        return;
    }
    // A negative gap would make the two halves overlap around angle zero, so it is raised to 0.
    // With angles from -2.4 to 2.4 and a gap of 0.1, the halves span -2.4 to -0.1 and 0.1 to 2.4.
    const float gap = juce::jmax (ringGapAngle, 0.0f);
    // Draws one half in its on or off look. The off look keeps the colour but replaces its alpha
    // and scales the thickness, so both states share the same circle.
    const auto ring = [&] (juce::Colour colour, bool on, float from, float to)
    {
        g.setColour (on ? colour : colour.withAlpha (qs::gui::alphaByte (offRingAlpha)));
        drawArcBand (g, centre, radius, on ? thickness : thickness * offRingThicknessFactor, from, to);
    };
    // The angle comparison skips this half when the gap is at least as wide as the half itself,
    // which would otherwise reverse the arc's start and end.
    if ((randomizable || showOffRings) && a1 < -gap)
        ring (randomizableColour, randomizable, a1, -gap);
    // Without modulation support this half is absent even if showOffRings is set. A fully
    // transparent modulationRingColour acts as "not set" and falls back to modulationColour.
    if (modulationSupported && (modRandomizable || showOffRings) && gap < a2)
        ring (modulationRingColour.getAlpha() != 0 ? modulationRingColour : modulationColour, modRandomizable,
              gap, a2);
}

// Draws two thin arcs on the value band: a faint one for the range modulation can reach, then a
// solid one between the dial's value and the modulated value. Positions come from component
// properties as 0 to 1 values, so whoever changes those properties must also cause a repaint for
// the arcs to follow.
void qsCustomLookAndFeel::drawModulationArc (juce::Graphics& g, const DialGeometry& dial,
                                             juce::Slider& slider) const
{
    const auto& props = slider.getProperties();
    const double m = props.getWithDefault ("modulationModulatedNorm", 0.0);
    // Both reach limits default to the modulated value, so a slider that stores no reach gets an
    // empty range and the faint arc is skipped.
    const double lo = props.getWithDefault ("modulationReachLowNorm", m);
    const double hi = props.getWithDefault ("modulationReachHighNorm", m);
    const auto toAngle = [] (double v) { return (float)v * 2.0f * sweep - sweep; };
    const float mA = toAngle (m), loA = toAngle (lo), hiA = toAngle (hi);
    const float band = 0.35f * dial.thickness;

    // The small margin, in radians, skips arcs too short to see, including the empty one that
    // arises when both ends are equal.
    if (loA + 0.01f < hiA)
    {
        // Scales the colour's own alpha instead of setting a fixed one, so a translucent
        // modulation colour stays proportionally fainter here: 255 becomes 89.
        const int alpha = juce::jmin (255, juce::roundToInt (modulationColour.getAlpha() * 0.35f));
        g.setColour (modulationColour.withAlpha ((juce::uint8)alpha));
        drawArcBand (g, dial.centre, dial.radius, band, loA, hiA);
    }
    // Taking the smaller angle as the start lets the arc work in both directions, whether
    // modulation pushes the value up or down. With the dial at 0.5 and the modulated value at
    // 0.75, it runs from 0 to half of sweep. The clamps hold it within the dial's travel.
    const float b1 = juce::jmax (juce::jmin (mA, dial.angle), -sweep);
    const float b2 = juce::jmin (juce::jmax (mA, dial.angle), sweep);
    if (b1 + 0.01f < b2)
    {
        g.setColour (modulationColour);
        drawArcBand (g, dial.centre, dial.radius, band, b1, b2);
    }
}

//==============================================================================
void qsCustomLookAndFeel::drawTrackSegment (juce::Graphics& g, juce::Point<float> start,
                                            juce::Point<float> end, float thickness) const
{
    if (cornerRadius > 0.0f)
    {
        const float length = start.getDistanceFrom (end);
        // The radius is capped at half of both sides, so a short fill cannot get corners larger
        // than itself: a segment 6 long and 12 thick gets at most 3.
        const float radius = juce::jmin (length / 2.0f, thickness / 2.0f, getCornerRadius());
        const bool horizontal = std::abs (end.y - start.y) < std::abs (end.x - start.x);
        const auto area = horizontal
                              ? juce::Rectangle<float> (juce::jmin (start.x, end.x),
                                                        start.y - thickness / 2.0f, length, thickness)
                              : juce::Rectangle<float> (start.x - thickness / 2.0f,
                                                        juce::jmin (start.y, end.y), thickness, length);
        g.fillRoundedRectangle (area, juce::jmax (0.0f, radius));
        return;
    }
    // With square corners the segment is stroked instead, so its ends follow strokeEndCap and may
    // reach past the given points.
    juce::Path line;
    line.startNewSubPath (start);
    line.lineTo (end);
    g.strokePath (line, juce::PathStrokeType (thickness, strokeJointStyle, strokeEndCap));
}

// Paints the track, the filled part, the randomize mark and the text, in that order. The slider
// positions are pixel coordinates already worked out by JUCE, not 0 to 1 values.
void qsCustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const float s = uiScale;
    const bool horizontal = isHorizontal (style);
    // The bar is 12 scaled pixels thick but never more than a quarter of the slider's cross size:
    // at scale 1, a horizontal slider 20 high gets a bar of 5.
    const float tw = juce::jmin (12.0f * s, 0.25f * (float)(horizontal ? height : width));
    // The start is the low end of the range: the left edge when horizontal, the bottom edge when
    // vertical. The fill of a single value slider grows from here, so a vertical one fills
    // upwards.
    const juce::Point<float> start = horizontal
                                         ? juce::Point<float> ((float)x, (float)y + height / 2.0f)
                                         : juce::Point<float> ((float)x + width / 2.0f, (float)(y + height));
    const juce::Point<float> end = horizontal
                                       ? juce::Point<float> ((float)(x + width), (float)y + height / 2.0f)
                                       : juce::Point<float> ((float)x + width / 2.0f, (float)y);

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    drawTrackSegment (g, start, end, tw);

    const bool twoOrThree = slider.isTwoValue() || slider.isThreeValue();
    const auto minPoint = horizontal ? juce::Point<float> (minSliderPos, height / 2.0f)
                                     : juce::Point<float> (width / 2.0f, minSliderPos);
    const auto maxPoint = horizontal ? juce::Point<float> (maxSliderPos, height / 2.0f)
                                     : juce::Point<float> (width / 2.0f, maxSliderPos);
    const auto valuePoint = horizontal ? juce::Point<float> (sliderPos, (float)y + height / 2.0f)
                                       : juce::Point<float> ((float)x + width / 2.0f, sliderPos);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    if (!twoOrThree)
        drawTrackSegment (g, start, valuePoint, tw);
    else
        drawTrackSegment (g, minPoint, slider.isThreeValue() ? valuePoint : maxPoint, tw);

    if (property (slider, "randomizable") && showRandomizeMarks)
    {
        const float pad = 4.0f * s;
        // Vertical sliders start at the bottom, where y is larger, so the subtraction is turned
        // round to keep the length positive.
        const float length = horizontal ? end.x - start.x : start.y - end.y;
        auto track = horizontal ? juce::Rectangle<float> (start.x, start.y - tw / 2.0f, length, tw)
                                : juce::Rectangle<float> (start.x - tw / 2.0f, end.y, tw, length);
        // withLeft and withTop keep the opposite edges in place, so the rectangle grows by the pad
        // on the left and top only. With a pad of 4, a track at (20, 44) sized 100 by 12 becomes
        // (16, 40) sized 104 by 16.
        track = track.withLeft (track.getX() - pad).withTop (track.getY() - pad);
        // Moves the left edge half a pixel outwards while the right edge stays where it was.
        if (!horizontal)
            track = track.withX (track.getX() - 0.5f).withWidth (track.getWidth() + 0.5f);
        g.setColour (randomizableColour);
        drawRandomizeMark (g, track, pad, markWidth(), -1.0f, {});
    }

    // Asks the layout again instead of using the text box component, so the painted text lands
    // where that transparent box sits.
    const auto textBox = getSliderLayout (slider).textBoxBounds;
    const auto justification = horizontal ? juce::Justification::centredRight : juce::Justification::centred;
    g.setFont (getScaledFont());
    if (!isHoveredOrDragged (slider))
    {
        g.setColour (textColour);
        qs::gui::drawTextMeasured (g, &slider, slider.getName(), textBox, justification, true);
        return;
    }
    // One text box cannot hold two values, so while hovered each end gets its own small box
    // centred on its point, and the name stays in the regular text box.
    if (twoOrThree)
    {
        const int boxW = juce::roundToInt (80.0f * s), boxH = juce::roundToInt (20.0f * s);
        const std::pair<juce::Point<float>, double> boxes[] = {{minPoint, slider.getMinValue()},
                                                               {maxPoint, slider.getMaxValue()}};
        for (const auto& [point, value] : boxes)
        {
            const auto box = juce::Rectangle<int> (boxW, boxH).withCentre (point.roundToInt());
            // Alpha 0xCC, about 80 percent, lets the track show faintly through while the value
            // stays readable.
            g.setColour (trackColour.withAlpha ((juce::uint8)0xCC));
            if (getCornerRadius() > 0.0f)
                g.fillRoundedRectangle (box.toFloat(), getCornerRadius());
            else
                g.fillRect (box);
            g.setColour (textColour);
            qs::gui::drawTextMeasured (g, &slider, slider.getTextFromValue (value), box,
                                       juce::Justification::centred, false);
        }
        g.setColour (textColour);
        qs::gui::drawTextMeasured (g, &slider, slider.getName(), textBox, justification, true);
        return;
    }
    qs::gui::drawTextOrOverflow (g, slider, slider.getTextFromValue (slider.getValue()), textBox,
                                 justification, getScaledFont(), textColour, groupBkgColour);
}

// Splits the slider's local area into a bar and a text box. JUCE uses the result to place the
// children, and the painting methods here call it again for their text, so it must depend only on
// the slider's current state and the scale. Bar sizes are clamped to zero, as a slider can be
// smaller than its text box.
juce::Slider::SliderLayout qsCustomLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const int w = slider.getWidth(), h = slider.getHeight();
    const int th = slider.getTextBoxHeight(), tw = slider.getTextBoxWidth();
    const int box20 = (int)(20.0f * uiScale), pad = (int)(4.0f * uiScale);
    const auto position = slider.getTextBoxPosition();
    const auto style = slider.getSliderStyle();

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = {0, 0, w, h};
    // The text box bounds stay empty here, so computeDialGeometry adds no height back and the bar
    // fills the whole component.
    if (position == juce::Slider::NoTextBox)
        return layout;

    using Box = juce::Slider::TextEntryBoxPosition;
    const bool above = position == Box::TextBoxAbove, left = position == Box::TextBoxLeft,
               right = position == Box::TextBoxRight;
    auto& text = layout.textBoxBounds;
    auto& bar = layout.sliderBounds;

    // Dials take a text height of 20 scaled pixels and ignore the slider's own text box height.
    // Its width matters only for a box on the right; above and below, the text spans the full
    // width to give the name more room.
    if (isRotary (style))
    {
        if (above)
        {
            text = {0, 0, w, box20};
            bar = {0, box20, w, juce::jmax (h - box20, 0)};
        }
        else if (right)
        {
            text = {w - tw, (h - box20) / 2, tw, box20};
            bar = {0, 0, juce::jmax (w - tw, 0), h};
        }
        else // below or left
        {
            text = {0, h - box20, w, box20};
            bar = {0, 0, w, juce::jmax (h - box20, 0)};
        }
    }
    else if (isHorizontal (style))
    {
        // Beside a horizontal bar the box takes the full height, and the pad separates the two:
        // 200 wide with a box of 60 and a pad of 4 leaves a bar from 64 to 200.
        if (left)
        {
            text = {0, 0, tw, h};
            bar = {tw + pad, 0, juce::jmax (w - tw - pad, 0), h};
        }
        else if (right)
        {
            text = {w - tw, 0, tw, h};
            bar = {0, 0, juce::jmax (w - pad - tw, 0), h};
        }
        else if (above)
        {
            text = {(w - tw) / 2, 0, tw, th};
            bar = {0, th, w, juce::jmax (h - th, 0)};
        }
        else
        {
            text = {(w - tw) / 2, h - th, tw, th};
            bar = {0, 0, w, juce::jmax (h - th, 0)};
        }
    }
    else if (above)
    {
        text = {(w - tw) / 2, 0, tw, th};
        bar = {0, th + pad, w, juce::jmax (h - th - pad, 0)};
    }
    else if (left)
    {
        text = {0, (h - th) / 2, tw, th};
        bar = {tw, 0, juce::jmax (w - tw, 0), h};
    }
    else if (right)
    {
        text = {w - tw, (h - th) / 2, tw, th};
        bar = {0, 0, juce::jmax (w - tw, 0), h};
    }
    else
    {
        text = {(w - tw) / 2, h - th, tw, th};
        bar = {0, 0, w, juce::jmax (h - th - pad, 0)};
    }
    return layout;
}

SliderTextBoxLabel::~SliderTextBoxLabel() = default;

// The slider paints its name or value depending on hover, but the pointer entering this child
// label does not by itself repaint the parent. Asking for it here makes the text switch at once;
// mouseExit does the same for the way back.
void SliderTextBoxLabel::mouseEnter (const juce::MouseEvent&)
{
    if (slider != nullptr)
        slider->repaint();
}

void SliderTextBoxLabel::mouseExit (const juce::MouseEvent&)
{
    if (slider != nullptr)
        slider->repaint();
}

// Skips drawing when text, background and outline are all fully transparent, which is how
// createSliderTextBox sets them up. The slider's own text beneath then shows through. Giving any
// one of these colours some alpha brings back the normal label drawing.
void SliderTextBoxLabel::paint (juce::Graphics& g)
{
    const auto clear = [this] (int id) { return findColour (id).getAlpha() == 0; };
    if (clear (juce::Label::textColourId) && clear (juce::Label::backgroundColourId) &&
        clear (juce::Label::outlineColourId))
        return;
    getLookAndFeel().drawLabel (g, *this);
}

// Creates a value box that is invisible at rest and becomes visible while the user types. The
// caller takes ownership of the raw pointer, as JUCE expects from this look and feel method.
juce::Label* qsCustomLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new SliderTextBoxLabel (&slider);
    label->setJustificationType (juce::Justification::centred);
    label->setFont (getScaledFont());
    // Only the alpha is zeroed. SliderTextBoxLabel::paint tests these three colours, so they have
    // to be set together for the label to stay out of the way of the text painted by the slider.
    label->setColour (juce::Label::textColourId, textColour.withAlpha ((juce::uint8)0));
    label->setColour (juce::Label::backgroundColourId, backgroundColour.withAlpha ((juce::uint8)0));
    label->setColour (juce::Label::outlineColourId, outlineColour.withAlpha ((juce::uint8)0));
    // The editing colours are opaque versions from the theme, so the editor covers the slider's
    // painted text while it is open.
    label->setColour (juce::Label::textWhenEditingColourId, textColour);
    label->setColour (juce::Label::backgroundWhenEditingColourId, backgroundColour);
    label->setColour (juce::Label::outlineWhenEditingColourId, outlineColour.withAlpha ((juce::uint8)0));
    label->setColour (juce::TextEditor::textColourId, textColour);
    label->setColour (juce::TextEditor::backgroundColourId, backgroundColour);
    label->setColour (juce::TextEditor::highlightColourId, fillColour);
    label->setColour (juce::TextEditor::outlineColourId, outlineColour.withAlpha ((juce::uint8)0));
    // The callback is stored in the label itself, so it holds a weak pointer that turns null when
    // the label is deleted, and no ownership cycle arises.
    juce::Component::SafePointer<juce::Label> weak (label);
    label->onEditorShow = [weak]
    {
        auto* owner = weak.getComponent();
        auto* editor = owner != nullptr ? owner->getCurrentTextEditor() : nullptr;
        if (editor == nullptr)
            return;
        if (editor->getJustificationType() != juce::Justification::centred)
        {
            editor->setJustification (juce::Justification::centred);
            editor->resized();
            editor->repaint();
        }
        editor->setText (editor->getText(), false);
    };
    return label;
}

//==============================================================================
juce::Colour qsCustomLookAndFeel::getLabelTextColour (juce::Label& label) const
{
    return label.isColourSpecified (juce::Label::textColourId) ? label.findColour (juce::Label::textColourId)
                                                               : textColour;
}

// Slider value boxes take the scaled theme font whatever font was stored in them at creation, so
// they follow later changes of scale. Other labels keep their own font.
juce::Font qsCustomLookAndFeel::getLabelFont (juce::Label& label)
{
    if (dynamic_cast<SliderTextBoxLabel*> (&label) != nullptr)
        return getScaledFont();
    return label.getFont();
}

void qsCustomLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Disabled labels, or labels inside a disabled parent, keep their text at half its alpha; a
    // colour at 0.8 is drawn at 0.4.
    const float alphaFactor = isEnabledWithParent (label) ? 1.0f : 0.5f;
    const auto bounds = label.getLocalBounds();

    // Tests whether the property exists, not whether it is on. A label that carries it with the
    // value false still takes the inset layout below, so switching the mark on and off does not
    // move the text.
    if (!label.getProperties().contains ("randomizable"))
    {
        g.setColour (label.findColour (juce::Label::backgroundColourId));
        fillPanelCorners (g, bounds.toFloat(), allCorners, -1.0f);
        auto outline = label.findColour (juce::Label::outlineColourId);
        // A label whose text is transparent (a typing field another control paints over) draws none.
        if (!label.isBeingEdited() && !getLabelTextColour (label).isTransparent())
        {
            const auto font = getLabelFont (label);
            const auto colour = getLabelTextColour (label);
            g.setColour (colour.withAlpha (colour.getFloatAlpha() * alphaFactor));
            g.setFont (font);
            const auto area = label.getBorderSize().subtractedFrom (bounds);
            // The line limit is the number of whole font heights that fit: 40 pixels with a font
            // height of 15 allows 2 lines. At least one line is allowed, even when the area is
            // lower than the font.
            qs::gui::drawFittedTextMeasured (
                g, &label, label.getText(), area, label.getJustificationType(),
                juce::jmax (1, (int)((float)area.getHeight() / font.getHeight())),
                label.getMinimumHorizontalScale());
            outline = outline.withAlpha (outline.getFloatAlpha() * alphaFactor);
        }
        g.setColour (outline);
        drawPanelWithOutline (g, bounds.toFloat(), 1.0f, allCorners, -1.0f);
        return;
    }

    const float i = 4.0f * uiScale;
    // Starts one inset in from the left and top but reaches the right and bottom edges, leaving a
    // strip for the randomize mark. At scale 1 a 100 by 24 label gives an inner box at (4, 4)
    // sized 96 by 20.
    const juce::Rectangle<float> inner (i, i, juce::jmax ((float)label.getWidth() - i, 0.0f),
                                        juce::jmax ((float)label.getHeight() - i, 0.0f));
    g.setColour (label.findColour (juce::Label::backgroundColourId));
    fillPanelCorners (g, inner, allCorners, -1.0f);
    if (property (label, "randomizable") && showRandomizeMarks)
    {
        g.setColour (randomizableColour);
        drawRandomizeMark (g, bounds.toFloat(), i, markWidth(), -1.0f, {});
    }
    const auto outline = label.findColour (juce::Label::outlineColourId);
    if (!outline.isTransparent())
    {
        g.setColour (outline);
        // The outline scales with the UI but never drops below one pixel, so it stays visible at
        // small scales.
        drawPanelWithOutline (g, inner, juce::jmax (uiScale * outlineWidth, 1.0f), allCorners, -1.0f);
    }
    if (!label.isBeingEdited())
    {
        const auto colour = getLabelTextColour (label);
        const auto font = getScaledFont();
        g.setColour (colour.withAlpha (colour.getFloatAlpha() * alphaFactor));
        g.setFont (font);
        // Insets the text at the left and right only, so the line count can use the inner height
        // directly. The box of 96 by 20 above leaves 88 pixels for the text.
        const auto area = inner.reduced (i, 0.0f).toNearestInt();
        qs::gui::drawFittedTextMeasured (g, &label, label.getText(), area, label.getJustificationType(),
                                         juce::jmax (1, (int)(inner.getHeight() / font.getHeight())),
                                         label.getMinimumHorizontalScale());
    }
}
