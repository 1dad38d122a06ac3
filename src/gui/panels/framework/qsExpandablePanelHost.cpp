/*
 * Floats a content component in the top-level window beside its owner, with a spotlight between
 * the content and the rest. Opening adds both to the top-level component, places them, fades them
 * in and starts listening for clicks. A click outside posts a dismissal to the message loop, which
 * leads to collapse; collapse only starts the fade, and closeNow at its end takes everything down.
 * The closing flag covers the time between those two, while content still exists but is on its way
 * out.
 */
#include "gui/panels/framework/qsExpandablePanelHost.h"

#include "gui/foundation/LookAndFeelClearing.h"

namespace qs
{
// The listener is registered for nested children too, so the target can be any component in the
// window. A click on the owner, the content or anything inside either is left alone.
void qsExpandablePanelHost::ClickOutsideDetector::mouseDown (const juce::MouseEvent& event)
{
    auto* target = event.eventComponent;
    auto* content = host.content.get();
    const auto within = [target] (juce::Component* area)
    { return area != nullptr && target != nullptr && (target == area || area->isParentOf (target)); };
    if (within (&host.owner) || within (content))
        return;
    host.postDismiss();
}

qsExpandablePanelHost::qsExpandablePanelHost (juce::Component& ownerToUse, qsCustomLookAndFeel* lf, int where)
    : owner (ownerToUse), lookAndFeel (lf), placement (where)
{
}

// Closes without a fade, because the fade's completion callback refers to this host.
qsExpandablePanelHost::~qsExpandablePanelHost()
{
    closeNow();
}

juce::Component* qsExpandablePanelHost::findTopLevel() const
{
    return owner.getParentComponent() != nullptr ? owner.getTopLevelComponent() : nullptr;
}

void qsExpandablePanelHost::postDismiss()
{
    // Deferred, so that the click that closes the content is handled in full first.
    juce::MessageManager::callAsync (
        [weakOwner = juce::Component::SafePointer<juce::Component> (&owner),
         weakHost = juce::WeakReference<qsExpandablePanelHost> (this)]
        {
            if (weakOwner == nullptr || weakHost == nullptr)
                return;
            if (weakHost->onDismiss)
                weakHost->onDismiss();
            // Checked again because onDismiss is free to destroy the host.
            if (weakHost != nullptr)
                weakHost->collapse();
        });
}

// A close still fading is finished first; otherwise the old content would count as open and the
// new one would be discarded.
void qsExpandablePanelHost::toggle (std::unique_ptr<juce::Component> newContent)
{
    if (closing)
        closeNow();
    if (content != nullptr)
    {
        collapse();
        return;
    }
    open (std::move (newContent));
}

void qsExpandablePanelHost::open (std::unique_ptr<juce::Component> newContent)
{
    content = std::move (newContent);
    if (content == nullptr)
        return;
    auto& lf = owner.getLookAndFeel();
    if (&content->getLookAndFeel() != &lf)
        content->setLookAndFeel (&lf);

    // An owner without a parent has no window to float in; the content is then held but not shown.
    auto* top = findTopLevel();
    if (top == nullptr)
        return;
    top->addAndMakeVisible (*content);
    updatePosition();
    showSpotlight();
    content->toFront (false);

    fader.finish();
    fader.start ({{content.get(), {}, {}}, {spotlight.get(), {}, {}}}, qsComponentFader::fadingIn,
                 qsComponentFader::fadeInDurationMs, nullptr);
    installClickOutsideDetector();
}

// Subtracting t's position makes the result relative to the top-level component. Beside aligns the
// bottoms and goes right if it fits: in a window 800 wide at the origin, an owner spanning 500 to
// 700 with content 150 wide would end at 850, so the content goes left, to 350. Above is kept
// inside the window; below sits directly under the owner, unclamped.
juce::Point<int> qsExpandablePanelHost::computePosition (int where, juce::Rectangle<int> a,
                                                         juce::Rectangle<int> t, int w, int h)
{
    const int rx = a.getX() - t.getX();
    if (where == beside)
    {
        const int y = a.getBottom() - h - t.getY();
        const int x =
            a.getRight() - t.getX() + w <= t.getWidth() ? a.getRight() - t.getX() : juce::jmax (0, rx - w);
        return {x, y};
    }
    if (where == above)
    {
        const int y = juce::jmax (0, a.getY() - h - t.getY());
        const int x = rx < 0 ? 0 : juce::jmin (rx, juce::jmax (0, t.getWidth() - w));
        return {x, y};
    }
    return {rx, a.getBottom() - t.getY()};
}

void qsExpandablePanelHost::updatePosition()
{
    auto* top = findTopLevel();
    if (content == nullptr || top == nullptr)
        return;
    // The content sizes itself first, since its width and height enter the position below.
    auto* lines = dynamic_cast<ConnectionLineInterface*> (content.get());
    if (lines != nullptr)
        lines->updateSize();

    const auto area = ownerArea ? ownerArea() : owner.getLocalBounds();
    // In the top-level component's parent space (its own bounds there are t).
    const auto t = top->getBounds();
    const auto a = top->getLocalArea (&owner, area) + t.getPosition();
    const auto position = computePosition (placement, a, t, content->getWidth(), content->getHeight());
    content->setBounds (position.x, position.y, content->getWidth(), content->getHeight());
    if (lines != nullptr)
    {
        lines->setConnectionLineStart (0);
        lines->setConnectionLineEnd (0);
    }
    refreshSpotlight();
}

void qsExpandablePanelHost::setConnectionHighlighted (bool shouldDim)
{
    dimmed = shouldDim;
    if (auto* lines = dynamic_cast<ConnectionLineInterface*> (content.get()))
        lines->setConnectionHighlighted (dimmed);
}

void qsExpandablePanelHost::installClickOutsideDetector()
{
    auto* top = findTopLevel();
    if (detector != nullptr || top == nullptr)
        return;
    detector = std::make_unique<ClickOutsideDetector> (*this);
    // Remembered so that the listener is removed from the component it was added to, even if the
    // owner has since moved to another window; the safe pointer turns null if that component is
    // deleted.
    detectorComponent = top;
    top->addMouseListener (detector.get(), true);
}

void qsExpandablePanelHost::removeClickOutsideDetector()
{
    if (detector == nullptr)
        return;
    if (auto* component = detectorComponent.getComponent())
        component->removeMouseListener (detector.get());
    detector.reset();
    detectorComponent = nullptr;
}

void qsExpandablePanelHost::showSpotlight()
{
    auto* top = findTopLevel();
    if (spotlight != nullptr || top == nullptr)
        return;
    spotlight = std::make_unique<qsSpotlightOverlay> (lookAndFeel);
    spotlight->setLitComponents ({&owner, content.get()});
    spotlight->onClick = [this] { postDismiss(); };
    top->addAndMakeVisible (*spotlight);
    refreshSpotlight();
}

// The order matters: the spotlight is raised first and the content after it, or the spotlight
// would cover the content.
void qsExpandablePanelHost::refreshSpotlight()
{
    if (spotlight == nullptr)
        return;
    spotlight->fitToContainer (owner);
    spotlight->toFront (false);
    if (content != nullptr)
        content->toFront (false);
}

void qsExpandablePanelHost::collapse()
{
    if (content == nullptr || closing)
        return;
    // Set before the fade so that a second collapse during it does nothing. Clicks are switched
    // off for both components meanwhile.
    closing = true;
    removeClickOutsideDetector();
    content->setInterceptsMouseClicks (false, false);
    if (spotlight != nullptr)
        spotlight->setInterceptsMouseClicks (false, false);
    fader.fadeOut ({{content.get(), {}, {}}, {spotlight.get(), {}, {}}}, [this] { closeNow(); });
}

// Can be called in any state, including with nothing open. The components leave their parent
// before they are destroyed, and the click listener goes before the content it compares against.
void qsExpandablePanelHost::closeNow()
{
    fader.cancel();
    closing = false;
    removeClickOutsideDetector();
    if (spotlight != nullptr)
    {
        if (auto* parent = spotlight->getParentComponent())
            parent->removeChildComponent (spotlight.get());
        spotlight.reset();
    }
    if (content != nullptr)
    {
        gui::clearLookAndFeelRecursively (content.get());
        if (auto* parent = content->getParentComponent())
            parent->removeChildComponent (content.get());
        content.reset();
    }
}
} // namespace qs
