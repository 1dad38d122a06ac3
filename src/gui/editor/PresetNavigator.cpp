/*
 * Moves presets between files and the owner's sound, and remembers which file is current. Dialog
 * choices and steps both end in applyFile, which reads the file, hands the bytes to loadState and
 * only then calls setCurrentFile; saving runs the other way, from saveState through the file
 * writer to the same setCurrentFile. That method is where a new current file reaches the property
 * set, the settings' last folder and the owner's callbacks. The callbacks may be unset, but
 * without loadState or saveState each load is refused and each save fails.
 */
#include "gui/editor/PresetNavigator.h"

#include "core/BoundedRead.h"
#include "core/LockedPropertySet.h"
#include "core/SafeFileWriter.h"
#include "core/SettingsFolders.h"
#include "gui/foundation/ConfirmReplaceFiles.h"
#include "gui/foundation/DialogSeam.h"
#include "gui/foundation/FileStepping.h"
#include "state/SettingsManager.h"
#include "state/StateEnvelope.h"

#include <algorithm>

namespace qs::gui
{
std::function<void()> PresetNavigator::nativeDialogLaunched;

namespace
{
// Looks at the text alone, the same on each platform: "/a", "\a" and "C:a" pass, while "~/a" and
// an empty text do not.
bool isAbsolutePathText (const juce::String& text)
{
    return text.startsWithChar ('/') || text.startsWithChar ('\\') || (text.length() > 1 && text[1] == ':');
}

juce::File existingFolder (const juce::String& path)
{
    // Tested before the File is built, since juce::File expects an absolute path and asserts on a
    // relative one in debug builds. An empty File stands for "no such folder" in the callers.
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return {};
    const juce::File folder (path);
    return folder.isDirectory() ? folder : juce::File();
}

} // namespace

PresetNavigator::PresetNavigator (juce::String extensionWithoutDot)
    : extension (std::move (extensionWithoutDot))
{
}

PresetNavigator::~PresetNavigator() = default;

void PresetNavigator::attachToPropertySet (qs::core::LockedPropertySet* set, const juce::Identifier& name)
{
    propertySet = set;
    key = name;
    // Cleared first, so a set without a usable path does not keep the file of the set attached
    // before.
    currentFile = juce::File();
    if (propertySet != nullptr)
    {
        const auto stored = propertySet->get (key).toString();
        // Both tests are needed: off Windows, JUCE also takes "~/a" as absolute, which the first
        // test turns away, and "C:\a" passes the first test but not the second.
        if (isAbsolutePathText (stored) && juce::File::isAbsolutePath (stored))
            currentFile = juce::File (stored);
    }
    if (onNameChanged)
        onNameChanged (currentFile == juce::File() ? juce::String() : presetNameOf (currentFile));
}

juce::String PresetNavigator::presetNameOf (const juce::File& file)
{
    const auto name = file.getFileName();
    const auto dot = name.lastIndexOfChar ('.');
    // "Lead.v2.x" gives "Lead.v2"; no dot (-1) or a leading one only (0) gives the whole name, so
    // ".x" does not become an empty name.
    return dot <= 0 ? name : name.substring (0, dot);
}

juce::File PresetNavigator::withExtension (const juce::File& file, const juce::String& extensionWithoutDot)
{
    if (file.getFileName().endsWithIgnoreCase ("." + extensionWithoutDot))
        return file;
    return file.withFileExtension (extensionWithoutDot);
}

void PresetNavigator::setCurrentFile (const juce::File& file)
{
    currentFile = file;
    const auto path = file.getFullPathName();
    if (propertySet != nullptr)
        propertySet->setString (key, path);
    // An empty file means no current preset: the stored path and the shown name are cleared, but
    // the last folder stays, so the next dialog still opens there.
    if (path.isEmpty())
    {
        if (onNameChanged)
            onNameChanged ({});
        return;
    }
    const auto folder = file.getParentDirectory();
    auto& store = qs::SettingsManager::getInstance();
    // Written only when the folder differs, so stepping within one folder does not set it again
    // each time.
    if (store.getLastPresetDirectory() != folder.getFullPathName())
        store.setLastPresetDirectory (folder);
    if (onFolderChanged)
        onFolderChanged (folder.getFullPathName());
    if (onNameChanged)
        onNameChanged (presetNameOf (file));
}

juce::File PresetNavigator::getPresetFolder() const
{
    // Each candidate must exist as a folder right now; a deleted or unplugged one falls through to
    // the next.
    if (getFolder)
        if (const auto own = existingFolder (getFolder()); own != juce::File())
            return own;
    if (const auto last = existingFolder (qs::SettingsManager::getInstance().getLastPresetDirectory());
        last != juce::File())
        return last;
    return qs::getDialogStartFolder();
}

juce::File PresetNavigator::getBrowseFolder() const
{
    if (currentFile.getFullPathName().isNotEmpty() && currentFile.existsAsFile())
        return currentFile.getParentDirectory();
    return getPresetFolder();
}

PresetNavigator::Outcome PresetNavigator::applyFile (const juce::File& file, juce::String* reason)
{
    // Lets the paths below give a reason without each testing for the null that loadFile's
    // counterpart calls may pass by default.
    const auto because = [reason] (const juce::String& why)
    {
        if (reason != nullptr)
            *reason = why;
    };
    // No file there: a folder (put there since the folder was listed) is named as one.
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
    {
        because (file.isDirectory() ? "it is a folder" : "it does not exist");
        return Outcome::missing;
    }
    juce::MemoryBlock block;
    if (const auto read = qs::core::readFileWithin (file, qs::core::largestPresetFile, block); read.failed())
    {
        because (read.getErrorMessage());
        return Outcome::unreadable;
    }
    if (!loadState || !loadState (block))
    {
        // Asked straight after the refusal, because it tells about the latest loadState call; an
        // empty answer gets the general wording.
        const auto refusal = getRefusal ? getRefusal() : juce::String();
        because (refusal.isNotEmpty() ? refusal : juce::String ("it holds no sound that can be loaded"));
        return Outcome::refused;
    }
    // Reached only after loadState took the block, so a file that fails leaves the current file,
    // name and folders as they were.
    setCurrentFile (file);
    if (loadNotes)
        if (const auto notes = loadNotes(); !notes.isEmpty())
            showMessage (file.getFileName() + ": " + notes.joinIntoString ("; ") + ".");
    return Outcome::loaded;
}

bool PresetNavigator::loadFile (const juce::File& file)
{
    juce::String reason;
    const auto outcome = applyFile (file, &reason);
    // Only a read failure is shown here; missing and refused files are left to the caller through
    // the false result. Notes of a successful load were already shown by applyFile.
    if (outcome == Outcome::unreadable)
        showMessage ("Could not read " + file.getFileName() + ": " + reason + ".");
    return outcome == Outcome::loaded;
}

void PresetNavigator::step (int delta)
{
    const auto folder = getBrowseFolder();
    if (!folder.isDirectory())
        return;
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*." + extension);
    if (files.isEmpty())
        return;
    // findChildFiles promises no order, so sorting is what gives previous and next a stable
    // meaning. Letter case is ignored, as in the search for the current file below.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    // Stays -1 when there is no current file or it is not in the list, for instance after it was
    // deleted.
    int index = -1;
    if (currentFile.getFullPathName().isNotEmpty())
        for (int i = 0; i < files.size(); ++i)
            if (files.getReference (i).getFullPathName().equalsIgnoreCase (currentFile.getFullPathName()))
            {
                index = i;
                break;
            }

    // Files that cannot be read or are refused are passed over, and the user is told which and why.
    juce::Array<SkippedFile> skipped;
    // Only the sign of delta counts: 5 moves forward like 1, and 0 moves backward like -1.
    // applyFile is called directly, not loadFile, so skipped files are gathered for one message
    // instead of an alert each.
    const auto taken = stepToLoadableFile (
        files, index, delta < 1 ? -1 : 1,
        [this] (const juce::File& file, juce::String& reason)
        { return applyFile (file, &reason) == Outcome::loaded; },
        &skipped, false);
    if (const auto told = describeSkippedFiles (skipped, taken < 0, folder); told.isNotEmpty())
        showMessage (told);
}

void PresetNavigator::showSaveDialog()
{
    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                      juce::FileBrowserComponent::warnAboutOverwriting;
    // The answer can come after this object is gone, so the callback holds a weak reference and
    // tests it before use. An empty File means the user chose nothing.
    getDialogSeam().chooseFile (
        {"Save Preset", getBrowseFolder(), "*." + extension, flags},
        [weak = juce::WeakReference<PresetNavigator> (this)] (const juce::File& chosen)
        {
            if (weak == nullptr || chosen == juce::File())
                return;
            // Choosing "Lead" or "Lead.txt" gives "Lead.tormivex2preset" with the default
            // extension, a path the dialog never asked about.
            const auto target = withExtension (chosen, weak->extension);
            // The dialog asked about the chosen file only; a renamed one that
            // exists is asked about here.
            confirmReplaceFiles ({target.getFullPathName()}, chosen.getFullPathName(), nullptr,
                                 [weak, target]
                                 {
                                     // Tested again, as the object may have gone while the second
                                     // question was open.
                                     if (weak != nullptr)
                                         weak->saveToFile (target);
                                 });
        });
    if (nativeDialogLaunched)
        nativeDialogLaunched();
}

bool PresetNavigator::saveToFile (const juce::File& file)
{
    juce::MemoryBlock block;
    // The sound is gathered in memory before the file is touched, so a failing saveState leaves an
    // existing preset unchanged.
    if (!saveState || !saveState (block))
    {
        showMessage ("Could not save preset to " + file.getFileName() + ".");
        return false;
    }
    if (const auto written = qs::core::writeFileSafely (file, block.getData(), block.getSize());
        written.failed())
    {
        showMessage ("Could not save preset to " + file.getFileName() + ": " + written.getErrorMessage() +
                     ".");
        return false;
    }
    // Only a completed write makes the file current, so stepping and the next dialog then start
    // from its folder.
    setCurrentFile (file);
    return true;
}

void PresetNavigator::showLoadDialog()
{
    const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    getDialogSeam().chooseFile (
        {"Load Preset", getBrowseFolder(), "*." + extension, flags},
        [weak = juce::WeakReference<PresetNavigator> (this)] (const juce::File& chosen)
        {
            if (weak != nullptr && chosen != juce::File())
                weak->loadFile (chosen);
        });
    if (nativeDialogLaunched)
        nativeDialogLaunched();
}

void PresetNavigator::showMessage (const juce::String& text)
{
    showWarningAlert ("Preset", text);
}
} // namespace qs::gui
