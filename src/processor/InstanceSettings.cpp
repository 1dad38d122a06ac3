/*
 * Keeps one instance's settings and passes changes on to the DSP chain, the settings store or
 * both. The constructor takes its start values from the store; bind then fills the serializer with
 * pairs of getters and setters, through which a state is saved from this object and restored into
 * it. Those hooks capture this object, so it must live as long as the serializer may call them.
 */
#include "processor/InstanceSettings.h"

#include "processor/DSPChain.h"
#include "processor/SampleHistory.h"
#include "processor/Tuner.h"

#include <optional>

namespace qs::core
{
namespace
{
using StoreFolder = qs::SettingsManager::Folder;

StoreFolder storeFolderOf (InstanceSettings::Folder folder)
{
    switch (folder)
    {
    case InstanceSettings::Folder::preset:
        return StoreFolder::preset;
    case InstanceSettings::Folder::theme:
        return StoreFolder::theme;
    case InstanceSettings::Folder::randomizable:
        break;
    }
    // Reached through the break above, and also the result for a value outside the enumeration.
    return StoreFolder::randomizable;
}

// The folder a stored text names: none for an empty text, nothing usable for a relative one.
std::optional<juce::File> folderFromText (const juce::String& text)
{
    if (text.isEmpty())
        return juce::File();
    if (!juce::File::isAbsolutePath (text))
        return std::nullopt;
    return juce::File (text);
}
} // namespace

InstanceSettings::InstanceSettings (qs::SettingsManager& settingsStore, DSPChain& dspChain,
                                    LockedPropertySet& editorViewProperties)
    : store (settingsStore), chain (dspChain), editorView (editorViewProperties)
{
    // Writes the members directly instead of calling setFolder, which would store each path again.
    // Empty and relative paths leave the folder text as it was.
    for (auto folder : {Folder::preset, Folder::theme, Folder::randomizable})
        if (const auto path = store.getLastDirectory (storeFolderOf (folder)); path.isNotEmpty())
            if (const auto file = folderFromText (path))
                folders[(size_t)folder] = file->getFullPathName();
    displaySignalLevels = store.getDisplaySignalLevels();
    looperMode = (int)store.getLooperMode();
    // The chain needs the mode here as well, since only setLooperMode would pass it on otherwise.
    chain.looperMode = looperMode;
}

// Moves the callbacks out of actions: the latency update stays here, the other two go to the
// serializer.
void InstanceSettings::bind (StateSerializer& serializer, Actions actions)
{
    updateLatency = std::move (actions.updateLatency);

    serializer.irLoader = &chain.irLoader;
    serializer.testPlayerFile = {[this] { return chain.testPlayer.getCurrentFile(); },
                                 [this] (juce::File file) { chain.testPlayer.loadFile (file); }};

    serializer.getUiScale = [this] { return uiScaleFactor; };
    serializer.setUiScale = [this] (float factor) { uiScaleFactor = factor; };
    serializer.getSelectedTab = [this] { return selectedTab; };
    serializer.setSelectedTab = [this] (int index) { selectedTab = index; };
    serializer.getEditorView = [this] { return editorView.copy(); };
    serializer.setEditorView = [this] (const juce::NamedValueSet& values)
    {
        // Works on a copy because the upgrade may alter the values, and the view is replaced only
        // once the upgrade is done.
        auto restored = values;
        Tuner::upgradeStoredTuning (restored);
        editorView.replace (restored);
    };

    // These folders belong to the instance: the getter reads the member, while the setter changes
    // both the member and the store.
    const auto instanceFolder = [this] (Folder folder) -> StateSerializer::TextHook
    {
        return {[this, folder] { return getFolder (folder); },
                [this, folder] (juce::String text) { setFolder (folder, text); }};
    };
    // These folders have no member here, so saving a state reads whatever the store holds at that
    // moment. A relative path in a restored state leaves the store unchanged.
    const auto storeFolder = [this] (StoreFolder folder) -> StateSerializer::TextHook
    {
        return {[this, folder] { return store.getLastDirectory (folder); },
                [this, folder] (juce::String text)
                {
                    if (const auto file = folderFromText (text))
                        store.setLastDirectory (folder, *file);
                }};
    };
    serializer.setFolderHooks (instanceFolder (Folder::preset), instanceFolder (Folder::theme),
                               instanceFolder (Folder::randomizable),
                               storeFolder (StoreFolder::impulseResponse), storeFolder (StoreFolder::looper),
                               storeFolder (StoreFolder::audioPlayer));

    // Settings with a setter go through it, so that a restored value is limited where needed and
    // reaches the chain or the store just like a change made by hand.
    serializer.setSettingsHooks (
        {[this] { return parameterArtEnabled; }, [this] (bool on) { parameterArtEnabled = on; }},
        {[this] { return adaaEnabled; }, [this] (bool on) { setAdaaEnabled (on); }},
        {[this] { return oversamplingFactor; }, [this] (int factor) { setOversamplingFactor (factor); }},
        {[this] { return displaySignalLevels; }, [this] (bool on) { setDisplaySignalLevels (on); }},
        {[this] { return looperMode; }, [this] (int mode) { setLooperMode (mode); }});
    serializer.setVisualizerViewHooks ({[this] { return store.getVisualizerView(); },
                                        [this] (juce::String view) { store.setVisualizerView (view); }});
    serializer.suspendWhenSilent = {[this] { return suspendEffectsOnSilence.load(); },
                                    [this] (bool on) { suspendEffectsOnSilence = on; }};
    serializer.getRandomSeed = {}; // the seed travels as the "randomSeed" parameter
    serializer.setRandomSeed = std::move (actions.setRandomSeed);
    serializer.onRestored = std::move (actions.afterLoad);
}

juce::String InstanceSettings::getFolder (Folder folder) const
{
    // The text is copied while the lock is held, so a concurrent setFolder cannot change it
    // midway.
    const juce::ScopedLock sl (folderLock);
    return folders[(size_t)folder];
}

void InstanceSettings::setFolder (Folder folder, const juce::String& path)
{
    // An empty path is accepted and clears the folder; a relative one is ignored, leaving both
    // member and store as they were.
    const auto file = folderFromText (path);
    if (!file)
        return;
    {
        // The inner scope releases the lock before the store is called, so getFolder never waits
        // for the store.
        const juce::ScopedLock sl (folderLock);
        folders[(size_t)folder] = path;
    }
    store.setLastDirectory (storeFolderOf (folder), *file);
}

void InstanceSettings::setDisplaySignalLevels (bool on)
{
    displaySignalLevels = on;
    store.setDisplaySignalLevels (on);
}

void InstanceSettings::setLooperMode (int mode)
{
    // Limits the mode to 0 or 1 first, so that member, chain and store all get the same value: 3
    // becomes 1 in all of them.
    looperMode = juce::jlimit (0, 1, mode);
    chain.looperMode = looperMode;
    store.setLooperMode (looperMode);
}

void InstanceSettings::setAdaaEnabled (bool on)
{
    adaaEnabled = on;
    chain.saturator.setAntiAliasing (on);
}

void InstanceSettings::setOversamplingFactor (int factor)
{
    oversamplingFactor = juce::jlimit (0, 4, factor);
    chain.saturator.setOversampling (oversamplingFactor);
    // Runs after the saturator has the new factor, so that the update works with it. Before bind
    // the callback is empty and is skipped.
    if (updateLatency)
        updateLatency();
}

// Hands the saturator both kept settings again. Unlike setOversamplingFactor it does not call
// updateLatency, so a caller that needs the latency refreshed must see to that itself.
void InstanceSettings::applyToSaturator()
{
    chain.saturator.setOversampling (oversamplingFactor);
    chain.saturator.setAntiAliasing (adaaEnabled);
}
} // namespace qs::core
