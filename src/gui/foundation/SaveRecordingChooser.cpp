#include "gui/foundation/SaveRecordingChooser.h"

#include "gui/foundation/ConfirmReplaceFiles.h"
#include "gui/foundation/DialogSeam.h"

namespace qs::gui
{
void chooseRecordingFile (juce::Component& owner, RecordingSave save)
{
    FileChooserRequest request{save.title, save.startFolder, "*.wav",
                               juce::FileBrowserComponent::saveMode |
                                   juce::FileBrowserComponent::canSelectFiles |
                                   juce::FileBrowserComponent::warnAboutOverwriting};
    juce::Component::SafePointer<juce::Component> safe (&owner);
    getDialogSeam().chooseFile (
        request,
        [safe, save = std::move (save)] (const juce::File& chosen)
        {
            if (safe == nullptr || chosen == juce::File())
                return;
            if (save.rememberFolder)
                save.rememberFolder (chosen.getParentDirectory());
            const auto file = save.extensionRule ? save.extensionRule (chosen) : chosen;
            confirmReplaceFiles ({file.getFullPathName()}, chosen.getFullPathName(), safe.getComponent(),
                                 [safe, write = save.write, file]
                                 {
                                     if (safe != nullptr && write)
                                         write (file);
                                 });
        });
}

juce::File withExactWavExtension (const juce::File& chosen)
{
    return chosen.getFileExtension() == ".wav" ? chosen : chosen.withFileExtension ("wav");
}

juce::File withWavExtensionAnyCase (const juce::File& chosen)
{
    return chosen.hasFileExtension ("wav") ? chosen : chosen.withFileExtension ("wav");
}
} // namespace qs::gui
