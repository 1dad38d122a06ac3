/*
 * Draws and edits a low and a high value on one dial, with an optional mid value, and ties them to
 * plugin parameters. Mouse, wheel, typed text and randomising all end in the same few setters,
 * which constrain the values, repaint and fire the change callbacks. In linked mode low and high
 * stay on either side of a fixed centre and mid is a spread around it, not a position. The
 * attachment carries slider changes to the parameters and parameter changes back, with a flag that
 * stops the echo.
 */
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/TextFitting.h"

#include "gui/foundation/ControlListViewport.h"
#include "gui/foundation/ControlProperties.h"
#include "gui/foundation/TypedExpression.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "modulation/qsRandomizationManager.h"

#include <cmath>

namespace qs::gui
{
namespace
{
bool differs (double a, double b)
{
    if (std::isnan (a) && std::isnan (b))
        return true;
    return a != b;
}

// Two NaNs count as equal here, although == says otherwise; without that, an unchanged NaN would
// cause a repaint on every modulation update.
bool sameNumber (float a, float b)
{
    return (std::isnan (a) && std::isnan (b)) || a == b;
}
} // namespace

TwoValueRotarySlider::TwoValueRotarySlider()
{
    for (auto* label : {&lowLabel, &midLabel, &highLabel})
    {
        // The labels are added hidden, so clicks on the strip reach the dial's own mouseDown,
        // which decides which label to open.
        addChildComponent (*label);
        // The last argument keeps the typed text when the focus is lost, so clicking elsewhere
        // commits the entry through editorHidden.
        label->setEditable (true, true, false);
        label->setJustificationType (juce::Justification::centred);
    }
    const std::pair<juce::Label*, ValuePart> parts[] = {
        {&lowLabel, ValuePart::low}, {&midLabel, ValuePart::mid}, {&highLabel, ValuePart::high}};
    for (const auto& [label, part] : parts)
    {
        // Plain copies, because C++17 lambdas cannot capture structured bindings.
        auto* l = label;
        const auto p = part;
        l->onEditorShow = [this, l, p]
        {
            if (auto* editor = l->getCurrentTextEditor())
            {
                editor->setJustification (
                    juce::Justification (l->getJustificationType().getOnlyHorizontalFlags() |
                                         juce::Justification::verticallyCentred));
                // Replaces the label's text with the bare number, without suffix. A linked mid is
                // edited as a spread: with centre 100 and midValue 20, currentValueOf gives 120
                // and the editor shows 20.
                editor->setText (
                    juce::String (currentValueOf (p) - (p == ValuePart::mid && linked ? centre : 0.0),
                                  decimals),
                    false);
                editor->selectAll();
            }
        };
        l->addListener (this);
    }
    setMouseCursor (makeDialCursor());
    applyLabelStyle();
}

TwoValueRotarySlider::~TwoValueRotarySlider() = default;

qsCustomLookAndFeel* TwoValueRotarySlider::customLookAndFeel() const
{
    return dynamic_cast<qsCustomLookAndFeel*> (&getLookAndFeel());
}

float TwoValueRotarySlider::scale() const
{
    // Without the custom look and feel the dial still lays itself out and takes the mouse, at
    // scale 1.
    auto* laf = customLookAndFeel();
    return laf != nullptr ? laf->uiScale : 1.0f;
}

//==============================================================================
double TwoValueRotarySlider::clampAndSnap (double x) const
{
    // Steps are counted from minimum, not from zero: with minimum 1 and interval 2, 4.2 becomes 5.
    // An interval of 0 means no snapping.
    x = juce::jlimit (minimum, maximum, x);
    if (interval > 0.0)
        x = minimum + std::round ((x - minimum) / interval) * interval;
    return x;
}

// Unlinked, mid is a position inside the range, and setMidValue does the snapping. Linked, it is a
// spread from 0 to maxSpread, snapped from zero and limited again because rounding can overshoot:
// maxSpread 5 with interval 2 turns 5 into 6, then back into 5.
double TwoValueRotarySlider::constrainMid (double x) const
{
    if (!linked)
        return juce::jlimit (minimum, maximum, x);
    x = juce::jlimit (0.0, maxSpread, x);
    if (interval > 0.0)
        x = juce::jlimit (0.0, maxSpread, std::round (x / interval) * interval);
    return x;
}

// Refits the stored values to the new limits without firing a callback and without snapping low
// and high. The new limits have to be stored first, since constrainMid reads them. newMinimum must
// not exceed newMaximum, as jlimit requires.
void TwoValueRotarySlider::setRange (double newMinimum, double newMaximum, double newInterval, double newSkew)
{
    minimum = newMinimum;
    maximum = newMaximum;
    interval = newInterval;
    skew = newSkew;
    lowValue = juce::jlimit (minimum, maximum, lowValue);
    highValue = juce::jlimit (minimum, maximum, highValue);
    midValue = constrainMid (midValue);
    if (linked)
    {
        highValue = juce::jmax (centre, highValue);
        lowValue = juce::jmin (centre, lowValue);
    }
    else if (lowValue > highValue)
        std::swap (lowValue, highValue);
    repaint();
}

// Common tail of the low and high setters. An unlinked mid is pushed back between the two values
// before onValuesChange runs, so onMidChange may fire first. With notify 0 neither callback runs
// and mid is left where it was, even if it now lies outside.
void TwoValueRotarySlider::finishLowHighChange (bool changed, int notify)
{
    if (hasMid && !linked && notify != 0)
        setMidValue (juce::jmax (lowValue, juce::jmin (highValue, midValue)), notify);
    repaint();
    if (changed && notify != 0 && onValuesChange)
        onValuesChange();
}

// A low value moved above high trades places with it, so low stays the smaller one: with 2 and 5,
// setting low to 7 gives 5 and 7. Linked, low stops at centre instead. Any notify other than 0
// acts the same.
void TwoValueRotarySlider::setLowValue (double x, int notify)
{
    const double c = clampAndSnap (x);
    // Judged on the requested value, before the centre limit or the swap alters what is stored.
    const bool changed = differs (c, lowValue);
    lowValue = c;
    if (linked)
    {
        highValue = juce::jmax (centre, highValue);
        lowValue = juce::jmin (centre, c);
    }
    else if (c > highValue)
    {
        lowValue = highValue;
        highValue = c;
    }
    finishLowHighChange (changed, notify);
}

// Mirror of setLowValue: with 2 and 5, setting high to 1 gives 1 and 2, and a linked high stops at
// centre.
void TwoValueRotarySlider::setHighValue (double x, int notify)
{
    const double c = clampAndSnap (x);
    const bool changed = differs (c, highValue);
    highValue = c;
    if (linked)
    {
        highValue = juce::jmax (centre, c);
        lowValue = juce::jmin (centre, lowValue);
    }
    else if (c < lowValue)
    {
        highValue = lowValue;
        lowValue = c;
    }
    finishLowHighChange (changed, notify);
}

// Takes both values in one go, so onValuesChange fires at most once and no half-updated pair gets
// swapped. Setting them one after the other could trade places midway, for instance when a pair 2
// and 5 moves to 7 and 9. Reversed arguments are put in order.
void TwoValueRotarySlider::setLowAndHighValues (double a, double b, int notify)
{
    const double lo = clampAndSnap (a), hi = clampAndSnap (b);
    const bool changed = differs (lo, lowValue) || differs (hi, highValue);
    lowValue = lo;
    highValue = hi;
    if (linked)
    {
        highValue = juce::jmax (centre, hi);
        lowValue = juce::jmin (centre, lo);
    }
    else if (hi < lo)
        std::swap (lowValue, highValue);
    finishLowHighChange (changed, notify);
}

// Limits mid to the range or the spread, but not to low and high; callers that need mid between
// the two limit it themselves before calling.
void TwoValueRotarySlider::setMidValue (double x, int notify)
{
    double c = constrainMid (x);
    // Unlinked steps count from minimum, as for low and high; a linked spread has already been
    // snapped by constrainMid.
    if (interval > 0.0 && !linked)
        c = minimum + std::round ((c - minimum) / interval) * interval;
    const bool changed = differs (c, midValue);
    midValue = c;
    repaint();
    if (changed && notify != 0 && onMidChange)
        onMidChange();
}

void TwoValueRotarySlider::enableMid()
{
    hasMid = true;
    resized();
    repaint();
}

// Switches mid from a position to a spread around newCentre. The linked flag and maxSpread must be
// set before constrainMid is called, because it picks its rule from them. A negative spread limit
// becomes 0, and no callback fires for the refitted values.
void TwoValueRotarySlider::setLinked (double newCentre, double newMaxSpread)
{
    centre = newCentre;
    linked = true;
    maxSpread = juce::jmax (newMaxSpread, 0.0);
    midValue = constrainMid (midValue);
    defaultMid = constrainMid (defaultMid);
    lowValue = juce::jmin (centre, lowValue);
    highValue = juce::jmax (centre, highValue);
    hasMid = true;
    resized();
    repaint();
}

// These ranges serve the modulation bands in paint, which arrive as 0 to 1 proportions of each
// parameter. The values and their limits still come from setRange.
void TwoValueRotarySlider::setRanges (juce::NormalisableRange<float> newLowRange,
                                      juce::NormalisableRange<float> newHighRange,
                                      juce::NormalisableRange<float> newMidRange)
{
    lowRange = newLowRange;
    highRange = newHighRange;
    midRange = newMidRange;
    useValueRanges = true;
    repaint();
}

void TwoValueRotarySlider::setValueFormatter (std::function<juce::String (double)> formatter)
{
    valueFormatter = std::move (formatter);
    repaint();
}

void TwoValueRotarySlider::setName (const juce::String& text)
{
    displayName = text;
    repaint();
}

void TwoValueRotarySlider::setParameterId (const juce::String& id)
{
    parameterId = id;
    updateRandomizableProperties();
}

// Copies the flags into component properties, where paint reads them. Without a manager or an id
// the earlier properties stay, so this has to run again after each change of the flags.
void TwoValueRotarySlider::updateRandomizableProperties()
{
    if (randomizationManager == nullptr || parameterId.isEmpty())
        return;
    const auto parameterFlags = randomizationManager->getFlags (parameterId);
    getProperties().set ("randomizable", parameterFlags.randomizable);
    getProperties().set ("modRandomizable", parameterFlags.modRandomizable);
    repaint();
}

// Takes proportions, not values. An unchanged state returns early, which spares a repaint when
// updates arrive continuously; the none part is ignored.
void TwoValueRotarySlider::setModulationDisplay (ValuePart part, bool has, float modulated, float reachLow,
                                                 float reachHigh)
{
    auto* display = part == ValuePart::low    ? &lowModulation
                    : part == ValuePart::high ? &highModulation
                    : part == ValuePart::mid  ? &midModulation
                                              : nullptr;
    if (display == nullptr)
        return;
    if (display->hasModulation == has && sameNumber (display->modulated, modulated) &&
        sameNumber (display->reachLow, reachLow) && sameNumber (display->reachHigh, reachHigh))
        return;
    *display = {has, modulated, reachLow, reachHigh};
    repaint();
}

const TwoValueRotarySlider::ModulationDisplay&
TwoValueRotarySlider::getModulationDisplay (ValuePart part) const
{
    return part == ValuePart::high ? highModulation : part == ValuePart::mid ? midModulation : lowModulation;
}

void TwoValueRotarySlider::setModulationGestures (qs::modulation::OpenModulatorCallback openModulator,
                                                  qs::modulation::QuickModulationCallback quick)
{
    modulationEditorCallback = std::move (openModulator);
    modulationToggleCallback = std::move (quick);
}

void TwoValueRotarySlider::setModulationRing (int value, const qs::modulation::RingValues& ring)
{
    using Target = qs::modulation::ModulationDisplayTarget;
    // An unknown target becomes none, which setModulationDisplay drops, so it cannot land on one
    // of the three values by accident.
    const auto part = value == Target::low      ? ValuePart::low
                      : value == Target::high   ? ValuePart::high
                      : value == Target::middle ? ValuePart::mid
                                                : ValuePart::none;
    setModulationDisplay (part, ring.hasModulation, ring.modulated, ring.reachLow, ring.reachHigh);
}

// Applies the inverse of the skew in valueToAngle, so even proportions are spread evenly along the
// arc. With a range of 0 to 100 and an active skew of 0.5, proportion 0.5 gives 0.5 squared, thus
// 25.
double TwoValueRotarySlider::proportionToValue (double p)
{
    p = juce::jlimit (0.0, 1.0, p);
    if (isSkewActive())
        p = std::pow (p, 1.0 / skew);
    return minimum + (maximum - minimum) * p;
}

double TwoValueRotarySlider::randomValueForRule (const qs::RandomizationRule& rule, juce::Random& random)
{
    return juce::jlimit (minimum, maximum, rule.draw (random, makeSkewMapping (minimum, maximum, skew)));
}

// Draws a target for each value, then moves towards it by amount: low 20 with target 40 and amount
// 0.25 ends at 25. Low is drawn below centre, high above it and mid as a spread, which fits linked
// mode. All targets are drawn before a value is changed.
void TwoValueRotarySlider::randomise (juce::Random& random, float amount, const qs::RuleFinder& ruleLookup)
{
    const auto drawIn = [&] (const juce::String& id, double a, double b)
    {
        // An empty lookup, an empty id or a missing rule leads to an even draw between the two
        // limits.
        const qs::RandomizationRule* rule = ruleLookup && id.isNotEmpty() ? ruleLookup (id) : nullptr;
        if (rule != nullptr)
            return juce::jlimit (a, b, rule->draw (random));
        return a + (b - a) * random.nextDouble();
    };
    const double newLow = drawIn (lowParameterId, minimum, centre);
    const double newHigh = drawIn (highParameterId, centre, maximum);
    const double newSpread = drawIn (midParameterId, 0.0, maxSpread);
    const double t = juce::jlimit (0.0, 1.0, (double)amount);
    setLowAndHighValues (lowValue + (newLow - lowValue) * t, highValue + (newHigh - highValue) * t, 3);
    setMidValue (midValue + (newSpread - midValue) * t, 3);
}

// Linked dials go through randomise at full amount. Otherwise two independent values are drawn
// over the whole range and sorted, so the draw made for the low id can end up as high. An unlinked
// mid is not drawn, just kept between the new values by the setter.
void TwoValueRotarySlider::randomiseNow()
{
    juce::Random random;
    random.setSeedRandomly();
    if (linked)
    {
        qs::RuleFinder lookup;
        if (randomizationManager != nullptr)
            lookup = [manager = randomizationManager] (const juce::String& id)
            { return manager->findRule (id); };
        randomise (random, 1.0f, lookup);
        return;
    }
    const auto drawFor = [&] (const juce::String& id)
    {
        const qs::RandomizationRule* rule =
            randomizationManager != nullptr ? randomizationManager->findRule (id) : nullptr;
        return rule != nullptr ? randomValueForRule (*rule, random) : proportionToValue (random.nextDouble());
    };
    const double a = drawFor (lowParameterId);
    const double b = drawFor (highParameterId);
    setLowAndHighValues (juce::jmin (a, b), juce::jmax (a, b), 3);
}

//==============================================================================
float TwoValueRotarySlider::valueToAngle (double v) const
{
    // An empty range would divide by zero below, so each value sits at the start of the arc.
    if (minimum >= maximum)
        return -arcHalf;
    // v is not limited here: a value outside the range gives an angle beyond the arc. Callers
    // therefore limit centre plus or minus the spread before they ask.
    double p = (v - minimum) / (maximum - minimum);
    if (isSkewActive())
        p = std::pow (p, skew);
    return (float)(p * arcSpan - arcHalf);
}

// Inverse of valueToAngle, with limits and snapping added. The last limit is needed because
// rounding can pass the end: for 0 to 10 with interval 4, the value 10 rounds to 12 and comes back
// to 10.
double TwoValueRotarySlider::angleToValue (float a) const
{
    double p = juce::jlimit (0.0, 1.0, ((double)a + arcHalf) / arcSpan);
    if (isSkewActive())
        p = std::pow (p, 1.0 / skew);
    double v = minimum + (maximum - minimum) * p;
    if (interval > 0.0)
        v = minimum + std::round ((v - minimum) / interval) * interval;
    return juce::jlimit (minimum, maximum, v);
}

// Middle of the area inside a scaled 10 pixel margin, raised to make room for the text strip. At
// scale 1, a 100 by 100 dial with an offset of 5 has its centre at 50, 45.
juce::Point<float> TwoValueRotarySlider::getDialCentre() const
{
    const float s = scale();
    auto* laf = customLookAndFeel();
    const float m = 10.0f * s;
    const float w = (float)getWidth(), h = (float)getHeight();
    const float offset = s * (laf != nullptr ? laf->rotaryNameOffset : 5.0f);
    return {m + juce::jmax (w - 2.0f * m, 0.0f) / 2.0f, m + juce::jmax (h - 2.0f * m, 0.0f) / 2.0f - offset};
}

namespace
{
struct Ring
{
    float R, T, r;
};

// R is the outer radius, T the band thickness and r the radius along the middle of the band. A 100
// by 100 dial at scale 1 gives 40, 8 and 36; on small dials T shrinks to half of R. Painting and
// hit testing share this, so the handles lie where they are drawn.
Ring ringOf (float w, float h, float s)
{
    const float m = 10.0f * s;
    const float R = juce::jmin (juce::jmax (w - 2.0f * m, 0.0f), juce::jmax (h - 2.0f * m, 0.0f)) / 2.0f;
    const float T = juce::jmin (R / 2.0f, 8.0f * s);
    return {R, T, R - T / 2.0f};
}
} // namespace

juce::Point<float> TwoValueRotarySlider::ringPoint (float a) const
{
    const auto c = getDialCentre();
    const auto ring = ringOf ((float)getWidth(), (float)getHeight(), scale());
    // Angle 0 points straight up and grows clockwise, since y runs downwards on screen.
    return {c.x + ring.r * std::sin (a), c.y - ring.r * std::cos (a)};
}

juce::Rectangle<int> TwoValueRotarySlider::getStripBounds() const
{
    const int h = getHeight();
    // Twenty scaled pixels at the bottom, but not more than the component is high.
    const int t = juce::jmin (h, customLookAndFeel() != nullptr ? (int)(20.0f * scale()) : 20);
    return {0, h - t, getWidth(), t};
}

// Compares the distances to the points of the values on the ring. Between low and high a tie goes
// to high.
TwoValueRotarySlider::ValuePart TwoValueRotarySlider::nearestValueAt (juce::Point<float> point) const
{
    const float dL = point.getDistanceFrom (ringPoint (valueToAngle (lowValue)));
    const float dH = point.getDistanceFrom (ringPoint (valueToAngle (highValue)));
    const auto result = dL < dH ? ValuePart::low : ValuePart::high;
    if (!hasMid)
        return result;
    const float d = juce::jmin (dL, dH);
    if (!linked)
    {
        const float dM = point.getDistanceFrom (ringPoint (valueToAngle (midValue)));
        // Mid wins a tie while low and high are apart. Once they coincide it must be strictly
        // nearer; otherwise, with all three on one spot, mid would take each grab and the pair
        // could not be pulled apart.
        if ((highValue > lowValue && dM <= d) || (highValue <= lowValue && dM < d))
            return ValuePart::mid;
        return result;
    }
    // A linked mid has two mirrored handles, one on each side of centre, and the nearer one
    // counts.
    const float dM = juce::jmin (
        point.getDistanceFrom (ringPoint (valueToAngle (juce::jmin (centre + midValue, maximum)))),
        point.getDistanceFrom (ringPoint (valueToAngle (juce::jmax (centre - midValue, minimum)))));
    return dM <= d ? ValuePart::mid : result;
}

// Splits the strip into three cells with mid, or two without. At width 90 with mid, x 45 falls in
// cell 1, mid, and x 70 in cell 2, high. Leftover pixels from the division belong to high. The
// bounds of lowLabel stand for the whole strip, because resized gives all labels the same ones.
TwoValueRotarySlider::ValuePart TwoValueRotarySlider::labelAt (juce::Point<int> point) const
{
    const auto strip = lowLabel.getBounds();
    if (!strip.contains (point))
        return ValuePart::none;
    const int sw = strip.getWidth() / (hasMid ? 3 : 2);
    const int k = sw > 0 ? (point.x - strip.getX()) / sw : 0;
    if (sw <= 0 || k <= 0)
        return ValuePart::low;
    if (hasMid && k == 1)
        return ValuePart::mid;
    return ValuePart::high;
}

// Returns a position on the scale, so a linked mid comes back as centre plus spread and can be
// passed straight to valueToAngle.
double TwoValueRotarySlider::currentValueOf (ValuePart part) const
{
    switch (part)
    {
    case ValuePart::high:
        return highValue;
    case ValuePart::mid:
        return linked ? midValue + centre : midValue;
    case ValuePart::none:
    case ValuePart::low:
    default:
        return lowValue;
    }
}

// Counterpart of currentValueOf: n is a position on the scale, and a linked mid has centre taken
// off again. An unlinked mid is held between low and high.
void TwoValueRotarySlider::applyValue (ValuePart part, double n)
{
    switch (part)
    {
    case ValuePart::low:
        setLowValue (n, 3);
        break;
    case ValuePart::high:
        setHighValue (n, 3);
        break;
    case ValuePart::mid:
        setMidValue (linked ? n - centre : juce::jlimit (lowValue, highValue, n), 3);
        break;
    case ValuePart::none:
        break;
    }
}

const juce::String& TwoValueRotarySlider::idOf (ValuePart part) const
{
    return part == ValuePart::high  ? highParameterId
           : part == ValuePart::mid ? midParameterId
                                    : lowParameterId;
}

juce::String TwoValueRotarySlider::nameOf (ValuePart part) const
{
    // Without a given name the dial's own is extended: a displayName of "Pan" becomes "Pan High".
    const auto& given = part == ValuePart::high ? highName : part == ValuePart::mid ? midName : lowName;
    if (given.isNotEmpty())
        return given;
    return displayName + (part == ValuePart::high ? " High" : part == ValuePart::mid ? " Mid" : " Low");
}

juce::String TwoValueRotarySlider::formatValue (double value, bool isMid) const
{
    if (isMid && midValueFormatter)
        return midValueFormatter (value) + suffix;
    if (valueFormatter)
        return valueFormatter (value) + suffix;
    const double scaleUp = std::pow (10.0, decimals);
    // Anything that would round to zero is set to plain zero, so -0.004 with two decimals reads
    // "0.00" and not "-0.00".
    if (std::round (value * scaleUp) == 0.0)
        value = 0.0;
    return juce::String (value, decimals) + suffix;
}

juce::String TwoValueRotarySlider::getStripText() const
{
    // While a label is open the strip text is empty, so paint does not draw underneath the editor.
    if (lowLabel.isVisible() || midLabel.isVisible() || highLabel.isVisible())
        return {};
    // The name shows at rest; during a drag the value stays visible even when the pointer has left
    // the dial.
    if (!isMouseOver (true) && draggedValue == ValuePart::none)
        return displayName;
    const auto part = getShownPart();
    if (part == ValuePart::high)
        return formatValue (highValue, false);
    if (part == ValuePart::mid && hasMid)
        return formatValue (midValue, true);
    return formatValue (lowValue, false);
}

//==============================================================================
juce::Label& TwoValueRotarySlider::getEditLabel (ValuePart part)
{
    return part == ValuePart::high ? highLabel : part == ValuePart::mid ? midLabel : lowLabel;
}

void TwoValueRotarySlider::startEditing (juce::Label& label, double value)
{
    // Refreshed on each edit, because the labels store copies of the colours and the constructor
    // may run before the custom look and feel is in reach.
    applyLabelStyle();
    label.setText (juce::String (value, decimals), juce::dontSendNotification);
    // Must come before showEditor: a hidden component cannot take the keyboard focus.
    label.setVisible (true);
    label.showEditor();
    repaint();
}

void TwoValueRotarySlider::editorHidden (juce::Label* label, juce::TextEditor& editor)
{
    const auto part = label == &highLabel  ? ValuePart::high
                      : label == &midLabel ? ValuePart::mid
                                           : ValuePart::low;
    // Reads the text from the closing editor itself, and commitLabel hides the label again
    // afterwards.
    commitLabel (part, editor.getText());
}

// Tries the text as an expression first. If that fails, getDoubleValue takes the leading number,
// and text without one counts as 0. The setters then apply the limits as for any other input.
void TwoValueRotarySlider::commitLabel (ValuePart part, const juce::String& text)
{
    auto& label = getEditLabel (part);
    double value = 0.0;
    if (const auto expression = evaluateTypedExpression (text))
        value = *expression;
    else
        value = text.getDoubleValue();
    switch (part)
    {
    case ValuePart::low:
        setLowValue (value, 3);
        break;
    case ValuePart::high:
        setHighValue (value, 3);
        break;
    case ValuePart::mid:
        // The editor showed a linked mid as a spread, so the typed number is used as it is;
        // applyValue, which gets a position, has to subtract centre.
        setMidValue (linked ? value : juce::jlimit (lowValue, highValue, value), 3);
        break;
    case ValuePart::none:
        break;
    }
    label.setVisible (false);
    repaint();
}

void TwoValueRotarySlider::applyLabelStyle()
{
    auto* laf = customLookAndFeel();
    if (laf == nullptr)
        return;
    // Outside editing, text, background and outline are fully transparent, since paint draws the
    // strip text itself. The visible colours apply to the open editor.
    const auto clearOutline = laf->outlineColour.withAlpha ((juce::uint8)0);
    for (auto* label : {&lowLabel, &midLabel, &highLabel})
    {
        label->setFont (laf->getScaledFont());
        label->setColour (juce::Label::textColourId, laf->textColour.withAlpha ((juce::uint8)0));
        label->setColour (juce::Label::backgroundColourId, laf->backgroundColour.withAlpha ((juce::uint8)0));
        label->setColour (juce::Label::outlineColourId, clearOutline);
        label->setColour (juce::Label::textWhenEditingColourId, laf->textColour);
        label->setColour (juce::Label::backgroundWhenEditingColourId, laf->backgroundColour);
        label->setColour (juce::Label::outlineWhenEditingColourId, clearOutline);
        label->setColour (juce::TextEditor::textColourId, laf->textColour);
        label->setColour (juce::TextEditor::backgroundColourId, laf->backgroundColour);
        label->setColour (juce::TextEditor::highlightColourId, laf->fillColour);
        label->setColour (juce::TextEditor::outlineColourId, clearOutline);
    }
}

void TwoValueRotarySlider::resized()
{
    const auto strip = getStripBounds();
    // All three labels cover the whole strip and differ in justification alone, which the editor
    // takes over when it opens. labelAt relies on these shared bounds.
    for (auto* label : {&lowLabel, &midLabel, &highLabel})
        label->setBounds (strip);
    lowLabel.setJustificationType (juce::Justification::centredLeft);
    midLabel.setJustificationType (juce::Justification::centred);
    highLabel.setJustificationType (juce::Justification::centredRight);
}

//==============================================================================
void TwoValueRotarySlider::mouseMove (const juce::MouseEvent& e)
{
    // Over the strip the pointer picks a value by cell, elsewhere by the nearest handle on the
    // ring. Without the custom look and feel the ring rule applies everywhere.
    if (customLookAndFeel() != nullptr && e.y >= getHeight() - (int)(20.0f * scale()))
    {
        const auto part = labelAt (e.getPosition());
        if (part != ValuePart::none)
            hoveredValue = part;
    }
    else
        hoveredValue = nearestValueAt (e.position);
    repaint();
}

void TwoValueRotarySlider::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void TwoValueRotarySlider::mouseExit (const juce::MouseEvent&)
{
    // The strip has to go back from the value to the name.
    repaint();
}

// Modifier and right-button gestures are handled first, and each returns before draggedValue is
// set, so the movement that follows is not taken as a drag. They do so even when the callback or
// the id is missing.
void TwoValueRotarySlider::mouseDown (const juce::MouseEvent& e)
{
    const auto& mods = e.mods;
    if (mods.isAltDown() && mods.isLeftButtonDown())
    {
        const auto& id = idOf (nearestValueAt (e.position));
        if (hostContextMenuCallback && id.isNotEmpty())
            hostContextMenuCallback (id, e.getScreenPosition());
        return;
    }
    if (mods.isCtrlDown() && mods.isLeftButtonDown())
    {
        const auto part = nearestValueAt (e.position);
        const auto& id = idOf (part);
        if (modulationEditorCallback && id.isNotEmpty())
            modulationEditorCallback (id, nameOf (part), getScreenBounds());
        return;
    }
    if (mods.isRightButtonDown())
    {
        if (mods.isCtrlDown())
        {
            const auto& id = idOf (nearestValueAt (e.position));
            if (modulationToggleCallback && id.isNotEmpty())
                modulationToggleCallback (id);
            return;
        }
        if (mods.isAltDown())
        {
            randomiseNow();
            return;
        }
        if (randomizationManager != nullptr && parameterId.isNotEmpty())
        {
            auto* laf = customLookAndFeel();
            // With split rings the right half of the dial toggles the modulation flag and the left
            // half the value's own: at width 80, x 40 and above belongs to modulation.
            if (modulationSupported && laf != nullptr && laf->splitRings &&
                e.position.x >= (float)getWidth() / 2.0f)
                randomizationManager->toggleModRandomizable (parameterId);
            else
                randomizationManager->toggleRandomizable (parameterId);
            // Paint reads the copied properties, not the manager, so the copy has to be renewed
            // after a toggle.
            updateRandomizableProperties();
        }
        return;
    }
    const auto label = labelAt (e.getPosition());
    if (label != ValuePart::none)
    {
        // Passes midValue itself, a spread when linked, to match what commitLabel expects back.
        startEditing (getEditLabel (label), label == ValuePart::high  ? highValue
                                            : label == ValuePart::mid ? midValue
                                                                      : lowValue);
        return;
    }
    draggedValue = nearestValueAt (e.position);
    hoveredValue = draggedValue; // no move reaches the dial during the drag
    lastDragPosition = e.position;
    if (draggedValue == ValuePart::mid && linked)
    {
        // Horizontal movement away from centre should widen the spread on both sides, so the
        // grabbed handle decides the sign: -1 on the lower side, 1 on the upper. At spread 0 the
        // two handles coincide, and the pointer's side of the centre point decides instead.
        const float dLo =
            e.position.getDistanceFrom (ringPoint (valueToAngle (juce::jmax (centre - midValue, minimum))));
        const float dHi =
            e.position.getDistanceFrom (ringPoint (valueToAngle (juce::jmin (centre + midValue, maximum))));
        if (juce::approximatelyEqual (dLo, dHi))
            linkedDragDirection = ringPoint (valueToAngle (centre)).x > e.position.x ? -1.0f : 1.0f;
        else
            linkedDragDirection = dLo < dHi ? -1.0f : 1.0f;
    }
    repaint();
}

void TwoValueRotarySlider::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedValue == ValuePart::none)
        return;
    // Movement is measured from the previous event, not from the press, so a change of modifier or
    // of the dragged value takes effect without a jump.
    const auto d = e.position - lastDragPosition;
    float delta = 0.0f;
    // The stronger axis alone counts. Sideways movement is halved, and up is positive although y
    // grows downwards.
    if (std::abs (d.x) > std::abs (d.y))
    {
        delta = d.x * 0.5f;
        if (draggedValue == ValuePart::mid && linked)
            delta *= linkedDragDirection;
    }
    else
        delta = -d.y;
    const double v = currentValueOf (draggedValue);
    // Angle per pixel: 10 pixels up turn the handle by 0.234 radians, a tenth of that with Shift.
    // Ctrl cuts either rate to a twentieth.
    float rate = e.mods.isShiftDown() ? 0.00234f : 0.0234f;
    if (e.mods.isCtrlDown())
        rate *= 0.05f;
    double n = angleToValue (valueToAngle (v) + rate * delta);
    // A slow drag on a stepped range would be rounded back to the old value at each event and get
    // stuck. A movement of more than one pixel therefore goes at least one step: with interval 1,
    // value 5 and delta 2, n becomes 6.
    if (interval > 0.0 && interval / 2.0 > std::abs (n - v) && std::abs (delta) > 1.0f)
        n = juce::jlimit (minimum, maximum, delta > 0.0f ? v + interval : v - interval);
    // Taken before the change, to recognise a swap afterwards. Dragging low from 2 past a high of
    // 5 to 7 leaves 5 and 7; low now equals the old high, so the drag carries on with high.
    const auto otherBefore = draggedValue == ValuePart::low ? highValue : lowValue;
    applyValue (draggedValue, n);
    // Dragged past the other value, the two swap: the drag goes on with the value it moves.
    if (!linked && draggedValue == ValuePart::low && lowValue < highValue &&
        juce::approximatelyEqual (lowValue, otherBefore) &&
        !juce::approximatelyEqual (highValue, otherBefore))
        draggedValue = ValuePart::high;
    else if (!linked && draggedValue == ValuePart::high && lowValue < highValue &&
             juce::approximatelyEqual (highValue, otherBefore) &&
             !juce::approximatelyEqual (lowValue, otherBefore))
        draggedValue = ValuePart::low;
    hoveredValue = draggedValue;
    lastDragPosition = e.position;
}

void TwoValueRotarySlider::mouseUp (const juce::MouseEvent&)
{
    draggedValue = ValuePart::none;
    repaint();
}

void TwoValueRotarySlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    // The pair goes first, because setting it may push an unlinked mid back between the two; the
    // mid default is then set after that and stays.
    setLowAndHighValues (defaultLow, defaultHigh, 3);
    if (hasMid)
        setMidValue (defaultMid, 3);
}

void TwoValueRotarySlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Inside a list that takes the wheel, the base class passes the event on to the parent and the
    // values stay put.
    if (wheelScrollsEnclosingList (*this))
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    const auto part = nearestValueAt (e.position);
    const double v = currentValueOf (part);
    // Sideways scrolling is the fallback when there is no vertical movement.
    const float delta = wheel.deltaY != 0.0f ? wheel.deltaY : -wheel.deltaX;
    // A full delta of 1 covers 5 percent of the arc, so 0.5 covers 2.5 percent. Shift and Ctrl
    // reduce this and can be combined.
    float step = delta * arcSpan * 0.05f;
    if (e.mods.isShiftDown())
        step *= 0.1f;
    if (e.mods.isCtrlDown())
        step *= 0.05f;
    double n = angleToValue (valueToAngle (v) + step);
    // As in the drag, a turn too small for the interval still moves one whole step, here for any
    // delta other than 0.
    if (interval > 0.0 && interval / 2.0 > std::abs (n - v) && delta != 0.0f)
        n = juce::jlimit (minimum, maximum, delta > 0.0f ? v + interval : v - interval);
    applyValue (part, n);
}

//==============================================================================
void TwoValueRotarySlider::paint (juce::Graphics& g)
{
    auto* laf = customLookAndFeel();
    if (laf == nullptr)
        return;
    const float s = laf->uiScale;
    const auto c = getDialCentre();
    const auto ring = ringOf ((float)getWidth(), (float)getHeight(), s);
    const float r = ring.r, T = ring.T;

    g.setColour (laf->trackColour);
    laf->drawArcBand (g, c, r, 0.9f * T, -arcHalf, arcHalf);

    const bool enabled = isEnabled();
    // A disabled dial keeps its track but loses the fill and the mid mark; rings, modulation and
    // text are still drawn.
    if (enabled)
    {
        g.setColour (laf->fillColour);
        if (!linked)
            laf->drawArcBand (g, c, r, T, valueToAngle (lowValue), valueToAngle (highValue));
        else
        {
            // Linked, the fill leaves the spread around centre open: centre 0, mid 10, low -40 and
            // high 30 give bands from -40 to -10 and from 10 to 30. A side whose value lies within
            // the spread gets no band.
            if (lowValue < centre - midValue)
                laf->drawArcBand (g, c, r, T, valueToAngle (lowValue),
                                  valueToAngle (juce::jmax (centre - midValue, minimum)));
            if (highValue > centre + midValue)
                laf->drawArcBand (g, c, r, T, valueToAngle (juce::jmin (centre + midValue, maximum)),
                                  valueToAngle (highValue));
        }
        // Mid appears as a track-coloured cut across the band. Linked dials need it just at spread
        // 0, where the two bands meet and centre would not show.
        if (hasMid && (!linked || midValue <= 0.0))
        {
            const float a = valueToAngle (linked ? centre : midValue);
            const juce::Point<float> direction (std::sin (a), -std::cos (a));
            g.setColour (laf->trackColour);
            g.drawLine (juce::Line<float> (c + direction * (r - T / 2.0f), c + direction * (r + T / 2.0f)),
                        3.5f * s);
        }
    }

    laf->drawRandomizableRings (g, c, r + T, juce::jmax (s * laf->markThickness, 1.0f), -arcHalf, arcHalf,
                                readSwitch (*this, "randomizable"), readSwitch (*this, "modRandomizable"),
                                modulationSupported);

    // Turns a modulation proportion into an angle. With ranges set, it goes through the
    // parameter's own range first, because in linked mode proportion 1 of low lies at centre and
    // not at the end of the arc. A linked mid is offset by centre: maxSpread 50, centre 0 and u
    // 0.4 give the value 20.
    const auto angleOf = [this] (ValuePart part, float u)
    {
        const bool linkedMid = part == ValuePart::mid && linked;
        if (useValueRanges)
        {
            const auto& range = part == ValuePart::high  ? highRange
                                : part == ValuePart::mid ? midRange
                                                         : lowRange;
            return valueToAngle ((double)range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, u)) +
                                 (linkedMid ? centre : 0.0));
        }
        if (linkedMid)
            return valueToAngle ((double)u * maxSpread + centre);
        return u * arcSpan - arcHalf;
    };
    const auto arc = [&] (float a1, float a2, juce::Colour colour)
    {
        // Both ends are held on the arc and spans up to 0.01 radians are skipped. The ends are
        // then sorted, since modulation can pull either way.
        const float x1 = juce::jlimit (-arcHalf, arcHalf, a1), x2 = juce::jlimit (-arcHalf, arcHalf, a2);
        if (std::abs (x2 - x1) <= 0.01f)
            return;
        g.setColour (colour);
        laf->drawArcBand (g, c, r, 0.35f * T, juce::jmin (x1, x2), juce::jmax (x1, x2));
    };
    // The reach uses 35 percent of the modulation colour's opacity: alpha 255 becomes 89.
    const auto reachColour = laf->modulationColour.withAlpha (
        (juce::uint8)juce::jmin (255, juce::roundToInt ((float)laf->modulationColour.getAlpha() * 0.35f)));
    for (const auto part : {ValuePart::low, ValuePart::high, ValuePart::mid})
    {
        const auto& display = getModulationDisplay (part);
        if (!display.hasModulation || (part == ValuePart::mid && !hasMid))
            continue;
        const float own = valueToAngle (currentValueOf (part));
        const float lo = angleOf (part, display.reachLow), hi = angleOf (part, display.reachHigh);
        const float moved = angleOf (part, display.modulated);
        // The pale reach goes first, so the stronger band from the own value to the modulated one
        // lies on top.
        arc (lo, hi, reachColour);
        arc (own, moved, laf->modulationColour);
        if (part == ValuePart::mid && linked)
        {
            // Reflects an angle about centre: with centre at 0.5, an end at 0.8 is repeated at
            // 0.2. This shows the other side of a linked spread.
            const float mirror = 2.0f * valueToAngle (centre);
            arc (mirror - lo, mirror - hi, reachColour);
            arc (mirror - own, mirror - moved, laf->modulationColour);
        }
    }

    const auto text = getStripText();
    if (text.isEmpty())
        return;
    const bool showingName = !isMouseOver (true) && draggedValue == ValuePart::none;
    const bool modulated = lowModulation.hasModulation || highModulation.hasModulation ||
                           (hasMid && midModulation.hasModulation);
    // The modulation colour marks the resting name alone; a value shown on hover or drag keeps the
    // normal text colour.
    g.setColour (showingName && modulated ? laf->modulationColour : laf->textColour);
    g.setFont (laf->getScaledFont());
    qs::gui::drawTextMeasured (g, this, text, getStripBounds(), juce::Justification::centred, true);
}

//==============================================================================
TwoValueRotarySliderAttachment::TwoValueRotarySliderAttachment (juce::AudioProcessorValueTreeState& state,
                                                                const juce::String& lowParameter,
                                                                const juce::String& highParameter,
                                                                const juce::String& midParameter,
                                                                TwoValueRotarySlider& sliderToUse,
                                                                bool linked)
    : tree (state), slider (sliderToUse), lowId (lowParameter), highId (highParameter), midId (midParameter)
{
    low = tree.getParameter (lowId);
    high = tree.getParameter (highId);
    if (low == nullptr || high == nullptr)
    {
        // With either parameter missing, both are cleared and nothing is hooked up. The destructor
        // and handleAsyncUpdate test low to recognise this state.
        low = high = nullptr;
        return;
    }
    const auto& lowRange = low->getNormalisableRange();
    const auto& highRange = high->getNormalisableRange();
    // Linked parameters each cover one half: low from -50 to 0 and high from 0 to 50 make a dial
    // from -50 to 50 with centre 0. Otherwise low's range serves for both values. The range is set
    // before setLinked, which snaps the spread with its interval.
    if (linked)
        slider.setRange (lowRange.start, highRange.end, lowRange.interval, 1.0);
    else
        slider.setRange (lowRange.start, lowRange.end, lowRange.interval, lowRange.skew);
    slider.lowParameterId = lowId;
    slider.highParameterId = highId;

    if (midId.isNotEmpty())
        mid = tree.getParameter (midId);
    if (mid != nullptr)
    {
        slider.midParameterId = midId;
        const auto& midRange = mid->getNormalisableRange();
        if (linked)
        {
            slider.setLinked (lowRange.end, midRange.end);
            slider.setRanges (lowRange, highRange, midRange);
        }
        else
            slider.enableMid();
        slider.onMidChange = [this]
        {
            if (!updating)
                writeParameter (*mid, slider.midValue);
        };
        mid->addListener (this);
    }
    // Writes both parameters on any change, since a swap can alter low and high together.
    slider.onValuesChange = [this]
    {
        if (updating)
            return;
        writeParameter (*low, slider.lowValue);
        writeParameter (*high, slider.highValue);
    };
    trigger = std::make_unique<qs::core::MessageThreadTrigger> ([this] { handleAsyncUpdate(); });
    // Brings the slider to the parameters' present values before low and high start to report
    // changes.
    handleAsyncUpdate();
    low->addListener (this);
    high->addListener (this);
}

TwoValueRotarySliderAttachment::~TwoValueRotarySliderAttachment()
{
    // Listeners go first, so no further change can reach the trigger; the trigger follows, as its
    // callback uses this object. The slider's callbacks also capture this and are cleared last, so
    // the slider must still exist here.
    for (auto* parameter : {low, high, mid})
        if (parameter != nullptr)
            parameter->removeListener (this);
    trigger.reset();
    if (low != nullptr)
    {
        slider.onValuesChange = nullptr;
        slider.onMidChange = nullptr;
    }
}

double TwoValueRotarySliderAttachment::readParameter (juce::RangedAudioParameter& parameter)
{
    // Parameters store proportions from 0 to 1; the range turns them into real values and snaps
    // them to its steps.
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue())));
}

void TwoValueRotarySliderAttachment::writeParameter (juce::RangedAudioParameter& parameter, double value)
{
    const auto& range = parameter.getNormalisableRange();
    // Snaps in real units before converting back, so the host gets a proportion that matches a
    // legal step.
    parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float)value)));
}

// Plugin hosts may change parameters from other threads, so nothing here touches the slider. The
// passed value is ignored, because handleAsyncUpdate reads the current ones when it runs.
void TwoValueRotarySliderAttachment::parameterValueChanged (int parameterIndex, float)
{
    for (auto* parameter : {low, high, mid})
        if (parameter != nullptr && parameter->getParameterIndex() == parameterIndex)
        {
            // Mid's listener is added before the trigger is created in the constructor, hence the
            // null test.
            if (trigger != nullptr)
                trigger->trigger();
            return;
        }
}

void TwoValueRotarySliderAttachment::handleAsyncUpdate()
{
    if (low == nullptr)
        return;
    // The slider callbacks still fire during the update but return at once while this flag is set,
    // so values just read are not written back. The flag is restored on leaving.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    // Low and high come before mid, whose own value then replaces whatever the first call clamped
    // it to.
    slider.setLowAndHighValues (readParameter (*low), readParameter (*high), 3);
    if (mid != nullptr)
        slider.setMidValue (readParameter (*mid), 3);
}
} // namespace qs::gui
