#pragma once

#include "gui/foundation/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class qsCustomLookAndFeel;

namespace qs
{
// Dims the window behind a call-out box and goes away by itself once the box is gone.
class qsCallOutOverlay : public juce::Component, private qs::core::ClockedTimer
{
public:
    qsCallOutOverlay();
    ~qsCallOutOverlay() override;

    void show (juce::CallOutBox& box);
    // Shows it with a hole over an area (in its parent's coordinates): the area grown by 4 pixels,
    // or a circle of diameter min(w, h) + 20 on its centre; none for an area under 1 pixel.
    void showSpotlight (juce::CallOutBox& box, juce::Rectangle<int> area, bool rectangular);
    void dismiss();
    void paint (juce::Graphics& g) override;
    // The clock job's check, every 100 ms while shown.
    void checkTarget();
    bool isWatching() const { return isTimerRunning(); }

    juce::Colour veilColour{0x80000000};
    static constexpr int checkIntervalMs = 100;

private:
    void timerCallback() override { checkTarget(); }
    void repaintTopLevel();

    juce::Component::SafePointer<juce::Component> target;
    juce::Rectangle<int> spotlight;
    bool rectangularSpotlight = true;
};

// Dims the window except for lit components, which stay visible and clickable through rounded holes;
// a press elsewhere calls onClick. A child of the top-level component.
class qsSpotlightOverlay : public juce::Component
{
public:
    explicit qsSpotlightOverlay (qsCustomLookAndFeel* lookAndFeel);

    void setLitComponents (const std::vector<juce::Component*>& components);
    std::vector<juce::Rectangle<int>> getHoleAreas() const;

    // Covers the viewport that holds the owner (inset by 1 + 10 s at the sides, 1 at the top and
    // 1 + 5 s at the bottom), or the whole top-level component when the owner lies in none.
    void fitToContainer (juce::Component& owner);

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;

    std::function<void()> onClick;

private:
    qsCustomLookAndFeel* laf;
    std::vector<juce::Component::SafePointer<juce::Component>> lit;
};
} // namespace qs
