#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qs::gui
{
// A still picture of the screen shown over it, always on top: a left click takes the colour under
// the mouse, Escape or any other button gives up. A small swatch by the mouse shows the colour that
// a click would take. The overlay removes itself from the desktop when done and is deleted soon
// after, or at shutdown.
class ColorPickerOverlay : public juce::Component, private juce::DeletedAtShutdown
{
public:
    // The picture covers area (desktop coordinates); it may have more pixels than the area has
    // points when the display is scaled.
    ColorPickerOverlay (juce::Image screenPicture, juce::Rectangle<int> area,
                        std::function<void (juce::Colour)> onPicked);
    ~ColorPickerOverlay() override;

    // The picture's colour under a point of the overlay; transparent outside it.
    juce::Colour colourAt (juce::Point<int> position) const;
    bool isDone() const noexcept { return done; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void finish (bool picked, juce::Colour colour);

    juce::Image picture;
    std::function<void (juce::Colour)> callback;
    juce::Point<int> hover{-1, -1};
    bool done = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorPickerOverlay)
};

// Captures the primary display's area of the screen and shows a ColorPickerOverlay over it, which
// calls onPicked with the colour the user clicks (not at all when the user gives up). Returns the
// overlay, or nullptr when the screen cannot be read.
ColorPickerOverlay* launchColourPicker (std::function<void (juce::Colour)> onPicked);
} // namespace qs::gui
