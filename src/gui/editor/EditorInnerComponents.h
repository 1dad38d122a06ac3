#pragma once

#include "gui/art/ParameterArtComponent.h"
#include "gui/foundation/OpenArea.h"
#include "gui/foundation/UiClock.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qs::dsp
{
class Looper;
}

namespace qs::gui
{
class LooperComponent;
class AdvancedLooperComponent;

// The viewport of the tab pages: tells its owner the visible area whenever it moves.
class ScrollReportingViewport : public juce::Viewport
{
public:
    std::function<void (juce::Rectangle<int>)> onVisibleAreaChanged;
    void visibleAreaChanged (const juce::Rectangle<int>& area) override
    {
        if (onVisibleAreaChanged)
            onVisibleAreaChanged (area);
    }
};

// Large looper state icons over the whole window (a red circle while recording, a green triangle
// playing, a blue one playing in reverse) while "looperDisplayLargeIcons" is on. Takes no clicks.
class LooperOverlay : public juce::Component, public qs::core::ClockedTimer, public PartlyDrawnComponent
{
public:
    LooperOverlay();
    ~LooperOverlay() override;

    // 0 idle, 1 recording, 2 playing forwards, 3 playing in reverse.
    int currentState() const;
    bool largeIconsWanted() const;
    bool areLargeIconsOn() const noexcept { return largeIconsOn; }

    void timerCallback() override;
    void paint (juce::Graphics&) override;
    // The icon's square while large icons are on; nothing otherwise.
    juce::RectangleList<int> getDrawnArea() const override;

    LooperComponent* simplePanel = nullptr;
    const qs::dsp::Looper* simpleLooper = nullptr;
    AdvancedLooperComponent* advancedPanel = nullptr;
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    std::function<bool()> isAdvancedMode;

private:
    int lastState = 0;
    bool largeIconsOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LooperOverlay)
};
} // namespace qs::gui
