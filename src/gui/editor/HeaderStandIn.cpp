/*
 * Draws a bar with a title and the current preset's name on the left and places a randomisation
 * strip at its right end. Sizes are design pixels multiplied by the look and feel's uiScale, read
 * anew in each paint and layout, so a scale change needs both a repaint and a resized call.
 */
#include "gui/editor/HeaderStandIn.h"

#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

namespace qs::gui
{
HeaderStandIn::HeaderStandIn (qsCustomLookAndFeel& editorLookAndFeel) : laf (editorLookAndFeel)
{
    setOpaque (false);
    randomizationStrip.setCustomLookAndFeel (&laf);
    randomizationStrip.groupKeys = {"global"};
    randomizationStrip.barWidth = 81;
    addAndMakeVisible (randomizationStrip);
}

HeaderStandIn::~HeaderStandIn() = default;

void HeaderStandIn::setPresetName (const juce::String& name)
{
    // The placeholder is chosen before the comparison, so setting an empty name twice repaints
    // once at most.
    const auto text = name.isEmpty() ? juce::String ("load") : name;
    if (text == presetText)
        return;
    presetText = text;
    repaint();
}

void HeaderStandIn::paint (juce::Graphics& g)
{
    const auto s = laf.uiScale;
    const auto bar = getLocalBounds().reduced ((int)(10.0f * s), (int)(8.0f * s));
    g.setColour (laf.tabBackgroundColour);
    laf.drawPanelWithOutline (g, bar.toFloat(), laf.outlineWidth);

    // removeFromLeft cuts each area off the remaining text, so the order of the calls sets the
    // order on screen. At scale 1 the title starts at x = 22 (10 + 12) and the preset at 182.
    auto text = bar.reduced ((int)(12.0f * s), 0);
    g.setColour (laf.textColour);
    g.setFont (laf.getFontWithHeight (20.0f * s));
    g.drawText ("tormivex2", text.removeFromLeft ((int)(160.0f * s)), juce::Justification::centredLeft,
                false);
    g.setFont (laf.getScaledFont());
    const auto presetArea = text.removeFromLeft ((int)(420.0f * s));
    g.drawText ("preset: " + presetText, presetArea, juce::Justification::centredLeft, true);
}

void HeaderStandIn::resized()
{
    const auto s = laf.uiScale;
    const auto w = randomizationStrip.getPreferredWidth(), h = randomizationStrip.getPreferredHeight();
    randomizationStrip.setBounds (getWidth() - (int)(30.0f * s) - w, (getHeight() - h) / 2, w, h);
}
} // namespace qs::gui
