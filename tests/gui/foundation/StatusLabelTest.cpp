/*
 * Renders labels into images and measures the inked pixels, because where the mark lands shows
 * only in the painted result. setUp gives the labels the same box, font and colour, so two
 * renderings can differ only by text or by label type. The first test compares a marked text with
 * the same word without its mark, by ink bounds and ink count. The second expects StatusLabel and
 * juce::Label to paint identical pixels.
 */
#include <gtest/gtest.h>

#include "gui/foundation/StatusLabel.h"
#include "support/ImageTools.h"

namespace
{
// fromUTF8 is needed because the plain char constructor of juce::String expects ASCII.
const juce::String markedOk = juce::String::fromUTF8 ("\xe2\x9c\x93 ok");

// A template, so that StatusLabel and juce::Label go through identical settings.
template <typename LabelType>
void setUp (LabelType& label, const juce::String& text, juce::Justification justification)
{
    label.setBounds (0, 0, 120, 40);
    // With no border the text can touch the edges of the 120 px box, which the limits 116 and 2
    // further down rely on.
    label.setBorderSize ({});
    label.setFont (juce::Font (14.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (justification);
    label.setText (text, juce::dontSendNotification);
}

// The box around every pixel with ink.
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    // Remains empty for an image without ink. Ink at (3, 4) and (7, 5) alone gives x 3, y 4, width
    // 5, height 2.
    juce::Rectangle<int> box;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({x, y, 1, 1});
    return box;
}
} // namespace

TEST (StatusLabel, DrawsTheCheckMarkBesideTheTextWhereTheJustificationPutsIt)
{
    struct Case
    {
        juce::Justification justification;
        bool right, bottom;
    };
    const Case cases[] = {{juce::Justification::centredRight, true, false},
                          {juce::Justification::bottomRight, true, true},
                          {juce::Justification::centredLeft, false, false}};
    for (const auto& c : cases)
    {
        // The cases share the same checks, so the flags in the trace tell which justification
        // failed.
        SCOPED_TRACE (c.justification.getFlags());
        qs::gui::StatusLabel marked, plain;
        setUp (marked, markedOk, c.justification);
        setUp (plain, "ok", c.justification);
        const auto withMark = qs::test::renderComponent (marked);
        const auto text = qs::test::renderComponent (plain);
        const auto ink = inkBounds (withMark), textInk = inkBounds (text);

        // The mark is ink of its own before the text: at the right it reaches further left than
        // the text alone, at the left it pushes the text right.
        ASSERT_FALSE (ink.isEmpty());
        // The margin of ten pixels keeps small differences at blended glyph edges from passing as
        // a mark.
        EXPECT_GT (qs::test::countInkedPixels (withMark), qs::test::countInkedPixels (text) + 10);
        if (c.right)
            EXPECT_LT (ink.getX(), textInk.getX() - 8);
        else
            EXPECT_GT (ink.getRight(), textInk.getRight() + 8);

        // Mark and text stay together at the justified side and row.
        if (c.right)
            EXPECT_GE (ink.getRight(), 116);
        else
            EXPECT_LE (ink.getX(), 2);
        // The box is 40 px high with its middle at 20: a centred row may lie from 16 to 24, a
        // bottom row must lie below 26.
        if (c.bottom)
            EXPECT_GT (ink.getCentreY(), 26);
        else
            EXPECT_NEAR (ink.getCentreY(), 20, 4);
        EXPECT_NEAR (ink.getCentreY(), textInk.getCentreY(), 4);
    }
}

TEST (StatusLabel, TextWithoutTheMarkPaintsAsAPlainLabel)
{
    // An ordinary text, an empty one, and one that holds the mark after other characters. The last
    // shows that a mark which does not start the text is painted as a normal character.
    for (const auto& text : {juce::String ("error"), juce::String(), juce::String ("ok ") + markedOk})
    {
        qs::gui::StatusLabel status;
        juce::Label plain;
        setUp (status, text, juce::Justification::centredRight);
        setUp (plain, text, juce::Justification::centredRight);
        EXPECT_EQ (qs::test::countDifferingPixels (qs::test::renderComponent (status),
                                                   qs::test::renderComponent (plain)),
                   0)
            << text;
    }
}
