// The one "Replace?" question before a save writes files the save dialog did not confirm.
#include <gtest/gtest.h>

#include "gui/foundation/ConfirmReplaceFiles.h"
#include "support/ScriptedDialogs.h"

namespace
{
struct Folder
{
    Folder() { root.createDirectory(); }
    ~Folder() { root.deleteRecursively(); }
    juce::String make (const juce::String& name)
    {
        auto f = root.getChildFile (name);
        f.replaceWithText ("old");
        return f.getFullPathName();
    }
    juce::String path (const juce::String& name) const { return root.getChildFile (name).getFullPathName(); }
    juce::File root = juce::File::createTempFile ("replace-files");
};
} // namespace

TEST (ConfirmReplaceFiles, AsksOnlyAboutExistingFilesTheDialogDidNotConfirm)
{
    Folder folder;
    const auto lead = folder.make ("Lead.tormivex2fx");
    const auto slot1 = folder.make ("slot_1.wav");
    const auto slot2 = folder.make ("slot_2.wav");
    folder.root.getChildFile ("slot_3.wav").createDirectory();
    const auto slot3 = folder.path ("slot_3.wav");

    struct Case
    {
        const char* what;
        juce::StringArray files;
        juce::String confirmed;
        juce::String message; // empty: nothing to ask
    };
    const Case cases[] = {
        {"the exact file the dialog returned", {lead}, lead, {}},
        {"the name completed with the extension",
         {lead},
         folder.path ("Lead"),
         "Lead.tormivex2fx already exists.\nDo you want to replace it?"},
        {"two existing targets, one question",
         {slot1, folder.path ("slot_9.wav"), slot2},
         {},
         "These files already exist:\nslot_1.wav\nslot_2.wav\nDo you want to replace them?"},
        {"a folder of a target's name", {slot3}, {}, {}},
        {"empty, relative and repeated paths",
         {"", "slot_1.wav", slot1, slot1},
         {},
         "slot_1.wav already exists.\nDo you want to replace it?"},
    };
    for (const auto& c : cases)
    {
        qs::test::ScriptedDialogs dialogs;
        int saved = 0;
        qs::gui::confirmReplaceFiles (c.files, c.confirmed, nullptr, [&saved] { ++saved; });
        if (c.message.isEmpty())
        {
            EXPECT_TRUE (dialogs.alerts.empty()) << c.what;
            EXPECT_EQ (saved, 1) << c.what << ": nothing to ask saves at once";
            continue;
        }
        ASSERT_EQ (dialogs.alerts.size(), 1u) << c.what;
        const auto& request = dialogs.alerts.front().request;
        EXPECT_EQ (request.title, "Replace?");
        EXPECT_EQ (request.message, c.message) << c.what;
        EXPECT_EQ (request.buttons, juce::StringArray ("Replace", "Cancel"));
        EXPECT_EQ (request.icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (saved, 0) << c.what << ": saved before the answer";
        dialogs.answerAlert (0);
        EXPECT_EQ (saved, 1) << c.what << ": Replace saves";
    }
}

TEST (ConfirmReplaceFiles, CancelAndADismissedBoxSaveNothing)
{
    Folder folder;
    const auto lead = folder.make ("Lead.tormivex2fx");
    for (const int answer : {1, -1})
    {
        qs::test::ScriptedDialogs dialogs;
        int saved = 0;
        qs::gui::confirmReplaceFiles ({lead}, {}, nullptr, [&saved] { ++saved; });
        ASSERT_TRUE (dialogs.answerAlert (answer));
        EXPECT_EQ (saved, 0) << answer;
    }
}

// Two names that differ only in letter case are one file exactly where the file system says so: on
// a case-sensitive one, confirming "take.WAV" must not replace "take.wav" unasked.
TEST (ConfirmReplaceFiles, LetterCaseFollowsTheFileSystemsOwnRule)
{
    Folder folder;
    const auto lower = folder.make ("take.wav");
    const auto upper = folder.path ("take.WAV");
    qs::test::ScriptedDialogs dialogs;
    int saved = 0;
    qs::gui::confirmReplaceFiles ({lower}, upper, nullptr, [&saved] { ++saved; });
    if (juce::File::areFileNamesCaseSensitive())
    {
        ASSERT_EQ (dialogs.alerts.size(), 1u);
        EXPECT_EQ (dialogs.alerts.front().request.message,
                   "take.wav already exists.\nDo you want to replace it?");
        EXPECT_EQ (saved, 0);
    }
    else
    {
        EXPECT_TRUE (dialogs.alerts.empty());
        EXPECT_EQ (saved, 1);
    }
}
