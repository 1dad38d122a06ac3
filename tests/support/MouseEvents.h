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

// Shows a component in a window of its own on the desktop while it lives, so that mouse events can
// go through the window's peer.
struct OnDesktop
{
    explicit OnDesktop (juce::Component& shown) : content (shown)
    {
        window.setBounds (40, 40, shown.getWidth(), shown.getHeight());
        window.addAndMakeVisible (shown);
        shown.setTopLeftPosition (0, 0);
        window.addToDesktop (0);
        window.setVisible (true);
    }
    ~OnDesktop()
    {
        window.removeChildComponent (&content);
        window.removeFromDesktop();
    }

    juce::Component window;
    juce::Component& content;
};

// A wheel turn at a point of a window on the desktop (in its own coordinates), fed to the window's
// peer as the windowing system would: the framework delivers it to whatever lies under that point.
inline void wheelAt (juce::Component& window, juce::Point<float> position, float deltaY)
{
    auto* peer = window.getPeer();
    jassert (peer != nullptr);
    if (peer == nullptr)
        return;
    // Each turn gets its own time: the framework drops a second wheel event of the same time.
    static juce::int64 time = juce::Time::currentTimeMillis();
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = deltaY;
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, ++time, wheel);
}

// The same over the middle of a component of such a window.
inline void wheelOver (juce::Component& target, float deltaY)
{
    auto* window = target.getTopLevelComponent();
    wheelAt (*window, window->getLocalArea (&target, target.getLocalBounds()).getCentre().toFloat(), deltaY);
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
