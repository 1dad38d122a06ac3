#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::test
{
// A synthetic mouse event on a component, as the framework would deliver it.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::ModifierKeys mods, int clicks = 1, bool dragged = false,
                                      juce::Point<float> downPosition = {-1.0f, -1.0f})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now,
                             downPosition.x < 0.0f ? position : downPosition, now, clicks, dragged);
}

inline const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};

inline juce::ModifierKeys with (juce::ModifierKeys mods, int flags)
{
    return juce::ModifierKeys (mods.getRawFlags() | flags);
}

// A left press at a point followed by drags through the given points, then a release.
template <typename Target>
void dragThrough (Target& target, juce::Point<float> from, std::initializer_list<juce::Point<float>> points,
                  juce::ModifierKeys mods = leftButton)
{
    target.mouseDown (mouseEventAt (target, from, mods));
    juce::Point<float> last = from;
    for (const auto p : points)
    {
        target.mouseDrag (mouseEventAt (target, p, mods, 1, true, from));
        last = p;
    }
    target.mouseUp (mouseEventAt (target, last, mods, 1, true, from));
}
} // namespace qs::test
