/*
 * Edits one colour in three linked ways: dragging in the selector, typing hex digits and picking
 * from the screen. Each way stores its result in colour, brings the other views in line and then
 * calls onColourChanged. The selector is updated without notification, so a typed or picked colour
 * does not come back through changeListenerCallback(). The selector shows colours as opaque, while
 * colour itself can hold another alpha.
 */
#include "gui/header/ColourSelectorPanel.h"

#include "gui/foundation/Theme.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/header/ColourRow.h"

namespace qs::gui
{
CompactColourSelector::CompactColourSelector()
    : juce::ColourSelector (juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace, 4, 4)
{
    // The selector listens to itself because JUCE tells component listeners about a new size after
    // resized() has run, so the base class has placed its sliders by then.
    addComponentListener (this);
}

CompactColourSelector::~CompactColourSelector()
{
    removeComponentListener (this);
}

// Leaves out the slider names that the base class paints to the left of its sliders, where the
// widened sliders now lie.
void CompactColourSelector::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ColourSelector::backgroundColourId));
}

void CompactColourSelector::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (!wasResized)
        return;
    // The colour space and hue bar are children too and keep their places. At width 200 a slider
    // runs from x 4 for 192 pixels.
    for (auto* child : getChildren())
        if (dynamic_cast<juce::Slider*> (child) != nullptr)
            child->setBounds (4, child->getY(), getWidth() - 8, child->getHeight());
}

ColourSelectorPanel::ColourSelectorPanel (const juce::String& name, juce::Colour startColour,
                                          qsCustomLookAndFeel* l)
    : laf (l), colour (startColour)
{
    const auto font = laf != nullptr ? laf->getFontWithHeight (laf->baseFontHeight) : juce::Font (14.0f);
    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    hexLabel.setJustificationType (juce::Justification::centredRight);
    for (auto* label : {&nameLabel, &hexLabel})
    {
        label->setFont (font);
        if (laf != nullptr)
            label->setColour (juce::Label::textColourId, laf->textColour);
        addAndMakeVisible (*label);
    }
    hexEditor.setFont (font);
    hexEditor.setJustification (juce::Justification::centred);
    if (laf != nullptr)
    {
        hexEditor.setColour (juce::TextEditor::backgroundColourId, laf->trackColour);
        hexEditor.setColour (juce::TextEditor::textColourId, laf->buttonTextColour);
        hexEditor.setColour (juce::TextEditor::outlineColourId, laf->outlineColour);
        hexEditor.setColour (juce::TextEditor::focusedOutlineColourId, laf->fillColour);
        hexEditor.setColour (juce::TextEditor::highlightedTextColourId, laf->textColour);
    }
    hexEditor.addListener (this);
    // JUCE's text editor gives font and text colour to text as it is added, so the text goes in
    // after the styling.
    updateHexText();

    pickButton.onClick = [this]
    {
        if (!ColourRow::pickFromScreen)
            return;
        // The pick can finish after the panel has gone; the pointer is then null and the result is
        // dropped.
        juce::Component::SafePointer<ColourSelectorPanel> safe (this);
        ColourRow::pickFromScreen (
            [safe] (juce::Colour picked)
            {
                if (safe == nullptr)
                    return;
                safe->colour = picked;
                safe->selector->setCurrentColour (picked.withAlpha (1.0f), juce::dontSendNotification);
                safe->updateHexText();
                if (safe->onColourChanged)
                    safe->onColourChanged (picked);
            });
    };

    selector = std::make_unique<CompactColourSelector>();
    if (laf != nullptr)
    {
        selector->setColour (juce::ColourSelector::backgroundColourId, laf->backgroundColour);
        selector->setColour (juce::ColourSelector::labelTextColourId, laf->textColour);
    }
    selector->setCurrentColour (colour.withAlpha (1.0f), juce::dontSendNotification);
    selector->addChangeListener (this);
    for (auto* c : std::initializer_list<juce::Component*>{&pickButton, &hexEditor, selector.get()})
        addAndMakeVisible (*c);
}

ColourSelectorPanel::~ColourSelectorPanel()
{
    selector->removeChangeListener (this);
    hexEditor.removeListener (this);
}

void ColourSelectorPanel::updateHexText()
{
    hexEditor.setText (Theme::colourToText (colour), false);
}

// Six digits get full alpha in front and eight are taken with their own: "#3366ff" becomes
// "ff3366ff". Text of another length changes nothing and is overwritten by the current colour.
void ColourSelectorPanel::commitHexText()
{
    auto text = hexEditor.getText().trim();
    if (text.startsWithChar ('#'))
        text = text.substring (1);
    if (text.length() == 6)
        text = "ff" + text;
    if (text.length() == 8)
    {
        const auto parsed = Theme::colourFromText (text);
        // Return and the later loss of focus both end up here, so an unchanged colour must not be
        // reported again.
        if (parsed != colour)
        {
            colour = parsed;
            selector->setCurrentColour (parsed.withAlpha (1.0f), juce::dontSendNotification);
            if (onColourChanged)
                onColourChanged (colour);
        }
    }
    updateHexText();
}

void ColourSelectorPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != selector.get())
        return;
    // The selector has no alpha slider, so moving it makes a half-transparent colour opaque.
    colour = selector->getCurrentColour().withAlpha (1.0f);
    updateHexText();
    if (onColourChanged)
        onColourChanged (colour);
}

void ColourSelectorPanel::resized()
{
    const int w = juce::jmax (0, getWidth() - 10), h = juce::jmax (0, getHeight() - 10);
    int top = 0, remaining = h;
    // Hands out height from the top down until none is left, so a short panel loses its lower
    // parts first. At 200 by 300, 290 pixels are shared out: the button starts at 33, the selector
    // gets 202 pixels from 63 and the hex row starts at 269.
    const auto take = [&] (int wanted)
    {
        const int got = juce::jmin (wanted, juce::jmax (0, remaining));
        remaining -= got;
        return got;
    };
    const int labelHeight = take (24);
    nameLabel.setBounds (5, top, w, labelHeight);
    top += labelHeight;
    const int gap1 = take (4);
    const int buttonHeight = take (26);
    pickButton.setBounds (5, 5 + labelHeight + gap1, w, buttonHeight);
    top = 5 + labelHeight + gap1 + buttonHeight;
    const int gap2 = take (4);
    top += gap2;
    const int rowHeight = take (26);
    const int rowTop = getHeight() - 5 - rowHeight;
    const int hexLabelWidth = juce::jmin (w, 40);
    hexLabel.setBounds (5, rowTop, hexLabelWidth, rowHeight);
    const int gap3 = juce::jmin (5, w - hexLabelWidth);
    hexEditor.setBounds (5 + hexLabelWidth + gap3, rowTop, juce::jmax (0, w - hexLabelWidth - gap3),
                         rowHeight);
    selector->setBounds (5, top, w, juce::jmax (0, rowTop - 4 - top));
}
} // namespace qs::gui
