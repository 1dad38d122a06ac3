/*
 * Draws a titled, rounded panel and passes work on its knobs and switches to one shared control
 * binding. Rows are added first with an identifier suffix; attachToState then supplies the tree
 * and prefix that complete the identifiers, and randomisation, text box style, reset and host menu
 * go through the same rows. The look and feel gives colours, corner radius and scale, read again
 * at each paint. One outline serves both the background and the veil drawn over the children, so
 * the two match at the corners.
 */
#include "gui/panels/framework/qsAdvancedPanel.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/qsRandomizationController.h"

namespace qs
{
qsAdvancedPanel::qsAdvancedPanel (qsCustomLookAndFeel* lf, const juce::String& panelTitle)
    : lookAndFeel (lf), title (panelTitle)
{
}

qsAdvancedPanel::~qsAdvancedPanel()
{
    // Derived panels release in their own destructors, while their controls still exist.
    jassert (!binding.hasAttachments());
}

void qsAdvancedPanel::setTitle (const juce::String& newTitle)
{
    if (title == newTitle)
        return;
    title = newTitle;
    repaint (getTitleArea());
}

void qsAdvancedPanel::addSlider (qsRandomizableSlider& slider, const juce::String& suffix,
                                 const juce::String& name)
{
    binding.addRow (qs::gui::ControlRow::rotary (slider, suffix, name, {}, qs::gui::TextBox{80, 20}), this);
}

void qsAdvancedPanel::addButton (qsRandomizableButton& button, const juce::String& suffix)
{
    binding.addRow (qs::gui::ControlRow::toggle (button, suffix, button.getButtonText(), {}), this);
}

juce::StringArray qsAdvancedPanel::attachToState (juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& idPrefix)
{
    return binding.bind (state, idPrefix);
}

void qsAdvancedPanel::attachRandomisation (qsRandomizationManager* manager,
                                           qsRandomizationController* controller,
                                           const juce::StringArray& groups)
{
    if (manager != nullptr && controller != nullptr)
        binding.attachRandomisation (*manager, *controller, groups, groups);
}

void qsAdvancedPanel::applyTextBoxStyle()
{
    binding.applyTextBoxStyle (lookAndFeel != nullptr ? lookAndFeel->uiScale : 1.0f);
}

void qsAdvancedPanel::resetToDefaults()
{
    binding.resetToDefaults();
}

// Reaches just the rows added so far, so it belongs after the addSlider and addButton calls. Each
// control gets its own copy of the callback.
void qsAdvancedPanel::setHostContextMenuCallback (
    std::function<void (juce::String, juce::Point<int>)> callback)
{
    for (const auto& row : binding.getRows())
    {
        if (auto* slider = dynamic_cast<qsRandomizableSlider*> (row.control))
            slider->setHostContextMenuCallback (callback);
        else if (auto* button = dynamic_cast<qsRandomizableButton*> (row.control))
            button->setHostContextMenuCallback (callback);
    }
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

// A radius of 0 stays square whatever the nesting. Otherwise nesting 2 adds 8 and nesting 4 adds 4
// before scaling: radius 6, nesting 2 and scale 1.5 give (6 + 8) * 1.5 = 21, which a panel 30 high
// limits to 15, half its height.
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

// The inset is cut to whole pixels: at scale 1.5 it is 7, so a panel 200 wide has a title area 186
// wide and at most 45 high. Neither dimension goes below zero on a tiny panel.
juce::Rectangle<int> qsAdvancedPanel::getTitleArea() const
{
    const float s = lookAndFeel != nullptr ? lookAndFeel->uiScale : 1.0f;
    const int inset = (int)(5.0f * s);
    return {inset, 0, juce::jmax (0, getWidth() - 2 * inset),
            juce::jmax (0, juce::jmin (getHeight(), (int)(30.0f * s)))};
}

// The radius shrinks with the inset, so the inner outline stays concentric with the outer one.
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
    // Limited to 0..1 before the cast, since a larger value would wrap in eight bits; 0.4 gives
    // 102.
    const auto alpha =
        (juce::uint8)juce::roundToInt (juce::jlimit (0.0f, 1.0f, lookAndFeel->disabledOverlayAlpha) * 255.0f);
    g.setColour (lookAndFeel->groupBkgColour.withAlpha (alpha));
    g.fillPath (makeShape());
}
} // namespace qs
