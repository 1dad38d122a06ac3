/*
 * Opens a tool strip above an effect panel when its title bar is clicked, and runs the strip's
 * buttons against that panel's entry. The mouse press stores the entry in pressedEntry and the
 * release decides whether to open or close. openStrip wires the buttons, adds the spotlight and
 * starts the watchers; closeStrip takes these down again, at once or through a fade. Clipboard and
 * file actions both carry settings in a clip, captured from or pasted to the entry's descriptor.
 * Entries stay at a fixed address until this object goes, so button and dialog callbacks keep raw
 * pointers to them.
 */
#include "gui/panels/framework/EffectPresetStrips.h"

#include "core/LockedPropertySet.h"
#include "gui/foundation/ConfirmReplaceFiles.h"
#include "gui/foundation/FileStepping.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "state/EffectPreset.h"

#include <algorithm>

namespace qs::gui
{
namespace
{
juce::Component* topLevelOf (juce::Component& component)
{
    auto* top = &component;
    while (top->getParentComponent() != nullptr)
        top = top->getParentComponent();
    return top;
}

// True for the area itself and for descendants at any depth. A null on either side gives false, so
// an entry whose panel has been deleted (its SafePointer reads null) never matches a component.
bool isInside (const juce::Component* component, const juce::Component* area)
{
    return component != nullptr && area != nullptr && (component == area || area->isParentOf (component));
}
} // namespace

EffectPresetStrips::EffectPresetStrips (qsCustomLookAndFeel* laf, core::EffectContext effectContext,
                                        juce::String product)
    : lookAndFeel (laf), context (std::move (effectContext)), productWord (std::move (product)),
      clipboard (core::EffectClipboard::getShared())
{
    // The clipboard is shared, so a change made elsewhere must also reach the paste button of a
    // strip that is open here.
    clipboard->addChangeListener (this);
}

EffectPresetStrips::~EffectPresetStrips()
{
    // Closing without animation comes first: it takes the global mouse listener off the desktop
    // and drops the panel watcher while the entry and its panel can still be reached.
    closeStrip (false);
    clipboard->removeChangeListener (this);
    for (auto& entry : entries)
        if (auto* panel = entry->panel.getComponent())
        {
            // Only panels that are still alive are detached. Their listener lists hold a raw
            // pointer to this object, which would dangle if a panel outlived it.
            entry->attachMouseListener (this, false);
            panel->removeComponentListener (this);
        }
    // Queued visibility checks and open file dialogs hold weak references to this object. Clearing
    // them here makes those callbacks do nothing when they arrive later.
    masterReference.clear();
    fader.cancel();
    fadingOverlay.reset();
    overlay.reset();
    fadingStrip.reset();
    panelWatcher.reset();
    cursors.restoreAll();
}

float EffectPresetStrips::scale() const
{
    return lookAndFeel != nullptr ? lookAndFeel->uiScale : 1.0f;
}

void EffectPresetStrips::addPanel (juce::Component& panel, const core::EffectIngredients& descriptor,
                                   AttachMouseListener attachMouseListener, bool noTitleBarCursor)
{
    auto entry = std::make_unique<PanelEntry>();
    entry->panel = &panel;
    entry->noTitleBarCursor = noTitleBarCursor;
    entry->descriptor = descriptor;
    // Needs the descriptor set above, because the property key is built from it.
    restoreCurrentPresetFile (*entry);
    if (!attachMouseListener)
        attachMouseListener = [weak = juce::Component::SafePointer<juce::Component> (&panel)] (
                                  juce::MouseListener* listener, bool attach)
        {
            if (auto* p = weak.getComponent())
            {
                if (attach)
                    p->addMouseListener (listener, false);
                else
                    p->removeMouseListener (listener);
            }
        };
    entry->attachMouseListener = std::move (attachMouseListener);
    entry->attachMouseListener (this, true);
    panel.addComponentListener (this);
    // The vector owns entries through pointers, so growing it moves the pointers and not the
    // entries. openEntry, pressedEntry and the strip callbacks stay valid when more panels are
    // added.
    entries.push_back (std::move (entry));
}

EffectPresetStrips::PanelEntry* EffectPresetStrips::findEntry (const juce::Component* component) const
{
    for (const auto& entry : entries)
        if (isInside (component, entry->panel.getComponent()))
            return entry.get();
    return nullptr;
}

juce::Rectangle<int> EffectPresetStrips::getTitleBarArea (juce::Component& panel) const
{
    const bool registered = std::any_of (entries.begin(), entries.end(),
                                         [&panel] (const auto& entry) { return entry->panel == &panel; });
    if (!registered || lookAndFeel == nullptr)
        return {};
    juce::GroupComponent* group = nullptr;
    // The title belongs to the first visible group box placed at the panel's origin. Since that
    // box starts at (0, 0), its title bounds can be used as panel coordinates without conversion.
    for (auto* child : panel.getChildren())
        if (auto* g = dynamic_cast<juce::GroupComponent*> (child);
            g != nullptr && g->isVisible() && g->getPosition() == juce::Point<int>())
        {
            group = g;
            break;
        }
    if (group == nullptr)
        return {};
    const auto title = lookAndFeel->getTitleBounds (*group);
    if (title.getWidth() <= 0 || title.getHeight() <= 0)
        return {};
    const float s = scale();
    // The clickable area is the title text widened by 6 scaled pixels on each side. At scale 1, a
    // title at x 10 with width 80 gives left 4 and right 96, so the result is 92 wide and up to 30
    // high.
    const int pad = (int)(6.0f * s);
    int left = title.getX() - pad;
    int right = left + juce::jmax (title.getWidth() + 2 * pad, 0);
    right = juce::jmin (right, panel.getWidth());
    // Clamped only after the right edge is known, so cutting the left side does not push the right
    // side out. A title at x 3 with width 80 gives -3 to 89, which becomes 0 to 89.
    left = juce::jmax (left, 0);
    const int width = right - left;
    const int height = juce::jmin (juce::jmax ((int)(30.0f * s), 0), panel.getHeight());
    if (width < 0 || height < 0)
        return {};
    return {left, 0, width, height};
}

//==============================================================================
void EffectPresetStrips::mouseMove (const juce::MouseEvent& e)
{
    auto* entry = findEntry (e.eventComponent);
    if (entry == nullptr || entry->noTitleBarCursor)
        return;
    auto* panel = entry->panel.getComponent();
    // The event may come from a child or from another component that the listener was attached to,
    // so its position is converted to the panel's coordinates before it is compared with the title
    // bar.
    cursors.update (*panel, e.getEventRelativeTo (panel).getPosition(), (int)(30.0f * scale()),
                    getTitleBarArea (*panel), false, e.eventComponent);
}

void EffectPresetStrips::mouseExit (const juce::MouseEvent&)
{
    cursors.restoreAll();
}

void EffectPresetStrips::mouseDown (const juce::MouseEvent& e)
{
    pressedEntry = nullptr;
    auto* entry = findEntry (e.eventComponent);
    if (entry == nullptr)
        return;
    // Only a plain left press counts. With shift, ctrl or alt held the masked flags differ from
    // the left button alone, and pressedEntry stays null, so the release does nothing.
    const int mask = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier |
                     juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;
    if ((e.mods.getRawFlags() & mask) != juce::ModifierKeys::leftButtonModifier)
        return;

    // The press on the title bar of an open strip also reaches the outside-click watcher, which
    // may already have closed the strip. The same entry with the same mouseDownTime identifies
    // that press, so it is still treated as a closing one; otherwise the release would open the
    // strip again.
    if (entry->strip != nullptr || (entry == closedByOutsidePress && e.mouseDownTime == outsidePressTime))
    {
        closingPress = true;
        pressedEntry = entry;
        return;
    }
    closingPress = false;
    auto* panel = entry->panel.getComponent();
    if (getTitleBarArea (*panel).contains (e.getEventRelativeTo (panel).getPosition()))
        pressedEntry = entry;
}

void EffectPresetStrips::mouseUp (const juce::MouseEvent& e)
{
    auto* entry = pressedEntry;
    pressedEntry = nullptr;
    if (entry == nullptr || findEntry (e.eventComponent) != entry)
        return;
    // A press that moved is a drag and not a click. The distance is rounded first: 4.2 pixels
    // become 4 and still click, 4.8 become 5 and do not.
    if (juce::roundToInt (e.mouseDownPosition.getDistanceFrom (e.position)) >= 5)
        return;
    if (!closingPress)
        openStrip (*entry);
    else if (entry == openEntry)
        closeStrip (true);
}

void EffectPresetStrips::OutsideClickWatcher::mouseDown (const juce::MouseEvent& e)
{
    auto* strip = owner.getOpenStrip();
    if (strip == nullptr || isInside (e.eventComponent, strip))
        return;
    // Both values are stored before closeStrip, which sets openEntry to null.
    // EffectPresetStrips::mouseDown compares them to recognise the same press.
    owner.closedByOutsidePress = owner.openEntry;
    owner.outsidePressTime = e.mouseDownTime;
    owner.closeStrip (true);
}

void EffectPresetStrips::PanelWatcher::componentMovedOrResized (bool, bool)
{
    if (owner.openEntry != nullptr)
        owner.positionStrip (*owner.openEntry);
}

void EffectPresetStrips::PanelWatcher::componentVisibilityChanged()
{
    // Deferred because closeStrip destroys the PanelWatcher, and this call is running inside it.
    // The weak reference covers the case where the owner is gone before the message is delivered.
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<EffectPresetStrips> (&owner)]
        {
            if (weak != nullptr)
                weak->closeIfPanelHidden();
        });
}

// Looks at the state when the message runs, not when visibility changed: a panel hidden and shown
// again in between keeps its strip. isShowing is also false when a parent is hidden, as on a tab
// page that is not in front.
void EffectPresetStrips::closeIfPanelHidden()
{
    if (openEntry == nullptr)
        return;
    auto* panel = openEntry->panel.getComponent();
    if (panel == nullptr || !panel->isShowing())
        closeStrip (false);
}

// Closes at once, since the strip's position and the spotlight depend on the dying panel. The
// entry itself stays in the list with a null panel, which findEntry passes over.
void EffectPresetStrips::componentBeingDeleted (juce::Component& component)
{
    if (openEntry != nullptr && openEntry->panel.getComponent() == &component)
        closeStrip (false);
    if (pressedEntry != nullptr && pressedEntry->panel.getComponent() == &component)
        pressedEntry = nullptr;
}

//==============================================================================
void EffectPresetStrips::openStrip (PanelEntry& entry)
{
    // Keeps to one open strip, and also ends a fade-out still running from the previous one before
    // overlay and fader are used again.
    closeStrip (false);
    auto* panel = entry.panel.getComponent();
    if (panel == nullptr)
        return;

    entry.strip = std::make_unique<EffectPresetStrip> (lookAndFeel);
    auto& strip = *entry.strip;
    strip.setEffectName (entry.descriptor.type);
    strip.setScope (entry.scope);
    strip.setCurrentPresetName (getPresetDisplayName (entry.currentPresetFile));
    strip.setPasteEnabled (clipboard->getClipFor (entry.descriptor.type, productWord).has_value());

    auto* e = &entry;
    // The scope is kept in the entry and not in the strip, so it is still there when the strip is
    // destroyed and later opened anew.
    strip.onScopeChanged = [e] (int scope) { e->scope = scope; };
    strip.onSave = [this, e] { showSaveChooser (*e); };
    strip.onLoad = [this, e] { showLoadChooser (*e); };
    strip.onPrevious = [this, e] { stepPreset (*e, -1); };
    strip.onNext = [this, e] { stepPreset (*e, 1); };
    strip.onCopy = [this, e] { copySettings (*e); };
    strip.onPaste = [this, e] { pasteSettings (*e); };

    auto* top = topLevelOf (*panel);
    overlay = std::make_unique<qsSpotlightOverlay> (lookAndFeel);
    overlay->setLitComponents ({panel, &strip});
    // The overlay is added before the strip, so the strip lies in front of it and receives the
    // clicks. Both go into the topmost parent and not the panel, as the strip sits outside the
    // panel's bounds.
    top->addAndMakeVisible (*overlay);
    top->addAndMakeVisible (strip);

    openEntry = &entry;
    panelWatcher = std::make_unique<PanelWatcher> (*panel, *this);
    positionStrip (entry);
    fader.start ({{&strip, {}, {}}, {overlay.get(), {}, {}}}, qs::qsComponentFader::fadingIn,
                 qs::qsComponentFader::fadeInDurationMs, nullptr);
    juce::Desktop::getInstance().addGlobalMouseListener (&outsideClickWatcher);
}

void EffectPresetStrips::closeStrip (bool animate)
{
    // The fader works on the fading strip and overlay, so it is cancelled before they are deleted.
    // This runs even when no strip is open, which is how a new opening cuts an old fade short.
    fader.cancel();
    fadingStrip.reset();
    fadingOverlay.reset();
    if (openEntry == nullptr)
        return;

    juce::Desktop::getInstance().removeGlobalMouseListener (&outsideClickWatcher);
    panelWatcher.reset();
    // The strip leaves the entry and openEntry is cleared before any fade starts. From here on
    // getOpenStrip returns null and the entry can be opened again while the old strip is still
    // fading.
    auto strip = std::move (openEntry->strip);
    openEntry = nullptr;

    if (!animate)
    {
        strip.reset();
        overlay.reset();
        return;
    }
    fadingStrip = std::move (strip);
    fadingOverlay = std::move (overlay);
    std::vector<qs::qsComponentFader::Target> targets;
    for (juce::Component* c : {(juce::Component*)fadingStrip.get(), (juce::Component*)fadingOverlay.get()})
        if (c != nullptr)
        {
            // During the fade the strip and overlay are only a picture: clicks pass through to
            // what lies beneath, and the old buttons can no longer act on the entry.
            c->setInterceptsMouseClicks (false, false);
            targets.push_back ({c, {}, {}});
        }
    fader.start (targets, qs::qsComponentFader::fadingOut, qs::qsComponentFader::fadeOutDurationMs,
                 [this]
                 {
                     fadingStrip.reset();
                     fadingOverlay.reset();
                 });
}

void EffectPresetStrips::positionStrip (PanelEntry& entry)
{
    auto* panel = entry.panel.getComponent();
    auto* strip = entry.strip.get();
    auto* parent = strip != nullptr ? strip->getParentComponent() : nullptr;
    if (panel == nullptr || parent == nullptr)
        return;
    const auto bounds = parent->getLocalArea (panel, panel->getLocalBounds());
    const auto size = EffectPresetStrip::getStripSize (lookAndFeel);
    // The strip ends at the panel's right edge and sits on top of it, held inside the parent. With
    // a parent 800 wide, a strip 200 wide and a panel ending at 900, x is 700 and is pulled back
    // to 600. A parent narrower than the strip gives x 0.
    int x = bounds.getRight() - size.x;
    x = x < 0 ? 0 : juce::jmin (x, juce::jmax (parent->getWidth() - size.x, 0));
    // A panel closer to the top than the strip's height gets the strip over its own upper part: y
    // 20 with a strip 30 high gives -10, raised to 0.
    const int y = juce::jmax (bounds.getY() - size.y, 0);
    strip->setBounds (x, y, size.x, size.y);
    if (overlay != nullptr)
        overlay->fitToContainer (*panel);
}

void EffectPresetStrips::updatePasteButton()
{
    if (auto* strip = getOpenStrip())
        strip->setPasteEnabled (clipboard->getClipFor (openEntry->descriptor.type, productWord).has_value());
}

void EffectPresetStrips::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updatePasteButton();
}

//==============================================================================
void EffectPresetStrips::copySettings (PanelEntry& entry)
{
    core::EffectClipboard::Clip clip;
    clip.capture (entry.descriptor, context, productWord);
    clipboard->setClip (std::move (clip));
}

// Asks the clipboard again at the click and does not rely on the button's state. Without a clip
// for this effect type and product nothing happens.
void EffectPresetStrips::pasteSettings (PanelEntry& entry)
{
    if (const auto clip = clipboard->getClipFor (entry.descriptor.type, productWord))
        clip->pasteTo (entry.descriptor, context, entry.scope, "Paste " + entry.descriptor.type);
}

//==============================================================================
juce::String EffectPresetStrips::getFileExtension() const
{
    return core::getEffectPresetExtension();
}

juce::String EffectPresetStrips::getFilePattern() const
{
    return "*." + getFileExtension();
}

// The folder counts even if the remembered preset itself has been deleted. stepPreset uses the
// same folder, so the arrows go through the place the last preset was loaded from or saved to.
juce::File EffectPresetStrips::getInitialFolder (const PanelEntry& entry) const
{
    if (juce::File::isAbsolutePath (entry.currentPresetFile))
    {
        const auto parent = juce::File (entry.currentPresetFile).getParentDirectory();
        if (parent.isDirectory())
            return parent;
    }
    return core::getEffectPresetFolder (entry.descriptor.type); // created when missing
}

// Names the property that remembers a panel's preset. Type "Tape Echo" with first prefix "fx1."
// gives "panelPresetFile_TapeEcho_fx1". Panels with the same type and first prefix share one key,
// and a change to this format loses the presets remembered under the old one.
juce::String EffectPresetStrips::makePresetFileKey (const core::EffectIngredients& descriptor)
{
    const juce::String allowed ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
    auto key = "panelPresetFile_" + descriptor.type.retainCharacters (allowed);
    if (!descriptor.prefixes.empty())
        key << "_" << descriptor.prefixes.front().first.retainCharacters (allowed);
    return key;
}

// Only the last extension is cut: a file named "Warm.v2.abc" shows as "Warm.v2".
juce::String EffectPresetStrips::getPresetDisplayName (const juce::String& path)
{
    if (!juce::File::isAbsolutePath (path))
        return {};
    const auto name = juce::File (path).getFileName();
    const int dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}

// The one place that changes the current preset after registration: entry, stored property and
// open strip are updated together so that they agree.
void EffectPresetStrips::setCurrentPresetFile (PanelEntry& entry, const juce::String& path)
{
    entry.currentPresetFile = path;
    if (context.uiProperties != nullptr)
        context.uiProperties->setString (makePresetFileKey (entry.descriptor), path);
    if (entry.strip != nullptr)
        entry.strip->setCurrentPresetName (getPresetDisplayName (path));
}

void EffectPresetStrips::restoreCurrentPresetFile (PanelEntry& entry)
{
    entry.currentPresetFile = {};
    if (context.uiProperties == nullptr)
        return;
    const auto text = context.uiProperties->get (makePresetFileKey (entry.descriptor)).toString();
    // A host state may carry anything: only a local preset file that exists is taken.
    if (!juce::File::isAbsolutePath (text) || text.startsWith ("\\\\") || text.startsWith ("//"))
        return;
    const juce::File file (text);
    if (file.existsAsFile() && file.hasFileExtension (getFileExtension()))
        entry.currentPresetFile = file.getFullPathName();
}

// Natural, case-insensitive order: "Pad 2" comes before "pad 10". Equal names give false, as
// std::sort requires of its comparison.
bool EffectPresetStrips::compareFileNames (const juce::File& a, const juce::File& b)
{
    return a.getFileName().compareNatural (b.getFileName(), false) < 0;
}

// The dialog can outlast this object. The callback runs only while the weak reference is alive,
// which is why callers may capture this and a raw entry pointer.
void EffectPresetStrips::launchChooser (const FileChooserRequest& request,
                                        std::function<void (const juce::File&)> callback)
{
    getDialogSeam().chooseFile (request,
                                [weak = juce::WeakReference<EffectPresetStrips> (this),
                                 callback = std::move (callback)] (const juce::File& chosen)
                                {
                                    if (weak != nullptr && callback)
                                        callback (chosen);
                                });
}

void EffectPresetStrips::showSaveChooser (PanelEntry& entry)
{
    // The settings of the moment of the click, whatever changes while the dialog is open.
    core::EffectClipboard::Clip clip;
    clip.capture (entry.descriptor, context, productWord);

    const auto& name = entry.descriptor.type;
    const auto remembered = juce::File::isAbsolutePath (entry.currentPresetFile)
                                ? juce::File (entry.currentPresetFile)
                                : juce::File();
    // Offers the current preset's own name for saving over it while that file exists, otherwise a
    // file named after the effect type in the initial folder.
    const auto initial = remembered.existsAsFile()
                             ? remembered.withFileExtension (getFileExtension())
                             : getInitialFolder (entry).getChildFile (name + "." + getFileExtension());
    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                      juce::FileBrowserComponent::warnAboutOverwriting;
    auto* e = &entry;
    launchChooser ({"Save " + name + " preset", initial, getFilePattern(), flags},
                   [this, e, clip = std::move (clip)] (const juce::File& chosen)
                   { writePresetFile (*e, clip, chosen); });
}

void EffectPresetStrips::writePresetFile (PanelEntry& entry, const core::EffectClipboard::Clip& clip,
                                          const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    const auto target =
        chosen.hasFileExtension (getFileExtension()) ? chosen : chosen.withFileExtension (getFileExtension());
    auto* e = &entry;
    // Owns copies of the clip and target, as the question about replacing may be answered after
    // this method has returned. The entry belongs to the strips object, so it is touched only
    // after the weak check.
    const auto write = [weak = juce::WeakReference<EffectPresetStrips> (this), e, clip, target]
    {
        if (weak == nullptr)
            return;
        // Through a temporary file: a failed write leaves an older preset as it was.
        if (const auto written = core::writeEffectPresetFile (clip, target); written.failed())
        {
            showWarningAlert ("Save Failed",
                              "Could not write " + target.getFullPathName() + ": " +
                                  written.getErrorMessage(),
                              e->panel.getComponent());
            return;
        }
        weak->setCurrentPresetFile (*e, target.getFullPathName());
    };
    // The dialog asked about the file it returned; a name completed with the extension is asked here.
    confirmReplaceFiles ({target.getFullPathName()}, chosen.getFullPathName(), entry.panel.getComponent(),
                         write);
}

void EffectPresetStrips::showLoadChooser (PanelEntry& entry)
{
    const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    auto* e = &entry;
    launchChooser (
        {"Load " + entry.descriptor.type + " preset", getInitialFolder (entry), getFilePattern(), flags},
        [this, e] (const juce::File& chosen)
        {
            if (chosen == juce::File() || !chosen.existsAsFile())
                return;
            loadPresetFile (*e, chosen, true);
        });
}

std::optional<core::EffectClipboard::Clip>
EffectPresetStrips::readPresetFile (PanelEntry&, const juce::File& file, juce::String* problem)
{
    return core::readEffectPresetFile (file, problem);
}

// Reads, checks the kind, pastes with the entry's scope and only then makes the file current, so a
// file that fails on the way leaves the remembered preset alone.
bool EffectPresetStrips::loadPresetFile (PanelEntry& entry, const juce::File& file, bool showErrors,
                                         juce::String* unreadable)
{
    const auto clip = readPresetFile (entry, file, unreadable);
    // The clip is dereferenced below without a check of its own. This relies on a non-empty text
    // being returned for an empty clip as well as for one of another effect type.
    const auto problem = core::describeEffectPresetMismatch (clip, entry.descriptor.type);
    if (problem.isNotEmpty())
    {
        if (showErrors)
            showWarningAlert ("Load Failed", problem, entry.panel.getComponent());
        return false;
    }
    if (!clip->pasteTo (entry.descriptor, context, entry.scope, "Load " + entry.descriptor.type + " preset"))
        return false;
    setCurrentPresetFile (entry, file.getFullPathName());
    return true;
}

void EffectPresetStrips::stepPreset (PanelEntry& entry, int direction)
{
    const auto folder = getInitialFolder (entry);
    if (!folder.isDirectory())
        return;
    auto files = folder.findChildFiles (juce::File::findFiles, false, getFilePattern());
    if (files.isEmpty())
        return;
    std::sort (files.begin(), files.end(), compareFileNames);

    // A current preset that is unset or lies outside this folder has no place in the list, and
    // indexOf then passes -1 as the starting point.
    const auto current = juce::File::isAbsolutePath (entry.currentPresetFile)
                             ? juce::File (entry.currentPresetFile)
                             : juce::File();
    juce::Array<SkippedFile> skipped;
    const auto taken = stepToLoadableFile (
        files, files.indexOf (current), direction,
        [this, &entry] (const juce::File& file, juce::String& reason)
        { return loadPresetFile (entry, file, false, &reason); },
        &skipped);
    if (const auto told = describeSkippedFiles (skipped, taken < 0, folder); told.isNotEmpty())
        showWarningAlert ("Preset", told, entry.panel.getComponent());
}
} // namespace qs::gui
