#include "gui/foundation/Overlays.h"

#include "gui/foundation/qsCustomLookAndFeel.h"

namespace qs
{
qsCallOutOverlay::qsCallOutOverlay()
{
    setInterceptsMouseClicks (false, false);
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

void qsCallOutOverlay::show (juce::CallOutBox& box)
{
    target = &box;
    setVisible (true);
    toFront (false);
    start (checkIntervalMs, false);
    repaintTopLevel();
}

void qsCallOutOverlay::checkTarget()
{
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
qsSpotlightOverlay::qsSpotlightOverlay (qsCustomLookAndFeel* lookAndFeel) : laf (lookAndFeel)
{
    setOpaque (false);
}

void qsSpotlightOverlay::setHighlightedComponents (const std::vector<juce::Component*>& components)
{
    highlighted.clear();
    for (auto* c : components)
        highlighted.emplace_back (c);
    repaint();
}

std::vector<juce::Rectangle<int>> qsSpotlightOverlay::getHoleAreas() const
{
    std::vector<juce::Rectangle<int>> holes;
    auto* top = getTopLevelComponent();
    for (const auto& weak : highlighted)
    {
        auto* c = weak.getComponent();
        if (c == nullptr || !c->isVisible())
            continue;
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
    for (const auto& hole : getHoleAreas())
        if (hole.contains (x, y))
            return false;
    return true;
}

void qsSpotlightOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (onClick)
        onClick (e);
}
} // namespace qs
