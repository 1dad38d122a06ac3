#include "gui/editor/RandomizableStateFiles.h"

#include "core/BoundedRead.h"
#include "core/SafeFileWriter.h"
#include "core/SettingsFolders.h"
#include "gui/foundation/DialogSeam.h"
#include "parameters/DefaultRandomization.h"
#include "processor/QsEffectAudioProcessor.h"

namespace qs::gui
{
namespace
{
using Folder = qs::core::InstanceSettings::Folder;
constexpr const char* pattern = "*.tormivex2rnd";
// One flag per control: a file of 16 MB is none.
constexpr juce::int64 largestStateFile = 16 * 1024 * 1024;
} // namespace

RandomizableStateFiles::RandomizableStateFiles (QsEffectAudioProcessor& p) : processor (p) {}

RandomizableStateFiles::~RandomizableStateFiles() = default;

juce::File RandomizableStateFiles::getInitialFolder() const
{
    const auto path = processor.instanceSettings.getFolder (Folder::randomizable);
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
        return juce::File (path);
    return qs::getDialogStartFolder();
}

void RandomizableStateFiles::rememberFolderOf (const juce::File& file)
{
    // Also the settings store's last randomizable folder, saved when it changed.
    processor.instanceSettings.setFolder (Folder::randomizable, file.getParentDirectory().getFullPathName());
}

void RandomizableStateFiles::showSaveDialog()
{
    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                      juce::FileBrowserComponent::warnAboutOverwriting;
    getDialogSeam().chooseFile (
        {"Save Randomizable State", getInitialFolder(), pattern, flags},
        [weak = juce::WeakReference<RandomizableStateFiles> (this)] (const juce::File& file)
        {
            if (weak != nullptr && file != juce::File())
                weak->saveTo (file);
        });
}

void RandomizableStateFiles::showLoadDialog()
{
    const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    getDialogSeam().chooseFile (
        {"Load Randomizable State", getInitialFolder(), pattern, flags},
        [weak = juce::WeakReference<RandomizableStateFiles> (this)] (const juce::File& file)
        {
            if (weak != nullptr && file != juce::File())
                weak->loadFrom (file);
        });
}

bool RandomizableStateFiles::saveTo (const juce::File& file)
{
    rememberFolderOf (file);
    juce::MemoryBlock bytes;
    processor.saveRandomizableState (bytes);
    if (bytes.getSize() == 0)
    {
        showWarningAlert ("Save Failed", "Could not save randomizable state to file.");
        return false;
    }
    if (const auto written = qs::core::writeFileSafely (file, bytes.getData(), bytes.getSize());
        written.failed())
    {
        showWarningAlert ("Save Failed",
                          "Could not save randomizable state to file: " + written.getErrorMessage() + ".");
        return false;
    }
    return true;
}

bool RandomizableStateFiles::loadFrom (const juce::File& file)
{
    rememberFolderOf (file);
    juce::MemoryBlock bytes;
    if (qs::core::readFileWithin (file, largestStateFile, bytes).failed())
    {
        showWarningAlert ("Load Failed", "Could not read randomizable state file.");
        return false;
    }
    if (bytes.getSize() > (size_t)std::numeric_limits<int>::max() ||
        !processor.loadRandomizableState (bytes.getData(), (int)bytes.getSize()))
    {
        showWarningAlert ("Load Failed", "File is not a valid randomizable state file.");
        return false;
    }
    flagsChanged();
    return true;
}

void RandomizableStateFiles::reset()
{
    processor.randomizationManager.resetFlagsToDefaults (qs::core::getDefaultExcludedIds(), {});
    flagsChanged();
}

void RandomizableStateFiles::flagsChanged()
{
    processor.randomizationController.changeListenerCallback (&processor.randomizationManager);
    if (onFlagsChanged)
        onFlagsChanged();
}
} // namespace qs::gui
