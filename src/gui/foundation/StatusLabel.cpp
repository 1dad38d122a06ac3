#include "gui/foundation/StatusLabel.h"

namespace qs::gui
{
void StatusLabel::paint (juce::Graphics& g)
{
    const auto text = getText();
    const auto tick = juce::String::fromUTF8 ("\xe2\x9c\x93");
    if (!text.startsWith (tick))
    {
        juce::Label::paint (g);
        return;
    }
    const auto shown = getFont();
    const auto rest = text.substring (tick.length()).trimStart();
    const float h = shown.getHeight(), w = 0.7f * h, gap = shown.getStringWidthFloat (" ");
    const float restWidth = shown.getStringWidthFloat (rest);
    const auto area = getLocalBounds().toFloat();
    const auto row = getJustificationType().appliedToRectangle (
        juce::Rectangle<float> (w + gap + restWidth + 1.0f, juce::jmin (h, area.getHeight())), area);
    const float x = juce::jmax (area.getX(), row.getX());
    const float cy = row.getCentreY();
    juce::Path mark;
    mark.startNewSubPath (x, cy);
    mark.lineTo (x + 0.35f * w, cy + 0.3f * h);
    mark.lineTo (x + w, cy - 0.35f * h);
    g.setColour (findColour (juce::Label::textColourId));
    g.strokePath (mark, juce::PathStrokeType (juce::jmax (1.0f, 0.12f * h)));
    g.setFont (shown);
    g.drawText (
        rest,
        juce::Rectangle<float> (x + w + gap, row.getY(), area.getRight() - (x + w + gap), row.getHeight()),
        juce::Justification::centredLeft, false);
}
} // namespace qs::gui
