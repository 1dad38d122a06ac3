#pragma once

#include "gui/foundation/DialogSeam.h"
#include "gui/foundation/Overlays.h"
#include "gui/foundation/qsComponentFader.h"
#include "gui/panels/framework/CursorOverrideList.h"
#include "gui/panels/framework/EffectPresetStrip.h"
#include "state/EffectClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

class qsCustomLookAndFeel;

namespace qs::gui
{
// Each tab page's preset strips: a click on a registered panel's title bar opens its strip above it
// over a spotlight; the strip saves, loads and steps through effect preset files of the panel's kind
// and copies and pastes its settings through the process-wide effect clipboard. One strip open at a
// time. Message thread only.
class EffectPresetStrips : public juce::MouseListener,
                           public juce::ChangeListener,
                           public juce::ComponentListener
{
public:
    // Adds (true) or removes (false) the listener on what selects the panel's title bar.
    using AttachMouseListener = std::function<void (juce::MouseListener*, bool)>;

    struct PanelEntry
    {
        juce::Component::SafePointer<juce::Component> panel;
        AttachMouseListener attachMouseListener;
        bool noTitleBarCursor = false;
        core::EffectIngredients descriptor;
        // What paste, load and the arrows apply: 0 values, 1 values and modulation, 2 modulation.
        int scope = 1;
        juce::String currentPresetFile;
        std::unique_ptr<EffectPresetStrip> strip;
    };

    EffectPresetStrips (qsCustomLookAndFeel* lookAndFeel, core::EffectContext context,
                        juce::String productWord);
    ~EffectPresetStrips() override;

    // An empty function listens to the panel itself (not its children).
    void addPanel (juce::Component& panel, const core::EffectIngredients& descriptor,
                   AttachMouseListener attachMouseListener, bool noTitleBarCursor);
    // The title bar of a registered panel, in its coordinates; empty for others or without one.
    juce::Rectangle<int> getTitleBarArea (juce::Component& panel) const;

    // The registration whose panel is the component or holds it.
    PanelEntry* findEntry (const juce::Component* component) const;
    PanelEntry* getOpenEntry() const noexcept { return openEntry; }
    EffectPresetStrip* getOpenStrip() const noexcept
    {
        return openEntry != nullptr ? openEntry->strip.get() : nullptr;
    }
    qsSpotlightOverlay* getSpotlight() const noexcept { return overlay.get(); }
    const std::vector<std::unique_ptr<PanelEntry>>& getEntries() const noexcept { return entries; }
    const std::shared_ptr<core::EffectClipboard>& getClipboard() const noexcept { return clipboard; }

    void openStrip (PanelEntry& entry);
    void closeStrip (bool animate);
    void positionStrip (PanelEntry& entry);
    void closeIfPanelHidden();
    void updatePasteButton();

    // Preset files.
    void showSaveChooser (PanelEntry& entry);
    void showLoadChooser (PanelEntry& entry);
    // Files passed over on the way are named to the user with the reason, save presets of another
    // kind (which belong to another panel) and those whose paste fails.
    void stepPreset (PanelEntry& entry, int direction);
    // unreadable (when given) receives why a file that is no readable preset could not be read.
    bool loadPresetFile (PanelEntry& entry, const juce::File& file, bool showErrors,
                         juce::String* unreadable = nullptr);
    std::optional<core::EffectClipboard::Clip> readPresetFile (PanelEntry& entry, const juce::File& file,
                                                               juce::String* problem = nullptr);
    // Writes to the chosen file, given the preset extension when it lacks it; a completed name that
    // already exists is asked about first.
    void writePresetFile (PanelEntry& entry, const core::EffectClipboard::Clip& clip,
                          const juce::File& chosen);
    void launchChooser (const FileChooserRequest& request, std::function<void (const juce::File&)> callback);
    juce::File getInitialFolder (const PanelEntry& entry) const;
    juce::String getFileExtension() const;
    juce::String getFilePattern() const;
    void setCurrentPresetFile (PanelEntry& entry, const juce::String& path);
    void restoreCurrentPresetFile (PanelEntry& entry);
    static juce::String makePresetFileKey (const core::EffectIngredients& descriptor);
    static bool compareFileNames (const juce::File& a, const juce::File& b);
    // The file name without its extension (a leading dot stays); empty for no path.
    static juce::String getPresetDisplayName (const juce::String& path);

    // The effect clipboard.
    void copySettings (PanelEntry& entry);
    void pasteSettings (PanelEntry& entry);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentBeingDeleted (juce::Component& component) override;

private:
    class OutsideClickWatcher : public juce::MouseListener
    {
    public:
        explicit OutsideClickWatcher (EffectPresetStrips& ownerToUse) : owner (ownerToUse) {}
        void mouseDown (const juce::MouseEvent& e) override;

    private:
        EffectPresetStrips& owner;
    };

    class PanelWatcher : public juce::ComponentMovementWatcher
    {
    public:
        PanelWatcher (juce::Component& panel, EffectPresetStrips& ownerToUse)
            : juce::ComponentMovementWatcher (&panel), owner (ownerToUse)
        {
        }
        using juce::ComponentMovementWatcher::componentMovedOrResized;
        using juce::ComponentMovementWatcher::componentVisibilityChanged;
        void componentMovedOrResized (bool wasMoved, bool wasResized) override;
        void componentPeerChanged() override {}
        void componentVisibilityChanged() override;

    private:
        EffectPresetStrips& owner;
    };

    float scale() const;

    qsCustomLookAndFeel* lookAndFeel;
    core::EffectContext context;
    juce::String productWord;
    std::shared_ptr<core::EffectClipboard> clipboard;
    std::vector<std::unique_ptr<PanelEntry>> entries;
    PanelEntry* openEntry = nullptr;
    OutsideClickWatcher outsideClickWatcher{*this};
    CursorOverrideList cursors;
    std::unique_ptr<PanelWatcher> panelWatcher;
    qs::qsComponentFader fader;
    std::unique_ptr<EffectPresetStrip> fadingStrip;
    std::unique_ptr<qsSpotlightOverlay> overlay;
    std::unique_ptr<qsSpotlightOverlay> fadingOverlay;
    PanelEntry* pressedEntry = nullptr;
    bool closingPress = false;
    PanelEntry* closedByOutsidePress = nullptr;
    juce::Time outsidePressTime;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EffectPresetStrips)
    JUCE_DECLARE_NON_COPYABLE (EffectPresetStrips)
};
} // namespace qs::gui
