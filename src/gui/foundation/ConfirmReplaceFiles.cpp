/*
 * Finds which target files already exist and, if there are some, asks through the dialog seam
 * before running the caller's action. confirmReplaceFiles filters with findFilesToReplace, words
 * the question with describeFilesToReplace and hands the action to the alert's callback.
 */
#include "gui/foundation/ConfirmReplaceFiles.h"

#include "gui/foundation/DialogSeam.h"

namespace qs::gui
{
juce::Array<juce::File> findFilesToReplace (const juce::StringArray& files, const juce::String& confirmedFile)
{
    // An empty or relative path becomes an empty File, which equals none of the absolute targets.
    const auto confirmed =
        juce::File::isAbsolutePath (confirmedFile) ? juce::File (confirmedFile) : juce::File();
    juce::Array<juce::File> found;
    for (const auto& path : files)
    {
        // This test comes first because juce::File expects an absolute path.
        if (path.isEmpty() || !juce::File::isAbsolutePath (path))
            continue;
        const juce::File file (path);
        if (!file.existsAsFile() || file == confirmed || found.contains (file))
            continue;
        found.add (file);
    }
    return found;
}

juce::String describeFilesToReplace (const juce::Array<juce::File>& files)
{
    if (files.size() == 1)
        return files.getFirst().getFileName() + " already exists.\nDo you want to replace it?";
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileName());
    return "These files already exist:\n" + names.joinIntoString ("\n") + "\nDo you want to replace them?";
}

void confirmReplaceFiles (const juce::StringArray& files, const juce::String& confirmedFile,
                          juce::Component* parent, std::function<void()> then)
{
    jassert (then != nullptr);
    const auto existing = findFilesToReplace (files, confirmedFile);
    if (existing.isEmpty())
    {
        if (then)
            then();
        return;
    }

    AlertRequest request;
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.title = "Replace?";
    request.message = describeFilesToReplace (existing);
    request.buttons = {"Replace", "Cancel"};
    request.associatedComponent = parent;
    // The action moves into the callback, since the answer may come after this method has
    // returned; whatever it captures must live until then.
    getDialogSeam().showAlert (request,
                               [then = std::move (then)] (int button)
                               {
                                   // The index follows request.buttons, so 0 is "Replace";
                                   // reordering the buttons would change the meaning.
                                   if (button == 0 && then)
                                       then();
                               });
}
} // namespace qs::gui
