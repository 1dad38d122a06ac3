/*
 * Draws text that fits its area, and shows text that does not in a popup laid over the component.
 * Painting only measures and posts a request; showFor runs later from the message loop, finds the
 * nearest ancestor with room for the full text and reuses or creates that ancestor's single popup.
 * checkStillWanted hides it once the mouse leaves or the component moves, and the popup deletes
 * itself along with its host.
 */
#include "gui/foundation/OverflowText.h"

#include <cmath>

namespace qs::gui
{
namespace
{
void postHide (OverflowText& popup)
{
    // This is reached from painting, so the hiding waits for the message loop. The popup may be
    // deleted before then, hence the weak pointer.
    juce::Component::SafePointer<juce::Component> weak (&popup);
    juce::MessageManager::callAsync (
        [weak]
        {
            if (auto* shown = weak.getComponent())
                shown->setVisible (false);
        });
}

// The area's height in the candidate's coordinates over its height in the component's.
float scaleBetween (juce::Component& component, juce::Component& candidate, juce::Rectangle<int> area)
{
    // An area 20 high that becomes 30 high in the candidate gives 1.5, turning a 14 point font
    // into 21. An empty area would divide by zero.
    if (area.getHeight() <= 0)
        return 1.0f;
    const auto converted = candidate.getLocalArea (&component, area.toFloat());
    return converted.getHeight() / (float)area.getHeight();
}
} // namespace

// Returns false when the text is too wide: nothing is drawn and a popup is requested. Otherwise
// returns true and hides this component's popup; while a child label is being edited, it does so
// without drawing.
bool drawTextOrOverflow (juce::Graphics& g, juce::Component& component, const juce::String& text,
                         juce::Rectangle<int> area, juce::Justification justification, const juce::Font& font,
                         juce::Colour textColour, juce::Colour backgroundColour)
{
    if (!OverflowText::hasLabelBeingEdited (component))
    {
        if (area.getWidth() < OverflowText::measureText (font, text))
        {
            OverflowText::Request request{&component,      text, area, justification, font, textColour,
                                          backgroundColour};
            // Adding or moving components during a paint must be avoided, so the request is copied
            // and handled afterwards.
            juce::MessageManager::callAsync ([request] { OverflowText::showFor (request); });
            return false;
        }
        g.setFont (font);
        g.setColour (textColour);
        g.drawText (text, area, justification, false);
    }
    if (auto* shown = OverflowText::findShownFor (component))
        postHide (*shown);
    return true;
}

OverflowText::OverflowText (juce::Component& hostComponent) : host (&hostComponent)
{
    // The popup lies over its component. If it took the mouse, the component would stop being
    // hovered and checkStillWanted would hide the popup.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

OverflowText::~OverflowText()
{
    if (host != nullptr)
        host->removeComponentListener (this);
}

int OverflowText::measureText (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // Rounded up so that a fraction counts: a text 40.2 wide needs 41 pixels and overflows an area
    // of 40.
    return (int)std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}

bool OverflowText::hasLabelBeingEdited (juce::Component& component)
{
    for (auto* child : component.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            if (label->isBeingEdited())
                return true;
    return false;
}

OverflowText* OverflowText::findChildOverflow (juce::Component& host)
{
    for (auto* child : host.getChildren())
        if (auto* popup = dynamic_cast<OverflowText*> (child))
            return popup;
    return nullptr;
}

OverflowText* OverflowText::findShownFor (juce::Component& component)
{
    // The popup may sit in any ancestor, depending on where the text had room. Each holds at most
    // one, possibly showing another component's text.
    for (auto* ancestor = component.getParentComponent(); ancestor != nullptr;
         ancestor = ancestor->getParentComponent())
        if (auto* popup = findChildOverflow (*ancestor))
            if (popup->component.getComponent() == &component && popup->isVisible())
                return popup;
    return nullptr;
}

void OverflowText::showFor (const Request& request)
{
    auto* target = request.component.getComponent();
    // The component may have been deleted, hidden or put into editing since the request was
    // posted.
    if (target == nullptr || target->getParentComponent() == nullptr || !target->isShowing() ||
        hasLabelBeingEdited (*target))
        return;

    auto* candidate = target->getParentComponent();
    juce::Font scaledFont;
    int x = 0, y = 0, width = 0, height = 0;
    for (;;)
    {
        // Recomputed for each candidate, as a transform between the levels can change the size of
        // the text.
        scaledFont = request.font.withHeight (request.font.getHeight() *
                                              scaleBetween (*target, *candidate, request.area));
        const int w = measureText (scaledFont, request.text);
        const auto r = candidate->getLocalArea (target, request.area);
        // The padding is an eighth of the height but at least 2: a height of 20 gives 2, and 32
        // gives 4. Shifting x by it keeps the text in line with the original area.
        const int p = r.getHeight() / 8 < 3 ? 2 : r.getHeight() / 8;
        width = w + 2 * p;
        height = r.getHeight();
        y = r.getY();
        if (request.justification.testFlags (juce::Justification::left))
            x = r.getX() - p;
        else if (request.justification.testFlags (juce::Justification::right))
            x = r.getX() + r.getWidth() - w - p;
        else
            x = r.getX() + r.getWidth() / 2 - width / 2;

        if (x >= 0 && y >= 0 && x + width <= candidate->getWidth() && y + height <= candidate->getHeight())
            break;
        if (candidate->getParentComponent() == nullptr)
        {
            // No ancestor had room, so the popup is pushed sideways into the topmost one: 120 wide
            // at x 250 in a width of 300 moves to 180. One wider than that starts at 0.
            x = x < 0 ? 0 : juce::jmin (x, juce::jmax (0, candidate->getWidth() - width));
            break;
        }
        candidate = candidate->getParentComponent();
    }

    // An earlier popup may sit in another ancestor, for instance after a resize; hiding it leaves
    // this component with one.
    if (auto* elsewhere = findShownFor (*target))
        if (elsewhere->host != candidate)
            elsewhere->setVisible (false);

    auto* popup = findChildOverflow (*candidate);
    if (popup == nullptr)
    {
        popup = new OverflowText (*candidate);
        candidate->addChildComponent (popup);
        // The host does not own a child added by pointer. This registration is what gets the popup
        // freed, through componentBeingDeleted.
        candidate->addComponentListener (popup);
    }
    popup->component = target;
    popup->text = request.text;
    popup->font = scaledFont;
    popup->textColour = request.textColour;
    popup->backgroundColour = request.backgroundColour;
    popup->setBounds (x, y, width, height);
    // Remembered in the host's coordinates, so that checkStillWanted also notices when a parent in
    // between moves or scrolls.
    popup->componentArea = candidate->getLocalArea (target->getParentComponent(), target->getBounds());
    popup->setVisible (true);
    popup->toFront (false);
    popup->repaint();
    popup->startTimer (50);
}

void OverflowText::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setFont (font);
    g.setColour (textColour);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}

void OverflowText::checkStillWanted()
{
    auto* target = component.getComponent();
    // A held button keeps the popup up too, and hovering over a child counts as hovering over the
    // component.
    const bool stays =
        target != nullptr && host != nullptr && target->isShowing() && !hasLabelBeingEdited (*target) &&
        (target->isMouseOverOrDragging (true) || target->isMouseButtonDown (true)) &&
        host->getLocalArea (target->getParentComponent(), target->getBounds()) == componentArea;
    if (stays)
        return;
    setVisible (false);
    stopTimer();
}

void OverflowText::componentBeingDeleted (juce::Component& deleted)
{
    if (&deleted != host)
        return;
    host->removeComponentListener (this);
    // Cleared first so that the destructor leaves the dying host alone. No member may be touched
    // after the delete.
    host = nullptr;
    delete this;
}
} // namespace qs::gui
