/*
 * Draws a large icon for the looper's state and keeps it current by polling. Each timer tick
 * compares the option and the state with the values kept from the last change and repaints only on
 * a difference. paint() and getDrawnArea() go by the stored option, so an icon appears only after
 * a tick has seen the option on; which shape is drawn comes from a fresh read of the state.
 */
#include "gui/editor/EditorInnerComponents.h"

#include "dsp/modulation_space/Looper.h"
#include "gui/panels/looper/AdvancedLooperComponent.h"
#include "gui/panels/looper/LooperComponent.h"

namespace qs::gui
{
LooperOverlay::LooperOverlay()
{
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
}

LooperOverlay::~LooperOverlay()
{
    stopTimer();
}

bool LooperOverlay::largeIconsWanted() const
{
    const auto* value =
        parameters != nullptr ? parameters->getRawParameterValue ("looperDisplayLargeIcons") : nullptr;
    return value != nullptr && value->load() > 0.5f;
}

int LooperOverlay::currentState() const
{
    // In advanced mode the simple looper is not asked at all, so a null advanced panel reads as
    // idle (0).
    if (isAdvancedMode && isAdvancedMode())
        return advancedPanel != nullptr ? advancedPanel->getCombinedSlotState() : 0;
    return simplePanel != nullptr && simpleLooper != nullptr ? simpleLooper->getState() : 0;
}

void LooperOverlay::timerCallback()
{
    const bool on = largeIconsWanted();
    const int state = currentState();
    if (on == largeIconsOn && state == lastState)
        return;
    largeIconsOn = on;
    lastState = state;
    // The overlay spans the window: a hidden one is drawn whole when it shows again anyway.
    if (!qs::core::isHiddenFromView (*this))
        repaint();
}

juce::RectangleList<int> LooperOverlay::getDrawnArea() const
{
    if (!largeIconsOn)
        return {};
    // The shapes reach at most 192.5 from the centre along either axis, so this square, 200 each
    // way, holds them whole.
    return juce::Rectangle<float> (400.0f, 400.0f)
        .withCentre (getLocalBounds().toFloat().getCentre())
        .getSmallestIntegerContainer();
}

void LooperOverlay::paint (juce::Graphics& g)
{
    if (!largeIconsOn)
        return;
    const auto cx = (float)getWidth() * 0.5f, cy = (float)getHeight() * 0.5f;
    juce::Path triangle;
    switch (currentState())
    {
    case 1:
        g.setColour (juce::Colour (0xFFFF0000));
        g.fillEllipse (cx - 175.0f, cy - 175.0f, 350.0f, 350.0f);
        break;
    case 2:
        triangle.addTriangle (cx - 157.5f, cy - 175.0f, cx - 157.5f, cy + 175.0f, cx + 192.5f, cy);
        g.setColour (juce::Colour (0xFF008000));
        g.fillPath (triangle);
        break;
    case 3:
        triangle.addTriangle (cx + 157.5f, cy - 175.0f, cx + 157.5f, cy + 175.0f, cx - 192.5f, cy);
        g.setColour (juce::Colour (0xFF0000FF));
        g.fillPath (triangle);
        break;
    default:
        break;
    }
}
} // namespace qs::gui
