// The modulator window over a real processor: edit groups and undo, randomize masks, the header's
// operations, the sections' initialise, the formula section, presets and formula files.
#include <gtest/gtest.h>

#include "formula/FormulaLibrary.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/modulation/BroadcastModSettingsAction.h"
#include "gui/modulation/qsModulatorModal.h"
#include "modulation/ModulationRandomizer.h"
#include "processor/ProcessorTestRig.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

#include <memory>

namespace
{
using qs::gui::qsModulatorModal;
using qs::modulation::ModulationSettings;
namespace mw = qs::gui::modulator;

// The parameter the window is opened on unless a test names another. It is measured in dB, so its
// windows have no note snapping.
constexpr const char* gainId = "outputGain";

// Holds a processor, a look and feel and one window attached to a parameter. Edits go in through
// the window's own controls, time passes by calls of ticks, and results are read from the
// processor's manager and undo history.
struct WindowRig
{
    // With prepared false the processor is created but never prepared, and the window then shows
    // its key sections. Tests that use a control of those sections need that variant.
    explicit WindowRig (const juce::String& id = gainId, bool prepared = true)
        : rig (prepared ? std::make_unique<qs::test::ProcessorRig>() : nullptr),
          unprepared (prepared ? nullptr : std::make_unique<QsEffectAudioProcessor>())
    {
        // Whatever setting up the processor recorded is dropped, so canUndo and the step counts
        // speak of the test's own edits.
        undo().clearUndoHistory();
        open (id);
    }

    // One of the two pointers is set, depending on the constructor's flag. The double star goes
    // through the unique_ptr and then through the rig to the processor.
    QsEffectAudioProcessor& processor() { return rig != nullptr ? **rig : *unprepared; }
    qs::modulation::qsModulationManager& manager() { return processor().modulationManager; }
    juce::UndoManager& undo() { return processor().undoManager; }

    // Replaces the current window. The assignment destroys the old one before the new one is
    // attached, so a pending edit of the old window is recorded before the new window reads its
    // parameter's state.
    void open (const juce::String& id)
    {
        window = std::make_unique<qsModulatorModal> (&laf);
        window->attachToParameter (id, "Output", &manager(), &processor().randomizationManager,
                                   &processor().parameters);
    }

    // Calls the timer callback directly, so tests count ticks exactly and do not depend on real
    // time or on the message loop.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            window->timerCallback();
    }

    // Counts the steps in the undo history by undoing them all and then redoing as many. The
    // setups really pass through their earlier states on the way and end where they were. Call it
    // after the pending group is closed if that edit is to be counted.
    int transactions()
    {
        int n = 0;
        // The bound of 100 ends the loop even if undo keeps reporting that more can be undone.
        while (undo().canUndo() && n < 100)
        {
            undo().undo();
            ++n;
        }
        for (int i = 0; i < n; ++i)
            undo().redo();
        return n;
    }

    std::unique_ptr<qs::test::ProcessorRig> rig;
    std::unique_ptr<QsEffectAudioProcessor> unprepared;
    qsCustomLookAndFeel laf;
    // Declared last and therefore destroyed first: the window holds pointers to the look and feel
    // and into the processor, and records a pending edit while closing.
    std::unique_ptr<qsModulatorModal> window;
};

// Changes are stored immediately but recorded later: a group stays open until twelve ticks have
// passed since the last change, then becomes one undo step. Without this a single drag would fill
// the history with its intermediate values.
TEST (ModulatorWindow, AKnobDragBecomesOneUndoStepTwelveTicksAfterItsLastChange)
{
    WindowRig w;
    auto& depth = w.window->lfoDepthSlider;
    // Four changes with no tick between them, so they belong to one group.
    for (const double v : {0.6, 0.7, 0.8, 0.9})
        depth.setValue (v, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (w.manager().getSettings (gainId).lfoDepth, 0.9f); // stored at once
    // The boundary from both sides: after eleven ticks the group is still open and nothing can be
    // undone, and the twelfth closes it.
    w.ticks (11);
    EXPECT_TRUE (w.window->isEditGroupPending());
    EXPECT_FALSE (w.undo().canUndo());
    w.ticks (1);
    EXPECT_FALSE (w.window->isEditGroupPending());
    ASSERT_TRUE (w.undo().canUndo());
    EXPECT_EQ (w.undo().getUndoDescription(), "Modulation");
    // One step for four changes, and its undo below goes back to 0.5, the depth before the first
    // of them, not to 0.8.
    EXPECT_EQ (w.transactions(), 1);

    w.window->undoButton.onClick();
    EXPECT_FLOAT_EQ (w.manager().getSettings (gainId).lfoDepth, 0.5f);
    EXPECT_FLOAT_EQ ((float)depth.getValue(), 0.5f); // the echo reached the window
}

// Opened from the editor the window undoes through the snapshots' guard: a step made in another
// snapshot (here its centre knob's) is left to that one, and the window's undo button says so.
TEST (ModulatorWindow, UndoTakesOnlyTheSoundingSnapshotsSteps)
{
    WindowRig w;
    auto& snapshots = w.processor().snapshotManager;
    // The guard is set by hand here because this window was not opened by the editor.
    w.window->undoGuard = &snapshots.getUndoGuard();
    // Requests a snapshot and runs the message loop until the switch is over. Both conditions are
    // needed: the slot must be the requested one and the transition back at idle, or the next edit
    // could fall into a switch still under way.
    const auto switchTo = [&] (int slot)
    {
        EXPECT_TRUE (snapshots.requestSlot (slot));
        return qs::test::pumpMessagesUntil (
            [&]
            {
                return snapshots.getCurrentSlot() == slot &&
                       snapshots.getTransitionState() == qs::core::SnapshotManager::idle;
            });
    };
    auto* gain = w.processor().parameters.getParameter (gainId);
    // The parameter stores a normalised value, so it is converted to dB before it is compared with
    // the knob's values.
    const auto gainNow = [&] { return gain->convertFrom0to1 (gain->getValue()); };
    const auto defaultGain = gain->convertFrom0to1 (gain->getDefaultValue());
    // A complete drag of the centre knob. copyState makes the parameter tree take over the new
    // value at once, which puts the change into the undo history now and not at some later timer
    // run.
    const auto turn = [&] (double to)
    {
        auto& knob = w.window->centreSlider;
        knob.startedDragging();
        knob.setValue (to, juce::sendNotificationSync);
        knob.stoppedDragging();
        juce::ignoreUnused (w.processor().parameters.copyState());
    };
    // The history now gets -3 from snapshot 0 and then -9 from snapshot 1. Back in snapshot 0 the
    // newest step belongs to the other one, so the button is disabled, and pressing it anyway
    // leaves the gain at -3.
    turn (-3.0);
    ASSERT_TRUE (switchTo (1));
    turn (-9.0);
    ASSERT_TRUE (switchTo (0));
    // The button's enabled state is brought up to date by the window's timer, so a tick must pass
    // before it is checked.
    w.ticks (1);
    EXPECT_NEAR (gainNow(), -3.0f, 0.01f);
    EXPECT_FALSE (w.window->undoButton.isEnabled());
    w.window->undoButton.onClick();
    EXPECT_NEAR (gainNow(), -3.0f, 0.01f) << "B's step stays B's";

    ASSERT_TRUE (switchTo (1));
    w.ticks (1);
    EXPECT_TRUE (w.window->undoButton.isEnabled());
    // In snapshot 1 its own step is the newest and goes. The older step of snapshot 0 is then on
    // top, which lets that snapshot undo it further down.
    w.window->undoButton.onClick();
    EXPECT_NEAR (gainNow(), defaultGain, 0.01f);
    ASSERT_TRUE (switchTo (0));
    EXPECT_NEAR (gainNow(), -3.0f, 0.01f);
    w.window->undoButton.onClick();
    EXPECT_NEAR (gainNow(), defaultGain, 0.01f) << "A's own step undone in A";
}

TEST (ModulatorWindow, AnEditThatEndsWhereItBeganLeavesNoStep)
{
    WindowRig w;
    // The depth starts at 0.5, so the second change brings the setup back to where the group
    // began. The group closes after its twelve ticks but has no difference to record.
    w.window->lfoDepthSlider.setValue (0.8, juce::sendNotificationSync);
    w.window->lfoDepthSlider.setValue (0.5, juce::sendNotificationSync);
    w.ticks (12);
    EXPECT_FALSE (w.undo().canUndo());
}

TEST (ModulatorWindow, UndoDuringAPendingGroupClosesItFirstAndClosingRecordsIt)
{
    WindowRig w;
    w.window->lfoPhaseSlider.setValue (0.3, juce::sendNotificationSync);
    // No tick has passed, so the group is still open. Undo has to record it first and then take it
    // back; otherwise the press would find an empty history and the phase would stay at 0.3.
    w.window->undoButton.onClick();
    EXPECT_FLOAT_EQ (w.manager().getSettings (gainId).phase, 0.0f);

    w.window->lfoPhaseSlider.setValue (0.4, juce::sendNotificationSync);
    // Destroying the window takes the place of the twelve ticks: the open group is recorded on the
    // way out. The undo below goes straight to the manager, as the button is gone.
    w.window.reset();
    ASSERT_TRUE (w.undo().canUndo());
    EXPECT_EQ (w.undo().getUndoDescription(), "Modulation");
    w.undo().undo();
    EXPECT_FLOAT_EQ (w.manager().getSettings (gainId).phase, 0.0f);
}

TEST (ModulatorWindow, PreferredSizesFollowTheKeySections)
{
    qsCustomLookAndFeel laf;
    // A window that was never attached to a parameter starts in the larger arrangement, with the
    // key sections.
    qsModulatorModal fresh (&laf);
    EXPECT_EQ (fresh.getWidth(), 970);
    EXPECT_EQ (fresh.getHeight(), 915);

    WindowRig before (gainId, false); // never prepared: key sections offered
    EXPECT_TRUE (before.window->areKeySectionsShown());
    EXPECT_EQ (before.window->getBounds().getWidth(), 970);

    // The prepared processor hides the key sections, which gives the narrower and lower window.
    WindowRig after;
    EXPECT_FALSE (after.window->areKeySectionsShown());
    EXPECT_EQ (after.window->getWidth(), 920);
    EXPECT_EQ (after.window->getHeight(), 702);
    EXPECT_FALSE (after.window->frames[3].isVisible());
    // The LFO's retrigger switch goes with the key sections, although it sits in the LFO's
    // section. The range knob stays.
    EXPECT_FALSE (after.window->lfoRetriggerButton.isVisible());
    EXPECT_TRUE (after.window->rangeSlider.isVisible());
}

TEST (ModulatorWindow, NoteSnapFlagsAreClearedForAParameterThatIsNoFrequency)
{
    qs::test::ProcessorRig rig;
    juce::String frequencyId;
    // Searches for the first parameter measured in Hz instead of naming one, so the test does not
    // depend on a particular id.
    for (auto* p : rig->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ranged != nullptr && ranged->getLabel() == "Hz")
        {
            frequencyId = ranged->paramID;
            break;
        }
    ASSERT_TRUE (frequencyId.isNotEmpty());
    ModulationSettings snapped;
    // Two flags that must be cleared for a gain and the formula's flag, which must survive for
    // both parameters.
    snapped.lfoQuantize = snapped.stepQuantize = snapped.exprQuantize = true;
    // The setups are stored before any window exists, so what changes later is the work of
    // attachToParameter.
    for (const auto& id : {juce::String (gainId), frequencyId})
        rig->modulationManager.setSettings (id, snapped);

    qsCustomLookAndFeel laf;
    for (const auto& id : {juce::String (gainId), frequencyId})
    {
        qsModulatorModal window (&laf);
        window.attachToParameter (id, id, &rig->modulationManager, &rig->randomizationManager,
                                  &rig->parameters);
        const auto stored = rig->modulationManager.getSettings (id);
        // One expectation serves both rounds: flags kept and controls enabled for the frequency,
        // flags cleared and controls disabled for the gain.
        const bool frequency = id == frequencyId;
        EXPECT_EQ (window.isFrequencyBased(), frequency) << id;
        EXPECT_EQ (stored.lfoQuantize, frequency) << id;
        EXPECT_EQ (stored.stepQuantize, frequency) << id;
        EXPECT_TRUE (stored.exprQuantize) << id;
        EXPECT_EQ (window.lfoNoteButton.isEnabled(), frequency) << id;
        EXPECT_EQ (window.scaleBox.isEnabled(), frequency) << id;
    }
    // Clearing the flags while opening is no edit by the user and must not become an undo step.
    EXPECT_FALSE (rig->undoManager.canUndo());
}

TEST (ModulatorWindow, ARandomizeMarkBecomesAMaskBitWithinOneTick)
{
    WindowRig w;
    auto& flags = w.processor().randomizationManager;
    // The marks live in the randomization manager; the setup has its own masks. The window's timer
    // carries the marks over into the setup, so one tick is enough.
    flags.setRandomizable ("MOD_RATE", false);
    flags.setRandomizable ("MOD_LFO_RETRIGGER", false);
    w.ticks (1);
    const auto stored = w.manager().getSettings (gainId);
    // MOD_RATE is entry 1 of the id list, so bit 1, which is 0x2, of the first mask.
    // MOD_LFO_RETRIGGER is entry 65, so the same bit of the second.
    EXPECT_EQ (stored.nonRandomizableMask & 0x2u, 0x2u);
    EXPECT_EQ (stored.nonRandomizableMask2 & 0x2u, 0x2u);
    EXPECT_FALSE (w.undo().canUndo());

    // Another parameter's window shows that parameter's own marks.
    w.open ("outputPan");
    // The MOD_ ids are shared by the windows of all parameters. Attaching a window loads its
    // parameter's masks into them: outputPan has no mark on the rate, and reopening the gain
    // brings its mark back from the stored setup.
    EXPECT_TRUE (flags.isRandomizable ("MOD_RATE"));
    w.open (gainId);
    EXPECT_FALSE (flags.isRandomizable ("MOD_RATE"));
    // The control carries the mark as a property too, and attaching has to bring that up to date.
    EXPECT_FALSE (w.window->lfoRateSlider.getProperties()["randomizable"]);

    // "Reset rnd" brings the defaults back in one step; a second press adds none.
    w.window->resetFlagsButton.onClick();
    EXPECT_EQ (w.undo().getUndoDescription(), "Reset modulation randomize flags");
    EXPECT_TRUE (flags.isRandomizable ("MOD_RATE"));
    const int steps = w.transactions();
    // The flags are already at their defaults, so this call has nothing to change and the number
    // of steps stays the same.
    w.window->resetRandomizeFlags();
    EXPECT_EQ (w.transactions(), steps);
}

TEST (ModulatorWindow, LinkMenuFollowsTheManagerGroups)
{
    WindowRig w;
    auto& box = w.window->linkGroupBox;
    // No group exists yet: Independent with id 1 and New Group with id 2.
    EXPECT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getSelectedId(), 1);
    // Choosing New Group creates a group in the manager and puts this parameter into it; the menu
    // is then rebuilt with the group selected.
    box.setSelectedId (2, juce::sendNotificationSync);
    const auto group = w.manager().getLinkGroup (gainId);
    ASSERT_TRUE (group.isNotEmpty());
    // A ComboBox does not count separators, so the new group is the third item, at index 2,
    // although a separator stands before it.
    EXPECT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemId (2), 100);
    EXPECT_EQ (box.getItemText (2), group);
    EXPECT_EQ (box.getSelectedId(), 100);
    // Going back to Independent takes the parameter out of its group.
    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (w.manager().getLinkGroup (gainId).isEmpty());
}

TEST (ModulatorWindow, RetriggerSwitchFollowsTheLfoSync)
{
    // Never prepared, because a prepared processor's window hides the retrigger switch.
    WindowRig w (gainId, false);
    auto& retrigger = w.window->lfoRetriggerButton;
    retrigger.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (retrigger.isEnabled());
    // A synced LFO cannot be retriggered, so the switch is disabled at once and its tooltip tells
    // why, with no tick needed.
    w.window->lfoSyncButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (retrigger.isEnabled());
    EXPECT_TRUE (retrigger.getTooltip().startsWith ("Retrigger needs a free-running LFO"));
    EXPECT_TRUE (w.manager().getSettings (gainId).lfoRetrigger); // kept, only unavailable
    // Sync also swaps the controls: a note value takes the place of the free rate.
    EXPECT_TRUE (w.window->lfoNoteSlider.isVisible());
    EXPECT_FALSE (w.window->lfoRateSlider.isVisible());
}

TEST (ModulatorWindow, EachSectionInitialiseResetsItsOwnFields)
{
    // One section, the way its initialise is reached, and two checks on the setup afterwards. Both
    // are needed: resetting too much would pass the first and fail the second.
    struct Case
    {
        const char* section;
        // The strip whose initialise is pressed, or null where the test calls initialiseSection
        // directly.
        qs::qsRandomizationControlStrip qsModulatorModal::*strip;
        std::function<bool (const ModulationSettings&)> reset; // its fields back to defaults
        std::function<bool (const ModulationSettings&)> kept;  // what it must not touch
        mw::Section which;
    };
    const ModulationSettings d;
    // Initialise keeps a section's on switch and its choice of mode: sync and note value of the
    // LFO, note snap of the envelope, file name of the formula, direction of the steps, shape of
    // the keyed envelope. The steps section also resets the common semitone range to 12 and the
    // smoothing to 0, while the input section must leave the range alone.
    const Case cases[] = {
        {"lfo", &qsModulatorModal::lfoStrip,
         [&] (const ModulationSettings& s)
         { return s.lfoDepth == d.lfoDepth && s.waveform == d.waveform && s.rate == d.rate; },
         [] (const ModulationSettings& s) { return s.lfoEnabled && s.tempoSync && s.noteValueIndex == 3; },
         mw::Section::lfo},
        {"envelope", &qsModulatorModal::envStrip,
         [&] (const ModulationSettings& s)
         { return s.envAttackMs == d.envAttackMs && s.envLpFreq == d.envLpFreq && !s.envInvert; },
         [] (const ModulationSettings& s) { return s.envEnabled && s.envQuantize; }, mw::Section::envelope},
        {"formula", &qsModulatorModal::formulaStrip,
         [&] (const ModulationSettings& s)
         {
             return s.exprDepth == d.exprDepth && s.formulaText[0] == 0 && !s.formulaProgram.valid &&
                    s.exprKnobs[0] == 0.5f;
         },
         [] (const ModulationSettings& s)
         { return s.exprEnabled && juce::String (s.formulaFile) == "/tmp/x.qsFormula"; },
         mw::Section::formula},
        {"steps", nullptr,
         [&] (const ModulationSettings& s)
         { return s.stepLength == d.stepLength && s.modSemitoneRange == 12 && s.modSmoothMs == 0.0f; },
         [] (const ModulationSettings& s) { return s.stepEnabled && s.stepDirection == 3; },
         mw::Section::steps},
        {"key envelope", nullptr,
         [&] (const ModulationSettings& s)
         { return s.keyEnvAttackMs == d.keyEnvAttackMs && s.keyEnvLoopEnd == 1.0f; },
         [] (const ModulationSettings& s) { return s.keyEnvEnabled && s.keyEnvMode == 2; },
         mw::Section::keyEnvelope},
        {"input", nullptr,
         [&] (const ModulationSettings& s) { return s.inputNoteAmount == 0.0f && s.inputRandomScope == 0; },
         [] (const ModulationSettings& s) { return s.inputEnabled && s.modSemitoneRange == 24; },
         mw::Section::input},
    };
    for (const auto& c : cases)
    {
        WindowRig w;
        ModulationSettings s;
        // A fixed start value gives the same random setup in each run.
        std::uint64_t generator = 1234;
        qs::modulation::randomizeModulationSettings (s, generator, 1.0f, 0, true);
        // The random values could match a default by chance, so the fields the checks look at are
        // now set by hand to values that differ from it.
        s.lfoEnabled = s.envEnabled = s.exprEnabled = s.stepEnabled = s.keyEnvEnabled = s.inputEnabled = true;
        s.tempoSync = true;
        s.noteValueIndex = 3;
        s.envQuantize = true;
        s.lfoDepth = 0.9f;
        s.waveform = 3;
        s.envAttackMs = 50.0f;
        s.envInvert = true;
        s.exprDepth = 0.9f;
        ASSERT_TRUE (qs::modulation::compileFormula (s, "a * sin(t)").ok);
        s.exprKnobs[0] = 0.1f;
        qs::modulation::setFormulaFileName (s, "/tmp/x.qsFormula");
        s.stepLength = 3;
        s.stepDirection = 3;
        // The input section must keep the range, so its check looks for 24. The others start at 5,
        // which lets the steps section's reset to 12 be seen.
        s.modSemitoneRange = c.which == mw::Section::input ? 24 : 5;
        s.modSmoothMs = 100.0f;
        s.keyEnvAttackMs = 300.0f;
        s.keyEnvMode = 2;
        s.keyEnvLoopEnd = 0.5f;
        s.inputNoteAmount = 0.5f;
        s.inputRandomScope = 1;
        w.manager().setSettings (gainId, s);
        // Tells the window directly about the new setup, so that the initialise works on this one
        // and not on the one the window opened with.
        w.window->modulationSettingsChanged (gainId);
        if (c.strip != nullptr)
            (w.window.get()->*c.strip).initializeClicked();
        else
            w.window->initialiseSection (c.which);
        const auto after = w.manager().getSettings (gainId);
        EXPECT_TRUE (c.reset (after)) << c.section;
        EXPECT_TRUE (c.kept (after)) << c.section;
        // Initialise resets values, not the marks that say what may be randomized.
        EXPECT_EQ (after.nonRandomizableMask, s.nonRandomizableMask) << c.section;
        // Closes the edit group: an initialise is recorded like any other edit, under the same
        // description.
        w.ticks (12);
        EXPECT_EQ (w.undo().getUndoDescription(), "Modulation") << c.section;
    }
}

TEST (ModulatorWindow, PasteOfAnEmptyClipboardChangesNothingAndCopyFillsIt)
{
    WindowRig w;
    EXPECT_FALSE (w.window->pasteButton.isEnabled());
    // Called directly because the disabled button would not get this far. Nothing is pasted, and
    // no setup is created for the parameter either.
    w.window->pasteSetup();
    EXPECT_FALSE (w.manager().hasSettings (gainId));
    EXPECT_FALSE (w.undo().canUndo());

    // Copy of a parameter with no setup of its own leaves the clipboard empty, yet enables Paste.
    w.window->copySetup();
    EXPECT_TRUE (w.window->pasteButton.isEnabled());
    EXPECT_FALSE (w.manager().isClipboardFilled());

    w.window->lfoEnableButton.setToggleState (true, juce::sendNotificationSync);
    // Records the edit first, so that the step count taken further down does not change when the
    // group closes.
    w.ticks (12);
    w.window->copySetup();
    // The clipboard belongs to the manager, not to the window, so it outlives the window that
    // filled it.
    w.open ("outputPan");
    EXPECT_TRUE (w.window->pasteButton.isEnabled());
    const int before = w.transactions();
    w.window->pasteSetup();
    EXPECT_EQ (w.undo().getUndoDescription(), "Paste modulation");
    EXPECT_TRUE (w.manager().getSettings ("outputPan").lfoEnabled);
    // The paste has to reach the controls of the open window as well as the stored setup.
    EXPECT_TRUE (w.window->lfoEnableButton.getToggleState());
    w.window->pasteSetup(); // the same again: no step
    // Two pastes, one more step: the second finds the same setup already in place and records
    // nothing.
    EXPECT_EQ (w.transactions(), before + 1);
}

TEST (ModulatorWindow, PushIsOneUndoStepAndItsSizeCountsTheOldSetups)
{
    WindowRig w;
    qs::test::ScriptedDialogs dialogs;
    // Replaces the search for target sliders, so the test decides which parameters receive the
    // setup. An empty list leads to an explanation instead of a question.
    w.window->pushTargetProvider = [] (const juce::String&) { return juce::StringArray{}; };
    w.window->pushToAll();
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Push to all");
    EXPECT_TRUE (
        dialogs.alerts.front().request.message.startsWith ("No other sliders have randomize enabled"));
    // Answering removes the alert from the list, so the next box is again the only one in it.
    dialogs.answerAlert (0);

    w.window->lfoEnableButton.setToggleState (true, juce::sendNotificationSync);
    w.ticks (12);
    const juce::StringArray targets{"outputPan", "mix"};
    w.window->pushTargetProvider = [targets] (const juce::String&) { return targets; };
    w.window->pushToAll();
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.message, mw::pushQuestion (2));
    EXPECT_EQ (dialogs.alerts.front().request.buttons, juce::StringArray ({"Push", "Cancel"}));
    // An edit while the box is open is not what gets pushed.
    w.window->lfoDepthSlider.setValue (0.9, juce::sendNotificationSync);
    // Button 0 is Push, the first in the list checked above.
    dialogs.answerAlert (0);
    EXPECT_EQ (w.undo().getUndoDescription(), "Push modulation to sliders");
    for (const auto& id : targets)
    {
        EXPECT_TRUE (w.manager().getSettings (id).lfoEnabled) << id;
        // The depth is 0.5 and not 0.9: the setup is taken when the question is asked, so the
        // targets receive what the user agreed to push.
        EXPECT_FLOAT_EQ (w.manager().getSettings (id).lfoDepth, 0.5f) << id;
    }
    // One undo takes the setup back from both targets, because the push was recorded as a single
    // step.
    w.undo().undo();
    for (const auto& id : targets)
        EXPECT_FALSE (w.manager().getSettings (id).lfoEnabled) << id;

    qs::gui::BroadcastModSettingsAction action (&w.manager(), targets, {});
    // The undo manager limits its history by the sizes its actions report. This one has to keep
    // the pushed setup and the old setup of each of its two targets, which makes at least three.
    EXPECT_GE (action.getSizeInUnits(), (int)(3 * sizeof (ModulationSettings)));
}

TEST (ModulatorWindow, FormulaStatusAndErrorLine)
{
    WindowRig w;
    auto& window = *w.window;
    // Passing false sets the text without notifying listeners, so the formula is compiled by the
    // explicit apply below.
    window.formulaEditor.setText ("sin(2*pi*beat)", false);
    window.applyFormulaText();
    EXPECT_EQ (window.formulaStatusLabel.getText(), juce::String::fromUTF8 ("\xe2\x9c\x93 ok"));
    EXPECT_TRUE (window.formulaErrorLabel.getText().isEmpty());
    EXPECT_EQ (juce::String (w.manager().getSettings (gainId).formulaText), "sin(2*pi*beat)");

    window.formulaEditor.setText ("sin(t*)", false);
    window.applyFormulaText();
    // Positions count from 1: in sin(t*) the closing bracket, where an operand is missing, is the
    // seventh character.
    EXPECT_TRUE (window.formulaErrorLabel.getText().endsWith (" (at 7)"))
        << window.formulaErrorLabel.getText();
    EXPECT_TRUE (window.formulaStatusLabel.getText().isEmpty());
    EXPECT_TRUE (window.formulaErrorLabel.getTooltip().endsWith ("keeps running until this one is fixed."));
    // A formula that fails to compile is not stored. The setup keeps the last working one, as the
    // tooltip promises.
    EXPECT_EQ (juce::String (w.manager().getSettings (gainId).formulaText), "sin(2*pi*beat)");

    // Only knob b is read: a, c and d are dimmed.
    window.formulaEditor.setText ("b * sin(t)", false);
    window.applyFormulaText();
    // The knobs a to d are at indexes 0 to 3, so b is index 1.
    EXPECT_FLOAT_EQ (window.formulaKnobs[1].getAlpha(), 1.0f);
    for (const size_t i : {0u, 2u, 3u})
        EXPECT_NEAR (window.formulaKnobs[i].getAlpha(), 0.35f, 0.005f) << i;

    // An empty editor clears the formula.
    window.formulaEditor.setText ("", false);
    window.applyFormulaText();
    const auto cleared = w.manager().getSettings (gainId);
    EXPECT_EQ (cleared.formulaText[0], 0);
    // Both the text and the compiled program must go; a program left valid would go on running
    // with no text to show for it.
    EXPECT_FALSE (cleared.formulaProgram.valid);
    EXPECT_TRUE (window.formulaStatusLabel.getText().isEmpty());
}

TEST (ModulatorWindow, AnOverLongFormulaIsRefusedNotCut)
{
    WindowRig w;
    auto& window = *w.window;
    // A short working formula comes first, so that the refusal has something to leave in place.
    window.formulaEditor.setText ("sin(t)", false);
    window.applyFormulaText();
    // 400 three-byte characters in a comment: 1200 bytes, only about 410 characters.
    const auto longText =
        "sin(t) // " + juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 400);
    window.formulaEditor.setText (longText, false);
    window.applyFormulaText();
    EXPECT_TRUE (window.formulaErrorLabel.getText().contains ("longer than 1023 bytes"));
    // The whole text is refused. It would still compile if cut inside its comment, so a silent cut
    // would lose text without any error.
    EXPECT_EQ (juce::String (w.manager().getSettings (gainId).formulaText), "sin(t)");
}

TEST (ModulatorWindow, AnUnreadableFormulaFileLeavesTheFormulaAndAnEmptyOneClearsIt)
{
    WindowRig w;
    auto& window = *w.window;
    const auto folder = juce::File::createTempFile ("modulator-formulas");
    ASSERT_TRUE (folder.createDirectory());
    const auto good = folder.getChildFile ("wobble.qsFormula");
    // The knobs comment is read on loading: c becomes 0.75, and a, which it does not mention,
    // stays at 0.5. The comment remains part of the formula text.
    ASSERT_TRUE (good.replaceWithText ("// knobs: c=0.75\nc * sin(2*pi*t)"));
    window.loadFormulaFile (good);
    auto s = w.manager().getSettings (gainId);
    EXPECT_EQ (juce::String (s.formulaText), "// knobs: c=0.75\nc * sin(2*pi*t)");
    EXPECT_FLOAT_EQ (s.exprKnobs[2], 0.75f);
    EXPECT_FLOAT_EQ (s.exprKnobs[0], 0.5f);
    EXPECT_EQ (window.formulaFileButton.getButtonText(), "wobble");

    const auto large = folder.getChildFile ("large.qsFormula");
    // 9000 times "1+" and a last "1" are 18001 bytes of proper formula, so the refusal comes from
    // the size and not from a syntax error.
    ASSERT_TRUE (large.replaceWithText (juce::String::repeatedString ("1+", 9000) + "1"));
    window.loadFormulaFile (large);
    s = w.manager().getSettings (gainId);
    EXPECT_EQ (juce::String (s.formulaText), "// knobs: c=0.75\nc * sin(2*pi*t)");
    // The stored file name must stay with the formula it belongs to, so a failed load changes
    // neither.
    EXPECT_EQ (juce::String (s.formulaFile), good.getFullPathName());
    EXPECT_EQ (window.formulaErrorLabel.getText(), "could not read the formula file");

    const auto empty = folder.getChildFile ("empty.qsFormula");
    ASSERT_TRUE (empty.replaceWithText (""));
    // An empty file was read successfully: it clears the formula and becomes the current file, as
    // the button's text shows.
    window.loadFormulaFile (empty);
    s = w.manager().getSettings (gainId);
    EXPECT_EQ (s.formulaText[0], 0);
    EXPECT_EQ (window.formulaFileButton.getButtonText(), "empty");

    // Stepping goes through the same reader: the large file is skipped over without a change.
    window.loadFormulaFile (good);
    // Asks the library which file follows. The step is tried when that is the large one, and must
    // then leave the current file as it is.
    const auto next = qs::dsp::mathformula::stepFormulaFile (good, 1);
    if (juce::File (next) == large)
    {
        window.stepFormula (1);
        EXPECT_EQ (juce::String (w.manager().getSettings (gainId).formulaFile), good.getFullPathName());
    }
    folder.deleteRecursively();
}

TEST (ModulatorWindow, FormulaSaveWritesItsFileAndRemembersIt)
{
    WindowRig w;
    qs::test::ScriptedDialogs dialogs;
    auto& window = *w.window;
    // Without a working formula the save stops at the error line, before any dialog is opened.
    window.chooseFormulaFileToSave();
    EXPECT_EQ (window.formulaErrorLabel.getText(), "nothing to save: write a formula that works first");
    EXPECT_TRUE (dialogs.choosers.empty());

    // The text is not applied by the test, so the save itself has to take over what stands in the
    // editor.
    window.formulaEditor.setText ("sin(2*pi*beat*a) * b", false);
    window.formulaKnobs[0].setValue (0.5, juce::sendNotificationSync);
    window.formulaKnobs[1].setValue (0.25, juce::sendNotificationSync);
    window.chooseFormulaFileToSave();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Save Formula");
    EXPECT_TRUE (window.isFileDialogOpen());
    const auto folder = juce::File::createTempFile ("saved-formulas");
    ASSERT_TRUE (folder.createDirectory());
    // Answering the dialog runs the save at once. The typed name has no extension, so the file
    // becomes mine.qsFormula.
    dialogs.answerChooser (folder.getChildFile ("mine"));
    EXPECT_FALSE (window.isFileDialogOpen());
    const auto file = folder.getChildFile ("mine.qsFormula");
    EXPECT_EQ (file.loadFileAsString(), "// knobs: a=0.5 b=0.25\r\nsin(2*pi*beat*a) * b\r\n");
    // The saved file becomes the formula's current file, as if it had been loaded.
    EXPECT_EQ (juce::String (w.manager().getSettings (gainId).formulaFile), file.getFullPathName());
    folder.deleteRecursively();
}

TEST (ModulatorWindow, PresetSaveAndLoadWithTheirErrors)
{
    WindowRig w;
    qs::test::ScriptedDialogs dialogs;
    auto& window = *w.window;
    const auto folder = juce::File::createTempFile ("modulation-presets");
    ASSERT_TRUE (folder.createDirectory());

    window.lfoEnableButton.setToggleState (true, juce::sendNotificationSync);
    window.lfoDepthSlider.setValue (0.8, juce::sendNotificationSync);
    // The two edits above are still a pending group. They are stored in the manager already, so
    // the preset contains them.
    window.saveButton.onClick();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Save Modulation Preset");
    EXPECT_EQ (dialogs.choosers.front().request.patterns, "*.qsModulation");
    dialogs.answerChooser (folder.getChildFile ("bass.txt"));
    // The typed .txt is replaced by the preset extension.
    const auto saved = folder.getChildFile ("bass.qsModulation");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (saved.loadFileAsData (bytes));
    EXPECT_TRUE (mw::readPresetBytes (bytes)->isEquivalentTo (w.manager().getSettings (gainId)));
    // The folder of a successful save is remembered for presets, so that a later dialog can start
    // there.
    EXPECT_EQ (qs::SettingsManager::getInstance().getLastDirectory (qs::SettingsManager::Folder::modulation),
               folder.getFullPathName());

    const auto garbage = folder.getChildFile ("garbage.qsModulation");
    // Well-formed XML with the right tag but without the binary frame around it. The file can be
    // read, so it fails at the second check and gives the other message.
    ASSERT_TRUE (garbage.replaceWithText ("<?xml version=\"1.0\"?><ModulationSettings/>"));
    struct Case
    {
        juce::File file;
        juce::String message;
    };
    const Case failures[] = {
        {folder.getChildFile ("missing.qsModulation"), "Could not read the modulation preset file."},
        {garbage, "This file is not a valid modulation preset."}};
    // Closes the group of the edits above. If it closed during the loop, the step counts would
    // change for a reason that has nothing to do with the loads.
    w.ticks (12);
    for (const auto& c : failures)
    {
        const int steps = w.transactions();
        window.loadPresetFile (c.file);
        ASSERT_EQ (dialogs.alerts.size(), 1u) << c.message;
        EXPECT_EQ (dialogs.alerts.front().request.title, "Load Failed");
        EXPECT_EQ (dialogs.alerts.front().request.message, c.message);
        dialogs.answerAlert (0);
        // A load that fails changes no setup and records no step.
        EXPECT_EQ (w.transactions(), steps);
    }

    // A write that fails: a folder stands where the file would go.
    ASSERT_TRUE (folder.getChildFile ("taken.qsModulation").createDirectory());
    // The preset extension is added to the name, so "taken" leads to the folder
    // taken.qsModulation, and the message can name the cause.
    window.writePresetFile (w.manager().getSettings (gainId), folder.getChildFile ("taken"));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Save Failed");
    EXPECT_EQ (dialogs.alerts.front().request.message,
               "Could not write the modulation preset file: it is a folder.");
    dialogs.answerAlert (0);

    // A load is one step: undo brings back the setup from before it.
    window.lfoEnableButton.setToggleState (false, juce::sendNotificationSync);
    // The switch-off just before is still a pending group. The load records it first and then its
    // own change, which is why nothing is pending afterwards.
    window.loadPresetFile (saved);
    EXPECT_FALSE (window.isEditGroupPending());
    EXPECT_TRUE (w.manager().getSettings (gainId).lfoEnabled);
    EXPECT_TRUE (window.lfoEnableButton.getToggleState());
    // Undoes the load alone: the LFO is off again, as it was after the edit made just before, and
    // not on as in the saved preset.
    w.undo().undo();
    EXPECT_TRUE (w.manager().getSettings (gainId).lfoEnabled == false);
    folder.deleteRecursively();
}

// The save dialogs asked about the name the user typed; a file under the corrected name is asked
// about again, and Cancel leaves it as it was.
TEST (ModulatorWindow, SavesUnderACorrectedNameAskBeforeReplacing)
{
    WindowRig w;
    auto& window = *w.window;
    const auto folder = juce::File::createTempFile ("modulation-replace");
    ASSERT_TRUE (folder.createDirectory());
    // The formula save needs a working formula, or it would stop before its dialog.
    window.formulaEditor.setText ("sin(2*pi*beat)", false);
    // kept is the name after correction, under which a file already exists; typed is what the user
    // enters in the dialog.
    struct Case
    {
        const char* kept;
        const char* typed;
        std::function<void()> save;
    };
    const Case cases[] = {{"bass.qsModulation", "bass.txt", [&] { window.saveButton.onClick(); }},
                          {"lead.qsFormula", "lead.wav", [&] { window.chooseFormulaFileToSave(); }}};
    for (const auto& c : cases)
        for (const int answer : {1, 0}) // Cancel, then Replace
        {
            const auto kept = folder.getChildFile (c.kept);
            // Written anew in each round, because the round that answers Replace overwrites it.
            ASSERT_TRUE (kept.replaceWithText ("old"));
            qs::test::ScriptedDialogs dialogs;
            c.save();
            // No file has the typed name, so only the check on the corrected name can bring up the
            // question.
            ASSERT_TRUE (dialogs.answerChooser (folder.getChildFile (c.typed)));
            ASSERT_EQ (dialogs.alerts.size(), 1u) << c.kept;
            EXPECT_EQ (dialogs.alerts.front().request.title, "Replace?");
            dialogs.answerAlert (answer);
            // Both sides are truth values: the old content must survive exactly when the answer
            // was 1, Cancel.
            EXPECT_EQ (kept.loadFileAsString() == "old", answer == 1) << c.kept << " " << answer;
        }
    folder.deleteRecursively();
}

// A scope picked in one of the window's strips is stored for its key: the next window shows it.
TEST (ModulatorWindow, StripScopesAreKeptForTheNextWindow)
{
    WindowRig w;
    w.window->lfoStrip.setScope ((int)qs::RandomizeScope::ModulationOnly);
    w.window->formulaStrip.setScope ((int)qs::RandomizeScope::ValuesAndModulation);
    // The header's strip is left alone and must come back unchanged, which shows that each strip
    // stores its scope under a key of its own.
    const auto headerScope = w.window->headerStrip.getScope();
    // The window is released before another one is opened, in the order of a real closing.
    w.window->releaseForClosing();
    w.open (gainId);
    EXPECT_EQ (w.window->lfoStrip.getScope(), (int)qs::RandomizeScope::ModulationOnly);
    EXPECT_EQ (w.window->formulaStrip.getScope(), (int)qs::RandomizeScope::ValuesAndModulation);
    EXPECT_EQ (w.window->headerStrip.getScope(), headerScope);
}

TEST (ModulatorWindow, ClosingDuringADialogDropsItsResult)
{
    WindowRig w;
    qs::test::ScriptedDialogs dialogs;
    w.window->loadButton.onClick();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    // The window goes away while its file dialog is still open, so the dialog's callback now
    // outlives it and must not touch it.
    w.window.reset();
    EXPECT_TRUE (dialogs.answerChooser (juce::File ("/tmp/whatever.qsModulation")));
    // Loading a missing file would bring up a "Load Failed" box. None appears, so the answer was
    // dropped before the load.
    EXPECT_TRUE (dialogs.alerts.empty());
}
} // namespace

namespace
{
TEST (ModulatorWindow, ASectionRandomiseHonoursTheMarksJustMade)
{
    WindowRig w;
    w.window->lfoEnableButton.setToggleState (true,
                                              juce::sendNotificationSync); // only a running LFO is drawn
    // Marks the LFO's values and its on switch as not randomizable, so a randomise at full
    // strength should leave them at their defaults.
    auto& flags = w.processor().randomizationManager;
    for (const auto* id :
         {"MOD_WAVEFORM", "MOD_RATE", "MOD_LFO_DEPTH", "MOD_PHASE", "MOD_SMOOTHING", "MOD_LFO_COMBINE",
          "MOD_CHAOS_AMOUNT", "MOD_PERLIN_OCTAVES", "MOD_PERLIN_OFFSET", "MOD_LFO_ENABLE"})
        flags.setRandomizable (id, false);
    // No tick in between: the randomise itself must take the marks into the masks first.
    w.window->lfoStrip.randomizeClicked (1.0f);
    const auto s = w.manager().getSettings (gainId);
    const ModulationSettings d;
    // If the masks were taken over by the timer alone, the randomise would still see the old ones
    // and these values would have moved.
    EXPECT_EQ (s.waveform, d.waveform);
    EXPECT_FLOAT_EQ (s.rate, d.rate);
    EXPECT_FLOAT_EQ (s.lfoDepth, d.lfoDepth);
    EXPECT_FLOAT_EQ (s.phase, d.phase);
    EXPECT_TRUE (s.lfoEnabled);
    EXPECT_TRUE (w.window->isEditGroupPending()); // committed all the same

    // The counterpart: with one mark lifted the same call does change the depth, so the unchanged
    // values above were held by their marks and not by a randomise that does nothing.
    flags.setRandomizable ("MOD_LFO_DEPTH", true);
    w.window->lfoStrip.randomizeClicked (1.0f);
    EXPECT_NE (w.manager().getSettings (gainId).lfoDepth, d.lfoDepth);
}

TEST (ModulatorWindow, ALinkPartnersChangeReachesTheOpenWindow)
{
    WindowRig w;
    // The group is made in the manager, behind the window's back, so the menu must be refreshed
    // before the group can be chosen. As the first group it has id 100.
    const auto group = w.manager().createLinkGroup ({});
    w.manager().setLinkGroup ("outputPan", group);
    w.window->refreshLinkGroupMenu();
    w.window->linkGroupChosen (100);
    EXPECT_EQ (w.manager().getLinkGroup (gainId), group);
    ModulationSettings s;
    s.envEnabled = true;
    s.envAttackMs = 42.0f;
    // The change is made to the partner. The link carries it to the gain, and the window shows it
    // without a tick.
    w.manager().setSettings ("outputPan", s);
    EXPECT_TRUE (w.window->envEnableButton.getToggleState());
    EXPECT_FLOAT_EQ ((float)w.window->envAttackSlider.getValue(), 42.0f);
}
} // namespace

namespace
{
// Previous and next of the formula section are the arrow icons the program's other steppers use.
TEST (ModulatorWindow, TheFormulaStepsAreArrowIconButtons)
{
    WindowRig rig;
    for (auto* button : {&rig.window->formulaPreviousButton, &rig.window->formulaNextButton})
    {
        // The icon replaces the text completely, so the button must not have both.
        EXPECT_TRUE (button->hasIcon());
        EXPECT_TRUE (button->getButtonText().isEmpty());
    }
}
} // namespace

namespace
{
// A parameter set to a value in its own units and the Base readout it gives.
struct ReadoutCase
{
    const char* id;
    float plain;
    const char* base;
};

// With nothing modulating, the readout's Mod is its Base in every unit; a base outside 0..1 in its
// own units shows whether the plain value was taken for a normalised one.
TEST (ModulatorWindow, ModReadsTheBaseWhileNothingModulates)
{
    // Each unit has its own format: one decimal for dB, two for st and %, none for the ms and Hz
    // values here. Values such as -32.1 or 100 lie far outside 0..1, so a wrong conversion cannot
    // go unnoticed.
    const ReadoutCase cases[]{
        {"compThreshold", -32.1f, "Base: -32.1 dB"},  {"compRelease", 100.0f, "Base: 100 ms"},
        {"psSemitones", 1.51f, "Base: 1.51 st"},      {"cabHPFreq", 48.0f, "Base: 48 Hz"},
        {"testGenVinylWear", 50.0f, "Base: 50.00 %"}, {"testGenGain", -6.5f, "Base: -6.5 dB"},
    };
    for (const auto& c : cases)
    {
        WindowRig w (c.id);
        auto* parameter = w.processor().parameters.getParameter (c.id);
        ASSERT_NE (parameter, nullptr) << c.id;
        // The parameter takes normalised values, so the plain value is converted first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.plain));
        // The readouts are refreshed by the window's timer.
        w.ticks (1);
        EXPECT_EQ (w.window->baseLabel.getText(), c.base) << c.id;
        // The expected text is derived from the Base label, so number and unit must match to the
        // last digit.
        EXPECT_EQ (w.window->modLabel.getText(), w.window->baseLabel.getText().replace ("Base:", "Mod:"))
            << c.id;
    }
}
} // namespace

namespace
{
// The Base and Mod readouts are as wide as their longest texts: a value with its unit is drawn in
// the label's own font, never condensed, also at 70 %. The text's ink in a picture of the label
// reaches as far as the font says and stands as tall as at the full width.
TEST (ModulatorWindow, ReadoutsTakeTheWidthOfTheirLongestText)
{
    const ReadoutCase cases[]{
        {"compThreshold", -12.0f, "Base: -12.0 dB"},
        {"airFrequency", 1000.0f, "Base: 1.00 kHz"},
        {"compRelease", 100.0f, "Base: 100 ms"},
    };
    for (const float scale : {1.0f, 0.7f})
        for (const auto& c : cases)
        {
            const auto where = juce::String (c.id) + " at " + juce::String (scale);
            // The rig opens a window right away, at the scale the look and feel starts with. The
            // scale is changed after that, so the window is opened again for the case's own
            // parameter.
            WindowRig w (gainId);
            w.laf.uiScale = scale;
            // Fonts made for the previous scale must be dropped, or the new window would measure
            // its texts with them.
            w.laf.invalidateFonts();
            w.open (c.id);
            w.window->setSize (w.window->getPreferredWidth(), w.window->getPreferredHeight());
            auto* parameter = w.processor().parameters.getParameter (c.id);
            ASSERT_NE (parameter, nullptr) << where;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.plain));
            w.ticks (1);
            ASSERT_EQ (w.window->baseLabel.getText(), c.base) << where;
            for (auto* label : {&w.window->baseLabel, &w.window->modLabel})
            {
                const auto font = label->getFont();
                EXPECT_NEAR (font.getHeight(), w.laf.getScaledFont().getHeight(), 0.01f) << where;
                // The text needs its own width plus 5 pixels on each side.
                const auto needed = font.getStringWidthFloat (label->getText()) + 10.0f;
                EXPECT_GE ((float)label->getWidth(), needed) << where << ": " << label->getText();
                // The picture: the ink stands as tall as the font's capitals and reaches the
                // text's whole width.
                juce::Image picture (juce::Image::ARGB, label->getWidth(), label->getHeight(), true);
                {
                    juce::Graphics g (picture);
                    label->paintEntireComponent (g, false);
                }
                // Start values that any ink pixel will move. If there is none, bottom stays above
                // top and the assertion after the loops reports an empty picture.
                int top = picture.getHeight(), bottom = -1, right = -1;
                for (int y = 0; y < picture.getHeight(); ++y)
                    for (int x = 0; x < picture.getWidth(); ++x)
                        if (picture.getPixelAt (x, y).getAlpha() > 60)
                        {
                            // Only pixels with an alpha above 60 of 255 count as ink, so the faint
                            // edges of smoothed letters do not widen the result.
                            top = std::min (top, y);
                            bottom = std::max (bottom, y);
                            right = std::max (right, x);
                        }
                ASSERT_GE (bottom, top) << where << ": no ink";
                // Text drawn with a smaller font would stand lower than 0.6 of the ascent of the
                // label's own font.
                EXPECT_GE ((float)(bottom - top + 1), 0.6f * font.getAscent())
                    << where << ": " << label->getText();
                // The text starts 5 pixels in and may fall 3 short, for the space after its last
                // letter: a text 70 wide must reach at least x = 72. Condensed text would end
                // earlier.
                EXPECT_GE ((float)right, 5.0f + font.getStringWidthFloat (label->getText()) - 3.0f)
                    << where << ": " << label->getText();
            }
            // The labels may grow with their texts but must not run into each other: Base ends
            // before Mod starts, and Mod before the reach readout.
            EXPECT_LE (w.window->baseLabel.getRight(), w.window->modLabel.getX()) << where;
            EXPECT_LE (w.window->modLabel.getRight(), w.window->reachLabel.getX()) << where;
        }
}
} // namespace
