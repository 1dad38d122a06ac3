#include "core/SettingsFolders.h"

#include "platform/SpecialFolders.h"

#include <mutex>

namespace qs
{
namespace
{
const char* const makerFolderName = "quelbrin sposkel";
const char* const productFolderName = "tormivex2";

juce::File childOf (const juce::File& folder, const char* name)
{
    // An unnamed roaming folder stays unnamed: no folder is ever made relative to the working
    // directory.
    return folder.getFullPathName().isEmpty() ? juce::File() : folder.getChildFile (name);
}
} // namespace

juce::File getMakerDataFolder()
{
    return childOf (platform::getRoamingAppDataFolder(), makerFolderName);
}

void migrateOldSettingsFolder (const juce::File& roamingFolder)
{
    const auto makerFolder = childOf (roamingFolder, makerFolderName);
    if (makerFolder == juce::File())
        return;
    const auto settingsFolder = makerFolder.getChildFile (productFolderName);

    const std::pair<const char*, const char*> moves[] = {
        {"tormivex2_settings.json", "settings.json"},
        {"tormivex2.thm", "theme.thm"},
        {"tormivex2_midi_learn.xml", "midi_learn.xml"},
        {"tormivex2_crashlog.txt", "crashlog.txt"},
    };
    // Processors may be created on several threads at once; two moves of one file racing each
    // other could delete the file the first one had just moved.
    static std::mutex moveLock;
    const std::lock_guard<std::mutex> guard (moveLock);

    for (const auto& [oldName, newName] : moves)
    {
        const auto oldFile = makerFolder.getChildFile (oldName);
        if (!oldFile.existsAsFile())
            continue;
        if (!settingsFolder.createDirectory())
            return;
        const auto newFile = settingsFolder.getChildFile (newName);
        if (!newFile.exists())
            oldFile.moveFileTo (newFile);
    }
}

juce::File getSettingsFolder()
{
    const auto roaming = platform::getRoamingAppDataFolder();
    migrateOldSettingsFolder (roaming);
    const auto folder = childOf (childOf (roaming, makerFolderName), productFolderName);
    if (folder != juce::File() && !folder.isDirectory())
        folder.createDirectory();
    return folder;
}

juce::File getSpecialLocation (juce::File::SpecialLocationType kind)
{
    if (kind == juce::File::userApplicationDataDirectory)
        return platform::getRoamingAppDataFolder();
    return juce::File::getSpecialLocation (kind);
}

juce::File getDialogStartFolder()
{
    const auto documents = getSpecialLocation (juce::File::userDocumentsDirectory);
    return documents.isDirectory() ? documents : getSpecialLocation (juce::File::userHomeDirectory);
}
} // namespace qs
