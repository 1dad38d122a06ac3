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
    void dismiss();
    void paint (juce::Graphics& g) override { g.fillAll (veilColour); }
    // The clock job's check, every 100 ms while shown.
    void checkTarget();
    bool isWatching() const { return isTimerRunning(); }

    juce::Colour veilColour{0x80000000};
    static constexpr int checkIntervalMs = 100;

private:
    void timerCallback() override { checkTarget(); }
    void repaintTopLevel();

    juce::Component::SafePointer<juce::Component> target;
};

// Dims the window except for highlighted components, which stay visible and clickable through holes.
class qsSpotlightOverlay : public juce::Component
{
public:
    explicit qsSpotlightOverlay (qsCustomLookAndFeel* lookAndFeel);

    void setHighlightedComponents (const std::vector<juce::Component*>& components);
    std::vector<juce::Rectangle<int>> getHoleAreas() const;

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;

    std::function<void (const juce::MouseEvent&)> onClick;

private:
    qsCustomLookAndFeel* laf;
    std::vector<juce::Component::SafePointer<juce::Component>> highlighted;
};
} // namespace qs
