/*
 * Turns regular mouse readings into a delayed tooltip window or into text for a label. trackMouse
 * finds the component and position, trackMouseAt compares them with the previous step and starts
 * the delay, and timerCallback passes fresh readings to showPendingTip, which sizes, places and
 * shows the tip. Meanwhile the listeners on the program's windows keep pointerFromEvents current
 * and hide the tip on a press or wheel move. pendingText and tipPosition carry the tip across the
 * delay, and clickedComponent holds it back after a click.
 */
#include "gui/foundation/qsDesktopTooltip.h"

#include "gui/foundation/qsCustomLookAndFeel.h"

#include <algorithm>

// The look is kept as a plain pointer and not owned. It may be null, in which case showPendingTip
// and paint use fallbacks.
qsDesktopTooltip::qsDesktopTooltip (qsCustomLookAndFeel* customLookAndFeel) : laf (customLookAndFeel)
{
    setAlwaysOnTop (true);
    setOpaque (false);
    followMouse (true);
    // The clock cannot see the component through the private base.
    restWith (*this);
}

qsDesktopTooltip::~qsDesktopTooltip()
{
    // The heard windows hold a pointer to this listener, so it has to be taken off them before the
    // object goes.
    followMouse (false);
    stopTimer();
}

void qsDesktopTooltip::followMouse (bool on)
{
    if (on == followingMouse)
        return;
    followingMouse = on;
    if (on)
        return; // the windows are heard again as the mouse goes over them
    // The safe pointers turn null when a window is deleted, so closed windows are skipped here.
    for (auto& window : heardWindows)
        if (auto* top = window.getComponent())
            top->removeMouseListener (this);
    heardWindows.clear();
}

void qsDesktopTooltip::hear (juce::Component* under)
{
    if (!followingMouse || under == nullptr)
        return;
    auto* top = under->getTopLevelComponent();
    // The tip never listens to itself, and a window already heard isn't added twice.
    if (top == this || isHearing (*top))
        return;
    // Entries of deleted windows are dropped here, which keeps the list from growing as windows
    // come and go.
    heardWindows.erase (std::remove_if (heardWindows.begin(), heardWindows.end(),
                                        [] (const auto& w) { return w.getComponent() == nullptr; }),
                        heardWindows.end());
    // With true, events of all nested children arrive as well, not just those of the window
    // itself.
    top->addMouseListener (this, true);
    heardWindows.emplace_back (top);
    // Until the window's first event, where the mouse is now: asked once.
    pointerFromEvents = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
}

bool qsDesktopTooltip::isHearing (const juce::Component& topLevel) const
{
    return std::any_of (heardWindows.begin(), heardWindows.end(),
                        [&] (const auto& w) { return w.getComponent() == &topLevel; });
}

juce::String qsDesktopTooltip::tooltipOf (juce::Component* component)
{
    // The cast gives null for a null component too. Parents aren't searched, so a child without a
    // tooltip of its own yields an empty text.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (component))
        return client->getTooltip();
    return {};
}

void qsDesktopTooltip::trackMouse()
{
    followMouse (true);
    if (isOnDesktop() && isVisible())
        toFront (false);
    auto& desktop = juce::Desktop::getInstance();
    auto source = desktop.getMainMouseSource();
    // The first source of mouse type is preferred, so that touch or pen input doesn't steer the
    // tip while a mouse exists.
    for (auto& s : desktop.getMouseSources())
        if (s.getType() == juce::MouseInputSource::InputSourceType::mouse)
        {
            source = s;
            break;
        }
    auto* under = source.getComponentUnderMouse();
    // With none of the program's components under the mouse its position changes nothing, and
    // asking for it is a round trip to the display on every tick.
    if (under == nullptr)
    {
        trackMouseAt (nullptr, lastMousePosition, source.isDragging());
        return;
    }
    // Must come before the position is read, because hearing a new window refreshes
    // pointerFromEvents.
    hear (under);
    // The position of the mouse's last event: it moves only with events, and asking the display
    // waits behind whatever the window is still drawing.
    auto position = pointerFromEvents.has_value() ? *pointerFromEvents : source.getScreenPosition();
    const float scale = desktop.getGlobalScaleFactor();
    if (!juce::approximatelyEqual (scale, 1.0f))
        position /= scale;
    trackMouseAt (under, position.roundToInt(), source.isDragging());
}

void qsDesktopTooltip::trackMouseAt (juce::Component* under, juce::Point<int> position, bool buttonDown)
{
    hear (under);
    // A pressed component is remembered, and it gets no tip after the release either until the
    // mouse has left it.
    if (buttonDown)
    {
        if (under != nullptr)
            clickedComponent = under;
    }
    else if (clickedComponent.getComponent() != under)
        clickedComponent = nullptr;

    juce::String text;
    if (under != nullptr && !buttonDown && under != clickedComponent.getComponent() &&
        !under->isCurrentlyBlockedByAnotherModalComponent())
        text = tooltipOf (under);

    // The last component and position are still recorded, so that switching back on compares with
    // the present state.
    if (!enabled)
    {
        if (tooltipAreaLabel != nullptr)
            tooltipAreaLabel->setText ({}, juce::dontSendNotification);
        if (isVisible())
            hideTip();
        lastComponent = under;
        lastMousePosition = position;
        return;
    }
    // In label mode the text is written without delay, and an empty one clears the label.
    if (mode != 0)
    {
        if (tooltipAreaLabel != nullptr)
            tooltipAreaLabel->setText (text, juce::dontSendNotification);
        if (isVisible())
            hideTip();
        lastComponent = under;
        lastMousePosition = position;
        return;
    }

    // The distance is cut to whole pixels and measured from the previous step: a move by 3 and 3
    // is 4.24, counts as 4 and is still.
    const int moved = (int)lastMousePosition.getDistanceFrom (position);
    lastMousePosition = position;
    // Holding still leaves a running delay or a visible tip alone.
    if (text.isNotEmpty() && under == lastComponent && moved <= stillRadius)
        return;
    if (!(text.isNotEmpty() && under == lastComponent))
    {
        hideTip();
        stopTimer();
    }
    // Reached for a new component, or after a larger move on the same one, where the delay starts
    // again. A tip already showing stays where it is.
    if (text.isNotEmpty() && !isVisible())
    {
        pendingText = text;
        tipPosition = position;
        start (delayMs, true);
    }
    lastComponent = under;
}

juce::Rectangle<int> qsDesktopTooltip::placeTip (juce::Point<int> mouse, juce::Point<int> size, int gap,
                                                 juce::Rectangle<int> area)
{
    // Below the mouse by four gaps, or above it by one if the bottom is crossed. With a bottom of
    // 1080, a mouse at 1060, a gap of 5 and a height of 40, 1080 + 40 is too far, so y becomes
    // 1015.
    int y = mouse.y + 4 * gap;
    if (y + size.y > area.getBottom())
        y = mouse.y - size.y - gap;
    // The left and top limits are applied last, so a tip larger than the area keeps its start
    // visible.
    const int x = juce::jmax (area.getX(), juce::jmin (mouse.x, area.getRight() - size.x));
    y = juce::jmax (area.getY(), juce::jmin (y, area.getBottom() - size.y));
    return {x, y, size.x, size.y};
}

void qsDesktopTooltip::timerCallback()
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    showPendingTip (source.isDragging(), source.getComponentUnderMouse());
}

void qsDesktopTooltip::showPendingTip (bool buttonDown, juce::Component* under)
{
    // Makes the delay fire once, whatever is decided below.
    stopTimer();
    // The null check matters: with nothing clicked and nothing under the mouse, both sides would
    // be null and compare equal.
    if (pendingText.isEmpty() || buttonDown ||
        (clickedComponent.getComponent() != nullptr && clickedComponent.getComponent() == under))
        return;
    shownText = pendingText;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (tipPosition);
    const auto user =
        display != nullptr ? display->userArea.toNearestInt() : juce::Rectangle<int> (0, 0, 1920, 1080);
    juce::Point<int> size;
    int gap = 5;
    if (laf != nullptr)
    {
        size = laf->getTooltipSize (shownText, user.getWidth());
        gap = (int)(5.0f * laf->uiScale);
    }
    else
    {
        // Without the custom look the text isn't wrapped: the longest line sets the width, and two
        // lines of 14 give a height of 28 + 16 = 44.
        const juce::Font font (14.0f);
        juce::StringArray lines;
        lines.addLines (shownText);
        int widest = 0;
        for (const auto& line : lines)
            widest = juce::jmax (widest, font.getStringWidth (line));
        size = {widest + 20, (int)(font.getHeight() * (float)lines.size()) + 16};
    }
    setBounds (placeTip (tipPosition, size, gap, user));
    // The window takes neither clicks nor keys, so it can't get between the user and the control
    // it describes.
    if (!isOnDesktop())
        addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                      juce::ComponentPeer::windowIgnoresKeyPresses);
    setVisible (true);
    setAlwaysOnTop (true);
    toFront (false);
}

void qsDesktopTooltip::hideTip()
{
    // Also cancels a tip that is still waiting. pendingText is kept, but does nothing without the
    // timer.
    stopTimer();
    if (isVisible())
    {
        setVisible (false);
        removeFromDesktop();
    }
    shownText.clear();
}

void qsDesktopTooltip::setMode (int newMode)
{
    if (newMode == mode)
        return;
    mode = newMode;
    hideTip();
    // Back in window mode the label would otherwise keep its last text.
    if (mode == 0 && tooltipAreaLabel != nullptr)
        tooltipAreaLabel->setText ({}, juce::dontSendNotification);
}

void qsDesktopTooltip::notePointer (const juce::MouseEvent& e)
{
    // Other input types are ignored. The event's position is relative to its component, hence the
    // conversion to the screen.
    if (e.source.isMouse())
        pointerFromEvents = e.eventComponent != nullptr ? e.eventComponent->localPointToGlobal (e.position)
                                                        : e.getScreenPosition().toFloat();
}

void qsDesktopTooltip::mouseDown (const juce::MouseEvent& e)
{
    notePointer (e);
    // Set at the event itself, so even a click shorter than one tick holds back the tip.
    clickedComponent = e.eventComponent;
    hideTip();
}

void qsDesktopTooltip::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&)
{
    clickedComponent = e.eventComponent;
    hideTip();
}

void qsDesktopTooltip::paint (juce::Graphics& g)
{
    juce::LookAndFeel* look = laf;
    if (look == nullptr)
        look = &getLookAndFeel();
    look->drawTooltip (g, shownText, getWidth(), getHeight());
}
