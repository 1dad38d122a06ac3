/*
 * Draws text through JUCE and, when an observer is installed, first reports how the text measures
 * against its area. The three draw functions pass through report, which builds a DrawnText whose
 * fits gives the verdict. The observer is one shared slot that ScopedDrawnTextObserver swaps and
 * restores.
 */
#include "gui/foundation/TextFitting.h"

namespace qs::gui
{
namespace
{
DrawnTextObserver& observer()
{
    static DrawnTextObserver current;
    return current;
}

void report (const juce::Graphics& g, const juce::Component* component, const juce::String& text,
             juce::Rectangle<int> area, int maxLines, float squeeze = 1.0f)
{
    // With no observer installed nothing is measured, so normal drawing pays just for this test.
    if (auto& current = observer())
        if (text.isNotEmpty())
        {
            auto drawn = measureDrawnText (g.getCurrentFont(), component, text, area, maxLines);
            drawn.squeeze = squeeze;
            current (drawn);
        }
}
} // namespace

bool DrawnText::fits() const
{
    // Half a pixel absorbs rounding in the measured widths.
    constexpr float slack = 0.5f;
    const auto available = (float)area.getWidth() + slack;
    // A single line may shrink: 120 pixels at squeeze 0.8 need 96.
    if (maxLines <= 1)
        return width * juce::jlimit (0.0f, 1.0f, squeeze) <= available;
    // An estimate that ignores space lost at line breaks: 250 pixels pass in three lines of 100.
    return longestWordWidth <= available && width <= available * (float)maxLines;
}

ScopedDrawnTextObserver::ScopedDrawnTextObserver (DrawnTextObserver newObserver)
    : previous (std::exchange (observer(), std::move (newObserver)))
{
}

ScopedDrawnTextObserver::~ScopedDrawnTextObserver()
{
    // Nested scopes must end in reverse order, or an outdated observer comes back.
    observer() = std::move (previous);
}

DrawnText measureDrawnText (const juce::Font& font, const juce::Component* component,
                            const juce::String& text, juce::Rectangle<int> area, int maxLines)
{
    DrawnText drawn;
    drawn.component = component;
    drawn.text = text;
    drawn.area = area;
    drawn.lineHeight = font.getHeight();
    for (const auto& line : juce::StringArray::fromLines (text))
        drawn.width = juce::jmax (drawn.width, font.getStringWidthFloat (line));
    for (const auto& word : juce::StringArray::fromTokens (text, " \n", ""))
        drawn.longestWordWidth = juce::jmax (drawn.longestWordWidth, font.getStringWidthFloat (word));
    // A height of 50 with 20 pixel lines holds 2; an area lower than one line still counts as 1.
    const auto linesThatFit = drawn.lineHeight > 0.0f ? (int)((float)area.getHeight() / drawn.lineHeight) : 1;
    drawn.maxLines = juce::jlimit (1, juce::jmax (1, maxLines), linesThatFit);
    return drawn;
}

void drawFittedTextMeasured (juce::Graphics& g, const juce::Component* component, const juce::String& text,
                             juce::Rectangle<int> area, juce::Justification justification, int maxLines,
                             float minimumHorizontalScale)
{
    report (g, component, text, area, maxLines);
    g.drawFittedText (text, area, justification, maxLines, minimumHorizontalScale);
}

void drawTextMeasured (juce::Graphics& g, const juce::Component* component, const juce::String& text,
                       juce::Rectangle<int> area, juce::Justification justification, bool useEllipses)
{
    report (g, component, text, area, 1);
    g.drawText (text, area, justification, useEllipses);
}

void drawSqueezedTextMeasured (juce::Graphics& g, const juce::Component* component, const juce::String& text,
                               juce::Rectangle<int> area, juce::Justification justification,
                               float minimumHorizontalScale)
{
    // The lower limit matters because JUCE takes 0 as its default scale. Report and drawing share
    // the limited value.
    const float scale = juce::jlimit (0.1f, 1.0f, minimumHorizontalScale);
    report (g, component, text, area, 1, scale);
    g.drawFittedText (text, area, justification, 1, scale);
}
} // namespace qs::gui
