// The formula editor panel over the product layout's "amp" formula node, driven as a user drives
// it: typing and Return, Escape, the file buttons with scripted dialogs, the randomise hook.
#include <gtest/gtest.h>

#include "formula/FormulaState.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/tone/FormulaEditorPanel.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "parameters/ParameterLayout.h"
#include "platform/FileKinds.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeHolder.h"
#include "support/ScriptedDialogs.h"
#include "support/SpecialFiles.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace
{
namespace mf = qs::dsp::mathformula;
using qs::gui::FormulaEditorPanel;

// juce::String treats a plain char pointer as ASCII, so the bytes above 127 have to go through
// CharPointer_UTF8.
const juce::String ok = juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93 ok"));

// The undo manager comes before the holder, which takes its address, and the panel comes last, so
// that it is destroyed before the tree, the controller and the look-and-feel it is attached to.
struct FormulaRig
{
    FormulaRig()
    {
        // The side layout is chosen before the first size is set. 334 by 102 is exactly what that
        // layout fills: the lower right knob, at 274, 54 and 60 by 48, ends at 334 and 102.
        panel.setSideLayout (true);
        panel.setSize (334, 102);
        FormulaEditorPanel::Setup setup;
        setup.allowHostVariables = true;
        setup.undoName = "Amp formula";
        setup.fileNoun = "Amp Formula";
        panel.attachToState (&holder.tree(), "amp", setup);
        // "saturator" is the key that RandomiseHonoursTheMixAndTheFileFlag passes to the
        // controller to reach this panel's hook.
        panel.attachRandomisation (&manager, &controller, {"global", "saturator"});
    }

    juce::String text() { return mf::getFormulaText (holder.tree().state, "amp"); }
    juce::String file() { return mf::getFormulaFile (holder.tree().state, "amp"); }
    // Passes no undo manager, so the change adds no undo step, and then pumps messages so that the
    // panel has caught up before the caller checks it.
    void storeFromOutside (const juce::String& t)
    {
        mf::setFormulaText (holder.tree().state, "amp", t, nullptr);
        qs::test::pumpMessagesFor (10);
    }
    float value (const juce::String& id) { return holder.tree().getRawParameterValue (id)->load(); }
    // Takes v in the parameter's own range and converts it, because setValueNotifyingHost expects
    // 0 to 1.
    void set (const juce::String& id, float v)
    {
        auto* p = holder.tree().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    }
    // The editor reports Return, Escape and the focus leaving through its message queue.
    void press (int key, int modifiers = 0)
    {
        // The key goes straight to the editor, so tests that use this need neither a window nor
        // the keyboard focus.
        panel.editor.keyPressed (juce::KeyPress (key, modifiers, 0));
        qs::test::pumpMessagesFor (10);
    }
    void pressReturn() { press (juce::KeyPress::returnKey); }
    // The panel in a window of its own with the field focused; false where the display gives no focus.
    bool showWithTheFieldFocused()
    {
        panel.setVisible (true);
        // A component can take the keyboard focus only inside a real window, so the panel becomes
        // one itself. Tests that need the focus skip themselves when this returns false.
        panel.addToDesktop (0);
        panel.editor.grabKeyboardFocus();
        return panel.editor.hasKeyboardFocus (true);
    }

    juce::UndoManager undo;
    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout(), &undo};
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsCustomLookAndFeel laf;
    FormulaEditorPanel panel{&laf};
};

// A folder of formula files that goes away with the test.
struct FormulaFolder
{
    // The folder member has its initializer below, and members are initialized before this body
    // runs, so the path is set by now. Its random name keeps test runs that overlap out of each
    // other's files.
    FormulaFolder() { folder.createDirectory(); }
    ~FormulaFolder() { folder.deleteRecursively(); }
    juce::File write (const juce::String& name, const juce::String& content)
    {
        auto f = folder.getChildFile (name);
        // Writes UTF-8 without a byte order mark and with plain \n breaks, so that a loaded text
        // can be compared with the string given here.
        f.replaceWithText (content, false, false, "\n");
        return f;
    }
    juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("formula-panel-" + juce::String::toHexString (juce::Random().nextInt64()));
};
} // namespace

TEST (FormulaEditorPanel, StatusErrorAndKnobVeilsFollowTheStoredFormula)
{
    struct Row
    {
        const char* formula;
        bool shownOk;
        const char* errorEnd; // what the error text ends with; null for no error
        std::array<bool, 4> veiled;
    };
    // Positions count from 1 and may lie just past the end: "x*a +" has five characters and fails
    // at 6, and "(b", the second line of the next formula, has two and fails at 3. A formula that
    // does not compile veils all four knobs, just as an empty one does, but an empty one shows
    // neither "ok" nor an error.
    const Row rows[] = {
        {"", false, nullptr, {true, true, true, true}},
        {"x*a", true, nullptr, {false, true, true, true}},
        {"x*(a+b) + c*d*t", true, nullptr, {false, false, false, false}},
        {"x*a +", false, " (at 6)", {true, true, true, true}},
        {"x*a +\n(b", false, ", at 3)", {true, true, true, true}},
        {"x*note", false, "and y", {true, true, true, true}},
    };
    FormulaRig rig;
    for (const auto& r : rows)
    {
        rig.storeFromOutside (r.formula);
        EXPECT_EQ (rig.panel.editor.getText(), r.formula);
        EXPECT_EQ (rig.panel.statusLabel.getText(), r.shownOk ? ok : juce::String()) << r.formula;
        const auto error = rig.panel.errorLabel.getText();
        if (r.errorEnd == nullptr)
            EXPECT_TRUE (error.isEmpty()) << r.formula << ": " << error;
        else
        {
            EXPECT_TRUE (error.endsWith (r.errorEnd)) << r.formula << ": " << error;
            EXPECT_EQ (rig.panel.errorLabel.getTooltip(),
                       error + ". Until it is fixed the formula is silent");
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (rig.panel.isKnobVeiled (k), r.veiled[(size_t)k]) << r.formula << " knob " << k;
    }
    // The veil lies over the knobs the formula does not read, and only over those.
    const auto knobPixels = [&] (const juce::Image& image, int k)
    { return image.getClippedImage (rig.panel.knobs[(size_t)k].getBounds()); };
    // Two pictures that differ in one knob: "x*a" lifts the veil from knob 0 and leaves knob 1 as
    // it was, so the first must change by more than 20 pixels and the second by none.
    rig.storeFromOutside ("");
    const auto allVeiled = qs::test::renderComponent (rig.panel);
    rig.storeFromOutside ("x*a");
    const auto aOpen = qs::test::renderComponent (rig.panel);
    EXPECT_GT (qs::test::countDifferingPixels (knobPixels (allVeiled, 0), knobPixels (aOpen, 0)), 20);
    EXPECT_EQ (qs::test::countDifferingPixels (knobPixels (allVeiled, 1), knobPixels (aOpen, 1)), 0);

    // The typeface has no check mark: the label draws one before "ok".
    rig.storeFromOutside ("x*a");
    auto& status = rig.panel.statusLabel;
    const auto withMark = qs::test::renderComponent (status);
    // Two spaces take the place of the mark and its space. If the picture did not change, the
    // label would not have been drawing a mark at all.
    status.setText ("  ok", juce::dontSendNotification);
    EXPECT_GT (qs::test::countDifferingPixels (withMark, qs::test::renderComponent (status)), 3);

    // Several lines: the line and the column of the compiled text.
    rig.storeFromOutside ("x*a +\n(b");
    EXPECT_TRUE (rig.panel.errorLabel.getText().contains ("(line 2, at ")) << rig.panel.errorLabel.getText();
}

TEST (FormulaEditorPanel, ReturnStoresTheTrimmedTextAsOneUndoStep)
{
    FormulaRig rig;
    rig.panel.editor.setText ("  x * a  ", false);
    // Calls the editor directly instead of press(), as the line break must be in the text at once,
    // with no message pumped.
    rig.panel.editor.keyPressed (
        juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (rig.text().isEmpty()) << "Shift+Return only breaks the line";
    EXPECT_TRUE (rig.panel.editor.getText().contains ("\n"));

    rig.panel.editor.setText ("  x * a  ", false);
    // Starts a fresh transaction, so that the store cannot join an earlier one and the description
    // read below is its own.
    rig.undo.beginNewTransaction();
    rig.pressReturn();
    // Trimming takes the outer spaces only; those around the star stay.
    EXPECT_EQ (rig.text(), "x * a");
    EXPECT_EQ (rig.panel.statusLabel.getText(), ok);
    EXPECT_EQ (rig.undo.getUndoDescription(), "Amp formula");

    // An unchanged text stores nothing.
    const auto steps = rig.undo.getNumActionsInCurrentTransaction();
    // The editor's text, once trimmed, equals the stored formula, so this Return must not add an
    // action.
    rig.pressReturn();
    EXPECT_EQ (rig.undo.getNumActionsInCurrentTransaction(), steps);

    // Undo brings the old text back into the editor that does not have the focus.
    ASSERT_TRUE (rig.undo.undo());
    qs::test::pumpMessagesFor (10);
    EXPECT_TRUE (rig.text().isEmpty());
    EXPECT_TRUE (rig.panel.editor.getText().isEmpty());
    EXPECT_TRUE (rig.panel.statusLabel.getText().isEmpty());
}

// Return stores what was typed as one undo step, as typing and clicking away does: one undo
// brings the old formula back into the field, also when the click on the undo button takes the
// focus from the field and the field hears of it only after the undo; the focus leaving stores
// nothing again (the undone step stays to be redone).
TEST (FormulaEditorPanel, ReturnIsOneUndoStepAsClickingAwayIs)
{
    for (const bool byReturn : {true, false})
        for (const bool clickTakesFocus : {true, false})
        {
            const juce::String how = juce::String (byReturn ? "Return" : "clicking away") +
                                     (clickTakesFocus ? ", the undo click takes the focus" : "");
            FormulaRig rig;
            if (!rig.showWithTheFieldFocused())
                GTEST_SKIP() << "no keyboard focus on this display";
            rig.storeFromOutside ("x*a");
            // The starting formula was stored without undo; clearing the history as well means the
            // count of one below stands for the typed change alone.
            rig.undo.clearUndoHistory();

            rig.panel.editor.setText ("x*b + c", true);
            if (byReturn)
                rig.pressReturn();
            else
            {
                // The focus moves to another control of the same panel. The field's report of it
                // is queued, hence the pump before the stored text is checked.
                rig.panel.saveButton.grabKeyboardFocus();
                qs::test::pumpMessagesFor (20);
            }
            EXPECT_EQ (rig.text(), "x*b + c") << how;
            EXPECT_EQ (rig.undo.getUndoDescriptions().size(), 1) << how;

            // The header's undo: its press moves the focus at once, the field's report of it waits
            // in the message queue.
            if (clickTakesFocus)
                rig.panel.loadButton.grabKeyboardFocus();
            // Nothing is pumped between the focus change and the undo, so after Return the field's
            // report is still waiting when the undo runs. When it arrives, the field must not
            // store "x*b + c" again over the restored "x*a".
            rig.undo.beginNewTransaction();
            ASSERT_TRUE (rig.undo.undo()) << how;
            qs::test::pumpMessagesFor (20);
            EXPECT_EQ (rig.text(), "x*a") << how;
            EXPECT_EQ (rig.panel.editor.getText(), "x*a") << how << ": the field shows the undone formula";
            // When Return was used and the undo took no focus, this is the first time the field
            // loses it. In the other cases the focus merely moves on or stays, and the result must
            // be the same.
            rig.panel.loadButton.grabKeyboardFocus();
            qs::test::pumpMessagesFor (20);
            EXPECT_EQ (rig.text(), "x*a") << how;
            // A store at this point would be a new action: it would make undo possible again and
            // throw away the step waiting to be redone.
            EXPECT_FALSE (rig.undo.canUndo()) << how;
            EXPECT_TRUE (rig.undo.canRedo()) << how;
            rig.panel.removeFromDesktop();
        }
}

TEST (FormulaEditorPanel, WhileTypingTheErrorPositionDescribesTheCompiledText)
{
    FormulaRig rig;
    if (!rig.showWithTheFieldFocused())
        GTEST_SKIP() << "no keyboard focus on this display";

    // The stored formula has its error on line 2; the editor holds one line being typed.
    rig.storeFromOutside ("x*a +\n(b");
    rig.panel.editor.setText ("x*b +", false);
    rig.press (juce::KeyPress::escapeKey);
    EXPECT_EQ (rig.panel.editor.getText(), "x*b +") << "Escape keeps what is typed";
    EXPECT_TRUE (rig.panel.errorLabel.getText().contains ("(line 2, at ")) << rig.panel.errorLabel.getText();

    // Losing the focus stores it.
    rig.panel.saveButton.grabKeyboardFocus();
    qs::test::pumpMessagesFor (20);
    // Leaving the field stores the text even though it does not compile.
    EXPECT_EQ (rig.text(), "x*b +");
    rig.panel.removeFromDesktop();
}

TEST (FormulaEditorPanel, SaveWritesCrLfWithAClosingBreakUnderTheRightName)
{
    FormulaFolder files;
    struct Row
    {
        const char* chosen;
        const char* written;
    };
    // The extension rule row by row: none gets .qsFormula added, .txt and .qsFormula are kept, and
    // a foreign one such as .wav is replaced.
    const Row rows[] = {{"plain", "plain.qsFormula"},
                        {"shape.txt", "shape.txt"},
                        {"shape2.qsFormula", "shape2.qsFormula"},
                        {"other.wav", "other.qsFormula"}};
    FormulaRig rig;
    // The text mixes \r\n with \n and has no break at its end. The file must have \r\n throughout,
    // with one closing the last line and without doubling the existing one.
    rig.storeFromOutside ("// knobs: a=0.25\r\nx*a\nx");
    for (const auto& r : rows)
    {
        // Made anew for each row, so that the list of choosers holds this row's dialog alone.
        qs::test::ScriptedDialogs dialogs;
        rig.panel.saveButton.triggerClick();
        // triggerClick posts the click instead of running it, so the dialog appears only once
        // messages are pumped. Calls to chooseFileToSave further down need no such wait.
        qs::test::pumpMessagesUntil ([&] { return !dialogs.choosers.empty(); });
        ASSERT_EQ (dialogs.choosers.size(), 1u) << r.chosen;
        EXPECT_EQ (dialogs.choosers.front().request.title, "Save Amp Formula");
        ASSERT_TRUE (dialogs.answerChooser (files.folder.getChildFile (r.chosen)));
        const auto target = files.folder.getChildFile (r.written);
        ASSERT_TRUE (target.existsAsFile()) << r.chosen;
        juce::MemoryBlock bytes;
        target.loadFileAsData (bytes);
        EXPECT_EQ (bytes.toString(), "// knobs: a=0.25\r\nx*a\r\nx\r\n") << r.chosen;
        // A successful save also makes the written file the formula's file, and the load button
        // takes its name without the extension.
        EXPECT_EQ (rig.file(), target.getFullPathName());
        EXPECT_EQ (rig.panel.loadButton.getButtonText(), target.getFileNameWithoutExtension());
    }

    // The name the dialog confirmed is not asked about again.
    {
        qs::test::ScriptedDialogs dialogs;
        rig.panel.chooseFileToSave();
        // The first row has already written plain.qsFormula. The file exists, but the name needs
        // no correction, so the panel must not ask a second time.
        ASSERT_TRUE (dialogs.answerChooser (files.folder.getChildFile ("plain.qsFormula")));
        qs::test::pumpMessagesFor (10);
        EXPECT_TRUE (dialogs.alerts.empty());
    }

    // A corrected name that exists is asked about; Cancel leaves it, Replace writes it.
    files.write ("kept.qsFormula", "old");
    // Answer 1 is Cancel and 0 is Replace. Cancel has to come first, because Replace overwrites
    // the "old" content that the check looks for.
    for (const int answer : {1, 0})
    {
        qs::test::ScriptedDialogs dialogs;
        rig.panel.chooseFileToSave();
        // The dialog saw kept.wav, which does not exist, so it had no reason to warn about the
        // kept.qsFormula that would be overwritten.
        ASSERT_TRUE (dialogs.answerChooser (files.folder.getChildFile ("kept.wav")));
        qs::test::pumpMessagesUntil ([&] { return !dialogs.alerts.empty(); });
        ASSERT_EQ (dialogs.alerts.size(), 1u);
        EXPECT_EQ (dialogs.alerts.front().request.title, "Replace?");
        dialogs.answerAlert (answer);
        qs::test::pumpMessagesFor (10);
        EXPECT_EQ (files.folder.getChildFile ("kept.qsFormula").loadFileAsString() == "old", answer == 1);
    }

    // A file that cannot be written keeps the formula's old file.
    {
        qs::test::ScriptedDialogs dialogs;
        // The failed save below must leave this path in place, or the formula would point to a
        // file that was never written.
        const auto before = rig.file();
        rig.panel.chooseFileToSave();
        ASSERT_TRUE (
            dialogs.answerChooser (files.folder.getChildFile ("missing").getChildFile ("x.qsFormula")));
        qs::test::pumpMessagesUntil ([&] { return !dialogs.alerts.empty(); });
        ASSERT_EQ (dialogs.alerts.size(), 1u);
        EXPECT_EQ (dialogs.alerts.front().request.title, "Save Failed");
        EXPECT_EQ (dialogs.alerts.front().request.message,
                   "Could not write the formula file: its folder does not exist.");
        EXPECT_EQ (rig.file(), before);
    }

    // An empty formula opens no dialog.
    rig.storeFromOutside ("");
    qs::test::ScriptedDialogs dialogs;
    rig.panel.chooseFileToSave();
    qs::test::pumpMessagesFor (10);
    EXPECT_TRUE (dialogs.choosers.empty());
}

TEST (FormulaEditorPanel, LoadingTakesTheFileAndItsKnobDefaultsButAFailedLoadKeepsTheFormula)
{
    FormulaFolder files;
    const auto withKnobs = files.write ("drive.qsFormula", "// knobs: a=0.2, c=0.9\nx*a*c");
    const auto empty = files.write ("empty.txt", "");
    // One letter and 16400 spaces make 16401 bytes, 17 more than the limit of 16384 named in the
    // message.
    const auto big = files.write ("big.qsFormula", "x" + juce::String::repeatedString (" ", 16400));
    FormulaRig rig;
    EXPECT_EQ (rig.panel.loadButton.getButtonText(), "load...");

    qs::test::ScriptedDialogs dialogs;
    rig.panel.loadButton.triggerClick();
    qs::test::pumpMessagesUntil ([&] { return !dialogs.choosers.empty(); });
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Load Amp Formula");
    EXPECT_EQ (dialogs.choosers.front().request.patterns, "*.qsFormula;*.txt");
    dialogs.answerChooser (withKnobs);
    // The knob line stays in the stored text as a comment of the formula; loading reads it but
    // does not strip it.
    EXPECT_EQ (rig.text(), "// knobs: a=0.2, c=0.9\nx*a*c");
    EXPECT_EQ (rig.file(), withKnobs.getFullPathName());
    EXPECT_EQ (rig.panel.loadButton.getButtonText(), "drive");
    // The file's first line sets a and c. It does not name b, which reads 0.5.
    EXPECT_NEAR (rig.value ("ampFormulaA"), 0.2f, 1e-4f);
    EXPECT_NEAR (rig.value ("ampFormulaB"), 0.5f, 1e-4f);
    EXPECT_NEAR (rig.value ("ampFormulaC"), 0.9f, 1e-4f);
    EXPECT_FALSE (rig.panel.isKnobVeiled (0));

    // Missing, a folder, too large: "Load Failed" with the reason, and the running formula stays.
    const std::vector<std::pair<juce::File, juce::String>> failures = {
        {files.folder.getChildFile ("gone.qsFormula"), "it does not exist"},
        {files.folder, "it is a folder"},
        {big, "it has 16401 bytes, more than 16384"},
    };
    for (const auto& [bad, reason] : failures)
    {
        // The dialogs object serves the whole test, so each alert is answered before the next file
        // is tried and exactly one is pending each time.
        rig.panel.loadFormulaFile (bad);
        ASSERT_EQ (dialogs.alerts.size(), 1u) << bad.getFullPathName();
        EXPECT_EQ (dialogs.alerts.front().request.title, "Load Failed");
        EXPECT_EQ (dialogs.alerts.front().request.message,
                   "Could not read the formula file: " + reason + ".");
        dialogs.answerAlert (0);
        EXPECT_EQ (rig.text(), "// knobs: a=0.2, c=0.9\nx*a*c");
        EXPECT_EQ (rig.file(), withKnobs.getFullPathName());
    }

    // An existing empty file is an empty formula with that file.
    rig.panel.loadFormulaFile (empty);
    // An empty file counts as a successful load, unlike the failures above: it replaces both the
    // text and the file and raises no alert.
    EXPECT_TRUE (dialogs.alerts.empty());
    EXPECT_TRUE (rig.text().isEmpty());
    EXPECT_EQ (rig.file(), empty.getFullPathName());
    EXPECT_TRUE (rig.panel.statusLabel.getText().isEmpty());
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE (rig.panel.isKnobVeiled (k));
}

#if !defined(_WIN32)
TEST (FormulaEditorPanel, APipeSwappedInOnceTheFileIsOpenedIsNeverReached)
{
    FormulaFolder files;
    const auto file = files.write ("drive.qsFormula", "x*0.5");
    const auto fifo = files.folder.getChildFile ("swap.fifo");
    // Opening a pipe for reading waits until someone opens it for writing, which nobody does here,
    // so code that opens the path a second time would hang.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    FormulaRig rig;
    qs::test::pipeToSwapIn = fifo.getFullPathName().toStdString();
    // The hook is static and outlives this test. It runs once the reader has the file open, and
    // puts the pipe at the path from which the content might be read again.
    qs::platform::FileToRead::afterOpen = qs::test::swapPipeIn;
    // A load that opens the path again reaches the pipe and waits for a writer.
    EXPECT_TRUE (qs::test::finishesWithin (10000, [&] { rig.panel.loadFormulaFile (file); }, {file}));
    // Removed again so that loads in later tests do not run it.
    qs::platform::FileToRead::afterOpen = nullptr;
    // An empty path shows that the swap did take place; without this check the test could pass
    // with the hook never called.
    EXPECT_TRUE (qs::test::pipeToSwapIn.empty());
    EXPECT_EQ (rig.text(), "x*0.5");
    EXPECT_EQ (rig.file(), file.getFullPathName());
}
#endif

TEST (FormulaEditorPanel, PreviousAndNextWrapAroundTheFolder)
{
    FormulaFolder files;
    const auto a = files.write ("a.qsFormula", "x*a");
    const auto b = files.write ("b.txt", "x*b");
    const auto c = files.write ("c.qsFormula", "x*c");
    FormulaRig rig;
    rig.panel.loadFormulaFile (a);
    struct Step
    {
        bool next;
        juce::File expected;
    };
    // The folder's order is a, b, c, with both extensions in one list. Going forward from a gives
    // b, c and then a by wrapping; going back gives c by wrapping, then b, a and c again.
    const Step steps[] = {{true, b}, {true, c}, {true, a}, {false, c}, {false, b}, {false, a}, {false, c}};
    for (const auto& step : steps)
    {
        (step.next ? rig.panel.nextButton : rig.panel.previousButton).triggerClick();
        // The click is posted, so the test waits for the file to change. The wait may end without
        // it, which is why the file is checked again afterwards.
        qs::test::pumpMessagesUntil ([&] { return rig.file() == step.expected.getFullPathName(); });
        EXPECT_EQ (rig.file(), step.expected.getFullPathName());
    }
}

TEST (FormulaEditorPanel, RandomiseHonoursTheMixAndTheFileFlag)
{
    FormulaFolder files;
    // This knob line would set a to 0.1 in an ordinary load. The randomise hook must ignore it,
    // which the check for 0.7 below shows whenever this file is picked.
    files.write ("one.qsFormula", "// knobs: a=0.1\nx*a");
    files.write ("two.qsFormula", "x*b");
    files.write ("three.qsFormula", "x*c");
    files.write ("broken.qsFormula", "x*(");
    FormulaRig rig;
    rig.panel.loadFormulaFile (files.folder.getChildFile ("two.qsFormula"));
    const juce::StringArray keys{"saturator"};

    // With the formula mix at 0 the hook never runs.
    rig.set ("ampFormula", 0.0f);
    for (int i = 0; i < 8; ++i)
        rig.controller.randomize (keys, 1.0f);
    EXPECT_TRUE (rig.file().endsWith ("two.qsFormula"));

    // Mix above 0, file randomizable, amount 1: always another file that compiles, knobs untouched.
    rig.set ("ampFormula", 0.5f);
    rig.set ("ampFormulaA", 0.7f);
    for (int i = 0; i < 12; ++i)
    {
        const auto before = rig.file();
        rig.controller.randomize (keys, 1.0f);
        qs::test::pumpMessagesFor (2);
        // Three files compile and the current one is excluded, which leaves two to choose from
        // each time.
        EXPECT_NE (rig.file(), before);
        EXPECT_FALSE (rig.file().endsWith ("broken.qsFormula"));
        EXPECT_EQ (rig.panel.editor.getText(), rig.text());
        EXPECT_NEAR (rig.value ("ampFormulaA"), 0.7f, 1e-4f);
    }

    // A right-click on the file button clears the flag: the formula stays.
    const auto at = qs::test::mouseEventAt (rig.panel.loadButton, {3.0f, 3.0f}, qs::test::rightButton);
    rig.panel.loadButton.mouseDown (at);
    rig.panel.loadButton.mouseUp (at);
    // The mark decides whether the hook may replace the formula; the mix is still at 0.5 here, so
    // nothing else holds it back.
    EXPECT_FALSE (rig.panel.loadButton.isRandomizable());
    const auto kept = rig.file();
    for (int i = 0; i < 8; ++i)
        rig.controller.randomize (keys, 1.0f);
    EXPECT_EQ (rig.file(), kept);

    // Initialise leaves the formula alone.
    rig.controller.initialize (keys);
    EXPECT_EQ (rig.file(), kept);
}

TEST (FormulaEditorPanel, LayoutFollowsTheDesignNumbers)
{
    // The bottom row adds up to the holder's width: previous ends at 18, load runs from 20 to 135,
    // next from 137 to 155 and save from 159 to 209. The knobs take two columns of 60 at the right
    // edge, 334 - 120 = 214, which leaves 5 pixels beside the holder.
    const auto b = qs::gui::formulaEditorPanelLayout (1.0f, 334);
    EXPECT_EQ (b["holder"], juce::Rectangle<int> (0, 4, 209, 65));
    EXPECT_EQ (b["previous"], juce::Rectangle<int> (0, 73, 18, 22));
    EXPECT_EQ (b["save"], juce::Rectangle<int> (159, 73, 50, 22));
    EXPECT_EQ (b["next"], juce::Rectangle<int> (137, 73, 18, 22));
    EXPECT_EQ (b["load"], juce::Rectangle<int> (20, 73, 115, 22));
    EXPECT_EQ (b["a"], juce::Rectangle<int> (214, 4, 60, 48));
    EXPECT_EQ (b["d"], juce::Rectangle<int> (274, 54, 60, 48));
    // The width is doubled along with the scale, so each box must be exactly twice its size at
    // scale 1, with no rounding drift.
    const auto twice = qs::gui::formulaEditorPanelLayout (2.0f, 668);
    for (const auto* name : {"holder", "previous", "load", "next", "save", "a", "b", "c", "d"})
        EXPECT_EQ (twice[name], b[name] * 2) << name;
    // 209 by 65 is the holder from above. Status and error both end at 206, 3 pixels from its
    // right edge, and the error line ends at its bottom, 51 + 14 = 65.
    const auto area = qs::gui::formulaEditorAreaLayout (1.0f, 209, 65);
    EXPECT_EQ (area["status"], juce::Rectangle<int> (174, 0, 32, 14));
    EXPECT_EQ (area["error"], juce::Rectangle<int> (3, 51, 203, 14));
}
