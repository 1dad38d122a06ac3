// The advanced looper panel's slot file commands: save one slot, every slot, the mix; load; clear.
#include "core/SettingsFolders.h"
#include "dsp/modulation_space/AdvancedLooper.h"
#include "gui/foundation/ConfirmReplaceFiles.h"
#include "gui/foundation/DialogSeam.h"
#include "gui/panels/looper/AdvancedLooperComponent.h"
#include "state/SettingsManager.h"

namespace qs::gui
{
namespace
{
// The name with ".wav" as its extension (case-sensitive), appended when it has none.
juce::File withWavExtension (const juce::File& file)
{
    // A different extension is replaced, not kept: "take.mp3" becomes "take.wav", and so does
    // "take.WAV".
    return file.getFileExtension() == ".wav" ? file : file.withFileExtension ("wav");
}
} // namespace

// The folder the looper's file dialogs open in: the one last used, as long as it is still there,
// else the general dialog folder.
juce::File AdvancedLooperComponent::startFolder() const
{
    const juce::File last (qs::SettingsManager::getInstance().getLastLooperDirectory());
    // The stored folder may have been deleted or unmounted since it was saved, so it has to exist
    // as a directory now.
    if (last.getFullPathName().isNotEmpty() && last.isDirectory())
        return last;
    return qs::getDialogStartFolder();
}

// A slot counts as recorded when its loop length is above 0. The looper is not tested here, so
// callers must rule out null first.
bool AdvancedLooperComponent::anySlotRecorded() const
{
    for (int i = 0; i < qs::dsp::AdvancedLooper::numSlots; ++i)
        if (looper->getSlot (i).loop.loopLength.load() > 0)
            return true;
    return false;
}

// The failure title is used only when ok is false; a success is shown under the fixed title
// "Success".
void AdvancedLooperComponent::report (bool ok, const juce::String& successText,
                                      const juce::String& failureText, const juce::String& failureTitle)
{
    if (ok)
        showMessageAlert (juce::MessageBoxIconType::InfoIcon, "Success", successText);
    else
        showMessageAlert (juce::MessageBoxIconType::WarningIcon, failureTitle, failureText);
}

// The common tail of the two single-file saves, run once the chooser has answered: remember the
// folder, settle the final name, ask about replacing, then write and report. An empty choice ends
// the command without a message. The write function runs only inside the callback given to
// confirmReplaceFiles, so it must not hold references to locals of the caller.
void AdvancedLooperComponent::saveThenReport (const juce::File& chosen,
                                              std::function<juce::Result (const juce::File&)> write,
                                              const juce::String& success, const juce::String& failure)
{
    if (chosen == juce::File() || looper == nullptr)
        return;
    // Stored before the question and the write, so the folder is remembered even when the save
    // then fails.
    qs::SettingsManager::getInstance().setLastLooperDirectory (chosen.getParentDirectory());
    const auto file = withWavExtension (chosen);
    // The answer may come after the panel has been deleted; the safe pointer then reads null,
    // where a captured "this" would dangle.
    juce::Component::SafePointer<AdvancedLooperComponent> panel (this);
    // The chooser can warn only about the name it was given, and the extension may turn that into
    // another file: "take" is written as "take.wav". So the final path is the one listed for
    // replacement, with the chosen path passed beside it.
    confirmReplaceFiles ({file.getFullPathName()}, chosen.getFullPathName(), this,
                         [panel, file, write, success, failure]
                         {
                             if (panel == nullptr || panel->looper == nullptr)
                                 return;
                             const auto written = write (file);
                             panel->report (written.wasOk(), success,
                                            failure + ": " + written.getErrorMessage() + ".");
                         });
}

// Saves the slot that is current when the command starts. Its index is captured, so selecting
// another slot while the chooser is open does not change what is written.
void AdvancedLooperComponent::saveCurrentSlot()
{
    if (looper == nullptr)
        return;
    const int c = looper->getCurrentSlot();
    // The range tests come first because getSlot is called with this index; an index outside the
    // slots is reported like an empty slot.
    if (c < 0 || c >= qs::dsp::AdvancedLooper::numSlots || looper->getSlot (c).loop.loopLength.load() <= 0)
    {
        showMessageAlert (juce::MessageBoxIconType::WarningIcon, "No Recording",
                          "Active slot has no recorded audio.");
        return;
    }
    FileChooserRequest request{"Save Current Slot", startFolder(), "*.wav",
                               juce::FileBrowserComponent::saveMode |
                                   juce::FileBrowserComponent::canSelectFiles |
                                   juce::FileBrowserComponent::warnAboutOverwriting};
    juce::Component::SafePointer<AdvancedLooperComponent> panel (this);
    getDialogSeam().chooseFile (
        request,
        [panel, c] (const juce::File& chosen)
        {
            if (panel == nullptr)
                return;
            // This may be null; saveThenReport returns on a null looper before the write function
            // could use it.
            auto* l = panel->looper;
            // Indices count from 0 and messages from 1, so index 0 is reported as "Slot 1".
            panel->saveThenReport (
                chosen, [l, c] (const juce::File& f) { return l->saveSlotToWavFile (c, f); },
                "Slot " + juce::String (c + 1) + " saved successfully.", "Could not save recording");
        });
}

// Writes each recorded slot to a file of its own in a chosen folder. The chooser's callback lists
// the slots and their files, and the confirmation's callback writes them and gives one report for
// the whole set.
void AdvancedLooperComponent::saveAllSlots()
{
    if (looper == nullptr)
        return;
    // Tested before the chooser opens, so nobody picks a folder for nothing.
    if (!anySlotRecorded())
    {
        showMessageAlert (juce::MessageBoxIconType::WarningIcon, "No Recordings",
                          "No slots contain recorded audio.");
        return;
    }
    FileChooserRequest request{"Save All Slots - Choose Directory",
                               startFolder(),
                               {},
                               juce::FileBrowserComponent::openMode |
                                   juce::FileBrowserComponent::canSelectDirectories};
    juce::Component::SafePointer<AdvancedLooperComponent> panel (this);
    getDialogSeam().chooseFile (
        request,
        [panel] (const juce::File& folder)
        {
            if (panel == nullptr || panel->looper == nullptr || folder == juce::File())
                return;
            qs::SettingsManager::getInstance().setLastLooperDirectory (folder);
            // Both lists come from one pass, and the slot list is captured, so the files written
            // are the ones the question named; a slot first recorded while the question is open is
            // left out. File numbers follow the slots and keep gaps: with slots 0 and 2 recorded
            // the files are slot_1.wav and slot_3.wav.
            juce::StringArray files;
            std::vector<int> recorded;
            for (int i = 0; i < qs::dsp::AdvancedLooper::numSlots; ++i)
                if (panel->looper->getSlot (i).loop.loopLength.load() > 0)
                {
                    recorded.push_back (i);
                    files.add (
                        folder.getChildFile ("slot_" + juce::String (i + 1) + ".wav").getFullPathName());
                }
            // The chosen path is empty here because the chooser returned a folder, not a file
            // name.
            confirmReplaceFiles (
                files, {}, panel.getComponent(),
                [panel, folder, recorded]
                {
                    if (panel == nullptr || panel->looper == nullptr)
                        return;
                    // Success only when every recorded slot was written; the first failure says why.
                    size_t written = 0;
                    // The folder can disappear while the question is open. The reason is then set
                    // at once and the loop below is skipped.
                    juce::String why = folder.isDirectory() ? "" : "the folder does not exist";
                    if (folder.isDirectory())
                        for (const int i : recorded)
                        {
                            // This must build the same name as the list above, or the question
                            // would have been about other files.
                            const auto file = folder.getChildFile ("slot_" + juce::String (i + 1) + ".wav");
                            // A failed slot does not stop the loop; the slots after it are still
                            // written.
                            if (const auto saved = panel->looper->saveSlotToWavFile (i, file); saved.wasOk())
                                ++written;
                            else if (why.isEmpty())
                                why = file.getFileName() + ": " + saved.getErrorMessage();
                        }
                    // With three slots recorded and one failing, written is 2 and the result is
                    // reported as a failure, though two files are on disk. An empty list, as when
                    // the slots were cleared while the chooser was open, also fails, with the
                    // plain text since no reason was set.
                    panel->report (!recorded.empty() && written == recorded.size(),
                                   "All slots saved successfully.",
                                   why.isEmpty() ? juce::String ("Could not save slots.")
                                                 : "Could not save slots: " + why + ".");
                });
        });
}

// Writes the looper's mix to a single file. It takes the same route through saveThenReport as
// saving one slot, but the write function names no slot.
void AdvancedLooperComponent::saveAllMixed()
{
    if (looper == nullptr)
        return;
    if (!anySlotRecorded())
    {
        showMessageAlert (juce::MessageBoxIconType::WarningIcon, "No Recordings",
                          "No slots contain recorded audio.");
        return;
    }
    FileChooserRequest request{"Save All Mixed", startFolder(), "*.wav",
                               juce::FileBrowserComponent::saveMode |
                                   juce::FileBrowserComponent::canSelectFiles |
                                   juce::FileBrowserComponent::warnAboutOverwriting};
    juce::Component::SafePointer<AdvancedLooperComponent> panel (this);
    getDialogSeam().chooseFile (request,
                                [panel] (const juce::File& chosen)
                                {
                                    if (panel == nullptr)
                                        return;
                                    auto* l = panel->looper;
                                    panel->saveThenReport (
                                        chosen, [l] (const juce::File& f) { return l->saveToWavFile (f); },
                                        "Mixed audio saved successfully.", "Could not save mixed audio");
                                });
}

// Loads into the slot that is current when the file has been chosen, not when the command began,
// so a selection made in the meantime counts.
void AdvancedLooperComponent::loadAudioFile()
{
    if (looper == nullptr)
        return;
    FileChooserRequest request{"Load Audio File", startFolder(), "*.wav;*.mp3;*.aif;*.aiff;*.flac",
                               juce::FileBrowserComponent::openMode |
                                   juce::FileBrowserComponent::canSelectFiles};
    juce::Component::SafePointer<AdvancedLooperComponent> panel (this);
    getDialogSeam().chooseFile (
        request,
        [panel] (const juce::File& chosen)
        {
            if (panel == nullptr || panel->looper == nullptr || chosen == juce::File())
                return;
            // The folder is remembered whether or not the load then succeeds.
            qs::SettingsManager::getInstance().setLastLooperDirectory (chosen.getParentDirectory());
            const int c = panel->looper->getCurrentSlot();
            const bool ok = panel->looper->loadSlotFile (c, chosen);
            // Loading returns only true or false, so unlike the saves the failure text can give no
            // reason.
            panel->report (ok, "Audio file loaded into slot " + juce::String (c + 1) + ".",
                           "Could not load audio file.", "Load Failed");
        });
}

// Nothing is erased until the alert's callback reports button 0; another answer, a deleted panel
// or a detached looper leaves the slots as they were.
void AdvancedLooperComponent::confirmClearAll()
{
    if (looper == nullptr)
        return;
    AlertRequest request;
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.title = "Clear all looper slots?";
    // The number comes from numSlots, so the text stays right if the slot count changes.
    request.message = "This erases every recording in all " +
                      juce::String (qs::dsp::AdvancedLooper::numSlots) + " slots and cannot be undone.";
    request.buttons = {"Clear all", "Cancel"};
    request.associatedComponent = this;
    juce::Component::SafePointer<AdvancedLooperComponent> panel (this);
    getDialogSeam().showAlert (request,
                               [panel] (int button)
                               {
                                   // Button 0 is "Clear all".
                                   if (button != 0 || panel == nullptr || panel->looper == nullptr)
                                       return;
                                   // Empty slots are cleared too, so no test is needed. Selecting
                                   // slot 0 afterwards puts the panel back on its first slot.
                                   for (int i = 0; i < qs::dsp::AdvancedLooper::numSlots; ++i)
                                       panel->looper->clearSlot (i);
                                   panel->looper->selectSlot (0);
                                   panel->repaint();
                               });
}
} // namespace qs::gui
