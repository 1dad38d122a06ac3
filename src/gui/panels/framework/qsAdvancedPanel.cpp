#include "gui/panels/framework/qsAdvancedPanel.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/qsRandomizationController.h"

namespace qs
{
namespace
{
// The parameter's default in its own units, snapped to a legal value.
float defaultValueOf (juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (parameter.getDefaultValue()));
}
} // namespace

qsAdvancedPanel::qsAdvancedPanel (qsCustomLookAndFeel* lf, const juce::String& panelTitle)
    : lookAndFeel (lf), title (panelTitle)
{
}

qsAdvancedPanel::~qsAdvancedPanel()
{
    releaseAttachments();
}

void qsAdvancedPanel::releaseAttachments()
{
    for (auto& row : sliderRows)
        row.attachment.reset();
    for (auto& row : buttonRows)
        row.attachment.reset();
}

void qsAdvancedPanel::addSlider (qsRandomizableSlider& slider, const juce::String& suffix,
                                 const juce::String& name)
{
    addAndMakeVisible (slider);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setName (name);
    sliderRows.push_back ({&slider, suffix, nullptr});
}

void qsAdvancedPanel::addButton (qsRandomizableButton& button, const juce::String& suffix)
{
    addAndMakeVisible (button);
    buttonRows.push_back ({&button, suffix, nullptr});
}

juce::StringArray qsAdvancedPanel::attachToState (juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& idPrefix)
{
    tree = &state;
    prefix = idPrefix;
    juce::StringArray missing;
    for (auto& row : sliderRows)
    {
        row.attachment.reset();
        const auto id = prefix + row.suffix;
        if (state.getParameter (id) == nullptr)
            missing.add (id);
        else
            row.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                state, id, *row.slider);
    }
    for (auto& row : buttonRows)
    {
        row.attachment.reset();
        const auto id = prefix + row.suffix;
        if (state.getParameter (id) == nullptr)
            missing.add (id);
        else
            row.attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
                state, id, *row.button);
    }
    return missing;
}

void qsAdvancedPanel::attachRandomisation (qsRandomizationManager* manager,
                                           qsRandomizationController* controller,
                                           const juce::StringArray& groups)
{
    if (manager == nullptr || controller == nullptr)
        return;
    for (auto& row : sliderRows)
    {
        auto& slider = *row.slider;
        slider.randomizationManager = manager;
        slider.updateProperties();
        slider.setParameterId (prefix + row.suffix);
        slider.groups = groups;
        slider.updateProperties();
        controller->registerSlider (&slider);
        if (tree != nullptr)
            if (auto* parameter = tree->getParameter (prefix + row.suffix))
                slider.defaultValue = defaultValueOf (*parameter);
    }
    for (auto& row : buttonRows)
    {
        auto& button = *row.button;
        button.randomizationManager = manager;
        button.setParameterId (prefix + row.suffix);
        button.groups = groups;
        button.updateRandomizableProperty();
        controller->registerButton (&button);
        if (tree != nullptr)
            if (auto* parameter = tree->getParameter (prefix + row.suffix))
                button.defaultValue = defaultValueOf (*parameter) >= 0.5f;
    }
}

void qsAdvancedPanel::applyTextBoxStyle()
{
    const int width = 80, height = 20;
    for (auto& row : sliderRows)
    {
        auto& slider = *row.slider;
        if (slider.getTextBoxPosition() != juce::Slider::TextBoxBelow || slider.isTextBoxEditable() != true ||
            slider.getTextBoxWidth() != width || slider.getTextBoxHeight() != height)
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, width, height);
    }
}

void qsAdvancedPanel::resetToDefaults()
{
    if (tree == nullptr)
        return;
    for (auto& row : sliderRows)
        if (auto* parameter = tree->getParameter (prefix + row.suffix))
            row.slider->setValue (defaultValueOf (*parameter), juce::sendNotificationSync);
    for (auto& row : buttonRows)
        if (auto* parameter = tree->getParameter (prefix + row.suffix))
            row.button->setToggleState (parameter->getDefaultValue() > 0.5f, juce::sendNotificationSync);
}

void qsAdvancedPanel::setHostContextMenuCallback (
    std::function<void (juce::String, juce::Point<int>)> callback)
{
    for (auto& row : sliderRows)
        row.slider->setHostContextMenuCallback (callback);
    for (auto& row : buttonRows)
        row.button->hostContextMenuCallback = callback;
}

void qsAdvancedPanel::setConnectionLineStart (int value)
{
    lineStart = value;
    repaint();
}

void qsAdvancedPanel::setConnectionLineEnd (int value)
{
    lineEnd = value;
    repaint();
}

void qsAdvancedPanel::setConnectionHighlighted (bool shouldBeDimmed)
{
    dimmed = shouldBeDimmed;
    repaint();
}

float qsAdvancedPanel::getOuterRadius() const
{
    if (lookAndFeel == nullptr)
        return 0.0f;
    const float r = lookAndFeel->cornerRadius, s = lookAndFeel->uiScale;
    if (r <= 0.0f)
        return 0.0f;
    const int n = lookAndFeel->cornerNesting;
    const float radius = (n == 2 ? r + 8.0f : n == 4 ? r + 4.0f : r) * s;
    return juce::jmax (0.0f, juce::jmin (radius, (float)getWidth() / 2.0f, (float)getHeight() / 2.0f));
}

juce::Rectangle<int> qsAdvancedPanel::getTitleArea() const
{
    const float s = lookAndFeel != nullptr ? lookAndFeel->uiScale : 1.0f;
    const int inset = (int)(5.0f * s);
    return {inset, 0, juce::jmax (0, getWidth() - 2 * inset),
            juce::jmax (0, juce::jmin (getHeight(), (int)(30.0f * s)))};
}

juce::Path qsAdvancedPanel::makeShape (float inset) const
{
    juce::Path shape;
    const auto radius = getOuterRadius();
    const auto area = getLocalBounds().toFloat().reduced (inset);
    if (radius <= 0.0f)
        shape.addRectangle (area);
    else
        shape.addRoundedRectangle (area, juce::jmax (0.0f, radius - inset));
    return shape;
}

void qsAdvancedPanel::paint (juce::Graphics& g)
{
    if (lookAndFeel == nullptr)
        return;
    const auto shape = makeShape();
    g.setColour (lookAndFeel->groupBkgColour.withAlpha (1.0f));
    g.fillPath (shape);
    g.setColour (lookAndFeel->outlineColour);
    g.strokePath (makeShape (0.5f), juce::PathStrokeType (1.0f)); // on the pixel row, not across two

    g.setColour (lookAndFeel->groupTitleBarTextColour);
    g.setFont (lookAndFeel->getScaledFont());
    g.drawText (title, getTitleArea(), juce::Justification::centredRight, true);
}

void qsAdvancedPanel::paintOverChildren (juce::Graphics& g)
{
    if (!dimmed || lookAndFeel == nullptr)
        return;
    const auto alpha =
        (juce::uint8)juce::roundToInt (juce::jlimit (0.0f, 1.0f, lookAndFeel->disabledOverlayAlpha) * 255.0f);
    g.setColour (lookAndFeel->groupBkgColour.withAlpha (alpha));
    g.fillPath (makeShape());
}
} // namespace qs
