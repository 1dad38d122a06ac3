/*
 * Keeps the user's settings in memory under one lock, loads them from a JSON file and rewrites the
 * whole file when a saved one changes. Changes go through exchange, except for the smoothing time,
 * which has its own approximate comparison. After a real change the listeners are called with the
 * lock released, and then save writes the text that toJsonText builds. Settings that live only for
 * the process skip the save. The smoothing time and the randomization distribution are also
 * published as shared values outside the class.
 */
#include "state/SettingsManager.h"

#include "core/BoundedRead.h"
#include "core/SafeFileWriter.h"
#include "core/SettingsFolders.h"

namespace qs
{
namespace
{
// Indexed by (int)Folder, so the order must match the enum: Folder::looper is 3 and picks
// "lastLooperDirectory". A swapped pair would load each folder into the other's place.
const char* const folderKeys[SettingsManager::numFolders] = {
    "lastPresetDirectory",      "lastThemeDirectory",        "lastIRDirectory",         "lastLooperDirectory",
    "lastAudioPlayerDirectory", "lastRandomizableDirectory", "lastOscillatorDirectory", "lastSampleDirectory",
    "lastGeneratorDirectory",   "lastFlowDirectory",         "lastModulationDirectory",
};

// Far beyond the dozen short entries the store writes.
constexpr juce::int64 largestSettingsFile = 1024 * 1024;

// Limited as a number first: a huge value converted straight to int would not land on 1.
int limitToSwitch (const juce::var& value)
{
    // Anything from 1 up gives 1 and the rest 0: 7 becomes 1, while 0.5, -3 and NaN become 0,
    // since a comparison with NaN is false.
    const double number = value;
    return number >= 1.0 ? 1 : 0;
}
} // namespace

SettingsManager& SettingsManager::getInstance()
{
    static SettingsManager instance (
        []
        {
            // No roaming folder: no file at all, rather than one at the file-system root.
            const auto folder = getSettingsFolder();
            return folder == juce::File() ? juce::File() : folder.getChildFile ("settings.json");
        }());
    return instance;
}

SettingsManager::SettingsManager (juce::File file) : settingsFile (std::move (file))
{
    loadFromFile (settingsFile);
}

// Values go straight into the fields: no listener is told and nothing is saved. A key missing from
// the file leaves its field as it was.
void SettingsManager::loadFromFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return;

    juce::var parsed;
    const auto read = core::readJsonFile (file, largestSettingsFile, parsed);
    auto* object = read.wasOk() ? parsed.getDynamicObject() : nullptr;
    if (object == nullptr)
    {
        // The defaults hold for this run; the next save must not cost the user the file's bytes.
        core::keepUnreadableFile (file);
        return;
    }

    bool smoothingLoaded = false;
    float smoothing = 0.0f;
    {
        const juce::ScopedLock sl (lock);
        for (int i = 0; i < numFolders; ++i)
            if (object->hasProperty (folderKeys[i]))
                lastDirectories[i] = object->getProperty (folderKeys[i]).toString();
        if (object->hasProperty ("checkForUpdatesOnStartup"))
            checkForUpdatesOnStartup = (bool)object->getProperty ("checkForUpdatesOnStartup");
        if (object->hasProperty ("randomizationDistribution"))
            randomizationDistribution = limitToSwitch (object->getProperty ("randomizationDistribution"));
        if (object->hasProperty ("recordingSaveMode"))
            recordingSaveMode = limitToSwitch (object->getProperty ("recordingSaveMode"));
        if (object->hasProperty ("tooltipMode"))
            tooltipMode = limitToSwitch (object->getProperty ("tooltipMode"));
        if (object->hasProperty ("renderingEngine"))
            renderingEngine = (RenderingEngine)limitToSwitch (object->getProperty ("renderingEngine"));
        if (object->hasProperty ("controlSmoothingMs"))
        {
            const double ms = object->getProperty ("controlSmoothingMs");
            // The limit works on the double before it is narrowed: 500 becomes 200 and -5 becomes
            // 0. An infinite or NaN value falls back to the default of 9.
            controlSmoothingMs = std::isfinite (ms) ? (float)juce::jlimit (0.0, 200.0, ms) : 9.0f;
            smoothing = controlSmoothingMs;
            smoothingLoaded = true;
        }
    }
    // Published even when the file lacks the key, so the shared copy agrees with the field. The
    // smoothing time is published only when the file held one.
    sharedRandomizationDistribution.store (getRandomizationDistribution());
    if (smoothingLoaded)
        publishControlSmoothingMs (smoothing);
}

juce::String SettingsManager::toJsonText() const
{
    auto object = std::make_unique<juce::DynamicObject>();
    {
        const juce::ScopedLock sl (lock);
        for (int i = 0; i < numFolders; ++i)
            object->setProperty (folderKeys[i], lastDirectories[i]);
        object->setProperty ("checkForUpdatesOnStartup", checkForUpdatesOnStartup);
        object->setProperty ("randomizationDistribution", randomizationDistribution);
        object->setProperty ("recordingSaveMode", recordingSaveMode);
        object->setProperty ("renderingEngine", (int)renderingEngine);
        object->setProperty ("controlSmoothingMs", (double)controlSmoothingMs);
        // -1 means that no mode has been set yet. The key is left out to keep that state, because
        // a written -1 would load back as 0.
        if (tooltipMode >= 0)
            object->setProperty ("tooltipMode", tooltipMode);
    }
    return juce::JSON::toString (juce::var (object.release()), false);
}

void SettingsManager::save() const
{
    // Held while the text is built and written, so saves from two threads cannot mix and the file
    // ends with the later one's values. toJsonText takes the lock again, which works because
    // juce::CriticalSection is re-entrant.
    const juce::ScopedLock sl (lock);
    const auto folder = settingsFile.getParentDirectory();
    if (settingsFile.getFullPathName().isEmpty())
        return;
    if (!folder.isDirectory())
        folder.createDirectory();
    qs::core::writeTextFileSafely (settingsFile, toJsonText(), "\r\n");
}

// Compares and stores under one lock, so when two threads set the same new value only one gets
// true and goes on to notify and save. The lock is free again on return, unless the caller holds
// it too, as setLastDirectory does.
template <typename Value> bool SettingsManager::exchange (Value& field, Value value)
{
    const juce::ScopedLock sl (lock);
    if (field == value)
        return false;
    field = value;
    return true;
}

juce::String SettingsManager::getLastDirectory (Folder folder) const
{
    const juce::ScopedLock sl (lock);
    return lastDirectories[(int)folder];
}

void SettingsManager::setLastDirectory (Folder folder, const juce::File& directory)
{
    const juce::ScopedLock sl (lock);
    if (exchange (lastDirectories[(int)folder], directory.getFullPathName()))
        save();
}

bool SettingsManager::getCheckForUpdatesOnStartup() const
{
    const juce::ScopedLock sl (lock);
    return checkForUpdatesOnStartup;
}

void SettingsManager::setCheckForUpdatesOnStartup (bool on)
{
    if (exchange (checkForUpdatesOnStartup, on))
        save();
}

int SettingsManager::getRecordingSaveMode() const
{
    const juce::ScopedLock sl (lock);
    return recordingSaveMode;
}

void SettingsManager::setRecordingSaveMode (int mode)
{
    if (exchange (recordingSaveMode, juce::jlimit (0, 1, mode)))
        save();
}

int SettingsManager::getRandomizationDistribution() const
{
    const juce::ScopedLock sl (lock);
    return randomizationDistribution;
}

void SettingsManager::setRandomizationDistribution (int distribution)
{
    const int limited = juce::jlimit (0, 1, distribution);
    if (!exchange (randomizationDistribution, limited))
        return;
    // Stored before the listeners run, so a listener that reads the shared value finds the new
    // one.
    sharedRandomizationDistribution.store (limited);
    randomizationDistributionListeners.notify (limited);
    save();
}

SettingsManager::RenderingEngine SettingsManager::getRenderingEngine() const
{
    const juce::ScopedLock sl (lock);
    return renderingEngine;
}

void SettingsManager::setRenderingEngine (RenderingEngine engine)
{
    const auto limited = (RenderingEngine)juce::jlimit (0, 1, (int)engine);
    if (!exchange (renderingEngine, limited))
        return;
    renderingEngineListeners.notify (limited);
    save();
}

int SettingsManager::getTooltipMode() const
{
    const juce::ScopedLock sl (lock);
    return tooltipMode;
}

void SettingsManager::setTooltipMode (int mode)
{
    // An incoming -1 becomes 0, so the unset state cannot be set again. A first call with 0 still
    // differs from -1 and is therefore saved.
    const int limited = juce::jlimit (0, 1, mode);
    if (!exchange (tooltipMode, limited))
        return;
    tooltipModeListeners.notify (limited);
    save();
}

float SettingsManager::getControlSmoothingMs() const
{
    const juce::ScopedLock sl (lock);
    return controlSmoothingMs;
}

void SettingsManager::setControlSmoothingMs (float milliseconds)
{
    // NaN would pass through jlimit unchanged, because its comparisons are false, so it is turned
    // away first. Infinity is ignored too, not limited to 200.
    if (!std::isfinite (milliseconds))
        return;
    const float limited = juce::jlimit (0.0f, 200.0f, milliseconds);
    {
        const juce::ScopedLock sl (lock);
        if (juce::approximatelyEqual (limited, controlSmoothingMs))
            return;
        controlSmoothingMs = limited;
        publishControlSmoothingMs (limited); // under the lock: the readers see the stored value
    }
    save();
}

bool SettingsManager::getPerformanceReadout() const
{
    const juce::ScopedLock sl (lock);
    return performanceReadout;
}

void SettingsManager::setPerformanceReadout (bool on)
{
    if (exchange (performanceReadout, on))
        performanceReadoutListeners.notify (on);
}

SettingsManager::UIScaleFactor SettingsManager::getUIScaleFactor() const
{
    const juce::ScopedLock sl (lock);
    return uiScaleFactor;
}

void SettingsManager::setUIScaleFactor (UIScaleFactor factor)
{
    // The range is that of the enum, scaleAutomatic (0) to scale200 (6); a further factor would
    // need a higher limit here.
    const auto limited = (UIScaleFactor)juce::jlimit (0, 6, (int)factor);
    if (exchange (uiScaleFactor, limited))
        uiScaleListeners.notify (limited);
}

bool SettingsManager::getDisplaySignalLevels() const
{
    const juce::ScopedLock sl (lock);
    return displaySignalLevels;
}

void SettingsManager::setDisplaySignalLevels (bool on)
{
    if (exchange (displaySignalLevels, on))
        runChangeNotification();
}

SettingsManager::LooperMode SettingsManager::getLooperMode() const
{
    const juce::ScopedLock sl (lock);
    return looperMode;
}

void SettingsManager::setLooperMode (int mode)
{
    const auto limited = (LooperMode)juce::jlimit (0, 1, mode);
    if (!exchange (looperMode, limited))
        return;
    looperModeListeners.notify (limited);
    runChangeNotification();
}

juce::String SettingsManager::getVisualizerView() const
{
    const juce::ScopedLock sl (lock);
    return visualizerView;
}

void SettingsManager::setVisualizerView (const juce::String& view)
{
    if (exchange (visualizerView, view))
        visualizerViewListeners.notify (view);
}

void SettingsManager::setChangeNotification (std::function<void()> callback)
{
    const juce::ScopedLock sl (lock);
    changeNotification = std::move (callback);
}

void SettingsManager::runChangeNotification() const
{
    std::function<void()> callback;
    {
        const juce::ScopedLock sl (lock);
        // The copy is called with the lock released, so the callback may replace itself through
        // setChangeNotification, or wait for a thread that reads a setting, without a deadlock.
        callback = changeNotification;
    }
    if (callback)
        callback();
}
} // namespace qs
