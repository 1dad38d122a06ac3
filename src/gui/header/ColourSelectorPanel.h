/*
 * Declares a colour editing panel, the selector it embeds and a separate slider row with a label.
 * Both the panel and the row hold the current value themselves and report user changes through an
 * optional std::function, which runs after the new value is stored. Refilling them from code, by
 * updateHexText() or setValue(), stays silent.
 */
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

class qsCustomLookAndFeel;

namespace qs::gui
{
// The framework's colour selector without its labels: sliders span the full width.
class CompactColourSelector : public juce::ColourSelector, private juce::ComponentListener
{
public:
    CompactColourSelector();
    ~CompactColourSelector() override;
    void paint (juce::Graphics&) override;

private:
    // Widens the sliders after a change of size; a mere move is ignored.
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
};

// The colour call-out's content: name, screen pick, a selector and a hex field.
class ColourSelectorPanel : public juce::Component,
                            private juce::ChangeListener,
                            private juce::TextEditor::Listener
{
public:
    ColourSelectorPanel (const juce::String& name, juce::Colour startColour,
                         qsCustomLookAndFeel* lookAndFeel);
    ~ColourSelectorPanel() override;

    // Rewrites the field from colour, which also discards unfinished typing.
    void updateHexText();
    void commitHexText();
    juce::Colour getColour() const noexcept { return colour; }
    void resized() override;

    // Gets the colour with its alpha; may be left empty.
    std::function<void (juce::Colour)> onColourChanged;

    juce::Label nameLabel, hexLabel{{}, "Hex:"};
    juce::TextButton pickButton{"Pick Color from Screen"};
    juce::TextEditor hexEditor;
    std::unique_ptr<CompactColourSelector> selector;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { commitHexText(); }
    void textEditorFocusLost (juce::TextEditor&) override { commitHexText(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { updateHexText(); }

    // Not owned and may be null, in which case the widgets keep their default colours.
    qsCustomLookAndFeel* laf;
    // The value the panel stands for; the selector holds just an opaque copy.
    juce::Colour colour;
};

// A labelled slider of the theme editor.
class SliderRow : public juce::Component
{
public:
    SliderRow (const juce::String& rowName, float startValue, float minimum, float maximum,
               juce::Colour labelColour, double step)
        : name (rowName), value (startValue)
    {
        label.setText (name, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setColour (juce::Label::textColourId, labelColour);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        // The range must come before the value, since the slider clamps what it is given to the
        // range it has at that moment.
        slider.setRange (minimum, maximum, step);
        slider.setValue (startValue, juce::dontSendNotification);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);
        showValue();
        slider.onValueChange = [this]
        {
            // Stored first, so that a callback reading value sees the new one.
            value = (float)slider.getValue();
            showValue();
            if (onValueChanged)
                onValueChanged (value);
        };
        addAndMakeVisible (label);
        addAndMakeVisible (slider);
    }

    void resized() override
    {
        // At width 400 and scale 1 the label takes 140 pixels and the slider 256 from x 142. A
        // narrow row gives the label all it has and the slider shrinks to nothing.
        const int labelWidth = juce::jmin (getWidth(), (int)(140 * scale));
        label.setBounds (0, 0, labelWidth, getHeight());
        slider.setBounds (labelWidth + 2, 2, juce::jmax (0, getWidth() - labelWidth - 4),
                          juce::jmax (0, getHeight() - 4));
    }

    // A linear slider at rest shows its name in its value box: the value goes there.
    void showValue()
    {
        slider.setName (slider.getTextFromValue (slider.getValue()));
        slider.repaint();
    }
    // Shows a value without calling onValueChanged.
    void setValue (float newValue)
    {
        slider.setValue (newValue, juce::dontSendNotification);
        // Read back because the slider clamps and snaps: with a range of 0 to 9 in steps of 1, 3.4
        // becomes 3.
        value = (float)slider.getValue();
        showValue();
    }

    std::function<void (float)> onValueChanged;
    const juce::String name;
    float value;
    float scale = 1.0f; // the UI scale of the label width
    juce::Label label;
    juce::Slider slider;
};
} // namespace qs::gui
