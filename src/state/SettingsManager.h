#pragma once

#include "core/SharedSettingsValues.h"
#include "state/SettingsListenerList.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace qs
{
// The user's settings shared by every instance in the process, kept in "settings.json" in the
// settings folder. Used from the message thread and the host's threads (never the audio thread,
// which reads only sharedControlSmoothingMs and sharedSettingsChangeCount); every field and the
// file writing are guarded by one lock.
class SettingsManager
{
public:
    enum UIScaleFactor : int
    {
        scaleAutomatic = 0,
        scale50 = 1,
        scale75 = 2,
        scale100 = 3,
        scale125 = 4,
        scale150 = 5,
        scale200 = 6
    };

    enum LooperMode : int
    {
        looperModeStandard = 0,
        looperModeAdvanced = 1
    };

    enum RenderingEngine : int
    {
        renderingDefault = 0,
        renderingSoftware = 1
    };

    enum class Folder
    {
        preset,
        theme,
        impulseResponse,
        looper,
        audioPlayer,
        randomizable,
        oscillator,
        sample,
        generator,
        flow,
        modulation
    };
    static constexpr int numFolders = 11;

    // The process-wide store; the first call loads "settings.json" from the settings folder.
    static SettingsManager& getInstance();

    // A store with default values that loads from and saves to the given file.
    explicit SettingsManager (juce::File settingsFile);

    // Reads the file over the current values; a missing, broken or non-object file changes nothing.
    // A file that is there but cannot be used (too large, nested too deeply, not a JSON object) is
    // first copied beside itself as "settings.json.bad" (core::keepUnreadableFile).
    void loadFromFile (const juce::File& file);
    // Writes every saved field; a failed write is silent.
    void save() const;
    // The exact text that save() writes.
    juce::String toJsonText() const;
    juce::File getSettingsFile() const { return settingsFile; }

    // Folders: store the full path and save when it differs from the stored text.
    juce::String getLastDirectory (Folder folder) const;
    void setLastDirectory (Folder folder, const juce::File& directory);
    void setLastPresetDirectory (const juce::File& d) { setLastDirectory (Folder::preset, d); }
    void setLastThemeDirectory (const juce::File& d) { setLastDirectory (Folder::theme, d); }
    void setLastIRDirectory (const juce::File& d) { setLastDirectory (Folder::impulseResponse, d); }
    void setLastLooperDirectory (const juce::File& d) { setLastDirectory (Folder::looper, d); }
    void setLastAudioPlayerDirectory (const juce::File& d) { setLastDirectory (Folder::audioPlayer, d); }
    void setLastRandomizableDirectory (const juce::File& d) { setLastDirectory (Folder::randomizable, d); }
    juce::String getLastPresetDirectory() const { return getLastDirectory (Folder::preset); }
    juce::String getLastThemeDirectory() const { return getLastDirectory (Folder::theme); }
    juce::String getLastIRDirectory() const { return getLastDirectory (Folder::impulseResponse); }
    juce::String getLastLooperDirectory() const { return getLastDirectory (Folder::looper); }
    juce::String getLastAudioPlayerDirectory() const { return getLastDirectory (Folder::audioPlayer); }
    juce::String getLastRandomizableDirectory() const { return getLastDirectory (Folder::randomizable); }

    // Saved settings. Setters limit the value, return when it is unchanged, store, notify the
    // setting's listeners and save.
    bool getCheckForUpdatesOnStartup() const;
    void setCheckForUpdatesOnStartup (bool on);
    int getRecordingSaveMode() const;
    void setRecordingSaveMode (int mode);
    int getRandomizationDistribution() const;
    void setRandomizationDistribution (int distribution);
    RenderingEngine getRenderingEngine() const;
    void setRenderingEngine (RenderingEngine engine);
    int getTooltipMode() const;
    void setTooltipMode (int mode);
    float getControlSmoothingMs() const;
    // Limited to 0..200; an approximately equal value changes nothing. Publishes to the readers.
    void setControlSmoothingMs (float milliseconds);

    // Settings that live only for the process.
    bool getPerformanceReadout() const;
    void setPerformanceReadout (bool on);
    UIScaleFactor getUIScaleFactor() const;
    void setUIScaleFactor (UIScaleFactor factor);
    // The signal-level display switch; a change runs the change notification.
    bool getDisplaySignalLevels() const;
    void setDisplaySignalLevels (bool on);
    // A change (limited to 0..1) tells the looper-mode listeners and runs the change notification.
    LooperMode getLooperMode() const;
    void setLooperMode (int mode);
    juce::String getVisualizerView() const;
    void setVisualizerView (const juce::String& view);

    // One callback without arguments, run after the signal-level switch or the looper mode changed.
    void setChangeNotification (std::function<void()> callback);
    void runChangeNotification() const;

    void addRenderingEngineListener (const void* owner, std::function<void (RenderingEngine)> callback)
    {
        renderingEngineListeners.add (owner, std::move (callback));
    }
    void addUIScaleFactorListener (const void* owner, std::function<void (UIScaleFactor)> callback)
    {
        uiScaleListeners.add (owner, std::move (callback));
    }

    template <typename Value>
    static void notifyListeners (const SettingsListenerList<Value>& list, const Value& value)
    {
        list.notify (value);
    }
    // The looper-mode listeners, told the given mode.
    void notifyListeners (int mode) const { looperModeListeners.notify ((LooperMode)mode); }
    void notifyVisualizerViewListeners (const juce::String& view) const
    {
        visualizerViewListeners.notify (view);
    }

    SettingsListenerList<bool> performanceReadoutListeners;
    SettingsListenerList<UIScaleFactor> uiScaleListeners;
    SettingsListenerList<LooperMode> looperModeListeners;
    SettingsListenerList<int> randomizationDistributionListeners;
    SettingsListenerList<RenderingEngine> renderingEngineListeners;
    SettingsListenerList<int> tooltipModeListeners;
    SettingsListenerList<juce::String> visualizerViewListeners;

private:
    template <typename Value> bool exchange (Value& field, Value value);

    const juce::File settingsFile;
    juce::CriticalSection lock;

    bool performanceReadout = false;
    UIScaleFactor uiScaleFactor = scaleAutomatic;
    juce::String lastDirectories[numFolders];
    LooperMode looperMode = looperModeAdvanced;
    int recordingSaveMode = 0;
    int randomizationDistribution = 1;
    RenderingEngine renderingEngine = renderingDefault;
    int tooltipMode = -1;
    float controlSmoothingMs = 9.0f;
    bool displaySignalLevels = true;
    bool checkForUpdatesOnStartup = true;
    juce::String visualizerView;
    std::function<void()> changeNotification;

    JUCE_DECLARE_NON_COPYABLE (SettingsManager)
};
} // namespace qs
