#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qs::core
{
class LockedPropertySet;
}

namespace qs::gui
{
// The current preset file and the preset commands: the save and load dialogs, stepping through
// the presets of the folder, and the messages when a file cannot be read or written. The sound
// itself comes and goes through saveState and loadState. Message thread only.
class PresetNavigator
{
public:
    explicit PresetNavigator (juce::String extensionWithoutDot = "tormivex2preset");
    ~PresetNavigator();

    // Fills the block with the current sound; true when the block is to be written.
    std::function<bool (juce::MemoryBlock&)> saveState;
    // Applies a preset blob; false when it was refused.
    std::function<bool (const juce::MemoryBlock&)> loadState;
    // What the preset taken last held that could not be read and took its default instead, one
    // line each; told in the load's message.
    std::function<juce::StringArray()> loadNotes;
    // Why loadState last refused a blob ("its XML is cut short"); may be unset or give nothing.
    std::function<juce::String()> getRefusal;
    // The current preset's name, empty when there is none.
    std::function<void (juce::String)> onNameChanged;
    // The folder of a preset that has just become current.
    std::function<void (juce::String)> onFolderChanged;
    // The owner's own preset folder, or an empty text.
    std::function<juce::String()> getFolder;

    // Run right after a native dialog is launched (the standalone program brings it to the front).
    static std::function<void()> nativeDialogLaunched;

    // Reads the stored path; an absolute one becomes the current file (existing or not), and the
    // name is shown either way.
    void attachToPropertySet (qs::core::LockedPropertySet* set, const juce::Identifier& key);

    void setCurrentFile (const juce::File& file);
    const juce::File& getCurrentFile() const noexcept { return currentFile; }
    const juce::String& getExtension() const noexcept { return extension; }

    // The owner's folder, else the last preset folder of the settings, else Documents.
    juce::File getPresetFolder() const;
    // The current file's folder while that file exists, else the preset folder.
    juce::File getBrowseFolder() const;

    // False, showing nothing, for a missing file or a refused blob; a file that cannot be read is
    // told to the user.
    bool loadFile (const juce::File& file);
    // -1 previous, +1 next, wrapping, in the browse folder's presets sorted by path. A file that
    // cannot be read or is refused is passed over for the next one, each file tried once; the user
    // is told which were passed over and why, or that none could be loaded.
    void step (int delta);

    void showSaveDialog();
    void showLoadDialog();
    // Writes the current sound to the file (its extension already in place); tells the user on
    // failure and keeps the current file then.
    bool saveToFile (const juce::File& file);

    void showMessage (const juce::String& text);

    // The file name up to its last dot (a name whose only dot is its first character keeps it).
    static juce::String presetNameOf (const juce::File& file);
    // The file with the extension in place of any other (letter case of a matching one kept).
    static juce::File withExtension (const juce::File& file, const juce::String& extensionWithoutDot);

private:
    enum class Outcome
    {
        loaded,
        missing,
        unreadable,
        refused
    };
    // Reads the file and hands it to loadState; the file becomes current when it is taken.
    // reason: set to why the file was not taken.
    Outcome applyFile (const juce::File& file, juce::String* reason = nullptr);

    juce::String extension;
    juce::File currentFile;
    qs::core::LockedPropertySet* propertySet = nullptr;
    juce::Identifier key{"presetFile"};

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetNavigator)
    JUCE_DECLARE_NON_COPYABLE (PresetNavigator)
};
} // namespace qs::gui
