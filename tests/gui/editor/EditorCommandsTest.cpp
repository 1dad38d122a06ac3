// The editor's commands as the header's buttons and settings panel reach them: presets and
// randomizable-state files, undo and redo, the settings, the tuner, learn and tooltip switches,
// the header strip's action runner and the MIDI-learn menu.
#include <gtest/gtest.h>

#include "core/BinaryXml.h"
#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/foundation/PerformanceMonitor.h"
#include "gui/header/ThemeEditorComponent.h"
#include "parameters/DefaultRandomization.h"
#include "processor/ProcessorTestRig.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

#include <memory>

namespace
{
using Editor = QsEffectAudioProcessorEditor;
using qs::test::ProcessorRig;
using Folder = qs::core::InstanceSettings::Folder;

// Makes the next processor a standalone program's (which has MIDI learn) while it is built.
struct NextProcessorKind
{
    // JUCE keeps the type in a static that the next AudioProcessor constructor reads, so this
    // object has to be built just before the processor it is meant for. With false it leaves that
    // static as it is.
    explicit NextProcessorKind (bool standalone)
    {
        if (standalone)
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    }
};

// One processor with an editor that can be closed and reopened on it, plus a scratch folder for
// the files a test saves. The processor lives as long as this object, so whatever survives close()
// and open() is held outside the editor. The member order matters: see the fields below.
struct OpenEditor
{
    explicit OpenEditor (bool standalone = false)
        : previousDisplay (Editor::mainDisplayArea), kind (standalone)
    {
        // The rig has been built by now, so the type goes back to undefined; otherwise processors
        // made by later tests could still be taken for standalone ones.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        // A fixed display of 3840 by 2160 keeps the editor from depending on the machine's screen.
        // It is set before open(), because the editor is built there. The hook is static, so the
        // destructor has to put the old one back.
        Editor::mainDisplayArea = [] { return std::optional<juce::Rectangle<int>> ({0, 0, 3840, 2160}); };
        open();
    }
    ~OpenEditor()
    {
        // The editor goes first, while the rig it refers to and the replaced display hook are both
        // still in place.
        close();
        Editor::mainDisplayArea = previousDisplay;
        folder.deleteRecursively();
    }
    // Call close() before opening again: make_unique builds the new editor before the assignment
    // destroys an old one, so two editors would briefly share the processor.
    void open() { editor = std::make_unique<Editor> (*rig); }
    void close()
    {
        editor.reset();
        // Messages the closing editor left in the queue are delivered here, while the processor
        // still exists.
        qs::test::pumpMessagesFor (20);
    }
    // What a click does: the button's own click, delivered by the message loop.
    void click (juce::Button& button)
    {
        // triggerClick() only posts the click, so without the pumping that follows the button's
        // handler would not have run when the test checks its effect.
        button.triggerClick();
        qs::test::pumpMessagesFor (10);
    }
    qsHeader& header() { return editor->getHeader(); }
    float value (const juce::String& id)
    {
        // Parameters store 0 to 1; the conversion gives the value in the parameter's own range, so
        // tests can compare gains in their own units and choices by index.
        auto* p = rig->parameters.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }
    float treeValue (const juce::String& id)
    {
        // Reads the state tree's copy, which the parameter tree state brings up to date later than
        // the parameter itself, so it may lag behind value(). An unknown id gives an invalid child
        // and therefore 0.
        return (float)(double)rig->parameters.state.getChildWithProperty ("id", id).getProperty ("value");
    }

    // Members are built in the order declared and destroyed in reverse. The old hook is captured
    // before the constructor body replaces it, kind has to precede rig to affect it, and editor
    // follows rig so that it can never outlive the processor.
    std::function<std::optional<juce::Rectangle<int>>()> previousDisplay;
    NextProcessorKind kind;
    ProcessorRig rig;
    std::unique_ptr<Editor> editor;
    juce::File folder = []
    {
        // createTempFile() only picks an unused name; the folder itself is made by the next call.
        auto f = juce::File::createTempFile ("editor-commands");
        f.createDirectory();
        return f;
    }();
};

// Turns XML text into the binary form the editor's files use. Text that does not parse fails the
// test and returns an empty block; EXPECT is used since gtest's ASSERT cannot return from a
// function with a result.
juce::MemoryBlock framed (const juce::String& xmlText)
{
    juce::MemoryBlock bytes;
    const auto element = juce::parseXML (xmlText);
    EXPECT_NE (element, nullptr);
    if (element != nullptr)
        qs::core::writeBinaryXml (*element, bytes);
    return bytes;
}

// More than two choices are asked for so that a test can move two steps: from index 0, a list of
// three still has index 2. Returns null when no parameter qualifies, which the caller has to
// check.
juce::RangedAudioParameter* firstChoiceParameter (QsEffectAudioProcessor& processor)
{
    for (auto* p : processor.getParameters())
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
            choice != nullptr && choice->choices.size() > 2)
            return choice;
    return nullptr;
}
} // namespace

TEST (EditorCommands, HeaderPresetButtonsSaveAndShowThePresetAcrossReopening)
{
    // Declared before the editor, so it is destroyed after it and is there for any dialog opened
    // during the editor's life.
    qs::test::ScriptedDialogs dialogs;
    OpenEditor open;
    EXPECT_EQ (open.header().loadButton.getButtonText(), "load");

    open.click (open.header().savePresetButton);
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Save Preset");
    // The answer ends in .txt on purpose: the saved file must carry the preset extension in its
    // place, not after it.
    dialogs.answerChooser (open.folder.getChildFile ("Bright Lead.txt"));

    const auto file = open.folder.getChildFile ("Bright Lead.tormivex2preset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_GT (file.getSize(), 0);
    EXPECT_EQ (open.header().loadButton.getButtonText(), "Bright Lead");
    EXPECT_EQ (open.header().loadButton.getTooltip(),
               "Current preset: Bright Lead  (click to load another; use < > to browse the folder)");
    EXPECT_EQ (open.rig->instanceSettings.getFolder (Folder::preset), open.folder.getFullPathName());
    EXPECT_EQ (open.rig->editorViewProperties.get ("presetFile").toString(), file.getFullPathName());

    // A file that cannot be read as a preset: nothing changes, the name stays.
    open.folder.getChildFile ("Junk.tormivex2preset").replaceWithText ("not a preset");
    // Junk is the only other preset in the folder, so stepping on from Bright Lead has to try it.
    open.click (open.header().nextPresetButton);
    EXPECT_EQ (open.header().loadButton.getButtonText(), "Bright Lead");

    open.close();
    // With the file gone, the reopened editor can only take the name from the path kept in the
    // processor's view properties, not from reading the preset again.
    file.deleteFile();
    open.open();
    EXPECT_EQ (open.header().loadButton.getButtonText(), "Bright Lead");
}

TEST (EditorCommands, RandomizableStateFileIsFramedAndLoadsBackTheSameFlags)
{
    qs::test::ScriptedDialogs dialogs;
    OpenEditor open;
    auto& manager = open.rig->randomizationManager;
    // From the defaults, these calls turn inputGain's flag off, globalModRate's modulation flag
    // off and pitchDetector's flag on, so the file has to carry changes in both directions and of
    // both kinds.
    manager.toggleRandomizable ("inputGain");
    manager.toggleModRandomizable ("globalModRate");
    manager.toggleRandomizable ("pitchDetector"); // excluded by default: now randomizable

    open.header().onSaveRandomizableState();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Save Randomizable State");
    EXPECT_EQ (dialogs.choosers.front().request.patterns, "*.tormivex2rnd");
    const auto file = open.folder.getChildFile ("flags"); // no extension is added
    dialogs.answerChooser (file);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (open.rig->instanceSettings.getFolder (Folder::randomizable), open.folder.getFullPathName());
    // The folder is recorded twice: with the instance, checked above, and in the settings store
    // shared by all instances.
    EXPECT_EQ (qs::SettingsManager::getInstance().getLastRandomizableDirectory(),
               open.folder.getFullPathName());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // Nine bytes are the frame alone: four of signature, four of length and one closing zero.
    // Anything useful has to be longer.
    ASSERT_GT (bytes.getSize(), 9u);
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*)b, 4), "VC2!");
    // The length is stored lowest byte first. Bytes 44, 1, 0, 0 mean 44 + 256 = 300 bytes of text,
    // and the whole file is then 309 bytes long. The closing zero is not counted in the length.
    const auto length = (juce::uint32)b[4] | ((juce::uint32)b[5] << 8) | ((juce::uint32)b[6] << 16) |
                        ((juce::uint32)b[7] << 24);
    EXPECT_EQ ((size_t)length, bytes.getSize() - 9);
    EXPECT_EQ (b[bytes.getSize() - 1], 0);
    const auto text = juce::String::fromUTF8 ((const char*)b + 8, (int)length);
    // The declaration and the root element are separated by a space, not a line break; the check
    // below confirms that the text is a single line.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <RandomizableStateFile"))
        << text;
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains ("formatVersion=\"1\""));

    // Reset first, so that the flags found after loading must have come from the file and not from
    // the toggles above.
    open.header().onResetRandomizableState();
    EXPECT_TRUE (manager.isRandomizable ("inputGain"));
    EXPECT_FALSE (manager.isRandomizable ("pitchDetector"));

    open.header().onLoadRandomizableState();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Load Randomizable State");
    EXPECT_EQ (dialogs.choosers.front().request.initialFileOrFolder, open.folder);
    dialogs.answerChooser (file);
    EXPECT_TRUE (dialogs.alerts.empty());
    EXPECT_FALSE (manager.isRandomizable ("inputGain"));
    // The two flags of one parameter are independent: globalModRate is still randomizable while
    // its modulation is not.
    EXPECT_TRUE (manager.isRandomizable ("globalModRate"));
    EXPECT_FALSE (manager.isModRandomizable ("globalModRate"));
    EXPECT_TRUE (manager.isRandomizable ("pitchDetector"));
}

TEST (EditorCommands, RandomizableStateFilesOutsideTheFramingAreRefusedWithTheirAlert)
{
    OpenEditor open;
    auto& manager = open.rig->randomizationManager;
    // The element switches inputGain off, while the defaults have it on. That one flag therefore
    // tells a load that took effect from one that was refused.
    const juce::String element =
        "<RandomizableStateFile formatVersion=\"1\"><RandomizableStates version=\"2\">"
        "<State paramID=\"inputGain\" randomizable=\"0\" modRandomizable=\"1\"/>"
        "</RandomizableStates></RandomizableStateFile>";
    const auto plain = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + element;
    // The replacement changes the opening and closing tags of the root only: RandomizableStates
    // inside it does not contain the searched name, so the body stays valid.
    const auto lowerCase = element.replace ("RandomizableStateFile", "randomizablestatefile", false);
    const auto otherRoot = element.replace ("RandomizableStateFile", "SomethingElse", false);

    struct Case
    {
        const char* what;
        juce::MemoryBlock content; // empty: no file
        const char* alert;         // empty: loads
    };
    // The cut-short case has the signature and a single byte of the four-byte length. Only a file
    // that cannot be read gets the "Could not read" message; content that was read but is
    // unsuitable gets the "not valid" one.
    const Case cases[] = {
        {"framed", framed (element), ""},
        {"framed, root in lower case", framed (lowerCase), ""},
        {"plain XML text", juce::MemoryBlock (plain.toRawUTF8(), plain.getNumBytesAsUTF8()),
         "File is not a valid randomizable state file."},
        {"framed, another root", framed (otherRoot), "File is not a valid randomizable state file."},
        {"framing cut short", juce::MemoryBlock ("VC2!\x05", 5),
         "File is not a valid randomizable state file."},
        {"missing file", {}, "Could not read randomizable state file."},
    };
    for (const auto& c : cases)
    {
        qs::test::ScriptedDialogs dialogs;
        // Each case starts from the defaults, because a successful load leaves inputGain off and
        // would make the next refusal look like a load.
        manager.resetFlagsToDefaults (qs::core::getDefaultExcludedIds(), {});
        const auto file = open.folder.getChildFile ("case.tormivex2rnd");
        // All cases share one file name, so the previous content has to go or the missing-file
        // case would find it.
        file.deleteFile();
        if (c.content.getSize() > 0)
            file.replaceWithData (c.content.getData(), c.content.getSize());

        open.editor->loadRandomizableState();
        dialogs.answerChooser (file);
        if (juce::String (c.alert).isEmpty())
        {
            EXPECT_TRUE (dialogs.alerts.empty()) << c.what;
            EXPECT_FALSE (manager.isRandomizable ("inputGain")) << c.what;
        }
        else
        {
            ASSERT_EQ (dialogs.alerts.size(), 1u) << c.what;
            EXPECT_EQ (dialogs.alerts.front().request.title, "Load Failed") << c.what;
            EXPECT_EQ (dialogs.alerts.front().request.message, c.alert) << c.what;
            EXPECT_EQ (dialogs.alerts.front().request.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_TRUE (manager.isRandomizable ("inputGain")) << c.what;
        }
        // The chosen folder is remembered whether the file loaded or was refused.
        EXPECT_EQ (open.rig->instanceSettings.getFolder (Folder::randomizable),
                   open.folder.getFullPathName());
    }
}

TEST (EditorCommands, ResetRestoresExactlyTheDefaultExclusions)
{
    OpenEditor open;
    auto& manager = open.rig->randomizationManager;
    const auto excluded = qs::core::getDefaultExcludedIds();
    ASSERT_FALSE (excluded.isEmpty());
    // Disturbs one excluded parameter and two that are not, through both kinds of flag, so a reset
    // that only switched flags off, or only on, would fail below.
    manager.toggleRandomizable (excluded[0]);
    manager.toggleModRandomizable ("inputGain");
    manager.toggleRandomizable ("globalModRate");

    open.editor->resetRandomizableState();
    for (const auto& id : excluded)
    {
        EXPECT_FALSE (manager.isRandomizable (id)) << id;
        EXPECT_FALSE (manager.isModRandomizable (id)) << id;
    }
    for (const auto* id : {"inputGain", "globalModRate"})
    {
        EXPECT_TRUE (manager.isRandomizable (id)) << id;
        EXPECT_TRUE (manager.isModRandomizable (id)) << id;
    }
}

TEST (EditorCommands, UndoTakesAKnobTurnedAMomentAgoAndTheTreeFollows)
{
    OpenEditor open;
    auto* choice = firstChoiceParameter (*open.rig);
    ASSERT_NE (choice, nullptr);
    const auto id = choice->getParameterID();
    const auto before = open.value (id);
    // A choice parameter's value is its index, so this is two entries further on. The assertion
    // after the gesture confirms that the parameter really got there.
    const auto after = before + 2.0f;

    // What a control attachment does; the tree has not been flushed yet.
    choice->beginChangeGesture();
    choice->setValueNotifyingHost (choice->convertTo0to1 (after));
    choice->endChangeGesture();
    ASSERT_FLOAT_EQ (open.value (id), after);

    open.click (open.header().undoButton);
    EXPECT_FLOAT_EQ (open.value (id), before);
    // value() asks the parameter and treeValue() the state tree, so their agreement shows that
    // undo moved both.
    EXPECT_EQ (open.treeValue (id), open.value (id));

    open.click (open.header().redoButton);
    EXPECT_FLOAT_EQ (open.value (id), after);
    EXPECT_EQ (open.treeValue (id), open.value (id));

    // Nothing left to redo.
    open.click (open.header().redoButton);
    EXPECT_FLOAT_EQ (open.value (id), after);
}

TEST (EditorCommands, OversamplingIsLimitedToItsFiveFactors)
{
    OpenEditor open;
    struct Case
    {
        int chosen, stored;
    };
    // Valid indices run from 0 to 4. Values outside are clamped to the nearer end, so 7 is stored
    // as 4 and -1 as 0, and both ends themselves pass unchanged.
    for (const auto& c : {Case{7, 4}, Case{-1, 0}, Case{3, 3}, Case{0, 0}, Case{4, 4}})
    {
        open.editor->setOversamplingFactor (c.chosen);
        EXPECT_EQ (open.rig->instanceSettings.getOversamplingFactor(), c.stored) << c.chosen;
    }

    // Through the settings panel's choice (item id = index + 1).
    open.header().showSettings();
    ASSERT_NE (open.header().settingsPanel, nullptr);
    // Id 2 stands for index 1; JUCE reserves id 0 for no selection, hence the offset. The
    // synchronous notification runs the handler before the call returns, so no pumping is needed.
    open.header().settingsPanel->oversamplingBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (open.rig->instanceSettings.getOversamplingFactor(), 1);
    open.header().settingsPanel->adaaToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (open.rig->instanceSettings.isAdaaEnabled());
}

TEST (EditorCommands, SettingsPanelShowsTheInstanceAndWritesItsChoicesBack)
{
    auto& store = qs::SettingsManager::getInstance();
    // The store is shared by the whole process, so the two values this test changes are remembered
    // here and put back once the editor's scope has ended.
    const auto checkBefore = store.getCheckForUpdatesOnStartup();
    const auto levelsBefore = store.getDisplaySignalLevels();
    {
        OpenEditor open;
        auto& settings = open.rig->instanceSettings;
        settings.setOversamplingFactor (3);
        settings.setAdaaEnabled (false);
        settings.parameterArtEnabled = false;
        open.rig->setLooperMode (0);
        open.close();
        open.open(); // a reopened editor shows what the instance holds

        auto& header = open.header();
        header.showSettings();
        ASSERT_NE (header.settingsPanel, nullptr);
        auto& panel = *header.settingsPanel;
        // Index 3 is shown as id 4, and looper mode 0 below as id 1.
        EXPECT_EQ (panel.oversamplingBox.getSelectedId(), 4);
        EXPECT_FALSE (panel.adaaToggle.getToggleState());
        EXPECT_FALSE (panel.parameterArtToggle.getToggleState());
        EXPECT_EQ (panel.looperModeBox.getSelectedId(), 1);

        juce::ToggleButton* suspend = nullptr;
        // The toggle is looked up by its text, walking down the component tree. A std::function is
        // used because a plain lambda cannot call itself by name; it captures itself by reference
        // and is called only within this scope.
        std::function<void (juce::Component&)> find = [&] (juce::Component& c)
        {
            if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&c);
                toggle != nullptr && toggle->getButtonText() == "Suspend Effects On Silence")
                suspend = toggle;
            for (auto* child : c.getChildren())
                find (*child);
        };
        find (panel);
        ASSERT_NE (suspend, nullptr);
        EXPECT_TRUE (suspend->getToggleState());

        struct Case
        {
            const char* what;
            std::function<void()> choose;
            std::function<bool()> holds;
        };
        auto* largeIcons = open.rig->parameters.getParameter ("looperDisplayLargeIcons");
        ASSERT_NE (largeIcons, nullptr);
        // The cases run in order on the same panel. The two store-backed ones choose the opposite
        // of the value noted at the start, so an unchanged store cannot pass. Signal levels have
        // to reach both the instance and the store, the update check only the store.
        const Case cases[] = {
            {"parameter art",
             [&] { panel.parameterArtToggle.setToggleState (true, juce::sendNotificationSync); },
             [&] { return settings.parameterArtEnabled; }},
            {"signal levels",
             [&]
             { panel.displaySignalLevelsToggle.setToggleState (!levelsBefore, juce::sendNotificationSync); },
             [&]
             {
                 return settings.getDisplaySignalLevels() == !levelsBefore &&
                        store.getDisplaySignalLevels() == !levelsBefore;
             }},
            {"update check",
             [&] { panel.checkForUpdatesToggle.setToggleState (!checkBefore, juce::sendNotificationSync); },
             [&] { return store.getCheckForUpdatesOnStartup() == !checkBefore; }},
            {"looper mode", [&] { panel.looperModeBox.setSelectedId (2, juce::sendNotificationSync); },
             [&] { return settings.getLooperMode() == 1; }},
            {"large looper icons",
             [&] { panel.looperLargeIconsToggle.setToggleState (true, juce::sendNotificationSync); },
             [&] { return largeIcons->getValue() > 0.5f; }},
            {"suspend on silence", [&] { suspend->setToggleState (false, juce::sendNotificationSync); },
             [&] { return !settings.suspendEffectsOnSilence.load(); }},
        };
        for (const auto& c : cases)
        {
            c.choose();
            EXPECT_TRUE (c.holds()) << c.what;
        }
    }
    store.setCheckForUpdatesOnStartup (checkBefore);
    store.setDisplaySignalLevels (levelsBefore);
}

TEST (EditorCommands, PasteLoadsWhatCopyTookAndNothingBefore)
{
    OpenEditor open;
    const juce::String id = "inputGain";
    open.rig.set (id, 3.0f);
    open.click (open.header().pasteButton); // nothing copied yet
    // Sixteen blocks of silence and some messages give a paste that had wrongly started time to
    // show itself before the gain is checked.
    open.rig.render (std::vector<float> (4096, 0.0f), 256);
    qs::test::pumpMessagesFor (20);
    EXPECT_FLOAT_EQ (open.value (id), 3.0f);

    open.click (open.header().copyButton);
    open.rig.set (id, -6.0f);
    open.click (open.header().pasteButton);
    // The paste need not be complete when the click returns, so audio and messages are driven in
    // turn until the copied 3 replaces -6. The limit of 100 rounds makes a paste that never
    // arrives fail instead of hang.
    for (int i = 0; i < 100 && open.value (id) != 3.0f; ++i)
    {
        open.rig.render (std::vector<float> (512, 0.0f), 256);
        qs::test::pumpMessagesFor (2);
    }
    EXPECT_FLOAT_EQ (open.value (id), 3.0f);
}

TEST (EditorCommands, ThemeEditorOpensOnceAndAnewAfterItCloses)
{
    OpenEditor open;
    open.header().onThemeEditorRequested(); // the maker link's gesture
    auto* first = open.editor->getThemeEditorWindow();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isVisible());
    auto* window = dynamic_cast<juce::DocumentWindow*> (first);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Theme Editor");
    ASSERT_NE (window->getContentComponent(), nullptr);
    EXPECT_EQ (window->getContentComponent()->getWidth(), 450);
    EXPECT_EQ (window->getContentComponent()->getHeight(), 810);

    open.editor->openThemeEditor();
    // The same pointer means that the second request reused the open window.
    EXPECT_EQ (open.editor->getThemeEditorWindow(), first);

    // A theme file saved in the theme editor makes its folder the instance's theme folder.
    auto* themeEditor = dynamic_cast<qs::gui::ThemeEditorComponent*> (window->getContentComponent());
    ASSERT_NE (themeEditor, nullptr);
    const auto folder = juce::File::createTempFile ("instance-themes");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (themeEditor->saveThemeFile (folder.getChildFile ("mine.thm")));
    EXPECT_EQ (
        open.editor->getProcessor().instanceSettings.getFolder (qs::core::InstanceSettings::Folder::theme),
        folder.getFullPathName());
    // The current theme is shared beyond this editor and would otherwise go on naming a file in
    // the folder deleted next.
    qs::gui::Theme::current().currentThemeFile = juce::File();
    folder.deleteRecursively();

    window->closeButtonPressed();
    // The window may outlast the call that closes it, so the test waits for the editor to let go
    // of it.
    qs::test::pumpMessagesUntil ([&] { return open.editor->getThemeEditorWindow() == nullptr; });
    EXPECT_EQ (open.editor->getThemeEditorWindow(), nullptr);
    open.editor->openThemeEditor();
    EXPECT_NE (open.editor->getThemeEditorWindow(), nullptr);
    // Closing the editor takes its theme editor with it.
}

TEST (EditorCommands, TunerButtonOpensTheTunerAndSwitchesTheParameter)
{
    OpenEditor open;
    auto* enabled = open.rig->parameters.getParameter ("tunerEnabled");
    ASSERT_NE (enabled, nullptr);

    // Counts value changes as a host listening to the parameter would see them; gestures are
    // ignored.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    } counter;
    enabled->addListener (&counter);

    open.click (open.header().tunerButton);
    EXPECT_TRUE (open.editor->isTunerShowing());
    EXPECT_GT (enabled->getValue(), 0.5f);

    open.click (open.header().tunerButton);
    EXPECT_FALSE (open.editor->isTunerShowing());
    EXPECT_FALSE (open.header().tunerButton.getToggleState());
    EXPECT_LT (enabled->getValue(), 0.5f);

    // Closing while the parameter is already off tells the host nothing.
    counter.changes = 0;
    open.editor->closeTuner();
    EXPECT_EQ (counter.changes, 0);
    // The counter is destroyed before the editor and processor, so it has to be taken off the
    // parameter first.
    enabled->removeListener (&counter);
}

TEST (EditorCommands, LearnPressedTwiceStopsWithoutTouchingTheGain)
{
    OpenEditor open;
    const auto gain = open.value ("inputGain");
    auto& learn = open.header().learnButton;

    open.click (learn);
    EXPECT_TRUE (open.rig->levelLearnActive.load());
    // No audio is rendered in this test, so the progress stays at 0%.
    EXPECT_EQ (learn.getButtonText(), "0%");
    EXPECT_TRUE (learn.getToggleState());

    open.click (learn);
    EXPECT_FALSE (open.rig->levelLearnActive.load());
    EXPECT_EQ (learn.getButtonText(), "learn");
    EXPECT_FALSE (learn.getToggleState());
    EXPECT_FLOAT_EQ (open.value ("inputGain"), gain);
}

TEST (EditorCommands, TooltipsSwitchIsKeptByTheInstance)
{
    OpenEditor open;
    EXPECT_TRUE (open.header().tooltipsButton.getToggleState()); // absent means on
    open.click (open.header().tooltipsButton);
    // The fallback is true, so false can only come from a stored property.
    EXPECT_FALSE ((bool)open.rig->editorViewProperties.get ("tooltipsEnabled", true));

    open.close();
    open.open();
    EXPECT_FALSE (open.header().tooltipsButton.getToggleState());
}

TEST (EditorCommands, HeaderStripIsRefusedWhileATransitionRuns)
{
    OpenEditor open;
    // Audio runs, so a transition waits for its fades.
    open.rig.render (std::vector<float> (2048, 0.1f), 256);
    ASSERT_TRUE (open.rig->startTransition ([] {}));
    ASSERT_TRUE (open.rig->isTransitionRunning());

    bool ran = false;
    // A refused action is dropped, not queued: ran has to be false still after the transition has
    // finished.
    EXPECT_FALSE (open.editor->runRandomisationAction ([&] { ran = true; }));

    for (int i = 0; i < 100 && open.rig->isTransitionRunning(); ++i)
    {
        open.rig.render (std::vector<float> (512, 0.1f), 256);
        qs::test::pumpMessagesFor (2);
    }
    ASSERT_FALSE (open.rig->isTransitionRunning());
    EXPECT_FALSE (ran);

    // Once it has ended the next press goes through, and the pages were set up for it.
    EXPECT_TRUE (open.editor->runRandomisationAction ([&] { ran = true; }));
    // True means the action was accepted, not that it has run, so audio and messages are driven
    // until it does.
    for (int i = 0; i < 100 && !ran; ++i)
    {
        open.rig.render (std::vector<float> (512, 0.1f), 256);
        qs::test::pumpMessagesFor (2);
    }
    EXPECT_TRUE (ran);
    for (int tab : {Editor::preTab, Editor::toneTab, Editor::postTab})
        EXPECT_TRUE (open.editor->isPagePopulated (tab)) << tab;
    EXPECT_FALSE (open.editor->isPagePopulated (Editor::inputTab));
}

TEST (EditorCommands, MidiLearnMenuItemsReachTheProcessorsLearner)
{
    // Built as a standalone program's processor, which is what gives it a learner to find.
    OpenEditor open (true);
    auto* learn = qs::MidiLearn::findForProcessor (*open.rig);
    ASSERT_NE (learn, nullptr);

    // Item 1 starts learning and item 2 stops it. Item 0, JUCE's result for a menu closed without
    // a choice, is reported as not handled.
    EXPECT_TRUE (open.editor->handleMidiLearnMenuItem (1, "inputGain"));
    EXPECT_TRUE (learn->isLearning ("inputGain"));
    EXPECT_TRUE (open.editor->handleMidiLearnMenuItem (2, "inputGain"));
    EXPECT_FALSE (learn->isLearning ("inputGain"));
    EXPECT_FALSE (open.editor->handleMidiLearnMenuItem (0, "inputGain")); // menu dismissed
    open.editor->handleMidiLearnMenuItem (1, "noSuchParameter");
    EXPECT_FALSE (learn->isLearning ("noSuchParameter"));
    EXPECT_FALSE (learn->isLearning ("inputGain"));
}

TEST (EditorCommands, MakerLinkGestureOpensThePerformanceMonitor)
{
    OpenEditor open;
    auto& monitor = qs::perf::PerformanceMonitor::instance();
    // The monitor is one per process, so a window left open earlier is closed to make the first
    // gesture do the opening.
    monitor.closeWindow();
    open.header().onPerformanceMonitorRequested();
    EXPECT_TRUE (monitor.isWindowOpen());
    open.header().onPerformanceMonitorRequested(); // brought to the front, still one
    EXPECT_TRUE (monitor.isWindowOpen());
    open.close(); // the editor closes the monitor's window with it
    EXPECT_FALSE (monitor.isWindowOpen());
}
