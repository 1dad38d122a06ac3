/*
 * Checks that files are read only up to a given size, that JSON nested too deeply is turned away
 * before it is parsed, and that an unreadable file is kept beside the original under a .bad name.
 * Refusals are compared by their exact message where the function returns one. Outside Windows,
 * the tests also use pipes, links and other special files, and run the calls under a time limit
 * because opening a pipe can block. Some of them set a hook that runs between opening and reading
 * a file and swaps a pipe in at its path. That hook and the pipe's path are shared state, which
 * has to be reset before the next case.
 */
#include <gtest/gtest.h>

#include "core/AudioFileChecks.h"
#include "core/AudioFileLoader.h"
#include "core/BoundedRead.h"
#include "dsp/modulation_space/IRLoader.h"
#include "platform/FileKinds.h"
#include "support/AudioHeaders.h"
#include "support/WavFiles.h"

#include <functional>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
// A level here means one repeat of the pair, and a pair may open more than one bracket: 257 times
// "{"a":[" makes 514 levels of JSON.
juce::String nested (int levels, const char* open, const char* close)
{
    return juce::String::repeatedString (open, levels) + juce::String::repeatedString (close, levels);
}
} // namespace

TEST (BoundedRead, JsonNestingIsCountedOutsideStrings)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool within;
    };
    // The limit is 512 levels open at once, not brackets in total, so 100000 pairs in a row pass.
    // Single quotes delimit strings too: in ['"', ... the double quote is content, and taking it
    // as the start of a string would hide the 513 arrays after it. The check does not judge
    // whether the JSON is valid: closing brackets with nothing open are within the limit. A '-'
    // may have blanks before its digit.
    const std::vector<Case> cases = {
        {"512 arrays", nested (512, "[", "]"), true},
        {"513 arrays", nested (513, "[", "]"), false},
        {"513 objects and arrays", nested (257, "{\"a\":[", "]}"), false},
        {"100000 arrays", nested (100000, "[", "]"), false},
        {"brackets in a string", "[\"" + juce::String::repeatedString ("[{", 1000) + "\"]", true},
        {"an escaped quote keeps the string open",
         "[\"\\\"" + juce::String::repeatedString ("[", 1000) + "\"]", true},
        {"a double quote inside single quotes", "['\"', " + nested (513, "[", "]") + "]", false},
        {"brackets in single quotes", "['" + juce::String::repeatedString ("[", 1000) + "']", true},
        {"closing brackets alone", juce::String::repeatedString ("]}", 1000), true},
        {"100000 levels one after another", juce::String::repeatedString ("[]", 100000), true},
        // The framework's parser reads the character after a '-' as a digit, whatever it is.
        {"a quote taken as a digit", "{\"a\":[-\" ," + juce::String::repeatedString ("[", 100000), false},
        {"a closing bracket taken as a digit", "{\"a\":" + juce::String::repeatedString ("[-],", 100000),
         false},
        {"a '-' at the end", "[1,-", false},
        {"negative numbers", "[-1, - 2, -3.5e-7, {\"a\": -0}]", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ (qs::core::isJsonNestingWithin (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8()), c.within)
            << c.what;

    juce::var parsed;
    EXPECT_EQ (qs::core::parseJsonText (nested (100000, "{\"a\":", "}"), parsed).getErrorMessage(),
               "it is nested deeper than 512 levels");
    // A refused text leaves no half-built value behind.
    EXPECT_TRUE (parsed.isVoid());
    EXPECT_EQ (qs::core::parseJsonText ("[-]", parsed).getErrorMessage(),
               "it has a '-' that does not start a number");
    EXPECT_TRUE (qs::core::parseJsonText (nested (512, "[", "]"), parsed).wasOk());
    EXPECT_TRUE (parsed.isArray());
}

TEST (BoundedRead, FilesAreReadWholeWithinTheirBoundOrRefusedWithTheReason)
{
    qs::test::ScratchFolder folder;
    ASSERT_TRUE (folder.file ("ten").replaceWithText ("0123456789"));
    ASSERT_TRUE (folder.file ("dir").createDirectory().wasOk());
    // Written as UTF-16 with a byte order mark, 18 bytes for 8 characters, so readJsonFile has to
    // recognise the encoding before it parses.
    ASSERT_TRUE (folder.file ("utf16.json").replaceWithText ("{\"a\": 1}", true, true, nullptr));

    juce::MemoryBlock bytes;
    // The bound is inclusive: ten bytes fit a bound of 10 and are refused at 9.
    EXPECT_TRUE (qs::core::readFileWithin (folder.file ("ten"), 10, bytes).wasOk());
    EXPECT_EQ (bytes.toString(), "0123456789");
    EXPECT_EQ (qs::core::readFileWithin (folder.file ("ten"), 9, bytes).getErrorMessage(),
               "it has 10 bytes, more than 9");
    // The block still held the ten bytes of the earlier call, so a failed read must empty it and
    // not leave stale content to be used by mistake.
    EXPECT_EQ (bytes.getSize(), 0u);
    EXPECT_EQ (qs::core::readFileWithin (folder.file ("dir"), 9, bytes).getErrorMessage(), "it is a folder");
    EXPECT_EQ (qs::core::readFileWithin (folder.file ("none"), 9, bytes).getErrorMessage(),
               "it does not exist");

    juce::var parsed;
    EXPECT_TRUE (qs::core::readJsonFile (folder.file ("utf16.json"), 100, parsed).wasOk());
    EXPECT_EQ ((int)parsed["a"], 1);
}

TEST (BoundedRead, AnUnreadableFileIsKeptBesideOnceForEachContent)
{
    qs::test::ScratchFolder folder;
    const auto file = folder.file ("settings.json");
    ASSERT_TRUE (file.replaceWithText ("{ broken"));

    // Without the second argument the file is copied and the original stays where it is.
    const auto kept = qs::core::keepUnreadableFile (file);
    EXPECT_EQ (kept, folder.file ("settings.json.bad"));
    EXPECT_EQ (kept.loadFileAsString(), "{ broken");
    EXPECT_EQ (file.loadFileAsString(), "{ broken");
    EXPECT_EQ (qs::core::keepUnreadableFile (file), kept); // the same bytes: no second copy

    ASSERT_TRUE (file.replaceWithText ("[ other"));
    // With true the original is moved away. The plain .bad name is taken by different bytes, so
    // the next free name gets a number, and the first kept file is left as it was.
    const auto second = qs::core::keepUnreadableFile (file, true);
    EXPECT_EQ (second, folder.file ("settings.json (2).bad"));
    EXPECT_EQ (second.loadFileAsString(), "[ other");
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (kept.loadFileAsString(), "{ broken");

    ASSERT_TRUE (file.create().wasOk());
    // An empty file has no content worth keeping, so no name is used up and the result is an empty
    // juce::File.
    EXPECT_EQ (qs::core::keepUnreadableFile (file), juce::File()); // nothing to keep
    // The three are the empty settings.json and the two kept files.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 3);
}

#if !defined(_WIN32)
#include "support/SpecialFiles.h"

TEST (BoundedRead, DevicesPipesAndFoldersAreRefusedAtOnceAndNeverKept)
{
    for (const auto& c : qs::test::specialFileCasesWithLinkLoop())
    {
        qs::test::ScratchFolder folder;
        const auto file = folder.file ("settings.json");
        ASSERT_TRUE (qs::test::makeSpecialFile (file, c.kind)) << c.name;
        // All the calls run inside one time limit, because any of them that opened a pipe for
        // reading could wait for a writer that does not come.
        EXPECT_TRUE (qs::test::finishesWithin (
            10000,
            [&]
            {
                EXPECT_EQ (qs::core::checkRegularFile (file).getErrorMessage(), c.reason) << c.name;
                juce::MemoryBlock bytes;
                EXPECT_EQ (qs::core::readFileWithin (file, 1024, bytes).getErrorMessage(), c.reason)
                    << c.name;
                EXPECT_EQ (qs::core::keepUnreadableFile (file), juce::File()) << c.name;
                // Asking for a move makes no difference: a special file is not moved aside either.
                EXPECT_EQ (qs::core::keepUnreadableFile (file, true), juce::File()) << c.name;
                juce::var parsed;
                EXPECT_EQ (qs::core::readJsonFile (file, 1024, parsed).getErrorMessage(), c.reason) << c.name;
                EXPECT_EQ (qs::core::readXmlFile (file, 1024), nullptr) << c.name;
            },
            {file}));
        EXPECT_FALSE (file.getSiblingFile ("settings.json.bad").exists()) << c.name;
    }
}

TEST (BoundedRead, AFileLargerThanTheCopyBoundIsMovedAsideButNotCopied)
{
    qs::test::ScratchFolder folder;
    const auto file = folder.file ("big.xml");
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // Seeking to the bound and writing one byte gives a size of largestKeptCopy + 1 without
        // writing all the bytes before it.
        ASSERT_TRUE (out.setPosition (qs::core::largestKeptCopy)); // sparse: one byte past the bound
        ASSERT_TRUE (out.writeByte ('x'));
    }
    EXPECT_EQ (qs::core::keepUnreadableFile (file), juce::File());
    // The bound limits only copying, so the same file can still be moved under its .bad name, at
    // its full size.
    EXPECT_EQ (qs::core::keepUnreadableFile (file, true), folder.file ("big.xml.bad"));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (folder.file ("big.xml.bad").getSize(), qs::core::largestKeptCopy + 1);
}
#endif

#if !defined(_WIN32)
TEST (BoundedRead, APipeSwappedInOnceTheFileIsOpenedIsNeverReached)
{
    using namespace qs::test::audio_bytes;
    const auto wav = riff (chunk ("fmt ", toneFormat()) + chunk ("data", toneData()));
    // Each reader returns an empty string if it got the whole file, and otherwise the reason, so
    // one loop can check them all.
    struct Reader
    {
        const char* name;
        std::function<juce::String (const juce::File&)> read; // empty: the file was read whole
    };
    // The first three also compare the amount read with what was written, so a short read does not
    // pass as a success.
    const std::vector<Reader> readers = {
        {"readFileWithin",
         [&wav] (const juce::File& file) -> juce::String
         {
             juce::MemoryBlock bytes;
             if (const auto read = qs::core::readFileWithin (file, 1 << 20, bytes); read.failed())
                 return read.getErrorMessage();
             return bytes.getSize() == wav.size() ? "" : "read short";
         }},
        {"openCheckedAudioFile",
         [] (const juce::File& file) -> juce::String
         {
             qs::core::CheckedAudioFile opened;
             if (const auto open = qs::core::openCheckedAudioFile (file, opened); open.failed())
                 return open.getErrorMessage();
             return opened.samplesHeld == toneSamples ? "" : "read short";
         }},
        {"AudioFileLoader",
         [] (const juce::File& file) -> juce::String
         {
             qs::AudioFileLoader loader;
             juce::AudioBuffer<float> buffer (1, 8);
             if (!loader.startLoading (file, buffer, 0))
                 return "refused";
             return buffer.getNumSamples() == toneSamples ? "" : "read short";
         }},
        {"IRLoader::checkIrFile", [] (const juce::File& file)
         { return qs::dsp::IRLoader::checkIrFile (file.getFullPathName()).getErrorMessage(); }},
    };
    for (const auto& reader : readers)
    {
        qs::test::ScratchFolder folder;
        const auto file = folder.file ("in.wav");
        ASSERT_TRUE (file.replaceWithData (wav.data(), wav.size()));
        const auto fifo = folder.file ("swap.fifo");
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        // The path is set before the hook, since the hook needs it as soon as a file is opened.
        // The check below expects it to be empty again, which shows that the hook really ran.
        qs::test::pipeToSwapIn = fifo.getFullPathName().toStdString();
        qs::platform::FileToRead::afterOpen = qs::test::swapPipeIn;
        // Not empty, so a reader that is stuck also fails the comparison at the end.
        juce::String result = "never finished";
        // A reader that opens the path again reaches the pipe and waits for a writer.
        EXPECT_TRUE (qs::test::finishesWithin (10000, [&] { result = reader.read (file); }, {file}))
            << reader.name;
        // The hook is static and would otherwise swap a pipe in under files opened later, also by
        // other tests.
        qs::platform::FileToRead::afterOpen = nullptr;
        EXPECT_TRUE (qs::test::pipeToSwapIn.empty()) << reader.name << ": the hook never ran";
        EXPECT_EQ (result, "") << reader.name;
    }
}

TEST (BoundedRead, AFileWithoutASizeIsReadToItsBound)
{
    qs::test::ScratchFolder folder;
    const auto file = folder.file ("status");
    // On Linux, files under /proc report a size of 0 although reading them yields text. The reader
    // must therefore not trust the size and has to read on until the end or the bound.
    ASSERT_EQ (::symlink ("/proc/self/status", file.getFullPathName().toRawUTF8()), 0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (qs::core::readFileWithin (file, 1 << 20, bytes).wasOk());
    EXPECT_TRUE (bytes.toString().startsWith ("Name:"));
    // Here the size cannot give the excess away in advance; it is only noticed while reading,
    // hence the different message.
    EXPECT_EQ (qs::core::readFileWithin (file, 16, bytes).getErrorMessage(),
               "its size is 0, but it reads more than 16 bytes");
    EXPECT_EQ (bytes.getSize(), 0u);
}
#endif

#if !defined(_WIN32)
TEST (BoundedRead, AFileIsKeptFromTheBytesReadIntoACopyMadeNew)
{
    // prepare sets the scene after settings.json has been written and returns whether that worked;
    // keptName is the file the copy must end up in.
    struct Case
    {
        const char* what;
        std::function<bool (const qs::test::ScratchFolder&)> prepare;
        const char* keptName;
        const char* elsewhere; // what a file a link leads to holds after; none: there is none
    };
    // createSymbolicLink is called on the target and takes the place of the link as its argument.
    // A link at settings.json.bad counts as a taken name, even if it leads to nothing or to the
    // same bytes. Writing through it would create or overwrite "elsewhere", so the copy goes to
    // the name with (2).
    const std::vector<Case> cases = {
        {"a pipe swapped in once the file is opened",
         [] (const qs::test::ScratchFolder& folder)
         {
             const auto fifo = folder.file ("swap.fifo");
             qs::test::pipeToSwapIn = fifo.getFullPathName().toStdString();
             qs::platform::FileToRead::afterOpen = qs::test::swapPipeIn;
             return ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600) == 0;
         },
         "settings.json.bad", nullptr},
        {"a link at the kept name to a file not there yet",
         [] (const qs::test::ScratchFolder& folder)
         { return folder.file ("elsewhere").createSymbolicLink (folder.file ("settings.json.bad"), false); },
         "settings.json (2).bad", nullptr},
        {"a link at the kept name to a file of other bytes",
         [] (const qs::test::ScratchFolder& folder)
         {
             return folder.file ("elsewhere").replaceWithText ("other") &&
                    folder.file ("elsewhere").createSymbolicLink (folder.file ("settings.json.bad"), false);
         },
         "settings.json (2).bad", "other"},
        {"a link at the kept name to a file of the same bytes",
         [] (const qs::test::ScratchFolder& folder)
         {
             return folder.file ("elsewhere").replaceWithText ("{ broken") &&
                    folder.file ("elsewhere").createSymbolicLink (folder.file ("settings.json.bad"), false);
         },
         "settings.json (2).bad", "{ broken"},
    };
    for (const auto& c : cases)
    {
        qs::test::ScratchFolder folder;
        const auto file = folder.file ("settings.json");
        ASSERT_TRUE (file.replaceWithText ("{ broken"));
        ASSERT_TRUE (c.prepare (folder)) << c.what;
        // Stays an empty file if the call does not finish, so the comparison with the expected
        // name fails too.
        juce::File kept;
        EXPECT_TRUE (
            qs::test::finishesWithin (10000, [&] { kept = qs::core::keepUnreadableFile (file); }, {file}))
            << c.what;
        // Only the first case sets the hook, but it is cleared after each one so that the link
        // cases run without it.
        qs::platform::FileToRead::afterOpen = nullptr;
        qs::test::pipeToSwapIn.clear();
        EXPECT_EQ (kept, folder.file (c.keptName)) << c.what;
        // For the swapped pipe this shows that the copy was made from the file already opened,
        // since its path leads to the pipe by then.
        EXPECT_EQ (kept.loadFileAsString(), "{ broken") << c.what;
        EXPECT_FALSE (kept.isSymbolicLink()) << c.what;
        const auto elsewhere = folder.file ("elsewhere");
        // No expected content means that the link led nowhere, and a copy written through it would
        // have created the file.
        if (c.elsewhere == nullptr)
            EXPECT_FALSE (elsewhere.exists()) << c.what;
        else
            EXPECT_EQ (elsewhere.loadFileAsString(), c.elsewhere) << c.what;
    }
}
#endif
