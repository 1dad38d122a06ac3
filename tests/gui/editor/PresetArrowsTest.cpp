// The header's preset arrows pass over files that cannot be loaded, say which, and always end.
#include <gtest/gtest.h>

#include "core/BoundedRead.h"
#include "core/LockedPropertySet.h"
#include "gui/editor/PresetNavigator.h"
#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "processor/ProcessorTestRig.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/WavFiles.h"
#include "support/XmlFramings.h"

#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace
{
using qs::gui::PresetNavigator;

// How a file of the folder is made. Unreadable: no read permission (as root, whom permissions
// do not stop, its content is refused instead); dangling: a link to nothing, listed but no file
// (on Windows a refused file instead).
enum class Kind
{
    // A good file holds its own name as its text, which is how the tests tell which one was
    // loaded.
    good,
    refused,
    unreadable,
    dangling
};

// A folder of presets and a navigator whose sound is the text of the file last loaded; a text of
// "refused" is refused as a damaged preset is.
struct ArrowFolder
{
    // The callbacks hold a pointer to this object, so it must stay where it was made and not be
    // copied or moved.
    ArrowFolder()
    {
        folder.createDirectory();
        // Stands in for the processor: the return value tells the navigator whether the file was
        // taken. Only accepted texts are added to the list, in order, so a refused file leaves no
        // trace there.
        navigator.loadState = [this] (const juce::MemoryBlock& block)
        {
            if (block.toString() == "refused")
                return false;
            loaded.add (block.toString());
            return true;
        };
        navigator.onNameChanged = [this] (juce::String name) { shownName = name; };
        navigator.getFolder = [this] { return folder.getFullPathName(); };
        navigator.attachToPropertySet (&properties, "presetFile");
    }
    // The folder goes with everything in it. A file without read permission can still be removed,
    // as that depends on the rights to the folder.
    ~ArrowFolder() { folder.deleteRecursively(); }

    // Returns nothing because the ASSERT macros need a void function. A failure in here ends this
    // call, not the test that made it.
    void add (const juce::String& name, Kind kind)
    {
#if defined(_WIN32)
        if (kind == Kind::dangling)
            kind = Kind::refused; // links need a privilege there
#endif
        const auto file = folder.getChildFile (name + ".tormivex2preset");
        if (kind == Kind::dangling)
        {
            // The link is created at the preset's path and points to "gone", a name that is never
            // created. There is no content to write afterwards, hence the return.
            ASSERT_TRUE (folder.getChildFile ("gone").createSymbolicLink (file, true));
            return;
        }
        // An unreadable file gets the refused text too, so a user whom permissions do not stop
        // reads something that is turned down.
        ASSERT_TRUE (file.replaceWithText (kind == Kind::good ? name : juce::String ("refused")));
#if !defined(_WIN32)
        if (kind == Kind::unreadable)
        {
            ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0), 0);
        }
#endif
    }

    // Only a free path at this point; the constructor makes the folder.
    juce::File folder = juce::File::createTempFile ("arrows");
    PresetNavigator navigator;
    qs::core::LockedPropertySet properties;
    juce::StringArray loaded;
    juce::String shownName;
};

// While it lives, the editor takes a display on which every scale fits.
struct LargeDisplay
{
    // The display area comes from a static function of the editor, shared by the whole process.
    // The old one is kept and put back at the end, so other tests see their own display again.
    // Declare this before the editor, so that it outlives it.
    LargeDisplay() : previous (QsEffectAudioProcessorEditor::mainDisplayArea)
    {
        QsEffectAudioProcessorEditor::mainDisplayArea = [] {
            return std::optional<juce::Rectangle<int>> ({0, 0, 3840, 2160});
        };
    }
    ~LargeDisplay() { QsEffectAudioProcessorEditor::mainDisplayArea = previous; }
    decltype (QsEffectAudioProcessorEditor::mainDisplayArea) previous;
};

struct FileEntry
{
    const char* name;
    Kind kind;
};
} // namespace

TEST (PresetArrows, StepsPassOverFilesThatCannotBeLoadedAndSayWhich)
{
    // One row of the table: the folder's files, the starting point, the presses, and what must
    // have been loaded, shown and told after them.
    struct Case
    {
        const char* what;
        std::vector<FileEntry> files;
        const char* current; // none when empty
        // 1 steps to the next file and -1 to the previous one, in the order given.
        std::vector<int> presses;
        const char* loaded;  // the sounds loaded, in order, joined by spaces
        const char* shown;   // the name shown at the end
        const char* message; // what the last alert says, empty for none
        // Counted over all presses of the case, not just the last one.
        size_t alerts = 1;
    };
    // In the first case, the first press goes from a_good past b_cut to c_good and tells of it.
    // The second wraps round to a_good with nothing to tell, and the third passes b_cut again,
    // which makes three loads and two alerts. When all five files fail, the message names three
    // and counts the rest as "and 2 more". When only the current file is left to try, the step
    // ends without loading it, so edits to its sound are kept.
    const std::vector<Case> cases = {
        {"next passes over a refused file, and again",
         {{"a_good", Kind::good}, {"b_cut", Kind::refused}, {"c_good", Kind::good}},
         "a_good",
         {1, 1, 1},
         "c_good a_good c_good",
         "c_good",
         "Could not load b_cut.tormivex2preset (REFUSED); skipped it.",
         2},
        {"previous passes over it too",
         {{"a_good", Kind::good}, {"b_cut", Kind::refused}, {"c_good", Kind::good}},
         "c_good",
         {-1},
         "a_good",
         "a_good",
         "Could not load b_cut.tormivex2preset (REFUSED); skipped it."},
        {"an unreadable first file with none current",
         {{"a_cut", Kind::unreadable}, {"b_good", Kind::good}},
         "",
         {1},
         "b_good",
         "b_good",
         "Could not load a_cut.tormivex2preset (UNREADABLE); skipped it."},
        {"a link to nothing is passed over",
         {{"a_good", Kind::good}, {"b_link", Kind::dangling}, {"c_good", Kind::good}},
         "a_good",
         {1},
         "c_good",
         "c_good",
         "Could not load b_link.tormivex2preset (DANGLING); skipped it."},
        {"wrapping at the end over an unreadable last file",
         {{"a_good", Kind::good}, {"b_good", Kind::good}, {"z_bad", Kind::unreadable}},
         "b_good",
         {1},
         "a_good",
         "a_good",
         "Could not load z_bad.tormivex2preset (UNREADABLE); skipped it."},
        {"previous from none over an unreadable last file",
         {{"a_good", Kind::good}, {"z_bad", Kind::refused}},
         "",
         {-1},
         "a_good",
         "a_good",
         "Could not load z_bad.tormivex2preset (REFUSED); skipped it."},
        {"all files cannot be loaded",
         {{"a", Kind::refused},
          {"b", Kind::unreadable},
          {"c", Kind::dangling},
          {"d", Kind::refused},
          {"e", Kind::refused}},
         "",
         {1},
         "",
         "",
         "No preset in FOLDER could be loaded: a.tormivex2preset (REFUSED), b.tormivex2preset (UNREADABLE), "
         "c.tormivex2preset (DANGLING) and 2 more."},
        {"the current preset, perhaps edited, is not loaded again after the others",
         {{"a_good", Kind::good}, {"b_cut", Kind::refused}},
         "a_good",
         {1},
         "",
         "a_good",
         "No preset in FOLDER could be loaded: b_cut.tormivex2preset (REFUSED)."},
        {"one file that cannot be loaded",
         {{"only", Kind::refused}},
         "",
         {-1},
         "",
         "",
         "No preset in FOLDER could be loaded: only.tormivex2preset (REFUSED)."},
    };
    for (const auto& c : cases)
    {
        // New for each case, so the alerts counted below are this case's own.
        qs::test::ScriptedDialogs dialogs;
        ArrowFolder f;
        for (const auto& file : c.files)
            f.add (file.name, file.kind);
        // Making a file current shows its name but loads nothing, so the list of loaded sounds
        // stays empty until the first press. With no current file, 1 starts at the first file and
        // -1 at the last.
        if (juce::String (c.current).isNotEmpty())
            f.navigator.setCurrentFile (
                f.folder.getChildFile (juce::String (c.current) + ".tormivex2preset"));

        for (const auto delta : c.presses)
            f.navigator.step (delta);

        EXPECT_EQ (f.loaded.joinIntoString (" "), c.loaded) << c.what;
        EXPECT_EQ (f.shownName, c.shown) << c.what;
        // A file without read permission cannot be opened, except by root, whose read finds its
        // text refused.
        juce::String unreadable = "it holds no sound that can be loaded";
        for (const auto& file : c.files)
            if (file.kind == Kind::unreadable)
            {
                juce::MemoryBlock bytes;
                // The reason is taken from an actual read rather than written out here, so the
                // expected text follows what the read reports. The limit of 1 MiB is far above
                // these few bytes and plays no part.
                const auto read = qs::core::readFileWithin (
                    f.folder.getChildFile (juce::String (file.name) + ".tormivex2preset"), 1 << 20, bytes);
                if (read.failed())
                    unreadable = read.getErrorMessage();
            }
        // Turns the capital placeholders of the table into the real path and reasons:
        // "b_cut.tormivex2preset (REFUSED)" becomes "b_cut.tormivex2preset (it holds no sound that
        // can be loaded)". A dangling entry reads differently on Windows, where add() wrote a
        // refused file in its place.
        const auto expected = juce::String (c.message)
                                  .replace ("FOLDER", f.folder.getFullPathName())
                                  .replace ("REFUSED", "it holds no sound that can be loaded")
                                  .replace ("UNREADABLE", unreadable)
#if defined(_WIN32)
                                  .replace ("DANGLING", "it holds no sound that can be loaded");
#else
                                  .replace ("DANGLING", "it does not exist");
#endif
        if (expected.isEmpty())
        {
            EXPECT_TRUE (dialogs.alerts.empty()) << c.what;
        }
        else
        {
            // Calling back() on an empty list is undefined, so the failure is noted and the loop
            // moves on to the remaining cases.
            if (dialogs.alerts.empty())
            {
                ADD_FAILURE() << c.what << ": nothing was told";
                continue;
            }
            EXPECT_EQ (dialogs.alerts.back().request.title, "Preset") << c.what;
            EXPECT_EQ (dialogs.alerts.back().request.message, expected) << c.what;
            EXPECT_EQ (dialogs.alerts.size(), c.alerts) << c.what;
        }
    }
}

// The step works from a listing made earlier, so a listed name may be something else by the time
// its turn comes. The test makes that change in the middle of a single step.
TEST (PresetArrows, AFileThatBecameAFolderSinceTheListingIsNamedAsAFolder)
{
    qs::test::ScriptedDialogs dialogs;
    ArrowFolder f;
    f.add ("a", Kind::refused);
    f.add ("b", Kind::good);
    f.add ("c", Kind::good);
    // Loading a puts a folder where b was listed.
    const auto b = f.folder.getChildFile ("b.tormivex2preset");
    // Replaces the folder's own callback. Refusing a is the moment at which b changes.
    f.navigator.loadState = [&f, &b] (const juce::MemoryBlock& block)
    {
        // The file must be gone before a folder can take its name, and && keeps that order. The
        // closing false makes the answer a refusal whether or not the swap worked.
        if (block.toString() == "refused")
            return b.deleteFile() && b.createDirectory().wasOk() && false;
        f.loaded.add (block.toString());
        return true;
    };
    // With no current file the step tries a, which is refused, then b, by now a folder, and loads
    // c. Both skipped files are told in one alert, each with its own reason.
    f.navigator.step (1);
    EXPECT_EQ (f.loaded.joinIntoString (" "), "c");
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.message,
               "Could not load a.tormivex2preset (it holds no sound that can be loaded), "
               "b.tormivex2preset (it is a folder); skipped them.");
}

// The same behaviour through the real editor, its header buttons and the processor's own loading,
// with no callback replaced.
TEST (PresetArrows, TheHeadersArrowsReachTheNextReadablePreset)
{
    qs::test::ScriptedDialogs dialogs;
    qs::test::ProcessorRig rig;
    auto folder = juce::File::createTempFile ("header-arrows");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const LargeDisplay display;
    {
        auto editor = std::make_unique<QsEffectAudioProcessorEditor> (*rig);
        auto& header = editor->getHeader();
        const auto click = [] (juce::Button& button)
        {
            // triggerClick only posts the click, so the message loop has to run before its effect
            // can be checked.
            button.triggerClick();
            qs::test::pumpMessagesFor (10);
        };

        // Two real presets, one cut short and one of plain text, in a folder the instance uses.
        juce::MemoryBlock sound;
        ASSERT_TRUE (rig->stateSerializer.saveSoundState (sound));
        // Half of more than 64 bytes leaves at least 32 for the cut file, so it still has its
        // beginning and is refused for what is missing after it.
        ASSERT_GT (sound.getSize(), 64u);
        // The names sort as a_cut, b_good, c_text, d_good: a bad file stands before each good one,
        // so every step in either direction has to pass over exactly one.
        for (const auto* name : {"b_good", "d_good"})
            ASSERT_TRUE (folder.getChildFile (juce::String (name) + ".tormivex2preset")
                             .replaceWithData (sound.getData(), sound.getSize()));
        ASSERT_TRUE (folder.getChildFile ("a_cut.tormivex2preset")
                         .replaceWithData (sound.getData(), sound.getSize() / 2));
        ASSERT_TRUE (folder.getChildFile ("c_text.tormivex2preset").replaceWithText ("not a preset"));
        // From here on the arrows work in this folder. The editor already exists, so the change
        // has to reach it while it is open.
        rig->instanceSettings.setFolder (qs::core::InstanceSettings::Folder::preset,
                                         folder.getFullPathName());

        EXPECT_EQ (header.loadButton.getButtonText(), "load");
        // Nothing is current at first, so the first press passes a_cut and takes b_good; the
        // second passes c_text and takes d_good. The third wraps round past a_cut to b_good. Going
        // back from there passes a_cut again and wraps to d_good, then passes c_text to b_good.
        const std::vector<std::pair<juce::Button*, const char*>> presses = {
            {&header.nextPresetButton, "b_good"},     {&header.nextPresetButton, "d_good"},
            {&header.nextPresetButton, "b_good"},     {&header.previousPresetButton, "d_good"},
            {&header.previousPresetButton, "b_good"},
        };
        // Each passed-over file is named with the reason the processor gave for refusing it.
        const auto cut = "a_cut.tormivex2preset (its XML is cut short: the header announces";
        const auto text = "c_text.tormivex2preset (it begins with neither \"VC2!\" nor \"QSZ1\")";
        // The file passed over at each press, in step with the table above. The entry for the cut
        // file stops in mid-sentence, so only that beginning is looked for in the message.
        const std::vector<const char*> told = {cut, text, cut, cut, text};
        for (size_t i = 0; i < presses.size(); ++i)
        {
            // Cleared before each press, so the one alert expected belongs to this press.
            dialogs.alerts.clear();
            click (*presses[i].first);
            EXPECT_EQ (header.loadButton.getButtonText(), presses[i].second) << "press " << i;
            ASSERT_EQ (dialogs.alerts.size(), 1u) << "press " << i;
            EXPECT_TRUE (dialogs.alerts.front().request.message.contains (told[i]))
                << "press " << i << ": " << dialogs.alerts.front().request.message;
        }
        // The editor goes first and the message loop runs once more, so nothing it queued is left
        // when the folder and the rig are taken down.
        editor.reset();
        qs::test::pumpMessagesFor (20);
    }
    folder.deleteRecursively();
}

// A value that cannot be read does not make the preset fail: it loads, the parameter keeps its
// default, and one alert names the file, the value and the parameter.
TEST (PresetArrows, APresetValueThatIsNotANumberIsNamedWhenThePresetIsTaken)
{
    const LargeDisplay display;
    qs::test::ScriptedDialogs dialogs;
    qs::test::ScratchFolder folder;
    qs::test::ProcessorRig rig;
    {
        auto editor = std::make_unique<QsEffectAudioProcessorEditor> (*rig);
        juce::MemoryBlock sound;
        ASSERT_TRUE (rig->stateSerializer.saveSoundState (sound));
        const auto good = folder.file ("good.tormivex2preset");
        ASSERT_TRUE (good.replaceWithData (sound.getData(), sound.getSize()));
        // A copy of the saved sound in which only the value of mix is changed, so any message can
        // be put down to that value.
        const auto unread = qs::test::withParamValue (sound, "mix", "abc");
        ASSERT_FALSE (unread.isEmpty());
        const auto file = folder.file ("dry.tormivex2preset");
        ASSERT_TRUE (file.replaceWithData (unread.getData(), unread.getSize()));

        struct Case
        {
            juce::File file;
            const char* message; // empty: nothing is said
        };
        // The good preset comes second, which also shows that the first one's complaint is not
        // repeated for the next file.
        const std::vector<Case> cases = {
            {file,
             "dry.tormivex2preset: its value \"abc\" for mix is not a number, so mix keeps its default."},
            {good, ""},
        };
        for (const auto& c : cases)
        {
            dialogs.alerts.clear();
            // Both files must be accepted; the alert comes in addition to the load, not in place
            // of it.
            ASSERT_TRUE (editor->getPresetNavigator().loadFile (c.file)) << c.file.getFileName();
            // True when the text is empty: its first character is then the terminating zero.
            if (*c.message == 0)
            {
                EXPECT_TRUE (dialogs.alerts.empty()) << c.file.getFileName();
                continue;
            }
            ASSERT_EQ (dialogs.alerts.size(), 1u) << c.file.getFileName();
            EXPECT_EQ (dialogs.alerts.front().request.title, "Preset");
            EXPECT_EQ (dialogs.alerts.front().request.message, c.message);
        }
        editor.reset();
        qs::test::pumpMessagesFor (20);
    }
}
