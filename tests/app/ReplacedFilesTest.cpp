// Files the program replaces keep their mode, owner, names and links; the name of an open
// descriptor is written through that descriptor.
#include "support/ProgramRunner.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <functional>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Uses stat, not lstat, so for a symbolic link the mode, owner and inode are those of the file it
// points to.
struct stat statOf (const juce::File& file)
{
    struct stat info
    {
    };
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    return info;
}

// The explicit length keeps zero bytes inside binary content such as WAV data. An empty or missing
// file gives an empty string, so no string is built from an empty block's pointer.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.isEmpty() ? std::string()
                           : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// The mode is set after the bytes are written, and by chmod, which the process's umask does not
// reduce, so the file starts with exactly the given bits.
bool writeWithMode (const juce::File& file, const std::string& bytes, mode_t mode)
{
    return file.replaceWithData (bytes.data(), bytes.size()) &&
           ::chmod (file.getFullPathName().toRawUTF8(), mode) == 0;
}

// Creates the file under the first name and then adds the second. link fails if the second name
// already exists, so the caller must pass an unused one.
bool hardLinked (const juce::File& first, const juce::File& second, const std::string& bytes)
{
    return writeWithMode (first, bytes, 0600) &&
           ::link (first.getFullPathName().toRawUTF8(), second.getFullPathName().toRawUTF8()) == 0;
}

// Proves that the shared file was written in place. Renaming a new file over the second name would
// give it a new inode and a link count of 1, and leave the old bytes under the first name. The
// check is a template parameter because callers pass a local lambda.
template <typename ModeCheck>
void checkHardLinked (const juce::File& first, const juce::File& second, const std::string& what,
                      const ModeCheck& modeIs)
{
    modeIs (second, 0600, what);
    EXPECT_EQ (statOf (second).st_ino, statOf (first).st_ino) << what;
    EXPECT_EQ (statOf (second).st_nlink, 2u) << what;
    EXPECT_EQ (bytesOf (first), bytesOf (second)) << what;
}

// A file at the target as a user may have set it up, and what must hold once it is replaced.
struct Target
{
    const char* what;
    // Sets up the target with the old bytes and returns false when a step fails, so the test stops
    // before running the program.
    std::function<bool (const juce::File& target, const std::string& old)> make;
    std::function<void (const juce::File& target, const std::string& what)> check;
};

// Builds the table that both replacement tests walk through. The lambdas capture the two local
// helpers by copy, because they run after this function has returned.
std::vector<Target> targetCases()
{
    const auto modeIs = [] (const juce::File& file, mode_t mode, const std::string& what)
    {
        // The mask 07777 drops the file type and keeps the permission, set-id and sticky bits.
        // Since stat looks through links, the next line separately rules out that the name itself
        // has become a link.
        EXPECT_EQ (statOf (file).st_mode & 07777, mode) << what;
        EXPECT_FALSE (file.isSymbolicLink()) << what;
    };
    // A sibling sits in the same folder and so on the same file system, which a hard link
    // requires.
    const auto other = [] (const juce::File& target) { return target.getSiblingFile ("other name"); };
    return {
        {"a file of mode 0600",
         [] (const juce::File& t, const std::string& old) { return writeWithMode (t, old, 0600); },
         [modeIs] (const juce::File& t, const std::string& what) { modeIs (t, 0600, what); }},
        {"a file of mode 0751",
         [] (const juce::File& t, const std::string& old) { return writeWithMode (t, old, 0751); },
         [modeIs] (const juce::File& t, const std::string& what) { modeIs (t, 0751, what); }},
        // Only a privileged writer can give a file to another owner; others keep the group alone.
        {"a file of another owner and group",
         [] (const juce::File& t, const std::string& old)
         {
             // Without root the chown is skipped and the case still tests mode 0640; the check
             // below uses the same condition before it looks at the owner.
             return writeWithMode (t, old, 0640) &&
                    (::getuid() != 0 || ::chown (t.getFullPathName().toRawUTF8(), 1, 1) == 0);
         },
         [modeIs] (const juce::File& t, const std::string& what)
         {
             modeIs (t, 0640, what);
             if (::getuid() == 0)
             {
                 EXPECT_EQ (statOf (t).st_uid, 1u) << what;
                 EXPECT_EQ (statOf (t).st_gid, 1u) << what;
             }
         }},
        {"one of two hard links",
         [other] (const juce::File& t, const std::string& old) { return hardLinked (other (t), t, old); },
         [other, modeIs] (const juce::File& t, const std::string& what)
         { checkHardLinked (other (t), t, what, modeIs); }},
        // Its old bytes beyond the new end are cut off.
        {"one of two hard links, longer than its new bytes",
         [other] (const juce::File& t, const std::string& old)
         { return hardLinked (other (t), t, old + std::string (1 << 20, 'x')); },
         [other, modeIs] (const juce::File& t, const std::string& what)
         {
             checkHardLinked (other (t), t, what, modeIs);
             // The old content ended in 1048576 bytes of 'x', so a run of 64 left anywhere means
             // the file was not cut to its new length.
             EXPECT_EQ (bytesOf (t).find (std::string (64, 'x')), std::string::npos) << what;
         }},
        {"a link to a file",
         [other] (const juce::File& t, const std::string& old)
         { return writeWithMode (other (t), old, 0600) && other (t).createSymbolicLink (t, false); },
         [other, modeIs] (const juce::File& t, const std::string& what)
         {
             // The link is tested by its own name, the mode on the file behind it, since modeIs
             // rejects symbolic links.
             EXPECT_TRUE (t.isSymbolicLink()) << what;
             modeIs (other (t), 0600, what);
         }},
    };
}

// Starts the program inside the scratch folder, so relative names such as x.wav resolve there.
qs::test::ProgramResult runIn (const qs::test::ScratchFolder& folder, std::vector<std::string> arguments)
{
    qs::test::ProgramRun run;
    run.arguments = std::move (arguments);
    run.workingDirectory = folder.get().getFullPathName().toStdString();
    run.timeoutMs = 60000;
    return qs::test::runProgram (run);
}
} // namespace

TEST (ReplacedFiles, TheRendersOutputKeepsTheModeOwnerAndLinksOfTheFileItReplaces)
{
    for (const auto& c : targetCases())
    {
        qs::test::ScratchFolder folder;
        const auto target = folder.file ("x.wav");
        ASSERT_TRUE (c.make (target, "the earlier take")) << c.what;
        const auto result = runIn (folder, {"--cli", "render", "--seconds", "0.1", "--out", "x.wav"});
        ASSERT_EQ (result.exitCode, 0) << c.what << ": " << result.err;
        // 0.1 s at 48000 Hz is 4800 samples. The old text is no WAV, so this also shows that the
        // target was really rewritten before its attributes are checked.
        EXPECT_EQ (qs::test::readWav (target).samples.getNumSamples(), 4800) << c.what;
        c.check (target, c.what);
    }
}

TEST (ReplacedFiles, TheStandalonesSettingsKeepTheModeOwnerAndLinksOfTheFileAtTheClose)
{
    // Compact, without the declaration the framework writes: a close that rewrites it is seen.
    const std::string old = "<PROPERTIES><VALUE name=\"windowX\" val=\"40\"/></PROPERTIES>";
    for (const auto& c : targetCases())
    {
        qs::test::ScratchFolder folder;
        const auto home = folder.file ("home");
        const auto settings = home.getChildFile (".tormivex2/tormivex2.settings");
        // The folder must exist before the case is set up, because some cases create links in it.
        ASSERT_TRUE (settings.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (c.make (settings, old)) << c.what;
        qs::test::ProgramRun run;
        run.interruptOnceHandled = true;
        // With its home inside the scratch folder, the program finds the settings prepared above
        // and not those of the user running the tests.
        run.home = home.getFullPathName().toStdString();
        run.workingDirectory = folder.get().getFullPathName().toStdString();
        run.timeoutMs = 120000;
        const auto result = qs::test::runProgram (run);
        ASSERT_EQ (result.exitCode, 0) << c.what << ": " << result.err;
        // rfind with position 0 matches at the very start or not at all. The old text starts with
        // <PROPERTIES>, so without this check a file left untouched would pass the attribute
        // checks.
        EXPECT_EQ (bytesOf (settings).rfind ("<?xml", 0), 0u) << c.what << ": " << bytesOf (settings);
        c.check (settings, c.what);
    }
}

// Runs each command twice, once into a redirected log.txt and once into its own file, and expects
// the same bytes from both. Opening the descriptor's name as an ordinary file to replace would
// lose the earlier lines or miss the log.
TEST (ReplacedFiles, TheNameOfAnOpenDescriptorIsWrittenThroughItWhereItStands)
{
    struct Case
    {
        const char* command; // with its options, before "--out"
        const char* out;
        const char* redirection; // of the shell, into log.txt
        const char* before;      // what log.txt holds before the run; the output follows it
        const char* ownFile;     // the same command's output into a file of its own
    };
    const char* const render = "render --seconds 0.1";
    // With ">" the shell empties log.txt before the program starts, so that case expects nothing
    // before the output although the test wrote lines there.
    const std::vector<Case> cases = {
        {render, "/dev/stdout", ">>", "earlier lines\n", "own.wav"},
        {render, "/dev/stderr", "2>>", "earlier lines\n", "own.wav"},
        {render, "/dev/fd/3", "3>>", "earlier lines\n", "own.wav"},
        {render, "/dev/stdout", ">", "", "own.wav"},
        // No extension is added to such a name.
        {"save", "/dev/stdout", ">>", "earlier lines\n", "own.tormivex2preset"},
    };
    const auto runShell = [] (const qs::test::ScratchFolder& folder, const std::string& line)
    {
        qs::test::ProgramRun run;
        run.program = "/bin/sh";
        // The shell takes the argument after the command line as $0, so the program's path needs
        // no escaping. exec puts the program in the shell's place, with the redirected descriptors
        // and its own exit code.
        run.arguments = {"-c", "exec \"$0\" --cli " + line, TORMIVEX2_PROGRAM};
        run.workingDirectory = folder.get().getFullPathName().toStdString();
        run.timeoutMs = 60000;
        return qs::test::runProgram (run);
    };
    for (const auto& c : cases)
    {
        const auto what = std::string (c.command) + " " + c.out + " " + c.redirection;
        qs::test::ScratchFolder folder;
        const auto log = folder.file ("log.txt");
        ASSERT_TRUE (log.replaceWithData ("earlier lines\n", 14));
        const auto result =
            runShell (folder, std::string (c.command) + " --out " + c.out + " " + c.redirection + " log.txt");
        ASSERT_EQ (result.exitCode, 0) << what << ": " << result.err;
        const auto held = bytesOf (log);
        const std::string before = c.before;
        // Must stop the test on failure: the substr below throws if the log is shorter than the
        // expected start.
        ASSERT_EQ (held.substr (0, before.size()), before) << what;
        const auto written = held.substr (before.size());
        // This reference run has no redirection, so log.txt stays out of it. The comparison relies
        // on equal commands producing equal bytes.
        ASSERT_EQ (runShell (folder, std::string (c.command) + " --out " + c.ownFile).exitCode, 0) << what;
        const auto own = folder.file (c.ownFile);
        // The command's report may follow on the same descriptor.
        const auto expected = bytesOf (own);
        // Compares a prefix, so trailing report text is allowed. The emptiness test matters
        // because any string starts with an empty one.
        EXPECT_TRUE (!expected.empty() && written.substr (0, expected.size()) == expected)
            << what << ": " << written.size() << " bytes, against " << expected.size();
    }
}
#endif
