#pragma once

#include "core/MessageThreadTrigger.h"
#include "modulation/ModulatableControlRegistry.h"
#include "modulation/ModulationDisplayTarget.h"
#include "modulation/ModulationEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace qs::modulation
{
// Message-side owner of every parameter's modulation setup of one processor: link groups, a
// one-entry clipboard, listeners, the setups' XML cache, the "Modulation" element of a sound and
// the modulation rings of the registered controls. Forwards every change to its engine.
class qsModulationManager : public ModulatableControlRegistry
{
public:
    using EffectSwitch = std::pair<juce::String, juce::String>;
    using LinkGroupTable = std::map<juce::String, std::set<juce::String>>;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void modulationSettingsChanged (const juce::String& parameterId) = 0;
    };

    // Drives the display tick from the user interface's clock; supplied by the owner.
    class DisplayClock
    {
    public:
        virtual ~DisplayClock() = default;
        virtual void startDisplayTick() = 0;
        // Whether a registered control can be seen this tick; one that cannot is not looked at.
        // By default: it and its parents are visible and its window is on a peer and not minimised.
        virtual bool isShown (const juce::Component& control);
    };

    explicit qsModulationManager (juce::AudioProcessor& ownerProcessor);
    ~qsModulationManager() override;

    void attach (juce::AudioProcessorValueTreeState& tree);
    void bindEnableParameters (const std::vector<EffectSwitch>& switches);
    void bindEnableParameter (const juce::String& id, const juce::String& enableId);
    void setDisplayClock (std::unique_ptr<DisplayClock> clock);

    ModulationSettings getSettings (const juce::String& id) const;
    bool hasSettings (const juce::String& id) const;
    void setSettings (const juce::String& id, const ModulationSettings& settings);
    void removeSettings (const juce::String& id);
    void moveSettings (const juce::String& sourceId, const juce::String& targetId);

    juce::String getLinkGroup (const juce::String& id) const;
    void setLinkGroup (const juce::String& id, const juce::String& groupName);
    void removeFromLinkGroup (const juce::String& id);
    juce::String createLinkGroup (const juce::String& requestedName);
    juce::StringArray getLinkGroupNames() const;

    void toggleRandomModulation (const juce::String& id);
    void copyToClipboard (const juce::String& id);
    void pasteFromClipboard (const juce::String& id);
    bool isClipboardFilled() const noexcept { return clipboardFilled; }
    ModulationSettings getClipboard() const;
    // The setup of an identifier without one of its own.
    const ModulationSettings& getDefaultSettings() const noexcept { return defaultSettings; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    void setOpenModulatorCallback (OpenModulatorCallback callback);

    // Controls that show modulation rings, each listed once; message thread. A control that is a
    // ModulationDisplayTarget gets the two modulation gestures.
    void registerSlider (juce::Component* slider) override;
    void registerRotaryTwoValueSlider (juce::Component* slider) override;
    void registerHorizontalTwoValueSlider (juce::Component* slider) override;
    int getNumRegisteredSliders() const noexcept { return (int)sliders.size(); }
    int getNumRegisteredRotarySliders() const noexcept { return (int)rotarySliders.size(); }
    int getNumRegisteredHorizontalSliders() const noexcept { return (int)horizontalSliders.size(); }

    // The display tick: writes the ring values of every showing registered control.
    void timerCallback();
    // Whether the display tick has nothing to look at (nothing modulated, no ring left on any
    // control); it then forgets the controls that are gone, as the tick would.
    bool isDisplayIdle();

    bool isModulationActive (const juce::String& id) const;
    bool anySourceActive() const;
    float getModulatedNormValue (const juce::String& id) const;
    bool getModulationReach (const juce::String& id, float& low, float& high) const;
    juce::String getRangeText (const juce::String& id) const;

    // The "Modulation" element of a sound; message thread or a host thread.
    std::unique_ptr<juce::XmlElement> writeXml();
    void readXml (const juce::XmlElement* element);

    // One pass of the XML warmer; returns whether work remains.
    bool warmSettingsXml();
    bool hasCachedXml (const juce::String& id) const;

    ModulationEngine& getEngine() { return engine; }
    juce::AudioProcessorValueTreeState* getParameterTree() const { return tree; }
    bool isAttached() const { return tree != nullptr; }
    int getInstanceNumber() const noexcept { return instanceNumber; }

private:
    class SettingsXmlWarmer : public juce::Timer
    {
    public:
        explicit SettingsXmlWarmer (qsModulationManager& m) : manager (m) {}
        void timerCallback() override;

    private:
        qsModulationManager& manager;
    };

    void bindParameter (const juce::String& id);
    void notifyListeners (const juce::String& id);
    void deliverPendingNotifications();
    void scheduleXmlWarmer();
    void clearAll();
    void registerIn (std::vector<juce::WeakReference<juce::Component>>& registry, juce::Component* control);
    RingValues computeRing (const juce::String& id, float step, bool mayShow) const;
    void takeOutOfGroupLocked (const juce::String& id);

    ModulationEngine engine;
    const ModulationSettings defaultSettings;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    std::map<juce::String, const std::atomic<float>*> enableParameters;
    std::map<juce::String, ModulationSettings> setups;
    juce::CriticalSection lock;
    std::map<juce::String, std::unique_ptr<juce::XmlElement>> xmlCache;
    SettingsXmlWarmer xmlWarmer{*this};
    LinkGroupTable linkGroups;
    std::map<juce::String, juce::String> membership;
    bool propagating = false;
    int nextGroupNumber = 1;
    const int instanceNumber;
    ModulationSettings clipboard;
    bool clipboardFilled = false;
    std::vector<juce::WeakReference<juce::Component>> sliders, rotarySliders, horizontalSliders;
    juce::ListenerList<Listener> listeners;
    OpenModulatorCallback openModulatorCallback;
    std::unique_ptr<DisplayClock> displayClock;
    // Whether the last display tick left a ring on some control, shown or not.
    bool ringsLeftShowing = false;

    // Notifications made on another thread wait here for the message thread.
    juce::CriticalSection pendingLock;
    juce::StringArray pendingNotifications;
    qs::core::MessageThreadTrigger notificationTrigger{[this] { deliverPendingNotifications(); }};

    juce::AudioProcessor& owner;

    JUCE_DECLARE_NON_COPYABLE (qsModulationManager)
};
} // namespace qs::modulation
