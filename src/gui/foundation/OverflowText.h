#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::gui
{
// Draws the text when it fits its area; otherwise leaves the area empty and asks for an
// OverflowText popup with the full text. True when it drew the text.
bool drawTextOrOverflow (juce::Graphics& g, juce::Component& component, const juce::String& text,
                         juce::Rectangle<int> area, juce::Justification justification, const juce::Font& font,
                         juce::Colour textColour, juce::Colour backgroundColour);

// The full text of a box that is too small, laid over the box in the nearest ancestor with room
// for it; one per host, shown while the pointer stays over the component.
class OverflowText : public juce::Component, private juce::ComponentListener, private juce::Timer
{
public:
    struct Request
    {
        juce::Component::SafePointer<juce::Component> component;
        juce::String text;
        juce::Rectangle<int> area;
        juce::Justification justification = juce::Justification::centred;
        juce::Font font;
        juce::Colour textColour, backgroundColour;
    };

    ~OverflowText() override;

    static int measureText (const juce::Font& font, const juce::String& text);
    // The request handler: places and shows the popup (nothing when the component cannot show it).
    static void showFor (const Request& request);
    static OverflowText* findShownFor (juce::Component& component);
    static OverflowText* findChildOverflow (juce::Component& host);
    static bool hasLabelBeingEdited (juce::Component& component);

    juce::Component* getHost() const noexcept { return host; }
    juce::Component* getShownComponent() const noexcept { return component.getComponent(); }
    const juce::String& getText() const noexcept { return text; }
    const juce::Font& getTextFont() const noexcept { return font; }

    void paint (juce::Graphics& g) override;
    // The timer's test: hides the popup once it should no longer show.
    void checkStillWanted();

private:
    explicit OverflowText (juce::Component& hostComponent);
    void timerCallback() override { checkStillWanted(); }
    void componentBeingDeleted (juce::Component&) override;

    juce::Component* host = nullptr;
    juce::Component::SafePointer<juce::Component> component;
    juce::Rectangle<int> componentArea;
    juce::String text;
    juce::Font font;
    juce::Colour textColour, backgroundColour;
};
} // namespace qs::gui
