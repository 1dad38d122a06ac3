/*
 * Checks that a file write either replaces the whole target or leaves it as it was, with no stray
 * file beside it. Each test works in its own scratch folder and compares both the target's
 * contents and, where leftovers matter, the folder's complete listing.
 */
#include "core/SafeFileWriter.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

namespace
{
// Lists files and folders directly inside the folder, hidden ones included, since a leftover may
// be hidden. Sorting is needed because directory iteration has no fixed order.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}
} // namespace

TEST (SafeFileWriter, AFailedWriteLeavesTheTargetAndNoTemporaryFile)
{
    qs::test::ScratchFolder folder;
    const auto target = folder.file ("settings.json");
    ASSERT_TRUE (target.replaceWithText ("the earlier settings"));

    struct Case
    {
        const char* what;
        qs::core::FileContentMaker maker;
        // The write fails if the maker produces fewer bytes than this, even when it returns true;
        // 0 sets no lower limit.
        juce::int64 leastBytes;
    };
    const std::vector<Case> cases = {
        {"a maker that gives up halfway",
         [] (juce::OutputStream& out)
         {
             // Some output exists before the maker reports failure, so there is partial content to
             // throw away.
             out.writeText ("half", false, false, nullptr);
             return false;
         },
         0},
        {"fewer bytes than promised",
         [] (juce::OutputStream& out) { return out.writeText ("short", false, false, nullptr); }, 100},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (qs::core::writeFileSafely (target, c.maker, c.leastBytes)) << c.what;
        EXPECT_EQ (target.loadFileAsString(), "the earlier settings") << c.what;
        EXPECT_EQ (namesIn (folder.get()), juce::StringArray ("settings.json")) << c.what;
    }

    // A folder at the target is no file to replace.
    ASSERT_TRUE (folder.file ("theme").createDirectory().wasOk());
    EXPECT_FALSE (qs::core::writeTextFileSafely (folder.file ("theme"), "{}"));
    EXPECT_TRUE (folder.file ("theme").isDirectory());
}

TEST (SafeFileWriter, ACompleteWriteReplacesTheWholeFile)
{
    qs::test::ScratchFolder folder;
    ASSERT_TRUE (folder.file ("sub").createDirectory().wasOk());
    const auto target = folder.file ("sub/formula.txt");
    // The third argument is the line ending put in place of each "\n".
    EXPECT_TRUE (qs::core::writeTextFileSafely (target, "a much longer first version\nof two lines", "\r\n"));
    EXPECT_EQ (target.loadFileAsString(), "a much longer first version\r\nof two lines");

    // Three bytes over a longer text: a leftover tail would show in the size, and a text
    // conversion would show at the zero byte or the bare newline.
    const char bytes[] = {'\0', 'x', '\n'};
    EXPECT_TRUE (qs::core::writeFileSafely (target, bytes, sizeof (bytes)));
    juce::MemoryBlock read;
    ASSERT_TRUE (target.loadFileAsData (read));
    EXPECT_EQ (read, juce::MemoryBlock (bytes, sizeof (bytes)));
    EXPECT_EQ (namesIn (target.getParentDirectory()), juce::StringArray ("formula.txt"));

    // Larger than the writer's blocks, in pieces of every size.
    juce::String large;
    // The numbers and their separators come to 168,890 characters, written in pieces of two to
    // six.
    for (int i = 0; i < 30000; ++i)
        large << i << (i % 7 == 0 ? "\n" : " ");
    EXPECT_TRUE (qs::core::writeTextFileSafely (target, large));
    EXPECT_EQ (target.loadFileAsString(), large);
}

#if !defined(_WIN32)
TEST (SafeFileWriter, ALinkIsWrittenThroughToItsTarget)
{
    qs::test::ScratchFolder folder;
    ASSERT_TRUE (folder.file ("real.tormivex2preset").replaceWithText ("old"));
    ASSERT_TRUE (folder.file ("real.tormivex2preset")
                     .createSymbolicLink (folder.file ("link.tormivex2preset"), false));
    // Replacing the path itself would turn the link into a plain file and leave "old" in the real
    // one; the two checks below catch either.
    EXPECT_TRUE (qs::core::writeTextFileSafely (folder.file ("link.tormivex2preset"), "new"));
    EXPECT_TRUE (folder.file ("link.tormivex2preset").isSymbolicLink());
    EXPECT_EQ (folder.file ("real.tormivex2preset").loadFileAsString(), "new");
}
#endif
