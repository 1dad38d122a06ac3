// The value box of a knob, opened for typing: the text centred and all of it selected.
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsRandomizableSlider.h"

namespace
{
// Depth-first search: a child that is itself an editor is returned before its own children are
// looked at. Null means that no editor exists at any depth below the parent.
juce::TextEditor* findEditor (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            return editor;
        if (auto* inner = findEditor (*child))
            return inner;
    }
    return nullptr;
}

TEST (SliderTextBox, OpensCentredWithItsWholeTextSelected)
{
    qsCustomLookAndFeel laf;
    qsRandomizableSlider slider;
    slider.setLookAndFeel (&laf);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    slider.setRange (0.0, 100.0, 0.1);
    slider.setValue (42.5, juce::dontSendNotification);
    slider.setBounds (0, 0, 80, 100);
    // The label inside the slider creates its editor when the box opens, so the search has to come
    // after this call.
    slider.showTextBox();
    auto* editor = findEditor (slider);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, editor->getText().length()));
    // Without this line an empty editor would pass the check above, because the ranges 0..0 and
    // 0..0 are equal.
    EXPECT_GT (editor->getText().length(), 0);
    slider.hideTextBox (true);
    slider.setLookAndFeel (nullptr);
}
} // namespace
