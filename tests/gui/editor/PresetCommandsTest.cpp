// The preset navigator: stepping through a folder, saving under the preset extension, what is
// remembered, and what the user is told when a file cannot be written.
#include <gtest/gtest.h>

#include "core/LockedPropertySet.h"
#include "core/SettingsFolders.h"
#include "gui/editor/PresetNavigator.h"
#include "state/SettingsManager.h"
#include "support/ScriptedDialogs.h"

#include <vector>

namespace
{
using qs::gui::PresetNavigator;

// A folder of preset files and a navigator whose sound is the text of the file last loaded.
struct PresetFolder
{
    // The navigator is wired before it is attached at the end, because attaching already reports
    // the stored name through onNameChanged and a callback set later would miss that report.
    PresetFolder()
    {
        folder.createDirectory();
        // A file whose text is "refused" stands for a sound that will not load: the callback
        // returns false and leaves loaded untouched, so loaded lists just the accepted presets, in
        // load order.
        navigator.loadState = [this] (const juce::MemoryBlock& block)
        {
            const auto text = block.toString();
            if (text == "refused")
                return false;
            loaded.add (text);
            return true;
        };
        // The bytes are appended even when saveSucceeds is false, so a save that fails this way
        // must be stopped by the return value and not by an empty block.
        navigator.saveState = [this] (juce::MemoryBlock& block)
        {
            block.append (sound.toRawUTF8(), sound.getNumBytesAsUTF8());
            return saveSucceeds;
        };
        navigator.onNameChanged = [this] (juce::String name) { names.add (name); };
        // This callback and getFolder share ownFolder, so the navigator reads back the folder it
        // last announced. A test that needs another folder must set ownFolder again after a load
        // or a setCurrentFile.
        navigator.onFolderChanged = [this] (juce::String path) { ownFolder = path; };
        navigator.getFolder = [this] { return ownFolder; };
        navigator.attachToPropertySet (&properties, "presetFile");
    }
    ~PresetFolder() { folder.deleteRecursively(); }

    // The name may hold a subfolder, as in "sub/e.tormivex2preset"; the test makes that folder
    // first. The content doubles as the sound that loadState will see.
    juce::File add (const juce::String& name, const juce::String& content)
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText (content);
        return file;
    }

    // createTempFile just picks an unused path; the constructor turns it into a directory and the
    // destructor removes it with everything in it.
    juce::File folder = juce::File::createTempFile ("presets");
    PresetNavigator navigator;
    qs::core::LockedPropertySet properties;
    juce::StringArray loaded, names;
    // An empty ownFolder means the navigator has no folder of its own and has to fall back on the
    // settings.
    juce::String ownFolder, sound{"sound"};
    bool saveSucceeds = true;
};
} // namespace

// The files are created out of order, and d.txt and the preset in sub are decoys: stepping on from
// c must wrap to A without stopping at either.
TEST (PresetNavigator, StepsThroughTheFolderByPathIgnoringCaseAndWraps)
{
    PresetFolder f;
    f.add ("b.tormivex2preset", "b");
    f.add ("A.tormivex2preset", "A");
    f.add ("c.tormivex2preset", "c");
    f.add ("d.txt", "not a preset");
    f.folder.getChildFile ("sub").createDirectory();
    f.add ("sub/e.tormivex2preset", "in a subfolder");
    f.ownFolder = f.folder.getFullPathName();

    struct Case
    {
        const char* current; // none when empty
        int delta;
        const char* expected;
    };
    // With no current file, a step of 1 enters at the first preset and a step of -1 at the last.
    // From A, -1 wraps back to c.
    const Case cases[] = {
        {"", 1, "A"},  {"", -1, "c"},  {"A", 1, "b"},  {"b", 1, "c"},
        {"c", 1, "A"}, {"A", -1, "c"}, {"c", -1, "b"},
    };
    for (const auto& c : cases)
    {
        // The empty name has to become an empty File; adding the extension to it would name a file
        // called ".tormivex2preset" instead.
        f.navigator.setCurrentFile (
            juce::String (c.current).isEmpty()
                ? juce::File()
                : f.folder.getChildFile (juce::String (c.current) + ".tormivex2preset"));
        // Cleared after the current file is set, so that the single entry expected below comes
        // from step alone.
        f.loaded.clear();
        f.navigator.step (c.delta);
        ASSERT_EQ (f.loaded.size(), 1) << c.current << " " << c.delta;
        EXPECT_EQ (f.loaded[0], c.expected) << c.current << " " << c.delta;
        EXPECT_EQ (f.navigator.getCurrentFile().getFileName(),
                   juce::String (c.expected) + ".tormivex2preset");
        EXPECT_EQ (f.names.strings.getLast(), c.expected);
    }
}

TEST (PresetNavigator, AMissingCurrentFileStepsFromThePresetFolder)
{
    PresetFolder f;
    f.add ("one.tormivex2preset", "one");
    f.add ("two.tormivex2preset", "two");
    f.ownFolder = f.folder.getFullPathName();
    // Neither this file nor its parent folder is ever created, so stepping cannot find a neighbour
    // beside it.
    const auto gone = juce::File::createTempFile ("elsewhere").getChildFile ("gone.tormivex2preset");

    f.navigator.setCurrentFile (gone);
    f.ownFolder = f.folder.getFullPathName(); // setCurrentFile moved it to the missing file's folder
    f.navigator.step (1);
    f.navigator.setCurrentFile (gone);
    f.ownFolder = f.folder.getFullPathName();
    f.navigator.step (-1);
    // Both steps started from the missing file: forward took the first preset, "one", and backward
    // the last, "two".
    EXPECT_EQ (f.loaded, juce::StringArray ({"one", "two"}));

    // With one file both directions reload it; an empty folder does nothing.
    f.folder.getChildFile ("two.tormivex2preset").deleteFile();
    // The current file is now "two", which has just been deleted, so the forward step starts from
    // a missing file again and the backward one from "one" itself.
    f.loaded.clear();
    f.navigator.step (1);
    f.navigator.step (-1);
    EXPECT_EQ (f.loaded, juce::StringArray ({"one", "one"}));
    f.folder.getChildFile ("one.tormivex2preset").deleteFile();
    f.navigator.step (1);
    // Still the two entries from the steps above, as the last step found nothing to load.
    EXPECT_EQ (f.loaded.size(), 2);
}

TEST (PresetNavigator, ARefusedPresetKeepsTheCurrentFileAndSaysNothing)
{
    qs::test::ScriptedDialogs dialogs;
    PresetFolder f;
    const auto good = f.add ("good.tormivex2preset", "good");
    const auto bad = f.add ("bad.tormivex2preset", "refused");
    ASSERT_TRUE (f.navigator.loadFile (good));
    // This file exists and can be read; it is loadState that turns it down, unlike the two
    // failures that follow.
    EXPECT_FALSE (f.navigator.loadFile (bad));
    EXPECT_FALSE (f.navigator.loadFile (f.folder.getChildFile ("missing.tormivex2preset")));
    EXPECT_FALSE (f.navigator.loadFile (f.folder)); // a folder is no preset
    EXPECT_EQ (f.navigator.getCurrentFile(), good);
    EXPECT_TRUE (dialogs.alerts.empty());
}

TEST (PresetNavigator, SavingPutsTheExtensionInPlaceAndRemembersTheFile)
{
    qs::test::ScriptedDialogs dialogs;
    PresetFolder f;
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    // A foreign extension is replaced, a missing one is added, and the right one in capitals is
    // accepted as it stands.
    const Case cases[] = {
        {"A.txt", "A.tormivex2preset"},
        {"B", "B.tormivex2preset"},
        {"C.TORMIVEX2PRESET", "C.TORMIVEX2PRESET"},
    };
    for (const auto& c : cases)
    {
        f.navigator.showSaveDialog();
        ASSERT_EQ (dialogs.choosers.size(), 1u);
        // This refers into the list of open choosers, so it is used up before answerChooser takes
        // the request off that list.
        const auto& request = dialogs.choosers.front().request;
        EXPECT_EQ (request.title, "Save Preset");
        EXPECT_EQ (request.patterns, "*.tormivex2preset");
        EXPECT_NE (request.flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
        // The sound changes while the dialog is open. Finding this text in the file shows that the
        // state is fetched when the dialog is answered, not when it opens.
        f.sound = c.chosen;
        dialogs.answerChooser (f.folder.getChildFile (c.chosen));

        const auto written = f.folder.getChildFile (c.written);
        EXPECT_EQ (written.loadFileAsString(), c.chosen) << c.chosen;
        EXPECT_EQ (f.navigator.getCurrentFile().getFileName(), c.written);
        EXPECT_EQ (f.properties.get ("presetFile").toString(), written.getFullPathName());
        EXPECT_EQ (f.ownFolder, f.folder.getFullPathName());
        EXPECT_EQ (qs::SettingsManager::getInstance().getLastPresetDirectory(), f.folder.getFullPathName());
        EXPECT_EQ (f.names.strings.getLast(), PresetNavigator::presetNameOf (written));
    }
    EXPECT_FALSE (f.folder.getChildFile ("A.txt").exists());
    EXPECT_TRUE (dialogs.alerts.empty());

    // A cancelled dialog changes nothing.
    const auto current = f.navigator.getCurrentFile();
    f.navigator.showSaveDialog();
    // An empty File is how a chooser reports that it was cancelled.
    dialogs.answerChooser ({});
    EXPECT_EQ (f.navigator.getCurrentFile(), current);
}

TEST (PresetNavigator, ARenamedFileThatExistsIsAskedAboutBeforeItIsReplaced)
{
    qs::test::ScriptedDialogs dialogs;
    PresetFolder f;
    const auto existing = f.add ("A.tormivex2preset", "kept");

    // Cancel has to come first, while the file still reads "kept"; Replace then overwrites it with
    // "new".
    for (const int answer : {1, 0}) // Cancel, then Replace
    {
        f.navigator.showSaveDialog();
        f.sound = "new";
        // The user picks A.txt, which does not exist, so the chooser's own overwrite warning has
        // nothing to warn about. The clash appears once the extension is changed, and the
        // navigator must ask about it itself.
        dialogs.answerChooser (f.folder.getChildFile ("A.txt"));
        ASSERT_EQ (dialogs.alerts.size(), 1u);
        EXPECT_TRUE (dialogs.alerts.front().request.message.contains ("A.tormivex2preset"));
        dialogs.answerAlert (answer);
        EXPECT_EQ (existing.loadFileAsString(), answer == 0 ? "new" : "kept");
    }
    EXPECT_EQ (f.navigator.getCurrentFile(), existing);
}

TEST (PresetNavigator, AFailedSaveIsToldAndTheCurrentFileStays)
{
    qs::test::ScriptedDialogs dialogs;
    PresetFolder f;
    const auto current = f.add ("current.tormivex2preset", "current");
    ASSERT_TRUE (f.navigator.loadFile (current));

    struct Case
    {
        const char* what;
        bool saveSucceeds;
        juce::File target;
        const char* why; // after the file name
    };
    // The second message, for example, reads "Could not save preset to B.tormivex2preset: its
    // folder does not exist." The first gives no reason and just ends in a full stop.
    const Case cases[] = {
        {"the sound could not be made", false, f.folder.getChildFile ("A.tormivex2preset"), "."},
        {"the folder is missing", true, f.folder.getChildFile ("nowhere/B.tormivex2preset"),
         ": its folder does not exist."},
    };
    for (const auto& c : cases)
    {
        f.saveSucceeds = c.saveSucceeds;
        f.navigator.showSaveDialog();
        dialogs.answerChooser (c.target);
        ASSERT_EQ (dialogs.alerts.size(), 1u) << c.what;
        EXPECT_EQ (dialogs.alerts.front().request.title, "Preset");
        EXPECT_EQ (dialogs.alerts.front().request.message,
                   "Could not save preset to " + c.target.getFileName() + c.why);
        // Closing the alert empties the list, so the next case can again expect exactly one.
        dialogs.answerAlert (0);
        EXPECT_FALSE (c.target.exists()) << c.what;
        EXPECT_EQ (f.navigator.getCurrentFile(), current) << c.what;
        // Loading the current file stored its path, and a failed save must not overwrite that with
        // the target's.
        EXPECT_EQ (f.properties.get ("presetFile").toString(), current.getFullPathName());
    }
}

TEST (PresetNavigator, TheStoredPathNamesThePresetEvenWhenTheFileIsGone)
{
    struct Case
    {
        const char* stored;
        const char* name; // what the header is told
    };
    // Just the preset extension is cut off, so "a.b" keeps its dot and ".hidden" stays whole. A
    // relative path counts as no preset and gives an empty name.
    const Case cases[] = {
        {"/nowhere/My Sound.tormivex2preset", "My Sound"},
        {"/nowhere/a.b.tormivex2preset", "a.b"},
        {"/nowhere/.hidden", ".hidden"},
        {"/nowhere/plain", "plain"},
        {"relative/x.tormivex2preset", ""},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        qs::core::LockedPropertySet properties;
        // Stored before attaching, since attachToPropertySet is what reads the path and reports
        // the name.
        properties.setString ("presetFile", c.stored);
        PresetNavigator navigator;
        juce::StringArray names;
        navigator.onNameChanged = [&] (juce::String name) { names.add (name); };
        navigator.attachToPropertySet (&properties, "presetFile");
        // Exactly one report is expected, even without a usable path: the array then holds one
        // empty string and is not itself empty.
        EXPECT_EQ (names, juce::StringArray (c.name)) << c.stored;
    }
}

TEST (PresetNavigator, DialogsOpenInTheCurrentFilesFolderElseThePresetFolder)
{
    qs::test::ScriptedDialogs dialogs;
    PresetFolder f;
    auto& store = qs::SettingsManager::getInstance();
    // The settings manager is shared by the whole process, so the folder found here is put back at
    // the end.
    const auto previousLast = store.getLastPresetDirectory();

    // No own folder: the settings' last folder while it exists, else Documents (the home folder
    // when there is no Documents folder: a dialog takes a missing folder for a file name).
    store.setLastPresetDirectory (f.folder);
    EXPECT_EQ (f.navigator.getBrowseFolder(), f.folder);
    f.folder.getChildFile ("sub").createDirectory();
    store.setLastPresetDirectory (f.folder.getChildFile ("missing"));
    EXPECT_EQ (f.navigator.getBrowseFolder(), qs::getDialogStartFolder());
    EXPECT_TRUE (f.navigator.getBrowseFolder().isDirectory());

    // The own folder comes first; the current file's folder while that file exists.
    f.ownFolder = f.folder.getChildFile ("sub").getFullPathName();
    EXPECT_EQ (f.navigator.getBrowseFolder(), f.folder.getChildFile ("sub"));
    const auto file = f.add ("x.tormivex2preset", "x");
    ASSERT_TRUE (f.navigator.loadFile (file));
    // Loading moved ownFolder to the file's folder. Pointing it at sub again makes the two differ,
    // so the dialog opening in f.folder shows that the current file's folder wins.
    f.ownFolder = f.folder.getChildFile ("sub").getFullPathName();
    f.navigator.showLoadDialog();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Load Preset");
    EXPECT_EQ (dialogs.choosers.front().request.initialFileOrFolder, f.folder);
    dialogs.answerChooser ({});

    store.setLastPresetDirectory (previousLast.isEmpty() ? juce::File() : juce::File (previousLast));
}
