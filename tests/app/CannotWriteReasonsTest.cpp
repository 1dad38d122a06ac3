// Every "cannot write" of the command line says why, in the words of the failure the system gave
// or of what the program found at the path.
#include "support/ProgramRunner.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Puts "--cli" in front of the row's arguments. The vector comes by value, so the row in the table
// keeps its own list unchanged.
std::vector<std::string> cli (std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), "--cli");
    return arguments;
}

// Every name in the folder and below it, with each file's size.
std::map<juce::String, juce::int64> contentsOf (const juce::File& folder)
{
    // The keys are paths relative to the folder in sorted order, so two snapshots compare equal
    // whatever order the directory walk had.
    std::map<juce::String, juce::int64> contents;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        contents[entry.getFile().getRelativePathFrom (folder)] = entry.getFileSize();
    return contents;
}
} // namespace

// All rows run in one scratch folder against one snapshot, so a file that a failed run leaves
// behind fails its own row and the rows after it.
TEST (CannotWriteReasons, EveryFailedOutputOfSaveAndRenderSaysWhy)
{
    qs::test::ScratchFolder folder;
    ASSERT_TRUE (folder.file ("blocker").replaceWithText ("a file where a folder should be"));
    ASSERT_TRUE (folder.file ("dir").createDirectory().wasOk());
    ASSERT_TRUE (folder.file ("p.tormivex2preset").createDirectory().wasOk());
    ASSERT_TRUE (folder.file ("readonly").createDirectory().wasOk());
    // Mode 0500 lets the owner list and enter the folder but create nothing in it. The read
    // permission is still needed, because contentsOf walks into it.
    ASSERT_EQ (chmod (folder.file ("readonly").getFullPathName().toRawUTF8(), 0500), 0);
    // Common Linux file systems take names of up to 255 bytes, so 300 is over the limit even
    // before the extension.
    const std::string longName (300, 'n');
    // The "full disk" row for the WAV depends on this length: 0.5 s at 48000 Hz is 24000 stereo
    // frames, or 96000 bytes at 16 bits, far above its limit of 4096.
    const auto render = [] (std::vector<std::string> more)
    {
        std::vector<std::string> arguments{"render", "--seconds", "0.5"};
        arguments.insert (arguments.end(), more.begin(), more.end());
        return arguments;
    };
    // The runs get relative paths and the messages name absolute ones. The row that ends in a
    // separator adds the "/" itself, since a juce::File path does not keep it.
    const auto at = [&folder] (const juce::String& name) { return folder.file (name).getFullPathName(); };

    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
        juce::String path; // as the message names it
        const char* why;
        unsigned long long fileSizeBytes = 0;
        bool permissionsOnly = false; // a row that root, whom permissions do not stop, skips
    };
    // Opening /dev/full succeeds and writing to it fails, so those rows reach the failure of the
    // write itself. Rows that test a second output send the WAV to /dev/null, which leaves one
    // output that can fail. A preset path gains its extension before the message names it ("q"
    // becomes "q.tormivex2preset"), while a device keeps its name.
    const std::vector<Case> cases = {
        {"a full disk under a WAV", render ({"--out", "x.wav"}), at ("x.wav"), "the file is too large", 4096},
        {"a full disk under a preset",
         {"save", "--out", "q"},
         at ("q.tormivex2preset"),
         "the file is too large",
         512},
        {"a full device", render ({"--out", "/dev/full"}), "/dev/full", "no space left on the device"},
        {"a full device under the MIDI", render ({"--out", "/dev/null", "--midi-out", "/dev/full"}),
         "/dev/full", "no space left on the device"},
        {"a preset to a full device",
         {"save", "--out", "/dev/full"},
         "/dev/full",
         "no space left on the device"},
        {"a render's preset to a full device", render ({"--out", "/dev/null", "--save-preset", "/dev/full"}),
         "/dev/full", "no space left on the device"},
        {"a WAV over the program's own memory", render ({"--out", "/proc/self/mem"}), "/proc/self/mem",
         "its folder takes no new files"},
        {"a WAV over a folder", render ({"--out", "dir"}), at ("dir"), "it is a folder"},
        {"a preset over a folder", {"save", "--out", "p"}, at ("p.tormivex2preset"), "it is a folder"},
        {"a WAV path ending in a separator", render ({"--out", "new/"}), at ("new") + "/",
         "the path names a folder, not a file"},
        {"a WAV whose folder is a file", render ({"--out", "blocker/x.wav"}), at ("blocker/x.wav"),
         "a folder on its path is a file"},
        {"a preset whose folder is a file",
         {"save", "--out", "blocker/q"},
         at ("blocker/q.tormivex2preset"),
         "a folder on its path is a file"},
        {"a WAV name of 300 bytes", render ({"--out", longName + ".wav"}), at (longName + ".wav"),
         "the name is too long"},
        {"a preset name of 300 bytes",
         {"save", "--out", longName},
         at (longName + ".tormivex2preset"),
         "the name is too long"},
        {"a WAV in a read-only folder", render ({"--out", "readonly/x.wav"}), at ("readonly/x.wav"),
         "permission denied", 0, true},
        {"a preset in a read-only folder",
         {"save", "--out", "readonly/q"},
         at ("readonly/q.tormivex2preset"),
         "permission denied",
         0,
         true},
    };
    // Taken after the whole setup, since anything made later would look like the work of a run.
    const auto before = contentsOf (folder.get());
    for (const auto& c : cases)
    {
        if (c.permissionsOnly && geteuid() == 0)
        {
            std::printf ("skipped \"%s\": permissions do not stop root\n", c.what);
            continue;
        }
        qs::test::ProgramRun run;
        run.arguments = cli (c.arguments);
        run.workingDirectory = folder.get().getFullPathName().toStdString();
        run.fileSizeBytes = c.fileSizeBytes;
        run.timeoutMs = 60000;
        const auto result = qs::test::runProgram (run);
        EXPECT_EQ (result.exitCode, 1) << c.what << ": " << result.err;
        // The comparison covers all of standard error, so an additional warning fails the row too.
        EXPECT_EQ (result.err, ("error: cannot write " + c.path + ": " + c.why + "\n").toStdString())
            << c.what;
        EXPECT_TRUE (contentsOf (folder.get()) == before) << c.what;
    }
    // Removing an entry needs write permission on its folder, so the mode goes back before the
    // scratch folder goes out of scope. The loop holds no ASSERT, so a failed row does not return
    // before this line.
    chmod (folder.file ("readonly").getFullPathName().toRawUTF8(), 0700);
}

TEST (CannotWriteReasons, APresetToADeviceIsWrittenAsNamed)
{
    qs::test::ScratchFolder folder;
    // /dev belongs to the whole machine, so the test asks that this name is as it was before, not
    // that it is absent.
    const auto strayBefore = juce::File ("/dev/null.tormivex2preset").exists();
    for (const auto& arguments : {std::vector<std::string>{"save", "--out", "/dev/null"},
                                  std::vector<std::string>{"save", "--count", "2", "--out", "/dev/null"}})
    {
        qs::test::ProgramRun run;
        run.arguments = cli (arguments);
        run.workingDirectory = folder.get().getFullPathName().toStdString();
        run.timeoutMs = 60000;
        const auto result = qs::test::runProgram (run);
        EXPECT_EQ (result.exitCode, 0) << result.err;
        // Three arguments are the plain save and five the one with "--count 2". Both sounds of the
        // count go to the same device, with no number added to its name.
        EXPECT_EQ (result.out,
                   arguments.size() == 3 ? "saved /dev/null\n" : "saved /dev/null\nsaved /dev/null\n");
    }
    EXPECT_EQ (juce::File ("/dev/null.tormivex2preset").exists(), strayBefore);
    EXPECT_FALSE (juce::File ("/dev/null_001.tormivex2preset").exists());
}
#endif
