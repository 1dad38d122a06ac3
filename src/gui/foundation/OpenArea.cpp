/*
 * Works out which part of a component stays uncovered by starting from its full bounds and
 * subtracting whatever paints later. The component's own children come first; then the walk climbs
 * to the top, taking at each level the siblings in front and narrowing the clip to the parent. All
 * rectangles are converted to the starting component's coordinates. Where exact coverage is
 * unknown, the whole bounds are subtracted, so the result errs towards too small.
 */
#include "gui/foundation/OpenArea.h"

namespace qs::gui
{
namespace
{
const juce::Identifier drawsNothingProperty{"drawsNothingItself"};

// Fully opaque, untransformed, with no effect, and not from a picture of itself.
bool drawsAsItIs (const juce::Component& c)
{
    return c.getAlpha() >= 1.0f && !c.isTransformed() && c.getComponentEffect() == nullptr &&
           c.getCachedComponentImage() == nullptr;
}

// Takes what a component and its children cover, within clip (the back component's coordinates),
// out of open.
void cover (const juce::Component& back, const juce::Component& front, juce::Rectangle<int> clip,
            juce::RectangleList<int>& open)
{
    if (!front.isVisible() || open.isEmpty())
        return;
    const auto area = back.getLocalArea (&front, front.getLocalBounds()).getIntersection (clip);
    if (area.isEmpty())
        return;
    // An effect (a shadow, a glow) draws wherever it likes within the component.
    if (front.isTransformed() || front.getComponentEffect() != nullptr)
    {
        // The children need no visit here, as the whole area is already gone.
        open.subtract (area);
        return;
    }
    if (auto* partly = dynamic_cast<const PartlyDrawnComponent*> (&front))
    {
        // Only the drawn parts are subtracted, then the children are still walked below.
        for (const auto& drawn : partly->getDrawnArea())
            open.subtract (back.getLocalArea (&front, drawn).getIntersection (area));
    }
    else if (!drawsNothingItself (front))
    {
        // An ordinary component counts as covering all its bounds, even if it paints only some of
        // them.
        open.subtract (area);
        return;
    }
    // Passing area as the clip keeps a child from covering anything outside its parent.
    for (auto* child : front.getChildren())
        cover (back, *child, area, open);
}
} // namespace

void setDrawsNothingItself (juce::Component& component, bool drawsNothing)
{
    component.getProperties().set (drawsNothingProperty, drawsNothing);
}

bool drawsNothingItself (const juce::Component& component)
{
    return (bool)component.getProperties().getWithDefault (drawsNothingProperty, false);
}

juce::RectangleList<int> findOpenArea (const juce::Component& component)
{
    if (!drawsAsItIs (component))
        return {};
    juce::RectangleList<int> open (component.getLocalBounds());
    for (auto* child : component.getChildren())
        cover (component, *child, component.getLocalBounds(), open);
    auto clip = component.getLocalBounds();
    for (const auto* c = &component; auto* parent = c->getParentComponent(); c = parent)
    {
        if (!drawsAsItIs (*parent))
            return {};
        clip = clip.getIntersection (component.getLocalArea (parent, parent->getLocalBounds()));
        const auto index = parent->getIndexOfChildComponent (c);
        // Later siblings paint on top: in a component 100 wide, one in front from x 60 onwards
        // leaves 0 to 60 open.
        for (int i = index + 1; i < parent->getNumChildComponents(); ++i)
            cover (component, *parent->getChildComponent (i), clip, open);
    }
    // Parts outside a parent's bounds were not subtracted on the way, so they are cut off here.
    open.clipTo (clip);
    return open;
}
} // namespace qs::gui
