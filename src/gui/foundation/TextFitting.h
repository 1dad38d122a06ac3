#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qs::gui
{
// One text as a control drew it: its width in the font it was drawn with against its area.
// drawFittedText shrinks or cuts a text that does not fit without a word; this record says so.
struct DrawnText
{
    const juce::Component* component = nullptr;
    juce::String text;
    juce::Rectangle<int> area;
    float width = 0.0f;            // the longest line, unwrapped
    float longestWordWidth = 0.0f; // what a wrapped text needs at least
    float lineHeight = 0.0f;
    int maxLines = 1;     // the lines the area holds, at most the lines the caller allows
    float squeeze = 1.0f; // the narrowest horizontal scale a one-line text may be drawn at

    bool fits() const;
};

// Sees every text drawn through the functions below (message thread; tests install one).
using DrawnTextObserver = std::function<void (const DrawnText&)>;

class ScopedDrawnTextObserver
{
public:
    explicit ScopedDrawnTextObserver (DrawnTextObserver observer);
    ~ScopedDrawnTextObserver();

private:
    DrawnTextObserver previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedDrawnTextObserver)
};

// Measures the text in the graphics context's current font and reports it, then draws it as
// juce::Graphics::drawFittedText or drawText would.
void drawFittedTextMeasured (juce::Graphics& g, const juce::Component* component, const juce::String& text,
                             juce::Rectangle<int> area, juce::Justification justification, int maxLines,
                             float minimumHorizontalScale = 0.0f);
void drawTextMeasured (juce::Graphics& g, const juce::Component* component, const juce::String& text,
                       juce::Rectangle<int> area, juce::Justification justification, bool useEllipses);
// One line squeezed horizontally down to minimumHorizontalScale where it is too wide (beyond
// that an ellipsis ends it); the report counts the squeeze.
void drawSqueezedTextMeasured (juce::Graphics& g, const juce::Component* component, const juce::String& text,
                               juce::Rectangle<int> area, juce::Justification justification,
                               float minimumHorizontalScale);

DrawnText measureDrawnText (const juce::Font& font, const juce::Component* component,
                            const juce::String& text, juce::Rectangle<int> area, int maxLines);
} // namespace qs::gui
