// The recording save shared by the test player and the looper.
#include <gtest/gtest.h>

#include "gui/foundation/SaveRecordingChooser.h"
#include "support/ScriptedDialogs.h"
#include "support/WavFiles.h"

#include <memory>

using qs::gui::chooseRecordingFile;
using qs::gui::RecordingSave;

TEST (SaveRecordingChooser, TheTwoExtensionRulesDifferOnlyInCase)
{
    struct Case
    {
        const char* chosen;
        const char* exact;
        const char* anyCase;
    };
    // The exact rule rewrites "WAV" to "wav"; the other accepts it as it stands. Both replace a
    // foreign extension instead of appending to it, and only the last one, so "a.b.aiff" keeps its
    // "a.b".
    const Case cases[] = {
        {"take", "take.wav", "take.wav"},     {"take.wav", "take.wav", "take.wav"},
        {"take.WAV", "take.wav", "take.WAV"}, {"take.mp3", "take.wav", "take.wav"},
        {"a.b.aiff", "a.b.wav", "a.b.wav"},
    };
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        const auto chosen = folder.getChildFile (c.chosen);
        EXPECT_EQ (qs::gui::withExactWavExtension (chosen).getFileName(), c.exact);
        EXPECT_EQ (qs::gui::withWavExtensionAnyCase (chosen).getFileName(), c.anyCase);
    }
}

TEST (SaveRecordingChooser, RemembersTheFolderAsksThenWritesTheCorrectedFile)
{
    qs::test::ScriptedDialogs dialogs;
    qs::test::ScratchFolder folder;
    // The existing file is what makes the later choice of "take" a collision once the extension is
    // added.
    ASSERT_TRUE (folder.file ("take.wav").replaceWithText ("old"));
    juce::Component owner;
    juce::File remembered, written;
    int writes = 0;
    // Opens a fresh dialog for each round with the same callbacks, so the counters add up over the
    // whole test.
    const auto start = [&]
    {
        chooseRecordingFile (owner, {"Save it", folder.get(), [&] (const juce::File& f) { remembered = f; },
                                     qs::gui::withExactWavExtension,
                                     [&] (const juce::File& f)
                                     {
                                         written = f;
                                         ++writes;
                                     }});
    };

    start();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    // The reference points into the list of open choosers, so it is read only before the dialog is
    // answered.
    const auto& request = dialogs.choosers.front().request;
    EXPECT_EQ (request.title, "Save it");
    EXPECT_EQ (request.patterns, "*.wav");
    EXPECT_EQ (request.initialFileOrFolder, folder.get());
    EXPECT_NE (request.flags & juce::FileBrowserComponent::saveMode, 0);
    EXPECT_NE (request.flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);

    // A cancelled dialog remembers and writes nothing.
    dialogs.answerChooser ({});
    EXPECT_EQ (remembered, juce::File());
    EXPECT_EQ (writes, 0);

    // "take" becomes the existing take.wav the dialog never confirmed: asked first, then written.
    start();
    dialogs.answerChooser (folder.file ("take"));
    // The folder is remembered as soon as a file is chosen, before the replace question is
    // answered.
    EXPECT_EQ (remembered, folder.get());
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (writes, 0);
    // Button 0 is the one that agrees to replace; the write happens only now and goes to the
    // corrected name.
    dialogs.answerAlert (0);
    EXPECT_EQ (writes, 1);
    EXPECT_EQ (written, folder.file ("take.wav"));

    // A new name is written at once.
    start();
    dialogs.answerChooser (folder.file ("new.wav"));
    // The name already ends in .wav, so the dialog has covered any overwriting itself and no
    // second question follows.
    EXPECT_TRUE (dialogs.alerts.empty());
    EXPECT_EQ (writes, 2);
    EXPECT_EQ (written, folder.file ("new.wav"));
}

TEST (SaveRecordingChooser, NothingHappensOnceTheOwnerHasGone)
{
    qs::test::ScriptedDialogs dialogs;
    qs::test::ScratchFolder folder;
    ASSERT_TRUE (folder.file ("take.wav").replaceWithText ("old"));
    int remembered = 0, writes = 0;
    // The callbacks touch only counters of this test, never the owner, so they could still run
    // after it has gone and a wrong call would be counted.
    const auto save = [&] (juce::Component& owner)
    {
        chooseRecordingFile (owner, {"Save", folder.get(), [&] (const juce::File&) { ++remembered; },
                                     qs::gui::withExactWavExtension, [&] (const juce::File&) { ++writes; }});
    };

    // Gone while the dialog is open.
    auto owner = std::make_unique<juce::Component>();
    save (*owner);
    owner.reset();
    // With a living owner this new name would be written at once, so the zero is due to the owner
    // alone.
    dialogs.answerChooser (folder.file ("new.wav"));
    EXPECT_EQ (remembered, 0);

    // Gone while the replace question is open.
    owner = std::make_unique<juce::Component>();
    save (*owner);
    dialogs.answerChooser (folder.file ("take"));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    owner.reset();
    dialogs.answerAlert (0);
    // Only the writes are checked here, because the folder was already remembered while the owner
    // still existed. The answer would otherwise have allowed the replacement.
    EXPECT_EQ (writes, 0);
}
