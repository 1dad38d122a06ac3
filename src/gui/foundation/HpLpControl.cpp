/*
 * Builds a filter section from a multi-value dial and two sliders, places them with one static
 * layout function and binds them to parameters found by a common id prefix. The mid section is off
 * at first; once enabled, it adds the gain control to the layout and the mid parameters to the
 * next attach. A reset writes the parameters' defaults into the controls, using the tree and
 * prefix remembered by attach.
 */
#include "gui/foundation/HpLpControl.h"

#include "gui/foundation/BarSlider.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsRandomizableSlider.h"

#include <cmath>

namespace qs
{
namespace
{
// Style 1 gives a bar that is handed the look and feel; any other value gives a rotary knob.
std::unique_ptr<juce::Slider> makeControl (qsCustomLookAndFeel* laf, int style)
{
    if (style == 1)
        return std::make_unique<qs::gui::VerticalBar> (laf);
    auto knob = std::make_unique<qsRandomizableSlider>();
    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    return knob;
}

float defaultOf (juce::RangedAudioParameter& parameter)
{
    // The default comes normalised to 0..1, while the controls work in real units: on a linear
    // range of 0 to 10, 0.5 becomes 5.
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}
} // namespace

HpLpControl::HpLpControl (qsCustomLookAndFeel* customLookAndFeel, int controlStyle)
    : laf (customLookAndFeel), style (controlStyle), qSlider (makeControl (customLookAndFeel, controlStyle)),
      gainSlider (makeControl (customLookAndFeel, controlStyle))
{
    filterDial.setName ("HP/LP");
    filterDial.suffix = " Hz";
    filterDial.decimals = 0;
    filterDial.setValueFormatter (formatFrequency);
    filterDial.setTooltip ("High-pass and low-pass filter frequencies");
    addAndMakeVisible (filterDial);

    gainSlider->setName ("Mid");
    gainSlider->setTooltip ("Mid gain: boost or cut at the mid frequency");
    // Added hidden, unlike the other two; enableMidSection shows it.
    addChildComponent (*gainSlider);
    qSlider->setName ("Q");
    qSlider->setTooltip ("Filter resonance/Q factor");
    addAndMakeVisible (*qSlider);
}

HpLpControl::~HpLpControl()
{
    // The attachments refer to the dial and sliders, so they go while those still exist.
    releaseAttachments();
}

juce::String HpLpControl::formatFrequency (double value)
{
    // 1250 gives "1.25 k" and 440.4 gives "440".
    if (value >= 1000.0)
        return juce::String (value / 1000.0, 2) + " k";
    return juce::String ((int)std::nearbyint (value));
}

HpLpControl::Bounds HpLpControl::layout (const qsCustomLookAndFeel* l, bool withPeakSection, int style)
{
    // Without a look and feel the scale is 1 and a cell is 100 by 90 with 60 pixel knobs. Knob
    // style then puts Q at x 98 and the gain at x 140, y 30; bar style puts two bars, 29 wide and
    // 87 high, at x 90 and 119. Each measure is truncated to whole pixels on its own before they
    // are added.
    const float s = l != nullptr ? l->uiScale : 1.0f;
    const int k = (int)(s * (l != nullptr ? l->knobSize : 60.0f));
    const int W = (int)(s * (l != nullptr ? l->knobCellWidth : 100.0f));
    const int H = (int)(s * (l != nullptr ? l->knobCellHeight : 90.0f));
    const int e = (int)(2.0f * s), f = (int)(18.0f * s), y0 = (int)(30.0f * s);
    const int bw = (int)(29.0f * s), bx = (int)(10.0f * s);
    const int bh = H + ((int)(14.0f * s) + (int)(-20.0f * s)) / 2;
    Bounds b;
    b.dial = {0, 0, W, H};
    if (style == 1)
    {
        b.q = {W - bx, 0, bw, bh};
        // Without the peak section the gain rectangle stays empty.
        if (withPeakSection)
            b.gain = {W + bw - bx, 0, bw, bh};
    }
    else
    {
        b.q = {W - e, 0, k, k};
        if (withPeakSection)
            b.gain = {k + W - e - f, y0, k, k};
    }
    return b;
}

juce::Rectangle<int> HpLpControl::layoutBounds (const qsCustomLookAndFeel* l, bool withPeakSection, int style)
{
    const auto b = layout (l, withPeakSection, style);
    auto area = b.dial.getUnion (b.q);
    return withPeakSection ? area.getUnion (b.gain) : area;
}

void HpLpControl::enableMidSection()
{
    // Call this before attach, which reads the flag to decide whether the mid parameters are
    // bound. The size may not change here, so the layout is run by hand.
    midSection = true;
    gainSlider->setVisible (true);
    resized();
}

void HpLpControl::releaseAttachments()
{
    dialAttachment.reset();
    qAttachment.reset();
    gainAttachment.reset();
}

void HpLpControl::attach (juce::AudioProcessorValueTreeState& tree, const juce::String& idPrefix)
{
    // The old bindings go first, so that no control is tied to two parameters at once. The tree is
    // kept as a plain pointer and must outlive this component's use of it.
    releaseAttachments();
    state = &tree;
    prefix = idPrefix;
    dialAttachment = std::make_unique<qs::gui::TwoValueRotarySliderAttachment> (
        tree, prefix + "HPFFreq", prefix + "LPFFreq", midSection ? prefix + "MidFreq" : juce::String(),
        filterDial, false);
    qAttachment = std::make_unique<SliderAttachment> (tree, prefix + "FilterQ", *qSlider);
    if (midSection)
    {
        gainAttachment = std::make_unique<SliderAttachment> (tree, prefix + "MidGain", *gainSlider);
        if (auto* midFrequency = tree.getParameter (prefix + "MidFreq"))
            filterDial.defaultMid = defaultOf (*midFrequency);
    }
}

void HpLpControl::resetToDefaults()
{
    // Before the first attach there is nothing to read defaults from. After it, a parameter the
    // tree lacks is skipped and its control keeps its value.
    if (state == nullptr)
        return;
    if (auto* p = state->getParameter (prefix + "HPFFreq"))
        filterDial.setLowValue (defaultOf (*p), 3);
    if (auto* p = state->getParameter (prefix + "LPFFreq"))
        filterDial.setHighValue (defaultOf (*p), 3);
    // The synchronous notice lets the slider's attachment pass the new value on before this call
    // returns.
    if (auto* p = state->getParameter (prefix + "FilterQ"))
        qSlider->setValue (defaultOf (*p), juce::sendNotificationSync);
    if (!midSection)
        return;
    if (auto* p = state->getParameter (prefix + "MidFreq"))
        filterDial.setMidValue (defaultOf (*p), 3);
    if (auto* p = state->getParameter (prefix + "MidGain"))
        gainSlider->setValue (defaultOf (*p), juce::sendNotificationSync);
}

void HpLpControl::resized()
{
    const auto b = layout (laf, midSection, style);
    filterDial.setBounds (b.dial);
    qSlider->setBounds (b.q);
    gainSlider->setBounds (b.gain);
}
} // namespace qs
