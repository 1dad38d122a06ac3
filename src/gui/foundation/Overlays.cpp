/*
 * Draws the two veils that darken the window around something that should stand out. Each fills
 * its own bounds with a half-transparent path in which the holes are cut by the even-odd rule. The
 * call-out veil keeps a weak pointer to its box and polls it on a timer, so it can hide itself
 * when the box has been deleted. The spotlight veil works out its holes afresh from weak pointers
 * at each paint and each hit test, so what is seen and what can be clicked follow the lit
 * components as they move.
 */
#include "gui/foundation/Overlays.h"

#include "gui/foundation/qsCustomLookAndFeel.h"

namespace qs
{
qsCallOutOverlay::qsCallOutOverlay()
{
    // The veil only dims: clicks fall through to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
    // The clock cannot see the component through the private base.
    restWith (*this);
}

qsCallOutOverlay::~qsCallOutOverlay()
{
    stopTimer();
}

void qsCallOutOverlay::repaintTopLevel()
{
    if (auto* top = getTopLevelComponent())
        top->repaint();
}

void qsCallOutOverlay::paint (juce::Graphics& g)
{
    if (spotlight.getWidth() < 1 || spotlight.getHeight() < 1)
    {
        g.fillAll (veilColour);
        return;
    }
    // The spotlight is kept in the parent's coordinates, while the path is drawn in the veil's
    // own.
    const auto area = getLocalArea (getParentComponent(), spotlight).toFloat();
    juce::Path veil;
    veil.addRectangle (getLocalBounds().toFloat());
    if (rectangularSpotlight)
        veil.addRectangle (area.expanded (4.0f));
    else
    {
        // An area of 60 x 30 gives a diameter of 30 + 20 = 50, so the ends of a long area stay
        // dimmed.
        const float diameter = juce::jmin (area.getWidth(), area.getHeight()) + 20.0f;
        veil.addEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (area.getCentre()));
    }
    // Under the even-odd rule a point inside both the outer rectangle and the hole counts twice
    // and is left unpainted.
    veil.setUsingNonZeroWinding (false);
    g.setColour (veilColour);
    g.fillPath (veil);
}

void qsCallOutOverlay::showSpotlight (juce::CallOutBox& box, juce::Rectangle<int> area, bool rectangular)
{
    // Must come first: show() clears the spotlight, so an area stored before it would be lost.
    show (box);
    spotlight = area;
    rectangularSpotlight = rectangular;
    repaintTopLevel();
}

void qsCallOutOverlay::show (juce::CallOutBox& box)
{
    spotlight = {};
    target = &box;
    setVisible (true);
    toFront (false);
    start (checkIntervalMs, false);
    repaintTopLevel();
}

void qsCallOutOverlay::checkTarget()
{
    // The weak pointer turns null when the box is deleted, which is how the poll notices that it
    // is gone.
    if (target == nullptr || dynamic_cast<juce::CallOutBox*> (target.getComponent()) == nullptr)
        dismiss();
}

void qsCallOutOverlay::dismiss()
{
    stopTimer();
    setVisible (false);
    target = nullptr;
    repaintTopLevel();
}

//==============================================================================
qsSpotlightOverlay::qsSpotlightOverlay (qsCustomLookAndFeel* lf) : laf (lf)
{
    setOpaque (false);
}

void qsSpotlightOverlay::setLitComponents (const std::vector<juce::Component*>& components)
{
    // Held weakly, so a lit component that is deleted later merely loses its hole.
    lit.clear();
    for (auto* c : components)
        lit.emplace_back (c);
    repaint();
}

void qsSpotlightOverlay::fitToContainer (juce::Component& owner)
{
    auto* top = owner.getTopLevelComponent();
    if (top == nullptr)
        return;
    // Climbs from the owner's parent and stops at the nearest viewport.
    juce::Viewport* viewport = nullptr;
    for (auto* p = owner.getParentComponent(); p != nullptr && viewport == nullptr;
         p = p->getParentComponent())
        viewport = dynamic_cast<juce::Viewport*> (p);

    auto area = top->getLocalBounds();
    if (viewport != nullptr && viewport != top)
    {
        const float s = laf != nullptr ? laf->uiScale : 1.0f;
        // The casts cut off fractions: at a scale of 1.5 the side inset is 1 + 15 = 16 and the
        // bottom one 1 + 7 = 8.
        const int side = 1 + (int)(10.0f * s), bottom = 1 + (int)(5.0f * s);
        auto inViewport = top->getLocalArea (viewport, viewport->getLocalBounds());
        // Each inset is limited to what is left, so a viewport smaller than its insets ends as an
        // empty area.
        const int left = juce::jmin (side, inViewport.getWidth());
        inViewport.removeFromLeft (left);
        inViewport.removeFromRight (juce::jmin (side, inViewport.getWidth()));
        inViewport.removeFromTop (juce::jmin (1, inViewport.getHeight()));
        inViewport.removeFromBottom (juce::jmin (bottom, inViewport.getHeight()));
        area = inViewport;
    }
    // The area is in top-level coordinates up to here, but setBounds expects those of the parent.
    if (getParentComponent() != nullptr && getParentComponent() != top)
        area = getParentComponent()->getLocalArea (top, area);
    setBounds (area);
    repaint();
}

std::vector<juce::Rectangle<int>> qsSpotlightOverlay::getHoleAreas() const
{
    std::vector<juce::Rectangle<int>> holes;
    auto* top = getTopLevelComponent();
    for (const auto& weak : lit)
    {
        auto* c = weak.getComponent();
        if (c == nullptr || !c->isVisible())
            continue;
        // Goes from the component to the top level and from there to the veil, as the two need not
        // share a parent.
        auto area = c->getLocalBounds();
        if (top != nullptr && c != top)
            area = top->getLocalArea (c, area);
        holes.push_back (top != nullptr ? getLocalArea (top, area) : area);
    }
    return holes;
}

void qsSpotlightOverlay::paint (juce::Graphics& g)
{
    juce::Path veil;
    veil.addRectangle (getLocalBounds().toFloat());
    for (const auto& hole : getHoleAreas())
    {
        if (laf != nullptr)
            veil.addPath (
                laf->makePanelPath (hole.toFloat(), qsCustomLookAndFeel::allCorners, laf->getCornerRadius()));
        else
            veil.addRectangle (hole.toFloat());
    }
    veil.setUsingNonZeroWinding (false);
    g.setColour (juce::Colour (0x80000000));
    g.fillPath (veil);
}

bool qsSpotlightOverlay::hitTest (int x, int y)
{
    // A fading layer that was told to let clicks through does so everywhere.
    bool self = true, children = true;
    getInterceptsMouseClicks (self, children);
    if (!self)
        return false;
    // Refusing the hit passes the press to the component below. The whole rectangle counts,
    // including the corners that the rounded hole leaves dimmed.
    for (const auto& hole : getHoleAreas())
        if (hole.contains (x, y))
            return false;
    return true;
}

void qsSpotlightOverlay::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
} // namespace qs
