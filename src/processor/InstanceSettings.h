#pragma once

#include "state/SettingsManager.h"
#include "state/StateSerializer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>

namespace qs::core
{
class DSPChain;
class LockedPropertySet;

// What a processor keeps in the host state besides its sound: the editor's scale, tab and view
// values, the last folders and the settings panel's choices. Binds them to the state serializer
// and mirrors them into the settings store, so that the next instance starts from the latest
// choice.
class InstanceSettings
{
public:
    enum class Folder
    {
        preset,
        theme,
        randomizable
    };

    // What the hooks need of the processor.
    struct Actions
    {
        std::function<void()> updateLatency;
        std::function<void (juce::uint64)> setRandomSeed;
        std::function<void()> afterLoad;
    };

    // Takes the store's last preset, theme and randomizable folders, its signal-level switch and its
    // looper mode.
    InstanceSettings (qs::SettingsManager& store, DSPChain& chain, LockedPropertySet& editorView);

    // Installs the serializer's hooks, the test player and the impulse-response loader once; the
    // hooks refer to this object and the chain.
    void bind (StateSerializer& serializer, Actions actions);

    juce::String getFolder (Folder folder) const;
    // Stores the folder and makes it the store's latest; a relative path is ignored.
    void setFolder (Folder folder, const juce::String& path);

    bool getDisplaySignalLevels() const noexcept { return displaySignalLevels; }
    // The store follows when it differs and runs its change notification.
    void setDisplaySignalLevels (bool on);
    int getLooperMode() const noexcept { return looperMode; }
    // Limited to 0..1, also the chain's; the store follows when it differs and tells its listeners.
    void setLooperMode (int mode);
    bool isAdaaEnabled() const noexcept { return adaaEnabled; }
    void setAdaaEnabled (bool on);
    int getOversamplingFactor() const noexcept { return oversamplingFactor; }
    // Limited to 0..4; the saturator switches at its next block and the latency is reported again.
    void setOversamplingFactor (int factor);
    // Hands oversampling and anti-aliasing to the multiband saturator (again on every prepare).
    void applyToSaturator();

    float uiScaleFactor = 0.0f; // 0 or less: never set
    int selectedTab = 0;
    bool parameterArtEnabled = true;
    std::atomic<bool> suspendEffectsOnSilence{true}; // read by the audio thread

private:
    qs::SettingsManager& store;
    DSPChain& chain;
    LockedPropertySet& editorView;
    std::function<void()> updateLatency;

    bool adaaEnabled = true;
    int oversamplingFactor = 2;
    bool displaySignalLevels = true;
    int looperMode = 1;

    mutable juce::CriticalSection folderLock; // the editor reads the folders at any time
    std::array<juce::String, 3> folders;

    JUCE_DECLARE_NON_COPYABLE (InstanceSettings)
};
} // namespace qs::core
