/*
 * Checks on a real file system how paths are sorted into kinds, how links are followed, and how a
 * file written beside its target takes the target's place. Each test works in a scratch folder of
 * its own. The first builds links, a loop and a pipe, then asks about them by path. The second
 * compares dropping a FileBeside with moving it over, watching both the target's text and the
 * number of entries in the folder.
 */
#include "platform/FileKinds.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string pathOf (const qs::test::ScratchFolder& folder, const char* name)
{
    return folder.file (name).getFullPathName().toStdString();
}
} // namespace

TEST (FileKinds, KindsFollowLinksAndLoopsHaveNoTarget)
{
    qs::test::ScratchFolder folder;
    ASSERT_TRUE (folder.file ("file").replaceWithText ("x"));
    ASSERT_TRUE (folder.file ("dir").createDirectory().wasOk());
    ASSERT_EQ (mkfifo (pathOf (folder, "fifo").c_str(), 0600), 0);
    // A relative link is resolved from the folder that holds it, so "dir" is found whatever the
    // current directory is.
    ASSERT_EQ (symlink ("dir", pathOf (folder, "toDir").c_str()), 0);
    ASSERT_EQ (symlink ("nowhere/new", pathOf (folder, "dangling").c_str()), 0);
    ASSERT_EQ (symlink ("loopB", pathOf (folder, "loopA").c_str()), 0);
    ASSERT_EQ (symlink ("loopA", pathOf (folder, "loopB").c_str()), 0);

    using qs::platform::FileKind;
    const std::vector<std::pair<std::string, FileKind>> kinds = {
        {pathOf (folder, "missing"), FileKind::missing},   {pathOf (folder, "file"), FileKind::regularFile},
        {pathOf (folder, "dir"), FileKind::folder},        {pathOf (folder, "toDir"), FileKind::folder},
        {pathOf (folder, "fifo"), FileKind::deviceOrPipe}, {"/dev/null", FileKind::deviceOrPipe},
        {pathOf (folder, "dangling"), FileKind::missing},
    };
    for (const auto& [path, kind] : kinds)
        EXPECT_EQ (qs::platform::getFileKind (path), kind) << path;

    // The scratch folder's own path may run through links, so the expected text starts from its
    // resolved form.
    char resolved[PATH_MAX];
    ASSERT_NE (realpath (folder.get().getFullPathName().toRawUTF8(), resolved), nullptr);
    EXPECT_EQ (qs::platform::followLinks (pathOf (folder, "toDir")), std::string (resolved) + "/dir");
    EXPECT_EQ (qs::platform::followLinks (pathOf (folder, "dangling")), pathOf (folder, "nowhere/new"));
    EXPECT_EQ (qs::platform::followLinks (pathOf (folder, "loopA")), "");
    EXPECT_TRUE (qs::platform::isSameFile (pathOf (folder, "toDir"), pathOf (folder, "dir")));
    // Equal path text is not enough: with no file behind it, a path is not even the same file as
    // itself.
    EXPECT_FALSE (qs::platform::isSameFile (pathOf (folder, "missing"), pathOf (folder, "missing")));
}

TEST (FileKinds, FileBesideReplacesItsTargetOnlyWhenMovedOver)
{
    qs::test::ScratchFolder folder;
    const auto target = pathOf (folder, "out.wav");
    ASSERT_TRUE (folder.file ("out.wav").replaceWithText ("old"));
    const auto entries = [&folder]
    { return folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"); };

    {
        qs::platform::FileBeside dropped (target);
        ASSERT_TRUE (dropped.isOpen());
        EXPECT_TRUE (dropped.write ("unfinished", 10));
        // The target and the unfinished file beside it.
        EXPECT_EQ (entries(), 2);
    }
    EXPECT_EQ (entries(), 1);
    EXPECT_EQ (folder.file ("out.wav").loadFileAsString(), "old");

    qs::platform::FileBeside finished (target);
    ASSERT_TRUE (finished.write ("newer!", 6));
    // Going back to the start overwrites one byte without cutting the rest, so "newer!" becomes
    // "Newer!" and the size stays 6.
    ASSERT_TRUE (finished.seek (0));
    ASSERT_TRUE (finished.write ("N", 1));
    EXPECT_EQ (finished.size(), 6);
    ASSERT_TRUE (finished.moveOverTarget());
    EXPECT_EQ (folder.file ("out.wav").loadFileAsString(), "Newer!");
    EXPECT_EQ (entries(), 1);

    qs::platform::FileBeside nowhere (pathOf (folder, "missing/out.wav"));
    EXPECT_FALSE (nowhere.isOpen());
    EXPECT_FALSE (nowhere.moveOverTarget());
}
