/*
 * Lets a dial be turned, typed into, reset and randomised, and passes its other clicks to the
 * randomisation manager or to callbacks set by the owner. mouseDown sorts presses by button and
 * modifier; those it does not claim go on to juce::Slider. The marks live in the manager and
 * updateProperties copies them into component properties, so it has to run again after the manager
 * or the support flags change. The free functions in qs::gui hold the conversions for skewed
 * ranges, scale choices and units.
 */
#include "gui/foundation/qsRandomizableSlider.h"

#include "BinaryData.h"
#include "gui/foundation/SvgCursor.h"
#include "gui/foundation/TypedExpression.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/qsRandomizationManager.h"

#include <cmath>

namespace qs::gui
{
// The lambdas capture the range by value, so the mapping may outlive the caller, and they invert
// each other inside the range. For 0 to 10 with skew 0.5, value 2.5 gives 0.25 and then 0.25^0.5 =
// 0.5; back, 0.5^2 = 0.25 gives 2.5.
qs::RandomizationRule::ValueMapping makeSkewMapping (double minimum, double maximum, double skew)
{
    const bool active = skew > 0.0 && skew != 1.0;
    qs::RandomizationRule::ValueMapping mapping;
    mapping.toProportion = [=] (double value)
    {
        // An empty range would divide by zero below.
        if (maximum - minimum <= 0.0)
            return 0.0;
        const double t = juce::jlimit (0.0, 1.0, (value - minimum) / (maximum - minimum));
        return active ? std::pow (t, skew) : t;
    };
    mapping.fromProportion = [=] (double proportion)
    {
        double p = juce::jlimit (0.0, 1.0, proportion);
        if (active)
            p = std::pow (p, 1.0 / skew);
        return p * (maximum - minimum) + minimum;
    };
    return mapping;
}

float scaleFactorForChoice (int choice)
{
    static constexpr float factors[] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f};
    return choice >= 1 && choice <= 6 ? factors[choice - 1] : -1.0f;
}

int scalePercentForChoice (int choice)
{
    const float factor = scaleFactorForChoice (choice);
    return factor > 0.0f ? juce::roundToInt (factor * 100.0f) : 0;
}

juce::String trailingUnit (const juce::String& text)
{
    // Walks back from the end, so "1.5 kHz" stops at the space and yields "kHz", while "12" yields
    // an empty string.
    int start = text.length();
    while (start > 0)
    {
        const auto c = text[start - 1];
        if (!(juce::CharacterFunctions::isLetter (c) || c == '%' || c == (juce::juce_wchar)0x00B0))
            break;
        --start;
    }
    return text.substring (start);
}

void publishRandomizableFlag (juce::Component& component, const qsRandomizationManager* manager,
                              const juce::String& id)
{
    if (manager == nullptr || id.isEmpty())
        return;
    component.getProperties().set ("randomizable", manager->isRandomizable (id));
}

juce::MouseCursor makeDialCursor()
{
    return createSvgCursor (BinaryData::DialCursor_svg, BinaryData::DialCursor_svgSize, 42, 21, 21,
                            juce::Colour (0xFF000000), juce::Colour (0xFF000000));
}
} // namespace qs::gui

namespace
{
juce::String baseUnit (const juce::String& unit)
{
    // The length check keeps a lone "k" as it is; "kHz" becomes "Hz", which lets Hz and kHz match.
    if (unit.length() > 1 && (unit[0] == 'k' || unit[0] == 'K'))
        return unit.substring (1);
    return unit;
}

bool isPlainNumberText (const juce::String& text)
{
    // Empty text passes too, so the caller tests for that first.
    return text.containsOnly ("0123456789.,-+ ");
}
} // namespace

qsRandomizableSlider::qsRandomizableSlider()
{
    setMouseCursor (qs::gui::makeDialCursor());
}

qsRandomizableSlider::~qsRandomizableSlider() = default;

void qsRandomizableSlider::setParameterId (const juce::String& id)
{
    parameterId = id;
    updateProperties();
}

void qsRandomizableSlider::setHostContextMenuCallback (
    std::function<void (juce::String, juce::Point<int>)> callback)
{
    hostContextMenuCallback = std::move (callback);
}

void qsRandomizableSlider::updateProperties()
{
    auto& p = getProperties();
    p.set ("modulationSupported", modulationSupported);
    p.set ("randomizationSupported", randomizationSupported);
    // Without an id or manager the two marks keep the values published earlier.
    if (!hasIdAndManager())
        return;
    const auto parameterFlags = randomizationManager->getFlags (parameterId);
    p.set ("randomizable", parameterFlags.randomizable);
    p.set ("modRandomizable", parameterFlags.modRandomizable);
}

double qsRandomizableSlider::randomValueForRule (const qs::RandomizationRule& rule, juce::Random& random)
{
    const double lo = getMinimum(), hi = getMaximum();
    qs::RandomizationRule::ValueMapping mapping;
    // The rule draws along the slider's own travel, skew included; both directions clamp their
    // input, and the result is clamped again so that a rule reaching past the range still gives a
    // valid value.
    mapping.toProportion = [this, lo, hi] (double v)
    { return valueToProportionOfLength (juce::jlimit (lo, hi, v)); };
    mapping.fromProportion = [this] (double p)
    { return proportionOfLengthToValue (juce::jlimit (0.0, 1.0, p)); };
    return juce::jlimit (lo, hi, rule.draw (random, mapping));
}

void qsRandomizableSlider::repaintTextBoxOrAll()
{
    const auto box = getLookAndFeel().getSliderLayout (*this).textBoxBounds;
    if (box.getWidth() > 0 && box.getHeight() > 0)
        repaint (box);
    else
        repaint();
}

void qsRandomizableSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    repaintTextBoxOrAll();
}

void qsRandomizableSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    repaintTextBoxOrAll();
}

void qsRandomizableSlider::mouseDown (const juce::MouseEvent& e)
{
    const auto& mods = e.mods;
    if (mods.isAltDown() && mods.isLeftButtonDown())
    {
        if (hostContextMenuCallback && parameterId.isNotEmpty())
            hostContextMenuCallback (parameterId, e.getScreenPosition());
        return;
    }
    // Without modulation support this branch is passed over: ctrl+left goes to juce::Slider and
    // ctrl+right on to the randomisation branches.
    if (mods.isCtrlDown() && mods.isLeftButtonDown() && modulationSupported)
    {
        if (modulationEditorCallback && parameterId.isNotEmpty())
            modulationEditorCallback (parameterId, getName(), getScreenBounds());
        else if (modulationFallbackCallback)
            modulationFallbackCallback();
        return;
    }
    if (!mods.isRightButtonDown())
    {
        juce::Slider::mouseDown (e);
        return;
    }
    if (mods.isCtrlDown() && modulationSupported)
    {
        if (modulationToggleCallback && parameterId.isNotEmpty())
            modulationToggleCallback (parameterId);
        return;
    }
    if (!randomizationSupported)
        return;
    if (mods.isAltDown())
    {
        randomizeValue();
        return;
    }
    if (hasIdAndManager())
        toggleFlagAt (e);
}

void qsRandomizableSlider::randomizeValue()
{
    juce::Random random;
    random.setSeedRandomly();
    const double lo = getMinimum(), hi = getMaximum();
    const qs::RandomizationRule* rule =
        randomizationManager != nullptr ? randomizationManager->findRule (parameterId) : nullptr;
    // With no rule the draw is uniform in value, not in travel: 0.5 on 20 to 20000 gives 0.5 *
    // 19980 + 20 = 10010. The randomizable mark is not consulted here.
    const double value =
        rule != nullptr ? randomValueForRule (*rule, random) : random.nextDouble() * (hi - lo) + lo;
    setValue (value, juce::sendNotificationAsync);
}

void qsRandomizableSlider::toggleFlagAt (const juce::MouseEvent& e)
{
    // Call this only after hasIdAndManager, since the manager is used unchecked. With split rings
    // the right half stands for the modulation mark: on a slider 60 wide, x = 30 already counts as
    // right.
    auto* laf = dynamic_cast<qsCustomLookAndFeel*> (&getLookAndFeel());
    if (modulationSupported && laf != nullptr && laf->splitRings && e.position.x >= (float)getWidth() * 0.5f)
        randomizationManager->toggleModRandomizable (parameterId);
    else
        randomizationManager->toggleRandomizable (parameterId);
    updateProperties();
    repaint();
}

void qsRandomizableSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    if (e.mods.isShiftDown())
    {
        // Scales the distance from the press point to a tenth: pressed at x = 100 and dragged to
        // 150, the base class sees 105.
        const auto start = e.mouseDownPosition;
        const auto fine = start + (e.position - start) * 0.1f;
        juce::Slider::mouseDrag (e.withNewPosition (
            juce::Point<float> ((float)juce::roundToInt (fine.x), (float)juce::roundToInt (fine.y))));
        return;
    }
    juce::Slider::mouseDrag (e);
}

void qsRandomizableSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    setValue (defaultValue, juce::sendNotificationSync);
}

double qsRandomizableSlider::getValueFromText (const juce::String& typed)
{
    // Three attempts in order: the text less its suffix as an expression, an expression followed
    // by a unit, then juce::Slider's own parser on the untouched text.
    auto t = typed.trim();
    const auto suffix = getTextValueSuffix();
    if (suffix.isNotEmpty() && t.endsWith (suffix))
        t = t.dropLastCharacters (suffix.length()).trim();

    if (const auto value = qs::gui::evaluateTypedExpression (t))
        return *value;

    const auto unit = qs::gui::trailingUnit (t);
    if (unit.isNotEmpty())
    {
        // The unit is accepted only if the current value is shown as a plain number with the same
        // base unit. Typed "2*220 Hz" beside a shown "1.00 kHz" becomes "440.000000000 Hz", and
        // the base parser does any unit conversion.
        const auto shown = getTextFromValue (getValue()).trim();
        const auto shownUnit = qs::gui::trailingUnit (shown);
        const auto shownNumber = shown.dropLastCharacters (shownUnit.length()).trim();
        if (shownUnit.isNotEmpty() && shownNumber.isNotEmpty() && isPlainNumberText (shownNumber) &&
            baseUnit (unit).equalsIgnoreCase (baseUnit (shownUnit)))
        {
            const auto expression = t.dropLastCharacters (unit.length()).trim();
            if (const auto x = qs::gui::evaluateTypedExpression (expression))
                return juce::Slider::getValueFromText (juce::String (*x, 9) + " " + unit);
        }
    }
    return juce::Slider::getValueFromText (typed);
}
