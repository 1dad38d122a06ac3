/*
 * Opens a parameter's modulator window in a modal call-out box, dims the editor behind it and
 * closes both again. Opening sends the previous box into its fade-out, builds the new window,
 * hands it with its box to the modal manager and fades it in. From then on the manager owns both,
 * so the host keeps only weak references and checks them on each use. Dismissal normally travels
 * as a posted command that starts a fade, while closing everything skips the fade. Callbacks that
 * may run late hold the host weakly too.
 */
#include "gui/modulation/qsModulationModalHost.h"

#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/Overlays.h"
#include "gui/foundation/qsComponentFader.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/modulation/qsModulatorModal.h"
#include "modulation/qsModulationManager.h"
#include "modulation/qsRandomizationController.h"
#include "platform/NativeDialogWindows.h"

namespace qs::gui
{
namespace
{
// The framework's dismiss command of a call-out box.
constexpr int dismissCommand = 0x4f83a04b;

// A call-out that fades instead of vanishing. Requests to close arrive as the dismiss command, and
// the box leaves its modal state only when the fade has ended, or at once when fading is switched
// off.
class ModulationCallOutBox : public juce::CallOutBox
{
public:
    // The null parent puts the box on the desktop as a window of its own, so it is not clipped by
    // the editor.
    ModulationCallOutBox (juce::Component& shown, juce::Rectangle<int> area)
        : juce::CallOutBox (shown, area, nullptr), content (&shown),
          created (juce::Time::getMillisecondCounter())
    {
    }

    // Covers only the box's own background; the window inside gets the same alpha through
    // setFadeAlpha(). The transparency layer is needed only for values in between, so a fully
    // visible box is painted directly.
    void paint (juce::Graphics& g) override
    {
        if (fadeAlpha <= 0.0f)
            return;
        if (fadeAlpha >= 1.0f)
        {
            juce::CallOutBox::paint (g);
            return;
        }
        g.beginTransparencyLayer (fadeAlpha);
        juce::CallOutBox::paint (g);
        g.endTransparencyLayer();
    }

    void moved() override {}

    // The close button of the window the editor is in still closes it: a click on it ends the
    // program rather than only dismissing the modulator window.
    bool canModalEventBeSentToComponent (const juce::Component* target) override
    {
        // A null target has no top-level window to look up, so the event stays blocked.
        if (target == nullptr)
            return false;
        auto* window = dynamic_cast<juce::DocumentWindow*> (target->getTopLevelComponent());
        auto* close = window != nullptr ? window->getCloseButton() : nullptr;
        // The click may land on a child of the close button, so that counts too. Windows with a
        // native title bar have no such button, and the event is blocked.
        return close != nullptr && (target == close || close->isParentOf (target));
    }

    // Only a size change of the shown window may make the box arrange itself again; other children
    // are ignored.
    void childBoundsChanged (juce::Component* child) override
    {
        if (child == content)
            juce::CallOutBox::childBoundsChanged (child);
    }

    void setFadeAlpha (float alpha)
    {
        fadeAlpha = alpha;
        if (content != nullptr)
            content->setAlpha (alpha);
        repaint();
    }

    // Fades through the box's own alpha value rather than the component's, so paint() and the
    // content stay in step. The lambdas hold a bare pointer, which is fine for the fader because
    // it is a member of the same box.
    qs::qsComponentFader::Target fadeTarget()
    {
        return {this, [this] (float a) { setFadeAlpha (a); },
                [this] (juce::Component&) { return fadeAlpha; }};
    }

    void handleCommandMessage (int commandId) override
    {
        if (commandId != dismissCommand)
        {
            juce::CallOutBox::handleCommandMessage (commandId);
            return;
        }
        const bool fadingOut = fader.getDirection() == qs::qsComponentFader::fadingOut;
        // The first dismissal starts the fade. Another one during that fade matches none of the
        // branches and is ignored, so the fade is not started again.
        if (fadeOnDismiss && !fadingOut)
        {
            // From here on the box is only a fading picture, so clicks must not land on it.
            setInterceptsMouseClicks (false, false);
            // A replaced box stays where it is, or it would cover the window that took its place.
            if (!replaced)
                toFront (false);
            std::vector<qs::qsComponentFader::Target> targets{fadeTarget()};
            // Null once a newer window has taken the veil over; then only the box fades and the
            // veil stays.
            if (auto* veil = spotlightOverlay.get())
                targets.push_back ({veil, {}, {}});
            fader.fadeOut (targets, [this] { close(); });
        }
        else if (!fadeOnDismiss && !fadingOut)
            close();
        else if (!fadeOnDismiss)
            fader.finish();
    }

    void inputAttemptWhenModal() override
    {
        toFront (false);
        // Read now, because the reopening runs later, when the key may be up and the mouse
        // elsewhere.
        const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
        const auto point = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        const bool reopen = mods.isCtrlDown() && reopenAtPoint != nullptr;
        if (reopen)
            spotlightOverlay = nullptr;
        // Clicks are always consumed; one right after opening closes nothing.
        if (juce::Time::getMillisecondCounter() - created > 200)
            postCommandMessage (dismissCommand);
        // Runs after this input event is finished and with its own copy of the callback, since the
        // box may be gone by then.
        if (reopen)
            juce::MessageManager::callAsync ([callback = reopenAtPoint, point] { callback (point); });
    }

    std::function<void (juce::Point<int>)> reopenAtPoint;
    qs::qsComponentFader fader;
    juce::WeakReference<juce::Component> spotlightOverlay;
    float fadeAlpha = 1.0f;
    bool fadeOnDismiss = true;
    // Set by the host when another window takes over, before it posts the dismiss command.
    bool replaced = false;

private:
    // Leaving the modal state makes the modal manager delete the owner, and this box with it, but
    // only later from the message loop. The box is therefore still alive for the call that hides
    // it.
    void close()
    {
        exitModalState (0);
        setVisible (false);
    }

    juce::Component* content;
    const juce::uint32 created;
};

// Owns a window and its call-out while it is shown; the modal manager deletes it on close.
class ModulationCallOutBoxOwner : public juce::ModalComponentManager::Callback
{
public:
    ModulationCallOutBoxOwner (std::unique_ptr<qsModulatorModal> w, juce::Rectangle<int> area,
                               qsCustomLookAndFeel* lookAndFeel)
        : window (std::move (w)), box (*window, area)
    {
        if (lookAndFeel != nullptr && &box.getLookAndFeel() != lookAndFeel)
            box.setLookAndFeel (lookAndFeel);
        box.setArrowSize (0.0f);
        box.setAlwaysOnTop (false);
        box.setDismissalMouseClicksAreAlwaysConsumed (true);
        // If no display is found for the area, the box may use the area grown by 2000 pixels on
        // each side.
        box.updatePosition (
            area, juce::Desktop::getInstance().getDisplays().getDisplayForRect (area) != nullptr
                      ? juce::Desktop::getInstance().getDisplays().getDisplayForRect (area)->userArea
                      : area.expanded (2000));
    }
    // Detaches the look and feel before the box is destroyed, since the host does not own it and
    // the editor may delete it.
    ~ModulationCallOutBoxOwner() override { box.setLookAndFeel (nullptr); }

    // Nothing to do: the manager deletes this object afterwards, and that frees the window and the
    // box.
    void modalStateFinished (int) override {}

    // Declared before the box, which refers to it: members are destroyed in reverse order, so the
    // box goes first and never holds a deleted window.
    std::unique_ptr<qsModulatorModal> window;
    ModulationCallOutBox box;
};
} // namespace

qsModulationModalHost::qsModulationModalHost (juce::Component* editorComponent,
                                              qsCustomLookAndFeel* lookAndFeel,
                                              qs::qsCallOutOverlay* callOutOverlay)
    : editor (editorComponent), laf (lookAndFeel), overlay (callOutOverlay)
{
}

// Cuts the ways back into the host before closing the boxes. Clearing the master reference makes
// the weak references in callbacks still waiting in the message queue read null.
qsModulationModalHost::~qsModulationModalHost()
{
    if (listeningToFocus)
        juce::Desktop::getInstance().removeFocusChangeListener (this);
    if (modulationManager != nullptr)
        modulationManager->setOpenModulatorCallback ({});
    closeAll();
    masterReference.clear();
}

// The host owns none of these objects. Null is accepted, but openModulator() does nothing until
// all four are set.
void qsModulationModalHost::attach (juce::AudioProcessorValueTreeState* parameterTree,
                                    qs::modulation::qsModulationManager* modulation,
                                    qsRandomizationManager* randomisation,
                                    qsRandomizationController* controller)
{
    tree = parameterTree;
    modulationManager = modulation;
    randomisationManager = randomisation;
    randomisationController = controller;
    if (modulationManager != nullptr)
        modulationManager->setOpenModulatorCallback (
            [weak = juce::WeakReference<qsModulationModalHost> (this)] (juce::String id, juce::String name,
                                                                        juce::Rectangle<int> area)
            {
                if (auto* host = weak.get())
                    host->openModulator (id, name, area);
            });
}

qsModulatorModal* qsModulationModalHost::getCurrentWindow() const
{
    return dynamic_cast<qsModulatorModal*> (currentWindow.get());
}

juce::CallOutBox* qsModulationModalHost::getCurrentCallOut() const
{
    return dynamic_cast<juce::CallOutBox*> (currentCallOut.get());
}

// Takes out the parameter itself, so it is not offered as its own target. The comparison is
// case-sensitive.
juce::StringArray qsModulationModalHost::pushTargets (const juce::String& excludedId) const
{
    if (randomisationController == nullptr)
        return {};
    auto ids = randomisationController->collectRandomizableParameterIds();
    ids.removeString (excludedId, false);
    return ids;
}

void qsModulationModalHost::openModulator (const juce::String& parameterId, const juce::String& name,
                                           juce::Rectangle<int> screenArea)
{
    if (tree == nullptr || modulationManager == nullptr || randomisationManager == nullptr ||
        randomisationController == nullptr)
        return;
    // Decided before the references are cleared below. A veil that is already fully visible is
    // kept when one window replaces another, so the background does not flash.
    const bool keepVeil = currentCallOut != nullptr && overlay != nullptr && overlay->isVisible() &&
                          overlay->getAlpha() >= 1.0f;

    if (auto* old = dynamic_cast<ModulationCallOutBox*> (currentCallOut.get()))
    {
        // Without this the old box would fade out the veil that the new window is about to use.
        old->spotlightOverlay = nullptr;
        old->replaced = true;
        old->toFront (false);
        old->postCommandMessage (dismissCommand);
        // Entries whose box has been deleted are dropped here, so the list does not grow with each
        // window opened.
        closingCallOuts.erase (
            std::remove_if (closingCallOuts.begin(), closingCallOuts.end(),
                            [] (const auto& c)
                            { return dynamic_cast<juce::CallOutBox*> (c.get()) == nullptr; }),
            closingCallOuts.end());
        // The old box is still fading, so it is remembered for closeAll(), which must be able to
        // end it at once.
        closingCallOuts.emplace_back (old);
    }
    currentCallOut = nullptr;
    currentWindow = nullptr;
    if (!keepVeil && overlay != nullptr)
        overlay->dismiss();

    auto window = std::make_unique<qsModulatorModal> (laf);
    currentWindow = window.get();
    window->pushTargetProvider =
        [weak = juce::WeakReference<qsModulationModalHost> (this)] (const juce::String& id)
    { return weak != nullptr ? weak->pushTargets (id) : juce::StringArray{}; };
    if (hostContextMenuCallback)
        window->setHostContextMenuCallback (
            [callback = hostContextMenuCallback] (juce::String id, juce::Point<int> p) { callback (id, p); });
    window->undoGuard = undoGuard;
    window->attachToParameter (parameterId, name, modulationManager, randomisationManager, tree);
    window->onCloseRequested = [weak = juce::WeakReference<qsModulationModalHost> (this)]
    {
        if (weak != nullptr)
            if (auto* box = weak->getCurrentCallOut())
                box->dismiss();
    };

    // A bare pointer on purpose: enterModalState() below passes the ownership to the modal
    // manager, which deletes it.
    auto* owner = new ModulationCallOutBoxOwner (std::move (window), screenArea, laf);
    auto& box = owner->box;
    // Made transparent before it is shown, so the box does not appear at full strength for a
    // moment ahead of the fade.
    box.setFadeAlpha (0.0f);
    box.setVisible (true);
    // The last argument must stay false: the box is a member of the owner, so it may not be
    // deleted on its own.
    box.enterModalState (true, owner, false);
    currentCallOut = &box;

    if (auto* editorPeer = editor != nullptr ? editor->getPeer() : nullptr)
        if (auto* boxPeer = box.getPeer(); boxPeer != nullptr && boxPeer != editorPeer)
            qs::platform::makeRootOwnerOf (boxPeer->getNativeHandle(), editorPeer->getNativeHandle());

    box.reopenAtPoint = [weak = juce::WeakReference<qsModulationModalHost> (this)] (juce::Point<int> point)
    {
        if (weak != nullptr)
            weak->openAtScreenPoint (point);
    };
    // Removed before it is added again, so the host is registered once however many windows follow
    // each other.
    if (listeningToFocus)
        juce::Desktop::getInstance().removeFocusChangeListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    listeningToFocus = true;

    if (overlay != nullptr)
    {
        // A rotary knob gets a round hole, any other control a rectangle.
        bool rectangular = false;
        // For an area at 100, 40 with a size of 50 by 30 the centre is 125, 55. The component
        // found there may be a part of the slider, such as its text box, hence the search through
        // the parents.
        const auto centre = screenArea.getPosition() +
                            juce::Point<int> (screenArea.getWidth() / 2, screenArea.getHeight() / 2);
        auto* under = juce::Desktop::getInstance().findComponentAt (centre);
        auto* slider = under != nullptr ? dynamic_cast<juce::Slider*> (under) : nullptr;
        if (slider == nullptr && under != nullptr)
            slider = under->findParentComponentOfClass<juce::Slider>();
        if (slider != nullptr)
        {
            const auto style = slider->getSliderStyle();
            rectangular = style != juce::Slider::Rotary && style != juce::Slider::RotaryHorizontalDrag &&
                          style != juce::Slider::RotaryVerticalDrag &&
                          style != juce::Slider::RotaryHorizontalVerticalDrag;
        }
        auto* home = overlay->getParentComponent() != nullptr ? overlay->getParentComponent() : editor;
        // The spotlight is given in the coordinates of the veil's parent, so the screen area is
        // converted; without a parent or an editor it is passed on unchanged.
        const auto area = home != nullptr ? home->getLocalArea (nullptr, screenArea) : screenArea;
        overlay->showSpotlight (box, area, rectangular);
        box.spotlightOverlay = overlay;
    }
    std::vector<qs::qsComponentFader::Target> targets{box.fadeTarget()};
    // Only a newly shown veil fades in with the box. A kept one is fully visible already and would
    // blink if it started from 0.
    if (overlay != nullptr && !keepVeil)
    {
        overlay->setAlpha (0.0f);
        targets.push_back ({overlay, {}, {}});
    }
    box.fader.finish();
    box.fader.fadeIn (targets);
}

void qsModulationModalHost::openAtScreenPoint (juce::Point<int> screenPoint)
{
    auto* component = juce::Desktop::getInstance().findComponentAt (screenPoint);
    // Climbs from the component under the mouse to the nearest slider that can be modulated, or to
    // null when there is none.
    while (component != nullptr && dynamic_cast<qsRandomizableSlider*> (component) == nullptr)
        component = component->getParentComponent();
    auto* slider = dynamic_cast<qsRandomizableSlider*> (component);
    if (slider == nullptr || !slider->modulationSupported || slider->getParameterId().isEmpty())
        return;
    openModulator (slider->getParameterId(), slider->getName(), slider->getScreenBounds());
}

void qsModulationModalHost::closeAll()
{
    // At once: the editor that owns the look and feel may be going.
    const auto close = [] (juce::Component* c)
    {
        auto* box = dynamic_cast<juce::CallOutBox*> (c);
        if (box == nullptr)
            return;
        // The windows are released before the look and feel is taken away and the modal state
        // ends.
        for (auto* child : box->getChildren())
            if (auto* window = dynamic_cast<qsModulatorModal*> (child))
                window->releaseForClosing();
        if (auto* own = dynamic_cast<ModulationCallOutBox*> (box))
        {
            // A dismiss command may still be waiting in the queue; with this off it can no longer
            // start a new fade.
            own->fadeOnDismiss = false;
            own->fader.cancel();
        }
        qs::gui::clearLookAndFeelRecursively (box);
        box->exitModalState (0);
        box->setVisible (false);
    };
    close (currentCallOut.get());
    // Boxes that were replaced and are still fading also use the look and feel, so they must end
    // now too. References that have become null are skipped by the cast.
    for (auto& c : closingCallOuts)
        close (c.get());
    closingCallOuts.clear();
    currentCallOut = nullptr;
    currentWindow = nullptr;
    if (overlay != nullptr)
        overlay->dismiss();
}

// Focus is also briefly nowhere while it moves between two components, so a null focus is not
// acted on here. The check is repeated from the message loop, when the move has settled.
void qsModulationModalHost::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr || currentCallOut == nullptr)
        return;
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<qsModulationModalHost> (this)]
        {
            auto* host = weak.get();
            if (host == nullptr || host->currentCallOut == nullptr ||
                juce::Component::getCurrentlyFocusedComponent() != nullptr)
                return;
            // Another modal component in front, such as a menu opened from the window, keeps the
            // box open.
            if (auto* front = juce::Component::getCurrentlyModalComponent();
                front != nullptr && front != host->currentCallOut.get())
                return;
            // A file dialog takes the focus away although the user is still working in this
            // window.
            if (auto* window = host->getCurrentWindow(); window != nullptr && window->isFileDialogOpen())
                return;
            // Only when no window of this application is active any more.
            if (juce::Process::isForegroundProcess())
                return;
            host->getCurrentCallOut()->dismiss();
            // One dismissal is enough, so listening stops until openModulator() registers the host
            // again.
            juce::Desktop::getInstance().removeFocusChangeListener (host);
            host->listeningToFocus = false;
            if (host->onDismissedByFocusLoss)
                host->onDismissedByFocusLoss();
        });
}
} // namespace qs::gui
