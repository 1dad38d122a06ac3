/*
 * Checks the settings store by letting a SettingsManager work on a settings.json in a temporary
 * folder, then reading the raw bytes or opening a second store on the same file. Setters save by
 * themselves, so a test needs no extra step between changing a value and looking at the file. The
 * smoothing time and the change count are global to the process and outlive a store, so tests
 * compare the count with its earlier value and the fixture puts the smoothing back. The
 * SettingsFolders tests work in the config folder below HOME instead, and clean up by hand.
 */
#include <gtest/gtest.h>

#include "core/SettingsFolders.h"
#include "state/SettingsManager.h"

#include <thread>

using qs::SettingsManager;

namespace
{
class SettingsStore : public ::testing::Test
{
protected:
    // createTempFile only picks an unused name and creates nothing, so the folder has to be made
    // here.
    SettingsStore() { folder.createDirectory(); }
    ~SettingsStore() override
    {
        folder.deleteRecursively();
        // Stores publish their smoothing time to the whole process. 9 ms is the default that later
        // tests start from.
        qs::publishControlSmoothingMs (9.0f);
    }

    juce::File file() const { return folder.getChildFile ("settings.json"); }

    void write (const juce::String& text) const { file().replaceWithText (text); }

    // Raw bytes keep line endings and a byte order mark visible, which loading as text could hide.
    // If the file cannot be read, the block stays empty.
    juce::MemoryBlock bytes() const
    {
        juce::MemoryBlock block;
        file().loadFileAsData (block);
        return block;
    }

    juce::File folder = juce::File::createTempFile ("settings-test");
};

} // namespace

TEST_F (SettingsStore, FreshUserGetsNoFileUntilTheFirstSetterSaves)
{
    SettingsManager store (file());
    // Building a store must not write anything, even when there is no file yet.
    EXPECT_FALSE (file().exists());
    store.setLastPresetDirectory (juce::File ("/home/user/presets"));
    ASSERT_TRUE (file().existsAsFile());

    const auto golden = juce::File (TORMIVEX2_TEST_DATA_DIR).getChildFile ("settings/fresh-user.json");
    // Only the presence of the variable counts, not its value.
    if (std::getenv ("TORMIVEX2_WRITE_GOLDEN") != nullptr)
    {
        // A rewrite run never passes: the new golden is reviewed, then the test runs without it.
        ASSERT_TRUE (file().copyFileTo (golden)) << golden.getFullPathName();
        FAIL() << "rewrote " << golden.getFullPathName()
               << "; review it and run again without TORMIVEX2_WRITE_GOLDEN";
    }
    juce::MemoryBlock expected;
    ASSERT_TRUE (golden.loadFileAsData (expected)) << golden.getFullPathName();
    // Compares the whole file byte for byte, so a new key, a changed default or different
    // formatting fails until the golden file is renewed.
    EXPECT_EQ (bytes(), expected);
}

TEST_F (SettingsStore, FileIsCrLfUtf8WithoutByteOrderMarkInKeyOrder)
{
    SettingsManager store (file());
    store.setTooltipMode (1);
    store.setLastDirectory (SettingsManager::Folder::modulation,
                            juce::File (juce::String::fromUTF8 ("/tmp/m\xc3\xa4nner")));
    const auto data = bytes();
    const auto* p = static_cast<const unsigned char*> (data.getData());
    // Guards the three byte reads in the next check.
    ASSERT_GT (data.getSize(), 3u);
    EXPECT_FALSE (p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF);
    const juce::String text = juce::String::fromUTF8 ((const char*)p, (int)data.getSize());
    // The first line feed must directly follow the first carriage return. Without any line break
    // the left side is -1 and the right side 0, so this also demands at least one.
    EXPECT_EQ (text.indexOf ("\n"), text.indexOf ("\r\n") + 1);
    // With all CR LF pairs removed, a line feed that is left over had no carriage return.
    EXPECT_EQ (text.replace ("\r\n", "").indexOf ("\n"), -1);
    EXPECT_TRUE (text.contains ("m\\u00e4nner")); // the JSON writer escapes non-ASCII text
    // A second store must turn the escape back into the original letter.
    EXPECT_EQ (SettingsManager (file()).getLastDirectory (SettingsManager::Folder::modulation),
               juce::String::fromUTF8 ("/tmp/m\xc3\xa4nner"));

    const char* keys[] = {"lastPresetDirectory",
                          "lastThemeDirectory",
                          "lastIRDirectory",
                          "lastLooperDirectory",
                          "lastAudioPlayerDirectory",
                          "lastRandomizableDirectory",
                          "lastOscillatorDirectory",
                          "lastSampleDirectory",
                          "lastGeneratorDirectory",
                          "lastFlowDirectory",
                          "lastModulationDirectory",
                          "checkForUpdatesOnStartup",
                          "randomizationDistribution",
                          "recordingSaveMode",
                          "renderingEngine",
                          "controlSmoothingMs",
                          "tooltipMode"};
    // A missing key gives position -1, which is not greater than this start value, so absence
    // fails even for the first key. The quotes in the search keep a key from matching inside a
    // longer name.
    int last = -1;
    for (const char* key : keys)
    {
        const int at = text.indexOf (juce::String ("\"") + key + "\"");
        EXPECT_GT (at, last) << key;
        last = at;
    }
}

TEST_F (SettingsStore, SavedValuesLoadBackInANewStore)
{
    {
        // Each setter below saves on its own; the scope only makes sure that the first store is
        // gone before the second one reads.
        SettingsManager store (file());
        store.setLastIRDirectory (juce::File ("/data/ir"));
        store.setCheckForUpdatesOnStartup (false);
        store.setRandomizationDistribution (0);
        store.setRecordingSaveMode (1);
        store.setRenderingEngine (SettingsManager::renderingSoftware);
        store.setControlSmoothingMs (25.5f);
        store.setLooperMode (0); // not saved
    }
    SettingsManager reloaded (file());
    EXPECT_EQ (reloaded.getLastIRDirectory(), "/data/ir");
    EXPECT_FALSE (reloaded.getCheckForUpdatesOnStartup());
    EXPECT_EQ (reloaded.getRandomizationDistribution(), 0);
    EXPECT_EQ (reloaded.getRecordingSaveMode(), 1);
    EXPECT_EQ (reloaded.getRenderingEngine(), SettingsManager::renderingSoftware);
    EXPECT_EQ (reloaded.getControlSmoothingMs(), 25.5f);
    // The first store had 0, so getting the advanced mode back shows that the new store started
    // from its default.
    EXPECT_EQ (reloaded.getLooperMode(), SettingsManager::looperModeAdvanced);
    // Never set, so it reads -1. That value stands only for a missing key: a negative number in a
    // file is raised to 0, as the clamping test shows.
    EXPECT_EQ (reloaded.getTooltipMode(), -1);
    EXPECT_EQ (qs::sharedControlSmoothingMs.load(), 25.5f);
}

TEST_F (SettingsStore, OutOfRangeValuesAreClampedOnLoad)
{
    // Each number lies outside its range: 7 comes down to the software engine, 500 to 200 ms and 3
    // to 1, while -4 goes up to 0.
    write (
        R"({ "renderingEngine": 7, "controlSmoothingMs": 500, "tooltipMode": -4, "recordingSaveMode": 3 })");
    const int before = qs::sharedSettingsChangeCount.load();
    SettingsManager store (file());
    EXPECT_EQ (store.getRenderingEngine(), SettingsManager::renderingSoftware);
    EXPECT_EQ (store.getControlSmoothingMs(), 200.0f);
    EXPECT_EQ (store.getTooltipMode(), 0);
    EXPECT_EQ (store.getRecordingSaveMode(), 1);
    EXPECT_EQ (qs::sharedControlSmoothingMs.load(), 200.0f);
    // The whole load counts as one change, however many values it brought in.
    EXPECT_EQ (qs::sharedSettingsChangeCount.load(), before + 1);

    // C++ does not define the conversion of a double to an int that cannot hold it, so 1e12 and
    // 1e300 test that such numbers still end at the upper limit. The fraction 0.5 becomes 0.
    write (R"({ "recordingSaveMode": 1e12, "renderingEngine": 1e300, "tooltipMode": 0.5 })");
    SettingsManager huge (file());
    EXPECT_EQ (huge.getRecordingSaveMode(), 1);
    EXPECT_EQ (huge.getRenderingEngine(), SettingsManager::renderingSoftware);
    EXPECT_EQ (huge.getTooltipMode(), 0);
}

TEST_F (SettingsStore, BrokenTruncatedOrNonObjectFilesLoadTheDefaults)
{
    // Two of these are valid JSON but not objects. The second has readable values before the point
    // where it breaks off, and none of them may be used: a file counts as a whole or not at all.
    for (const char* text : {"[1, 2, 3]", "{ \"lastPresetDirectory\": \"/x\", \"renderingEngine\": 1",
                             "not json", "", "\"text\"", "{ \"controlSmoothingMs\": "})
    {
        write (text);
        const int before = qs::sharedSettingsChangeCount.load();
        SettingsManager store (file());
        EXPECT_EQ (store.getLastPresetDirectory(), "") << text;
        EXPECT_EQ (store.getRenderingEngine(), SettingsManager::renderingDefault) << text;
        EXPECT_EQ (store.getControlSmoothingMs(), 9.0f) << text;
        EXPECT_TRUE (store.getCheckForUpdatesOnStartup()) << text;
        // Falling back to the defaults is not counted as a change.
        EXPECT_EQ (qs::sharedSettingsChangeCount.load(), before) << text;
    }
    // A folder of that name is not a file either.
    file().deleteFile();
    // The path exists but is a folder, so a check for mere existence would not be enough.
    file().createDirectory();
    SettingsManager store (file());
    EXPECT_EQ (store.getRandomizationDistribution(), 1);
}

TEST_F (SettingsStore, FolderSetterSavesOnlyOnChange)
{
    SettingsManager store (file());
    store.setLastThemeDirectory (juce::File ("/a/Themes"));
    const auto firstWrite = file().getLastModificationTime();
    // Deleting the file turns a save into something visible: if it comes back, the setter has
    // written.
    file().deleteFile();
    store.setLastThemeDirectory (juce::File ("/a/Themes"));
    EXPECT_FALSE (file().exists()); // unchanged: no save
    // juce::File compares paths without regard to case on Windows and macOS, so this change is
    // only noticed if the path text itself is compared.
    store.setLastThemeDirectory (juce::File ("/a/themes"));
    EXPECT_TRUE (file().exists()); // differs in case only: saved
    EXPECT_EQ (store.getLastThemeDirectory(), "/a/themes");
    juce::ignoreUnused (firstWrite);
}

TEST_F (SettingsStore, SmoothingWithinOneFloatStepChangesNothing)
{
    SettingsManager store (file());
    const int before = qs::sharedSettingsChangeCount.load();
    // The next float above 9 is about 9.00000095. So small a difference must count as equal: no
    // save, no change count.
    store.setControlSmoothingMs (std::nextafter (9.0f, 10.0f));
    EXPECT_FALSE (file().exists());
    EXPECT_EQ (qs::sharedSettingsChangeCount.load(), before);

    // Limited to 200 before it is stored and published, and counted as one change.
    store.setControlSmoothingMs (250.0f);
    EXPECT_EQ (store.getControlSmoothingMs(), 200.0f);
    EXPECT_EQ (qs::sharedControlSmoothingMs.load(), 200.0f);
    EXPECT_EQ (qs::sharedSettingsChangeCount.load(), before + 1);
    EXPECT_TRUE (file().exists());
}

TEST_F (SettingsStore, ListenersAreCalledFromACopyInOwnerOrder)
{
    SettingsManager store (file());
    int a = 0, b = 0;
    std::vector<int> order;
    // Only the addresses are used, as owner keys; the values are never read. Elements of one array
    // have rising addresses, which gives the owners a known order.
    int owners[3];
    store.looperModeListeners.add (&owners[1],
                                   [&] (SettingsManager::LooperMode m)
                                   {
                                       order.push_back (1);
                                       b = m;
                                   });
    // Added second but called first, because its owner has the lower address.
    store.looperModeListeners.add (&owners[0],
                                   [&] (SettingsManager::LooperMode m)
                                   {
                                       order.push_back (0);
                                       a = m;
                                       store.looperModeListeners.remove (&owners[1]); // while notifying
                                       store.looperModeListeners.add (&owners[2],
                                                                      [&] (SettingsManager::LooperMode)
                                                                      { order.push_back (2); });
                                   });
    int notifications = 0;
    store.setChangeNotification ([&] { ++notifications; });

    store.setLooperMode (0);
    // The first listener removed the second and added a third during this round. The removed one
    // still ran and the new one did not, so the round works on a copy taken before the first call.
    EXPECT_EQ (order, (std::vector<int>{0, 1}));
    EXPECT_EQ (a, 0);
    EXPECT_EQ (b, 0);
    EXPECT_EQ (notifications, 1);

    store.setLooperMode (0); // unchanged
    EXPECT_EQ (notifications, 1);
    // 9 is limited to 1, which differs from the current 0, so it counts as a change.
    store.setLooperMode (9); // limited to 1
    EXPECT_EQ (store.getLooperMode(), SettingsManager::looperModeAdvanced);
    EXPECT_EQ (notifications, 2);
    EXPECT_FALSE (file().exists()); // the looper mode is never saved

    std::vector<juce::String> views;
    store.visualizerViewListeners.add (&owners[0], [&] (juce::String v) { views.push_back (v); });
    // The repeated name reaches no listener, so "Scope" is recorded once. The direct notify call
    // below does pass its text on.
    store.setVisualizerView ("Scope");
    store.setVisualizerView ("Scope");
    store.notifyVisualizerViewListeners ("Spectrum");
    EXPECT_EQ (views, (std::vector<juce::String>{"Scope", "Spectrum"}));

    store.setDisplaySignalLevels (false);
    store.setDisplaySignalLevels (false);
    // From 2 to 3: the view calls and both level calls together add a single notification.
    EXPECT_EQ (notifications, 3);
}

TEST_F (SettingsStore, ConcurrentSettersLeaveAWholeFile)
{
    SettingsManager store (file());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back (
            [&store, t]
            {
                for (int i = 0; i < 50; ++i)
                    store.setLastDirectory ((SettingsManager::Folder)t,
                                            juce::File ("/p/" + juce::String (t) + "/" + juce::String (i)));
            });
    for (auto& th : threads)
        th.join();

    SettingsManager reloaded (file());
    // Each thread ends at 49. Whichever save came last must therefore hold the final values of all
    // four threads, not just its own.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (reloaded.getLastDirectory ((SettingsManager::Folder)t), "/p/" + juce::String (t) + "/49");
}

TEST (SettingsFolders, LiveUnderTheMakerFolderInTheUsersConfigFolder)
{
    const auto home = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    // Stops this test before the calls below, which create folders under HOME.
    ASSERT_TRUE (home.getFullPathName().contains ("tormivex2-tests")); // never the real user's folder
    EXPECT_EQ (qs::getMakerDataFolder(), home.getChildFile (".config/quelbrin sposkel"));
    const auto settings = qs::getSettingsFolder();
    EXPECT_EQ (settings, home.getChildFile (".config/quelbrin sposkel/tormivex2"));
    EXPECT_TRUE (settings.isDirectory());
    EXPECT_EQ (SettingsManager::getInstance().getSettingsFile(), settings.getChildFile ("settings.json"));
    EXPECT_EQ (qs::getSpecialLocation (juce::File::userApplicationDataDirectory),
               home.getChildFile (".config"));
}

TEST (SettingsFolders, OldLayoutFilesMoveOnceAndNeverOverwrite)
{
    const auto maker = qs::getMakerDataFolder();
    // Spelled out by hand, because getSettingsFolder would create the folder and move files before
    // the old layout is set up.
    const auto settings = maker.getChildFile ("tormivex2");
    settings.deleteRecursively();
    maker.createDirectory();
    maker.getChildFile ("tormivex2_settings.json").replaceWithText ("{ \"old\": 1 }");
    maker.getChildFile ("tormivex2.thm").replaceWithText ("old theme");
    maker.getChildFile ("tormivex2_crashlog.txt").replaceWithText ("old log");

    // This call does the work: it creates the folder and moves the three files in under their new
    // names.
    EXPECT_EQ (qs::getSettingsFolder(), settings);
    EXPECT_EQ (settings.getChildFile ("settings.json").loadFileAsString(), "{ \"old\": 1 }");
    EXPECT_EQ (settings.getChildFile ("theme.thm").loadFileAsString(), "old theme");
    EXPECT_EQ (settings.getChildFile ("crashlog.txt").loadFileAsString(), "old log");
    EXPECT_FALSE (maker.getChildFile ("tormivex2_settings.json").exists());
    // There was no old MIDI file, so none may appear.
    EXPECT_FALSE (settings.getChildFile ("midi_learn.xml").exists());

    // An old file turns up again while the new one exists. The new content must win and the old
    // file must stay where it is, neither moved nor deleted.
    maker.getChildFile ("tormivex2.thm").replaceWithText ("older theme");
    qs::getSettingsFolder();
    EXPECT_EQ (settings.getChildFile ("theme.thm").loadFileAsString(), "old theme");
    EXPECT_TRUE (maker.getChildFile ("tormivex2.thm").existsAsFile());

    // Removed so that the leftover is not moved into the settings folder by a later test.
    maker.getChildFile ("tormivex2.thm").deleteFile();
    settings.deleteRecursively();
}

TEST (SettingsFolders, FailedFolderCreationLeavesTheOldFilesInPlace)
{
    const auto maker = qs::getMakerDataFolder();
    const auto settings = maker.getChildFile ("tormivex2");
    settings.deleteRecursively();
    maker.createDirectory();
    // A plain file with the folder's name makes creating the folder fail.
    settings.replaceWithText ("a file where the folder should be");
    maker.getChildFile ("tormivex2_settings.json").replaceWithText ("{}");
    maker.getChildFile ("tormivex2_crashlog.txt").replaceWithText ("log");

    // Takes the config folder, which is the parent of the maker folder.
    qs::migrateOldSettingsFolder (maker.getParentDirectory());
    EXPECT_TRUE (maker.getChildFile ("tormivex2_settings.json").existsAsFile());
    EXPECT_TRUE (maker.getChildFile ("tormivex2_crashlog.txt").existsAsFile());
    // The file in the way must survive as well; the migration may not clear it to make room.
    EXPECT_TRUE (settings.existsAsFile());

    // Left in place, this file would keep later tests from creating the settings folder.
    settings.deleteFile();
    maker.getChildFile ("tormivex2_settings.json").deleteFile();
    maker.getChildFile ("tormivex2_crashlog.txt").deleteFile();
}

TEST_F (SettingsStore, AFileThatCannotBeReadIsKeptBesideBeforeTheDefaultsAreSaved)
{
    // Each turned the update check off; the defaults turn it on for this run and are saved.
    const std::string off = "{\"checkForUpdatesOnStartup\": false";
    // The shared start has no closing brace, so each case ends it in its own way. The 20
    // characters stop inside the key name, the array is valid JSON without being an object, and
    // the deep nesting could exhaust the stack of a recursive parser. The last case is well formed
    // but exceeds 1048576 bytes, so its size alone must keep it from being used.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"broken JSON", off + ", \"x\": }"},
        {"cut short", off.substr (0, 20)},
        {"an array", "[" + off + "}]"},
        {"nested 100000 deep", std::string (100000, '[') + std::string (100000, ']')},
        {"larger than a megabyte", off + ", \"x\": \"" + std::string (1 << 20, 'x') + "\"}"},
    };
    for (const auto& [what, text] : cases)
    {
        // Starts each case from an empty folder, so that a .bad file from the case before cannot
        // satisfy the checks.
        folder.deleteRecursively();
        folder.createDirectory();
        ASSERT_TRUE (file().replaceWithData (text.data(), text.size())) << what;
        {
            SettingsManager store (file());
            EXPECT_TRUE (store.getCheckForUpdatesOnStartup()) << what;
            // This save replaces the unreadable file, so the copy must have been made by now.
            store.setLastPresetDirectory (juce::File ("/home/user/presets"));
        }
        juce::MemoryBlock kept;
        ASSERT_TRUE (folder.getChildFile ("settings.json.bad").loadFileAsData (kept)) << what;
        EXPECT_EQ (kept, juce::MemoryBlock (text.data(), text.size())) << what;
        EXPECT_NE (juce::JSON::parse (file()).getDynamicObject(), nullptr) << what;
        // Just the new settings file and the kept copy: no temporary file may be left over.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2) << what;
    }

    // An empty file holds nothing to keep; a readable one is not copied.
    for (const auto& text : {std::string(), off + "}"})
    {
        folder.deleteRecursively();
        folder.createDirectory();
        // replaceWithData deletes the file when given zero bytes, so the empty case needs create
        // to have a file at all.
        ASSERT_TRUE (text.empty() ? file().create().wasOk()
                                  : file().replaceWithData (text.data(), text.size()));
        SettingsManager store (file());
        // The empty file gives the default, which is on; the readable one gives its stored false.
        EXPECT_EQ (store.getCheckForUpdatesOnStartup(), text.empty());
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << text;
    }
}
