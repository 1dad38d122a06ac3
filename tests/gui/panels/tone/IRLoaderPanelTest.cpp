// The impulse-response loader's panel over real files in a scratch folder, driven through its
// buttons, its chooser and the randomisation controller.
#include <gtest/gtest.h>

#include "dsp/modulation_space/IRLoader.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/tone/IRLoaderComponent.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "parameters/ParameterLayout.h"
#include "state/SettingsManager.h"
#include "support/AudioHeaders.h"
#include "support/ChangeMeasures.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeHolder.h"
#include "support/ScriptedDialogs.h"
#include "support/SignalTools.h"
#include "support/SpecialFiles.h"
#include "support/WavFiles.h"

#include <cmath>

namespace
{
using qs::gui::IRLoaderComponent;

// A short decaying impulse in the format its extension names, enough for the loader to accept it.
void writeImpulse (const juce::File& file)
{
    // The samples run 1, 0.8, 0.64 and so on; by the last one the value is below 0.000001, less
    // than a 16-bit step, so the file ends in silence.
    juce::AudioBuffer<float> samples (1, 64);
    for (int i = 0; i < 64; ++i)
        samples.setSample (0, i, std::pow (0.8f, (float)i));
    // A fatal assertion needs a function returning void, so it can stand here but not in the rig's
    // constructor. It leaves only this helper: the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE (qs::test::writeAudioFile (file, samples, 48000.0, 16)) << file.getFileName();
}

// The folder is declared first and so destroyed last, after the loader and the panel that use its
// files. The panel comes last because it is handed pointers to the tree, loader, look-and-feel and
// controller, and must go before them.
struct IrRig
{
    // The files are written before the panel is attached, but none is loaded: a test starts with
    // an empty loader path and the label asking for a file.
    explicit IrRig (std::initializer_list<const char*> names)
    {
        for (const auto* name : names)
            writeImpulse (folder.file (name));
        panel.setGroupName ("tone");
        panel.attachToState (&loader, &holder.tree());
        panel.applyTextBoxStyle();
        panel.attach (&manager, &controller);
    }

    juce::File file (const juce::String& name) const { return folder.file (name); }
    // Asks the loader and not the panel, so a check on it proves that a click or call reached the
    // loader. With nothing loaded the path is empty and so is the name.
    juce::String loadedName() const { return juce::File (loader.getIrFilePath()).getFileName(); }
    juce::StringArray listed() const
    {
        juce::StringArray names;
        for (const auto& f : panel.getFolderFiles())
            names.add (f.getFileName());
        return names;
    }

    qs::test::ScratchFolder folder;
    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsCustomLookAndFeel laf;
    qs::dsp::IRLoader loader; // unprepared: it checks and stores the path
    IRLoaderComponent panel{&laf};
};
} // namespace

TEST (IRLoaderPanel, ListsOnlyImpulseResponsesInNaturalOrderAndStepsRound)
{
    // Three things must stay out of the list: the flac file, the text file, and a directory whose
    // name ends in .wav. Natural order compares numbers by value and ignores case, so ir2 comes
    // before IR3 and ir10 is last, at index 2.
    IrRig rig{"ir10.wav", "ir2.wav", "IR3.AIF", "a.flac"};
    rig.file ("notes.txt").replaceWithText ("not audio");
    rig.file ("sub.wav").createDirectory();
    ASSERT_TRUE (rig.panel.loadIr (rig.file ("ir10.wav")));
    EXPECT_EQ (rig.listed(), juce::StringArray ({"ir2.wav", "IR3.AIF", "ir10.wav"}));
    EXPECT_EQ (rig.panel.getCurrentIndex(), 2);
    EXPECT_EQ (rig.panel.fileLabel.getButtonText(), "ir10");

    struct Step
    {
        juce::Button* button;
        juce::String loaded;
    };
    // Starting at index 2 of 0 to 2, next wraps to 0, previous wraps back to 2, previous again
    // gives 1, and next returns to 2. Each row depends on where the one before it stopped.
    const Step steps[] = {{&rig.panel.nextButton, "ir2.wav"},
                          {&rig.panel.previousButton, "ir10.wav"},
                          {&rig.panel.previousButton, "IR3.AIF"},
                          {&rig.panel.nextButton, "ir10.wav"}};
    for (const auto& step : steps)
    {
        // triggerClick only posts a message, so the click handler has not run until the message
        // loop is pumped.
        step.button->triggerClick();
        qs::test::pumpMessagesFor (5);
        EXPECT_EQ (rig.loadedName(), step.loaded);
    }

    // A file the folder no longer lists: either direction starts at the first.
    ASSERT_TRUE (rig.panel.loadIr (rig.file ("a.flac")));
    // The loader accepts flac although the list leaves it out, so a file can be loaded and still
    // have no index.
    EXPECT_EQ (rig.panel.getCurrentIndex(), -1);
    rig.panel.stepIr (-1);
    EXPECT_EQ (rig.loadedName(), "ir2.wav");
}

TEST (IRLoaderPanel, ChooserRemembersItsFolderAndCancelChangesNothing)
{
    IrRig rig{"one.wav"};
    qs::test::ScriptedDialogs dialogs;
    auto& settings = qs::SettingsManager::getInstance();
    const juce::File elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // Set to a folder other than the rig's, so the checks can tell a remembered folder from that
    // of the picked file.
    settings.setLastIRDirectory (elsewhere);

    rig.panel.fileLabel.triggerClick();
    qs::test::pumpMessagesFor (5);
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Select an impulse response...");
    EXPECT_EQ (dialogs.choosers.front().request.patterns, "*.wav;*.aiff;*.aif");
    EXPECT_EQ (dialogs.choosers.front().request.initialFileOrFolder, elsewhere);
    // An empty file is how the chooser reports a cancel. The path, the remembered folder and the
    // label must all stay as they were.
    dialogs.answerChooser ({});
    EXPECT_EQ (rig.loader.getIrFilePath(), "");
    EXPECT_EQ (juce::File (settings.getLastIRDirectory()), elsewhere);
    EXPECT_EQ (rig.panel.fileLabel.getButtonText(), "Load IR...");

    rig.panel.fileLabel.triggerClick();
    qs::test::pumpMessagesFor (5);
    dialogs.answerChooser (rig.file ("one.wav"));
    EXPECT_EQ (rig.loadedName(), "one.wav");
    EXPECT_EQ (rig.panel.fileLabel.getButtonText(), "one");
    // Only a successful pick moves the remembered folder, to the one that holds the file; the next
    // chooser must open there.
    EXPECT_EQ (juce::File (settings.getLastIRDirectory()), rig.folder.get());
    rig.panel.fileLabel.triggerClick();
    qs::test::pumpMessagesFor (5);
    // The list holds unanswered choosers only: two have been answered by now and the count is one
    // again. The cancel below clears this one, so that front() is the right request when the next
    // click opens another.
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.initialFileOrFolder, rig.folder.get());
    dialogs.answerChooser ({});

    // A file the loader refuses is reported, and the loaded one stays.
    rig.file ("broken.wav").replaceWithText ("not a wave file");
    rig.panel.fileLabel.triggerClick();
    qs::test::pumpMessagesFor (5);
    dialogs.answerChooser (rig.file ("broken.wav"));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Load Failed");
    EXPECT_EQ (rig.loadedName(), "one.wav");
}

TEST (IRLoaderPanel, AChosenFileTheLoaderRefusesIsReportedWithItsReason)
{
    using namespace qs::test::audio_bytes;
    IrRig rig{"one.wav"};
    qs::test::ScriptedDialogs dialogs;
    ASSERT_TRUE (rig.panel.loadIr (rig.file ("one.wav")));

    struct Case
    {
        const char* name;
        std::optional<Bytes> bytes; // none: a pipe
        juce::String reason;
    };
    // The first two are well-formed up to the point under test. In cut.wav the headers take 12 +
    // 24 + 8 = 44 bytes, which leaves 4956 of the 5000, or 2478 two-byte samples against the 4800
    // claimed. The pipe's reason carries the full path, where the other two give the bare name.
    const std::vector<Case> cases = {
        {"twelve.wav", riff (chunk ("fmt ", format (1, 1, 48000, 12)) + chunk ("data", toneData())),
         "\"twelve.wav\" cannot be read: its samples (format 1, 12 bits) are of a kind it cannot read."},
        {"cut.wav", riff (chunk ("fmt ", toneFormat()) + chunk ("data", toneData())).substr (0, 5000),
         "\"cut.wav\" cannot be read: its header claims 4800 samples, the file holds 2478."},
#if !defined(_WIN32)
        {"pipe.wav", std::nullopt,
         "\"" + rig.file ("pipe.wav").getFullPathName() +
             "\" is not an impulse-response file: it is a pipe, not a file."},
#endif
    };
    for (const auto& c : cases)
    {
        const auto file = rig.file (c.name);
        if (c.bytes.has_value())
        {
            ASSERT_TRUE (file.replaceWithData (c.bytes->data(), c.bytes->size()));
        }
        else
        {
            ASSERT_TRUE (qs::test::makeSpecialFile (file, qs::test::SpecialFile::pipe));
        }
        rig.panel.fileLabel.triggerClick();
        qs::test::pumpMessagesFor (5);
        ASSERT_EQ (dialogs.choosers.size(), 1u) << c.name;
        // Opening a pipe for reading can block until something writes to it, so the answer runs
        // under a time limit: a loader that opened the file before checking its kind would fail
        // here and not hang the run.
        EXPECT_TRUE (qs::test::finishesWithin (10000, [&] { dialogs.answerChooser (file); }, {file}))
            << c.name;
        ASSERT_EQ (dialogs.alerts.size(), 1u) << c.name;
        EXPECT_EQ (dialogs.alerts.front().request.title, "Load Failed");
        EXPECT_EQ (dialogs.alerts.front().request.message,
                   "Could not load " + juce::String (c.name) + " as an impulse response.\n\n" + c.reason);
        // Answering removes the alert, so the next case again expects exactly one. The file loaded
        // before the loop must survive each refusal.
        dialogs.answerAlert (0);
        EXPECT_EQ (rig.loadedName(), "one.wav") << c.name;
    }
}

TEST (IRLoaderPanel, DeleteMovesIntoForDeletionAndUndoMovesBackOnce)
{
    IrRig rig{"a.wav", "b.wav", "c.wav"};
    // The folder for deleted files sits inside the browsed one, and its contents do not show up in
    // the panel's list.
    const auto bin = rig.folder.get().getChildFile ("forDeletion");
    ASSERT_TRUE (bin.createDirectory());
    writeImpulse (bin.getChildFile ("b.wav")); // an earlier delete of the same name
    ASSERT_TRUE (rig.panel.loadIr (rig.file ("b.wav")));

    rig.panel.deleteButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    EXPECT_FALSE (rig.file ("b.wav").exists());
    EXPECT_TRUE (bin.getChildFile ("b(2).wav").existsAsFile()) << "the earlier file is never overwritten";
    EXPECT_TRUE (bin.getChildFile ("b.wav").existsAsFile());
    // With b gone from a, b, c, the file c takes over index 1 and is loaded in its place.
    EXPECT_EQ (rig.loadedName(), "c.wav") << "the file that followed is loaded";
    EXPECT_EQ (rig.listed(), juce::StringArray ({"a.wav", "c.wav"}));

    rig.panel.undoDeleteButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    // Undo restores the original name, not the numbered one the file had among the deleted files,
    // and loads it again.
    EXPECT_TRUE (rig.file ("b.wav").existsAsFile());
    EXPECT_FALSE (bin.getChildFile ("b(2).wav").exists());
    EXPECT_EQ (rig.loadedName(), "b.wav");
    EXPECT_FALSE (rig.panel.canUndoDelete());
    rig.panel.undoDeleteIr(); // a second undo: nothing
    EXPECT_TRUE (rig.file ("b.wav").existsAsFile());

    // Twice, then undo: only the second move comes back.
    rig.panel.deleteCurrentIr(); // b
    rig.panel.deleteCurrentIr(); // c, which followed
    // The undo holds one move, and the second delete replaced the first. So c returns and is
    // loaded, while b stays among the deleted files.
    rig.panel.undoDeleteIr();
    EXPECT_FALSE (rig.file ("b.wav").exists());
    EXPECT_TRUE (rig.file ("c.wav").existsAsFile());

    // A new file under the moved one's old name: nothing moves, and the undo is spent.
    rig.panel.deleteCurrentIr(); // c
    // Moving the old c.wav back would overwrite this new file, so the undo gives up and the old
    // one stays where it was moved.
    writeImpulse (rig.file ("c.wav"));
    rig.panel.undoDeleteIr();
    EXPECT_FALSE (rig.panel.canUndoDelete());
    EXPECT_TRUE (bin.getChildFile ("c.wav").existsAsFile());

    // The last file: the loader forgets it and the label asks for one.
    rig.panel.loadIr (rig.file ("a.wav"));
    // Removed directly on disk, without the panel, so that a.wav is the only file left and nothing
    // can follow it when it is deleted.
    rig.file ("c.wav").deleteFile();
    rig.panel.deleteCurrentIr();
    EXPECT_EQ (rig.loader.getIrFilePath(), "");
    EXPECT_EQ (rig.panel.fileLabel.getButtonText(), "Load IR...");
    EXPECT_EQ (rig.panel.getCurrentIndex(), -1);
}

TEST (IRLoaderPanel, DeleteMovesOnlyImpulseResponseFiles)
{
    // A path from a preset or a host state may name any readable file: only the IR types move.
    IrRig rig{"a.wav"};
    writeImpulse (rig.file ("kept.flac"));
    // Loading through the loader bypasses the panel, which learns of the file only in the timer
    // tick below. Without that tick the delete button would act on a panel that knows of no loaded
    // file.
    ASSERT_TRUE (rig.loader.loadIrFile (rig.file ("kept.flac").getFullPathName()).wasOk());
    rig.panel.timerCallback();
    rig.panel.deleteButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    EXPECT_TRUE (rig.file ("kept.flac").existsAsFile());
    // The refusal comes before any change on disk: not even the folder for deleted files is
    // created.
    EXPECT_FALSE (rig.folder.get().getChildFile ("forDeletion").exists());
    EXPECT_FALSE (rig.panel.canUndoDelete());
}

TEST (IRLoaderPanel, RandomisePicksAnotherFileUnlessTheFlagIsOff)
{
    IrRig rig{"a.wav", "b.wav", "c.wav"};
    rig.panel.loadIr (rig.file ("b.wav"));
    // A pick must never land on the current file. If all three were equally likely, twelve picks
    // without a repeat would happen with a chance of (2/3)^12, under one percent, so a pick that
    // forgets to exclude it rarely gets through.
    for (int i = 0; i < 12; ++i)
    {
        const auto before = rig.loadedName();
        rig.panel.randomiseIrFile (1.0f);
        EXPECT_NE (rig.loadedName(), before) << "pick " << i;
    }
    const auto kept = rig.loadedName();
    // An amount of zero leaves the file alone even though the flag is still on.
    rig.panel.randomiseIrFile (0.0f);
    EXPECT_EQ (rig.loadedName(), kept);
    // Initialising the panel's group keeps the file; randomising it through the controller changes it.
    rig.controller.initialize ({"irloader"});
    EXPECT_EQ (rig.loadedName(), kept);
    rig.panel.randomise();
    EXPECT_NE (rig.loadedName(), kept);

    // A right click clears the flag: randomisation leaves the file alone, and the label shows it.
    rig.panel.fileLabel.rightClickCallback (
        qs::test::mouseEventAt (rig.panel.fileLabel, {5.0f, 5.0f}, qs::test::rightButton));
    EXPECT_FALSE (rig.panel.fileLabel.isRandomizable());
    const auto held = rig.loadedName();
    // The label's flag has to hold against the controller too, not only against the panel's own
    // button, and "global" reaches the panel without naming its group.
    for (int i = 0; i < 6; ++i)
        rig.controller.randomize ({"global"}, 1.0f);
    EXPECT_EQ (rig.loadedName(), held);

    // One file in the folder: a pick reloads it.
    IrRig single{"only.wav"};
    // Leaving out the current file would leave nothing to pick from, so the single file is the one
    // case where a pick may repeat.
    single.panel.loadIr (single.file ("only.wav"));
    single.panel.randomiseIrFile (1.0f);
    EXPECT_EQ (single.loadedName(), "only.wav");
}

TEST (IRLoaderPanel, FollowsAFileLoadedElsewhereOnTheNextTick)
{
    IrRig rig{"a.wav", "b.wav"};
    ASSERT_TRUE (rig.loader.loadIrFile (rig.file ("b.wav").getFullPathName()).wasOk());
    // The loader does not notify the panel, so the old label stands until the tick compares paths.
    // The tick then takes the file's folder as the one to browse and finds b.wav at index 1.
    EXPECT_EQ (rig.panel.fileLabel.getButtonText(), "Load IR...");
    rig.panel.timerCallback();
    EXPECT_EQ (rig.panel.fileLabel.getButtonText(), "b");
    EXPECT_EQ (rig.panel.getBrowseFolder(), rig.folder.get());
    EXPECT_EQ (rig.panel.getCurrentIndex(), 1);
}

TEST (IRLoaderPanel, LayoutAtScalesOneAndTwo)
{
    struct Expected
    {
        const char* name;
        juce::Rectangle<int> atOne;
    };
    // Each rectangle is x, y, width, height at a panel width of 365. The margins match: the input
    // meter starts at 5, and the output meter ends at 357 + 3 = 360, 5 short of the edge.
    const Expected table[] = {
        {"file", {14, 35, 200, 24}},   {"previous", {14, 62, 47, 22}}, {"delete", {64, 62, 47, 22}},
        {"undo", {114, 62, 47, 22}},   {"next", {164, 62, 47, 22}},    {"mix", {228, 35, 60, 60}},
        {"output", {290, 35, 60, 60}}, {"inputMeter", {5, 35, 3, 60}}, {"outputMeter", {357, 35, 3, 60}}};
    const auto one = IRLoaderComponent::layout (qs::gui::Scaled (1.0f), 365);
    // The width is passed already scaled, so it has to double together with the scale.
    const auto two = IRLoaderComponent::layout (qs::gui::Scaled (2.0f), 730);
    for (const auto& row : table)
    {
        EXPECT_EQ (one[row.name], row.atOne) << row.name;
        // Scale 2 doubles each length, within the pixel that a halved gap truncates.
        const auto b = two[row.name];
        const auto a = row.atOne;
        // Each length is compared on its own: the file button's width of 200 may come out as 399
        // to 401.
        for (const auto& [x1, x2] :
             {std::pair{a.getX(), b.getX()}, std::pair{a.getY(), b.getY()},
              std::pair{a.getWidth(), b.getWidth()}, std::pair{a.getHeight(), b.getHeight()}})
            EXPECT_LE (std::abs (2 * x1 - x2), 1) << row.name << " " << b.toString();
    }
}

// The first file picked in the panel fades in, and the last one moved out of the way fades out:
// never louder, nor more abrupt, than the settled sound before or after (an output gain of 12 dB
// would make the dry input carried as wet four times as loud).
TEST (IRLoaderPanel, TheFirstResponseAndTheLastOneRemovedFadeWithoutABurst)
{
    constexpr double rate = 48000.0;
    IrRig rig{"room.wav"};
    juce::AudioBuffer<float> room (1, 2400);
    // A full first sample followed by a quieter decaying sine, 2400 samples or 50 ms long. It
    // falls to about 0.008 of its level by the end, so the response itself does not stop with a
    // step.
    for (int i = 0; i < room.getNumSamples(); ++i)
        room.setSample (0, i,
                        (i == 0 ? 1.0f : 0.3f * std::sin (0.37f * (float)i)) * std::exp (-0.002f * (float)i));
    // Replaces the short impulse the rig wrote under the same name, before anything has loaded it.
    ASSERT_TRUE (qs::test::writeWav (rig.file ("room.wav"), room, rate, 32));
    rig.holder.setValue ("irEnabled", 1.0f);
    rig.holder.setValue ("irOutputGain", 12.0f);
    rig.loader.setState (&rig.holder.tree());
    // The loader must be prepared here, because this test runs audio through it. The block size of
    // 512 is an upper limit; the renderer below sends at most 256 samples at a time.
    rig.loader.prepare (rate, 512);

    // Counts samples over all renders so that the sine continues in phase from one call to the
    // next. Restarting it would put a step in the input, which the measurement would take for a
    // fault in the fade.
    int played = 0;
    const auto render = [&] (int n)
    {
        std::vector<float> left ((size_t)n), right ((size_t)n);
        for (int i = 0; i < n; ++i)
            left[(size_t)i] = right[(size_t)i] =
                0.5f * (float)std::sin (qs::test::twoPi * 777.0 * (played + i) / rate);
        played += n;
        // The audio is processed in place, and the last block may be shorter: 24000 samples make
        // 93 blocks of 256 and one of 192. Both channels get the same input, so returning the left
        // one is enough.
        for (int start = 0; start < n; start += 256)
            rig.loader.processStereo (left.data() + start, right.data() + start, std::min (256, n - start));
        return left;
    };
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    // The order matters: both cases share one rig, and the second removes the file that the first
    // loaded.
    const Case cases[]{
        {"the first response", [&] { EXPECT_TRUE (rig.panel.loadIr (rig.file ("room.wav")).wasOk()); }},
        {"the last one removed", [&] { rig.panel.deleteCurrentIr(); }}};
    for (const auto& c : cases)
    {
        const auto around = qs::test::measureAroundAChange (render, c.change, 24000, 14400);
        EXPECT_TRUE (around.isSmooth())
            << c.what << ": peak " << around.peakBefore << " / " << around.peakDuring << " / "
            << around.peakAfter << ", step " << around.stepBefore << " / " << around.stepDuring << " / "
            << around.stepAfter;
        // Doing nothing at all would also pass as smooth, so the peak has to differ by more than
        // 0.05 between before and after.
        EXPECT_GT (std::abs (around.peakAfter - around.peakBefore), 0.05f) << c.what << ": no change heard";
    }
    EXPECT_EQ (rig.loader.getIrFilePath(), "");
}
