/*
 * Exercises the modulation manager as a store of setups by identifier, tied together by link
 * groups, and then the undo actions that work on it. A change enters through setSettings or a
 * group call, spreads to the linked members, reaches the engine once a parameter tree is attached
 * and is reported to listeners on the message thread. Tests often clear the recorded listener
 * calls after their preparation, so the expected lists hold just the calls of the step under test.
 * Notifications from another thread and the XML cache need the message loop to be pumped before
 * their results can be seen.
 */
#include "modulation/ModulationUndoActions.h"
#include "support/MessageLoop.h"
#include "support/ModulationManagerRig.h"

#include <gtest/gtest.h>

#include <thread>

using qs::modulation::ModulationSettings;
using qs::test::lfoSettings;
using qs::test::ManagerRig;

namespace
{
bool sameSetup (const ModulationSettings& a, const ModulationSettings& b)
{
    return a.isEquivalentTo (b);
}
} // namespace

TEST (ModulationManager, UnsetIdentifierReadsAsDefaultWithoutGroup)
{
    ManagerRig rig;
    EXPECT_FALSE (rig.manager->hasSettings ("A"));
    // Reading an unknown identifier yields a default setup rather than an error, so hasSettings is
    // needed to tell it from a stored default.
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("A"), ModulationSettings()));
    EXPECT_TRUE (rig.manager->getLinkGroup ("A").isEmpty());
}

TEST (ModulationManager, SettingAGroupMemberPropagatesInMemberOrderAfterTheEditedOne)
{
    ManagerRig rig;
    const auto group = rig.manager->createLinkGroup ({});
    // Joining in the order C, A, B lets the expected call order show that propagation does not
    // follow the order of joining.
    for (auto id : {"C", "A", "B"})
        rig.manager->setLinkGroup (id, group);
    rig.listener.calls.clear();

    const auto s = lfoSettings (0.3f);
    rig.manager->setSettings ("B", s);

    // The edited B comes first, then the others sorted by identifier.
    EXPECT_EQ (rig.listener.calls, juce::StringArray ({"B", "A", "C"}));
    for (auto id : {"A", "B", "C"})
        EXPECT_TRUE (sameSetup (rig.manager->getSettings (id), s)) << id;
    // The engine received every member's setup.
    for (auto id : {"A", "B", "C"})
        EXPECT_TRUE (rig.manager->getEngine().hasParameterState (id)) << id;
}

TEST (ModulationManager, ListenerThatSetsAgainDoesNotPropagateTwice)
{
    ManagerRig rig;
    // Sets the member that is just being notified from inside the callback, to show that a nested
    // set does not start a second round over the group.
    struct Echo : qs::modulation::qsModulationManager::Listener
    {
        qs::modulation::qsModulationManager* m = nullptr;
        int calls = 0;
        void modulationSettingsChanged (const juce::String& id) override
        {
            // The count makes this happen once: call 1 is B, call 2 is A, and the nested set
            // causes call 3. Without it the listener would call itself without end.
            if (++calls == 2 && id == "A")
                m->setSettings ("A", lfoSettings (0.9f)); // a nested set while propagating
        }
    } echo;
    echo.m = rig.manager.get();
    const auto group = rig.manager->createLinkGroup ({});
    rig.manager->setLinkGroup ("A", group);
    rig.manager->setLinkGroup ("B", group);
    // Added after the group is formed, so calls made by joining do not advance the count.
    rig.manager->addListener (&echo);
    rig.listener.calls.clear();

    rig.manager->setSettings ("B", lfoSettings (0.2f));

    // The second A is the nested set. No second B follows, so the two members end with different
    // depths, 0.9 and 0.2.
    EXPECT_EQ (rig.listener.calls, juce::StringArray ({"B", "A", "A"}));
    EXPECT_FLOAT_EQ (rig.manager->getSettings ("A").lfoDepth, 0.9f);
    EXPECT_FLOAT_EQ (rig.manager->getSettings ("B").lfoDepth, 0.2f);
    // echo is destroyed before rig, so it has to be unregistered while it still exists.
    rig.manager->removeListener (&echo);
}

TEST (ModulationManager, JoiningAGroupCopiesItsFirstMembersSetupOnlyWhenItHasMembers)
{
    ManagerRig rig;
    const auto s = lfoSettings (0.7f);
    rig.manager->setSettings ("A", s);
    rig.manager->setSettings ("D", lfoSettings (0.1f));

    // A new group changes nothing.
    rig.manager->setLinkGroup ("A", "g");
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("A"), s));
    rig.manager->setLinkGroup ("B", "g"); // B has no setup: it takes A's
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("B"), s));

    rig.listener.calls.clear();
    rig.manager->setLinkGroup ("D", "g");
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("D"), s));
    // D already had its own setup and loses it to the group's. The joining member is reported
    // first and then the rest, as after an edit.
    EXPECT_EQ (rig.listener.calls, juce::StringArray ({"D", "A", "B"}));
}

TEST (ModulationManager, CreateLinkGroupNumbersSkipTakenNames)
{
    ManagerRig rig;
    EXPECT_EQ (rig.manager->createLinkGroup ({}), "modGroup 1");
    EXPECT_EQ (rig.manager->createLinkGroup ({}), "modGroup 2");
    EXPECT_EQ (rig.manager->createLinkGroup ("modGroup 3"), "modGroup 3"); // named: number untouched
    // The numbering passes over 3, which the named group has taken, and continues from there.
    EXPECT_EQ (rig.manager->createLinkGroup ({}), "modGroup 4");
    EXPECT_EQ (rig.manager->createLinkGroup ({}), "modGroup 5");
    EXPECT_EQ (rig.manager->createLinkGroup ("mine"), "mine");
    // The names come back sorted, and groups that nobody has joined are listed as well.
    EXPECT_EQ (
        rig.manager->getLinkGroupNames(),
        juce::StringArray ({"mine", "modGroup 1", "modGroup 2", "modGroup 3", "modGroup 4", "modGroup 5"}));
}

TEST (ModulationManager, GroupGoesWithItsLastMember)
{
    ManagerRig rig;
    rig.manager->setLinkGroup ("A", "g");
    rig.manager->setLinkGroup ("B", "g");
    rig.manager->removeFromLinkGroup ("A");
    EXPECT_TRUE (rig.manager->getLinkGroupNames().contains ("g"));
    // g ends here because B was its last member; no separate call deletes it.
    rig.manager->setLinkGroup ("B", "h"); // leaving moves B out of g
    EXPECT_EQ (rig.manager->getLinkGroupNames(), juce::StringArray ({"h"}));
    EXPECT_EQ (rig.manager->getLinkGroup ("B"), "h");
    EXPECT_TRUE (rig.manager->getLinkGroup ("A").isEmpty());
}

TEST (ModulationManager, MoveSettingsTakesSetupAndMembership)
{
    ManagerRig rig;
    const auto s = lfoSettings (0.4f);
    rig.manager->setSettings ("A", s);
    rig.manager->setLinkGroup ("A", "g");
    rig.manager->setLinkGroup ("C", "g");
    rig.listener.calls.clear();

    rig.manager->moveSettings ("A", "B");

    // Both ends of the move are reported, the source first. C is not, since its setup and group
    // stay the same.
    EXPECT_EQ (rig.listener.calls, juce::StringArray ({"A", "B"}));
    EXPECT_FALSE (rig.manager->hasSettings ("A"));
    EXPECT_TRUE (rig.manager->getLinkGroup ("A").isEmpty());
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("B"), s));
    EXPECT_EQ (rig.manager->getLinkGroup ("B"), "g");
    EXPECT_EQ (rig.manager->getLinkGroup ("C"), "g");

    // From an identifier without a setup nothing happens.
    rig.listener.calls.clear();
    // A has been empty since the first move, so a default setup copied from D would show up here.
    rig.manager->moveSettings ("D", "A");
    EXPECT_TRUE (rig.listener.calls.isEmpty());
    EXPECT_FALSE (rig.manager->hasSettings ("A"));
}

TEST (ModulationManager, RemoveSettingsLeavesGroupAndNotifiesEvenWithoutSetup)
{
    ManagerRig rig;
    rig.manager->setSettings ("A", lfoSettings());
    rig.manager->setLinkGroup ("A", "g");
    rig.listener.calls.clear();
    rig.manager->removeSettings ("A");
    // B never had a setup, yet its listeners are told, so a removal can be relied on to produce a
    // call.
    rig.manager->removeSettings ("B");
    EXPECT_EQ (rig.listener.calls, juce::StringArray ({"A", "B"}));
    EXPECT_FALSE (rig.manager->hasSettings ("A"));
    EXPECT_TRUE (rig.manager->getLinkGroupNames().isEmpty());
}

TEST (ModulationManager, ClipboardCopiesOnlyExistingSetups)
{
    ManagerRig rig;
    // Pasting before the first copy stores nothing, not even a default setup.
    rig.manager->pasteFromClipboard ("B");
    EXPECT_FALSE (rig.manager->hasSettings ("B"));

    const auto s = lfoSettings (0.6f);
    rig.manager->setSettings ("A", s);
    rig.manager->copyToClipboard ("A");
    rig.manager->copyToClipboard ("C"); // no setup: clipboard stays
    rig.manager->pasteFromClipboard ("B");
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("B"), s));
}

TEST (ModulationManager, ToggleRandomModulation)
{
    ManagerRig rig;
    // Only the formula on: the four switches are all off, so the setup is randomised with one on.
    ModulationSettings formulaOnly;
    formulaOnly.exprEnabled = true;
    rig.manager->setSettings ("A", formulaOnly);
    rig.manager->toggleRandomModulation ("A");
    const auto randomised = rig.manager->getSettings ("A");
    // Which source is chosen is random, so the test asks only that at least one of the four is on.
    EXPECT_TRUE (randomised.lfoEnabled || randomised.envEnabled || randomised.stepEnabled ||
                 randomised.keyEnvEnabled);

    // Two of the four switches, LFO and step, are on, which makes the toggle switch off instead of
    // randomising.
    ModulationSettings on = lfoSettings();
    on.stepEnabled = true;
    on.inputEnabled = true;
    on.exprEnabled = true;
    rig.manager->setSettings ("B", on);
    rig.manager->toggleRandomModulation ("B");
    const auto off = rig.manager->getSettings ("B");
    EXPECT_FALSE (off.lfoEnabled || off.envEnabled || off.stepEnabled || off.keyEnvEnabled);
    // Input and formula lie outside the four switches and keep their state. The depth stays too,
    // so switching off loses no values.
    EXPECT_TRUE (off.inputEnabled);
    EXPECT_TRUE (off.exprEnabled);
    EXPECT_FLOAT_EQ (off.lfoDepth, on.lfoDepth);
}

TEST (ModulationManager, SetupsStoredBeforeAttachReachTheEngineThen)
{
    // false leaves the manager without a parameter tree, so a setup can be stored but has no
    // engine state yet.
    ManagerRig rig (false);
    rig.manager->setSettings ("A", lfoSettings());
    EXPECT_FALSE (rig.manager->getEngine().hasParameterState ("A"));
    rig.manager->attach (rig.holder->tree());
    EXPECT_TRUE (rig.manager->getEngine().hasParameterState ("A"));
}

TEST (ModulationManager, EnableParametersFollowTheLongestMatchingPrefix)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    using qs::test::makeFloatParameter;
    for (auto id :
         {"flt1Cutoff", "flt10Cutoff", "delayTime", "delay2Time", "delayTime_modDepth", "wahQ", "wah2Q"})
        layout.add (makeFloatParameter (id, 0.0f, 1.0f, 0.5f));
    for (auto id : {"flt1Enabled", "delayEnabled", "wahEnabled", "wah2Enabled"})
        layout.add (qs::test::makeBoolParameter (id, false));
    qs::test::ParameterTreeHolder holder (std::move (layout));
    qs::modulation::qsModulationManager manager (holder);
    manager.attach (holder.tree());
    // Each pair ties an identifier prefix to the switch that pauses it. The longest match wins,
    // and a prefix ending in a digit does not match when another digit follows: flt1 covers
    // flt1Cutoff but not flt10Cutoff. delay ends in a letter, so it does cover delay2Time.
    manager.bindEnableParameters (
        {{"flt1", "flt1Enabled"}, {"delay", "delayEnabled"}, {"wah", "wahEnabled"}, {"wah2", "wah2Enabled"}});

    // Every setup's engine runtime is paused while its effect is off; an unbound one never is.
    for (auto id : {"flt1Cutoff", "flt10Cutoff", "delay2Time", "wahQ", "wah2Q"})
        manager.setSettings (id, lfoSettings (1.0f));
    // The other three switches stay off, so wah is the one bound effect that runs.
    holder.setValue ("wahEnabled", 1.0f);
    auto& engine = manager.getEngine();
    engine.prepare (48000.0, 512);
    engine.reset();
    // Runs the engine long enough for a running LFO to leave zero; one step might not show the
    // difference.
    for (int i = 0; i < 4800; ++i)
        engine.process();

    // Exact comparison with zero works because a paused setup is expected to have no offset at
    // all.
    const auto moving = [&engine] (const char* id) { return engine.getMapping (id).offset != 0.0f; };
    EXPECT_FALSE (moving ("flt1Cutoff")) << "flt1Enabled is off";
    EXPECT_TRUE (moving ("flt10Cutoff")) << "flt1 does not own flt10";
    EXPECT_FALSE (moving ("delay2Time")) << "delay owns delay2Time (no digit at the prefix's end)";
    EXPECT_TRUE (moving ("wahQ"));
    // wah also matches wah2Q and its switch is on, so this would be moving if the shorter prefix
    // were used.
    EXPECT_FALSE (moving ("wah2Q")) << "the longer prefix wah2 wins";
}

TEST (ModulationManager, NotificationsFromAHostThreadArriveOnTheMessageThread)
{
    ManagerRig rig;
    struct ThreadCheck : qs::modulation::qsModulationManager::Listener
    {
        // Atomic because a misdirected callback would run on the host thread while this one reads
        // the counts.
        std::atomic<int> offThread{0}, calls{0};
        void modulationSettingsChanged (const juce::String&) override
        {
            if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++offThread;
            ++calls;
        }
    } check;
    rig.manager->addListener (&check);

    std::thread host (
        [&rig]
        {
            rig.manager->setSettings ("A", lfoSettings());
            rig.manager->removeSettings ("B");
        });
    // This thread is the message thread and cannot handle messages while it waits here. The host's
    // calls must therefore queue their notifications and return; waiting for delivery would
    // deadlock.
    host.join();

    // Delivery happens only while messages are pumped, and the two queued calls arrive in the
    // order they were made.
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&check] { return check.calls.load() == 2; }));
    EXPECT_EQ (check.offThread.load(), 0);
    EXPECT_EQ (rig.listener.calls, juce::StringArray ({"A", "B"}));
    rig.manager->removeListener (&check);
}

TEST (ModulationManager, XmlWarmerFillsTheCacheOfActiveSetups)
{
    ManagerRig rig;
    rig.manager->setSettings ("A", lfoSettings());
    rig.manager->setSettings ("B", ModulationSettings()); // no active source: no entry
    // Storing a setup does not build its XML at once; the entry appears later, while the message
    // loop runs.
    EXPECT_FALSE (rig.manager->hasCachedXml ("A"));
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&rig] { return rig.manager->hasCachedXml ("A"); }));
    // Looked at after A's entry exists, so the warmer has had its chance to run.
    EXPECT_FALSE (rig.manager->hasCachedXml ("B"));
    rig.manager->setSettings ("A", lfoSettings (0.2f)); // a change drops the entry
    // Checked without pumping in between, because a stale entry must be gone as soon as
    // setSettings returns.
    EXPECT_FALSE (rig.manager->hasCachedXml ("A"));
}

TEST (ModulationManager, InstanceNumbersCountUp)
{
    // Declarators are constructed from left to right, so first gets the lower number. No other
    // manager may be created in between for the difference to be 1.
    ManagerRig first, second;
    EXPECT_GT (first.manager->getInstanceNumber(), 0);
    EXPECT_EQ (second.manager->getInstanceNumber(), first.manager->getInstanceNumber() + 1);
}

// ---- undo actions

namespace
{
// The undo manager belongs to the derived part and is destroyed before the base with its manager,
// so stored actions never outlive the object they point to.
struct UndoRig : ManagerRig
{
    void perform (juce::UndoableAction* action)
    {
        // Without a new transaction the action would join the previous one, and a single undo
        // would reverse both.
        undo.beginNewTransaction();
        // The undo manager takes ownership of the action, which is why callers pass a bare new.
        undo.perform (action);
    }
    juce::UndoManager undo;
};
} // namespace

TEST (ModulationUndo, SettingsActionUndoesAndRedoesAcrossTheGroup)
{
    UndoRig rig;
    const auto before = lfoSettings (0.2f), after = lfoSettings (0.8f);
    rig.manager->setSettings ("A", before);
    rig.manager->setLinkGroup ("A", "g");
    rig.manager->setLinkGroup ("B", "g");

    // The action names A alone; B follows through the group, on perform as well as on undo and
    // redo.
    rig.perform (new qs::modulation::ModulationSettingsAction (rig.manager.get(), "A", before, after));
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("B"), after));
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("A"), before));
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("B"), before));
    ASSERT_TRUE (rig.undo.redo());
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("A"), after));
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("B"), after));
}

TEST (ModulationUndo, RemoveActionRestoresSetupThenGroup)
{
    UndoRig rig;
    const auto s = lfoSettings (0.45f);
    rig.manager->setSettings ("A", s);
    rig.manager->setLinkGroup ("A", "g");
    // B joins with A's setup and stays in g during the removal, so the group still exists when
    // undo puts A back.
    rig.manager->setLinkGroup ("B", "g");

    rig.perform (new qs::modulation::ModulationRemoveAction (rig.manager.get(), "A"));
    EXPECT_FALSE (rig.manager->hasSettings ("A"));
    EXPECT_TRUE (rig.manager->getLinkGroup ("A").isEmpty());
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("A"), s));
    EXPECT_EQ (rig.manager->getLinkGroup ("A"), "g");

    // Without a setup before, undo leaves a default entry.
    rig.perform (new qs::modulation::ModulationRemoveAction (rig.manager.get(), "D"));
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_TRUE (rig.manager->hasSettings ("D"));
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("D"), ModulationSettings()));
}

TEST (ModulationUndo, LinkGroupActionMovesInAndOutAndBack)
{
    struct Case
    {
        const char* startGroup;
        const char* newGroup;
    };
    // Covers joining, leaving, changing group and no change; an empty text stands for no group.
    for (const auto& c : {Case{"", "g"}, Case{"g", ""}, Case{"g", "h"}, Case{"", ""}})
    {
        // A fresh rig for each case keeps groups and undo history from carrying over.
        UndoRig rig;
        rig.manager->setLinkGroup ("C", "h"); // h already has a member
        if (*c.startGroup != 0)
            rig.manager->setLinkGroup ("A", c.startGroup);
        rig.perform (new qs::modulation::LinkGroupAction (rig.manager.get(), "A", c.newGroup));
        EXPECT_EQ (rig.manager->getLinkGroup ("A"), c.newGroup) << c.startGroup << " -> " << c.newGroup;
        ASSERT_TRUE (rig.undo.undo());
        // In the case g to h, A was the sole member of g, so g vanished with the move and undo has
        // to bring it back.
        EXPECT_EQ (rig.manager->getLinkGroup ("A"), c.startGroup) << c.startGroup << " -> " << c.newGroup;
    }
}

TEST (ModulationUndo, ActionsJoinTheOpenTransactionAsOneStep)
{
    UndoRig rig;
    rig.undo.beginNewTransaction ("Paste");
    // Calls undo.perform directly, because the rig's own perform would open a new transaction for
    // each action.
    rig.undo.perform (new qs::modulation::ModulationSettingsAction (rig.manager.get(), "A",
                                                                    ModulationSettings(), lfoSettings()));
    rig.undo.perform (new qs::modulation::LinkGroupAction (rig.manager.get(), "A", "g"));
    rig.undo.perform (new qs::modulation::ModulationRemoveAction (rig.manager.get(), "B"));
    EXPECT_EQ (rig.undo.getUndoDescription(), "Paste");
    ASSERT_TRUE (rig.undo.undo());
    // The setup returns to the "before" value given to the action, here a default one.
    EXPECT_TRUE (sameSetup (rig.manager->getSettings ("A"), ModulationSettings()));
    EXPECT_TRUE (rig.manager->getLinkGroup ("A").isEmpty());
    // One undo used up the whole history, which proves that the three actions formed a single
    // step.
    EXPECT_FALSE (rig.undo.canUndo());
}
