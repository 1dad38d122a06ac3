#pragma once

#include "gui/foundation/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

class qsCustomLookAndFeel;

// The program's tooltip: a small window of its own near the mouse after a delay (mode 0), or the text
// written at once into a fixed tooltip-area label (mode 1). Hidden by any click or wheel move.
class qsDesktopTooltip : public juce::Component, private qs::core::ClockedTimer
{
public:
    explicit qsDesktopTooltip (qsCustomLookAndFeel* lookAndFeel);
    ~qsDesktopTooltip() override;

    // Follows the main mouse source; the editor's update job calls it on every tick.
    void trackMouse();
    // Off while the editor cannot be seen; trackMouse turns it on again. The tip hears the mouse
    // events of the windows the mouse has been over, as a listener on their top-level components:
    // a listener on the desktop would have the desktop ask the display where the mouse is 10 to 50
    // times a second for as long as the program runs.
    void followMouse (bool on);
    // The same step with the readings given; a component under the mouse has its window heard.
    void trackMouseAt (juce::Component* underMouse, juce::Point<int> position, bool buttonDown);
    // Whether the tip hears the mouse events of the window of that top-level component.
    bool isHearing (const juce::Component& topLevel) const;
    // The delay ran out: shows the pending text.
    void showPendingTip (bool buttonDown, juce::Component* underMouse);
    void hideTip();
    void setMode (int newMode);
    int getMode() const noexcept { return mode; }
    void setTooltipAreaLabel (juce::Label* label) { tooltipAreaLabel = label; }

    // Where a tip of the size goes for the mouse position within the user area.
    static juce::Rectangle<int> placeTip (juce::Point<int> mouse, juce::Point<int> size, int gap,
                                          juce::Rectangle<int> userArea);

    bool isWaiting() const { return isTimerRunning(); }
    const juce::String& getShownText() const noexcept { return shownText; }
    const juce::String& getPendingText() const noexcept { return pendingText; }
    juce::Point<int> getTipPosition() const noexcept { return tipPosition; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent& e) override { notePointer (e); }
    void mouseEnter (const juce::MouseEvent& e) override { notePointer (e); }
    void mouseDrag (const juce::MouseEvent& e) override { notePointer (e); }
    void mouseUp (const juce::MouseEvent& e) override { notePointer (e); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    int delayMs = 700;
    bool enabled = true;
    static constexpr int stillRadius = 4;

private:
    void timerCallback() override;
    void notePointer (const juce::MouseEvent& e);
    static juce::String tooltipOf (juce::Component* component);

    qsCustomLookAndFeel* laf;
    int mode = 0;
    juce::Label* tooltipAreaLabel = nullptr;
    juce::String shownText, pendingText;
    juce::Point<int> lastMousePosition, tipPosition;
    // Where the mouse was at its last event in the program's windows (a global listener hears them).
    std::optional<juce::Point<float>> pointerFromEvents;
    juce::Component* lastComponent = nullptr;
    juce::Component::SafePointer<juce::Component> clickedComponent;
    bool followingMouse = false;
    void hear (juce::Component* underMouse);
    std::vector<juce::Component::SafePointer<juce::Component>> heardWindows;
};
