/*
 * Drives a randomization controller through small test controls and checks what reaches the
 * parameters, the undo history and the controls' change counters. Tests that need a parameter tree
 * or undo build a Rig, while the others use a bare manager and controller with unattached
 * controls. A test registers its controls, sets switches, rules or hooks, then calls randomize or
 * initialize with group keys and compares the outcome. Where a check relies on rules, the curated
 * distribution is selected first, since the manager hides its rules otherwise. Manager changes are
 * asynchronous, so tests of them dispatch pending messages before looking at the controls.
 */
#include <gtest/gtest.h>

#include "support/MessageLoop.h"
#include "support/ParameterTreeHolder.h"
#include "support/RandomizableTestControls.h"
#include "support/ScopedRandomizationDistribution.h"

#include "modulation/FormulaFilePicking.h"
#include "modulation/ModulatableControlRegistry.h"
#include "modulation/qsRandomizationController.h"

#include <map>
#include <set>

using qs::test::TestButton;
using qs::test::TestComboBox;
using qs::test::TestHorizontalRange;
using qs::test::TestRotaryRange;
using qs::test::TestSlider;

namespace
{
// The defaults chosen here are also the state a new Rig starts from, which is why a test can
// compare the result of initialize with values taken at the start. The choice has five items, so
// its parameter runs from 0 to 4 while the matching combo box ids run from 1 to 5.
juce::AudioProcessorValueTreeState::ParameterLayout smallLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (qs::test::makeFloatParameter ("gain", -12.0f, 12.0f, 0.0f));
    layout.add (qs::test::makeFloatParameter ("drive", 0.0f, 1.0f, 0.2f));
    layout.add (qs::test::makeBoolParameter ("on", false));
    layout.add (qs::test::makeChoiceParameter ("mode", {"a", "b", "c", "d", "e"}, 0));
    return layout;
}

// A parameter tree tied to an undo manager, a manager and controller wired as the processor wires
// them, and one control of each kind in group "tone" bound to the tree.
struct Rig
{
    // Members are built in this order and destroyed in reverse. The undo manager comes before the
    // tree that holds its address, and the manager before the controller and the controls that
    // refer to it.
    juce::UndoManager undo;
    qs::test::ParameterTreeHolder holder{smallLayout(), &undo};
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    TestSlider gain{{"gain", {"tone"}, &manager}};
    TestSlider drive{{"drive", {"tone"}, &manager}};
    TestButton on{{"on", {"tone"}, &manager}};
    TestComboBox mode{{"mode", {"tone"}, &manager}, {"a", "b", "c", "d", "e"}};

    // With undo-aware attachments a control that changes begins a transaction of its own, which
    // the controller has to merge into one step. Passing false takes that out of the picture.
    explicit Rig (bool undoAwareAttachments = true)
    {
        controller.undoManager = &undo;
        // The tree records parameter changes lazily. copyState forces the pending values into it,
        // so they land in the transaction that is open at the boundary and not in a later one.
        controller.onActionBoundary = [this] { juce::ignoreUnused (holder.tree().copyState()); };
        for (auto* slider : {&gain, &drive})
        {
            slider->attachTo (holder.tree(), undoAwareAttachments);
            controller.registerSlider (slider);
        }
        on.attachTo (holder.tree(), undoAwareAttachments);
        controller.registerButton (&on);
        mode.attachTo (holder.tree(), undoAwareAttachments);
        controller.registerComboBox (&mode);
        startHistoryHere();
    }

    // Flushes what the tree has not recorded yet, then forgets the history.
    void startHistoryHere()
    {
        // The order matters: queued messages run first, copyState then writes the values as
        // undoable changes, and only after that is the history cleared. Clearing earlier would
        // leave the setup as a step that a test could undo by accident.
        qs::test::pumpMessagesFor (20);
        juce::ignoreUnused (holder.tree().copyState());
        undo.clearUndoHistory();
    }

    // Gives the plain value and not the normalised one: 0 or 1 for the switch, the item index for
    // the choice. The id must be in the layout, as the pointer is dereferenced without a check.
    float value (const juce::String& id) { return holder.tree().getRawParameterValue (id)->load(); }

    // A map lets a test compare the complete state with one == and print every entry on failure.
    // The floats are compared exactly.
    std::map<juce::String, float> values()
    {
        return {{"gain", value ("gain")},
                {"drive", value ("drive")},
                {"on", value ("on")},
                {"mode", value ("mode")}};
    }
};

// Keeps each pointer in call order, repeats included, so comparing a whole list shows both a
// missing control and one that was passed on twice.
struct CountingRegistry : qs::modulation::ModulatableControlRegistry
{
    std::vector<juce::Component*> sliders, rotary, horizontal;
    void registerSlider (juce::Component* c) override { sliders.push_back (c); }
    void registerRotaryTwoValueSlider (juce::Component* c) override { rotary.push_back (c); }
    void registerHorizontalTwoValueSlider (juce::Component* c) override { horizontal.push_back (c); }
};
} // namespace

TEST (RandomizationController, RandomizeAndInitializeAreOneNamedUndoStepEach)
{
    Rig rig;
    const auto before = rig.values();
    // Fixing the seed keeps the inequality checks below from depending on luck.
    rig.controller.fixedSeed = 11;

    rig.controller.randomize ({"tone"}, 1.0f);
    const auto randomised = rig.values();
    EXPECT_NE (randomised.at ("gain"), before.at ("gain"));
    // A redraw may well return the old state, off again or item 0 again, so a change in one of the
    // two controls is enough.
    EXPECT_TRUE (randomised.at ("on") != before.at ("on") || randomised.at ("mode") != before.at ("mode"))
        << "a switch or choice box changed through its attachment, which begins a transaction of its own";
    EXPECT_EQ (rig.undo.getUndoDescription(), "Randomize");

    rig.controller.initialize ({"tone"});
    EXPECT_EQ (rig.values(), before) << "every control back at its default";
    EXPECT_EQ (rig.undo.getUndoDescription(), "Initialize");

    // The undos run backwards: the first restores the randomised values, the second the defaults.
    // That nothing is left to undo afterwards shows that neither action left an extra transaction
    // behind.
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_EQ (rig.values(), randomised) << "one undo takes back the whole Initialize";
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_EQ (rig.values(), before) << "one undo takes back the whole Randomize";
    EXPECT_FALSE (rig.undo.canUndo());
}

TEST (RandomizationController, AmountZeroChangesNothingButStillNamesTheTransaction)
{
    Rig rig;
    // Values away from the defaults, so that an accidental reset would show up as well as an
    // accidental draw.
    rig.holder.setValue ("gain", 5.0f);
    rig.holder.setValue ("on", 1.0f);
    rig.holder.setValue ("mode", 3.0f);
    rig.startHistoryHere(); // the attachments follow the tree
    const auto before = rig.values();

    // No seed is fixed, so repeating the call makes it very unlikely that a stray draw goes
    // unnoticed by returning the old values.
    for (int i = 0; i < 20; ++i)
        rig.controller.randomize ({"tone"}, 0.0f);

    EXPECT_EQ (rig.values(), before);
    // The counters are not cleared after the setup, so this total also covers the moves made when
    // the controls followed the tree.
    EXPECT_EQ (rig.on.changes + rig.mode.changes, 0) << "no switch or choice box changes at amount 0";
    // With an empty history the undo manager only remembers the name for the next action. The
    // current transaction name shows it, although there is no step that could be undone.
    EXPECT_EQ (rig.undo.getCurrentTransactionName(), "Randomize");
}

TEST (RandomizationController, AFixedSeedGivesTheSameSoundEveryRun)
{
    // Each run gets a new Rig, so starting values and registration order are equal and the seed is
    // the only difference. Naming the choice in firstPassIds makes the comparison cover both
    // passes.
    const auto run = [] (juce::int64 seed)
    {
        Rig rig;
        rig.controller.firstPassIds = {"mode"};
        rig.controller.fixedSeed = seed;
        rig.controller.randomize ({"tone"}, 1.0f);
        return rig.values();
    };

    EXPECT_EQ (run (1234), run (1234));
    EXPECT_NE (run (1234), run (98765));
}

TEST (RandomizationController, OnlyMatchingAllowedVisibleSupportedSlidersAreRandomised)
{
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    // The first switch takes a control out of value randomization. The second concerns modulation
    // alone, so the control with that id is still expected to change.
    manager.setRandomizable ("locked", false);
    manager.setModRandomizable ("modLocked", false);

    struct Case
    {
        const char* what;
        TestSlider slider;
        bool randomised;
    };
    // One shared group key is enough for a match, as the first row shows with "pre" and "tone".
    // The two "locked" rows differ only in the manager pointer: without one the slider has no
    // switches to obey. Two rows further down are adjusted by index, so keep the order in step
    // with those lines.
    Case cases[] = {
        {"matching", {{"free", {"pre", "tone"}, &manager}}, true},
        {"other group", {{"elsewhere", {"post"}, &manager}}, false},
        {"group keys compare exactly", {{"case", {"Tone"}, &manager}}, false},
        {"switched off", {{"locked", {"tone"}, &manager}}, false},
        {"only its modulation switched off", {{"modLocked", {"tone"}, &manager}}, true},
        {"no manager shown", {{"locked", {"tone"}, nullptr}}, true},
        {"no id", {{"", {"tone"}, &manager}}, true},
        {"invisible", {{"hidden", {"tone"}, &manager}}, false},
        {"randomisation not supported", {{"fixed", {"tone"}, &manager}}, false},
    };
    // 7 is the "invisible" row and 8 the unsupported one. Inserting a row before them means
    // changing both numbers.
    cases[7].slider.setVisible (false);
    cases[8].slider.randomizationSupported = false;

    for (auto& c : cases)
    {
        // Starting at 0.5 gives initialize something to undo, and skipping the notification keeps
        // the change counters at 0 until randomize runs.
        c.slider.setValue (0.5, juce::dontSendNotification);
        controller.registerSlider (&c.slider);
    }

    controller.randomize ({"tone"}, 1.0f);
    for (const auto& c : cases)
        EXPECT_EQ (c.slider.changes, c.randomised ? 1 : 0) << c.what;

    controller.initialize ({"tone", "post"});
    for (const auto& c : cases)
    {
        // Looks at the first group only, with case respected, so rows that start with "pre" or
        // "Tone" are passed over. The others must return to 0 even if they were hidden, locked or
        // unsupported for randomize.
        if (juce::StringArray{"tone", "post"}.contains (c.slider.who.groups[0]))
        {
            EXPECT_EQ (c.slider.getValue(), 0.0)
                << c.what << ": initialised regardless of switches and visibility";
        }
    }
}

TEST (RandomizationController, SwitchesAndChoicesAreRedrawnAtFullAmount)
{
    Rig rig;
    std::set<bool> states;
    std::set<int> ids;
    // Enough runs to meet every outcome without a fixed seed. If the five items are equally
    // likely, the chance of missing one of them in 200 draws is about 5 * 0.8^200, or 2e-19.
    const int runs = 200;
    for (int i = 0; i < runs; ++i)
    {
        rig.controller.randomize ({"tone"}, 1.0f);
        states.insert (rig.on.getToggleState());
        ids.insert (rig.mode.getSelectedId());
    }
    EXPECT_EQ (rig.on.changes, runs) << "set even when the draw gives the old state";
    EXPECT_EQ (rig.mode.changes, runs);
    EXPECT_EQ (states, (std::set<bool>{false, true}));
    // Item ids start at 1, because a combo box uses 0 for "nothing selected". The set therefore
    // also proves that the selection was never cleared.
    EXPECT_EQ (ids, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST (RandomizationController, RulesDecideSwitchesAndChoicesWithinTheirItems)
{
    // Rules are only found under distribution 0. Under another setting the ranges below would have
    // no effect.
    const qs::test::ScopedRandomizationDistribution curated (0);
    Rig rig;
    // Equal bounds pin the draw to one value. Index 9 lies beyond the items 0 to 4, so it is cut
    // to 4, which is item id 5.
    rig.manager.setRule ("mode", qs::RandomizationRule::range (9, 9));
    rig.manager.setRule ("on", qs::RandomizationRule::range (0, 0));
    rig.manager.setRule ("gain", qs::RandomizationRule::range (-3, -2));
    // Switched on first, so that finding it off in the loop is the rule's doing and not the
    // default.
    rig.holder.setValue ("on", 1.0f);

    for (int i = 0; i < 20; ++i)
    {
        rig.controller.randomize ({"tone"}, 1.0f);
        EXPECT_EQ (rig.mode.getSelectedId(), 5) << "index 9 limited to the last of 5 items";
        EXPECT_FALSE (rig.on.getToggleState());
        EXPECT_GE (rig.value ("gain"), -3.0f);
        EXPECT_LE (rig.value ("gain"), -2.0f);
    }
}

TEST (RandomizationController, HalfAmountBlendsSlidersTowardsTheirTarget)
{
    const qs::test::ScopedRandomizationDistribution curated (0);
    Rig rig;
    // A target pinned at 10 makes the blend predictable: from -6, half way is -6 + 0.5 * 16 = 2,
    // and from 2 it is 2 + 0.5 * 8 = 6. Each call starts from the value the previous one left.
    rig.manager.setRule ("gain", qs::RandomizationRule::range (10, 10));
    rig.holder.setValue ("gain", -6.0f);
    // Here the call also lets the slider catch up with -6 before the first blend.
    rig.startHistoryHere();

    rig.controller.randomize ({"tone"}, 0.5f);
    EXPECT_NEAR (rig.value ("gain"), 2.0f, 1.0e-4f);
    rig.controller.randomize ({"tone"}, 0.5f);
    EXPECT_NEAR (rig.value ("gain"), 6.0f, 1.0e-4f);
}

TEST (RandomizationController, FirstPassControlsGoFirstAndCustomEntriesRunOnce)
{
    for (const bool withFirstPass : {false, true})
    {
        Rig rig;
        std::vector<juce::String> order;
        // Both callbacks write to one list, so the positions in it give the order in which the
        // controls changed.
        rig.gain.onValueChange = [&] { order.push_back ("gain"); };
        rig.mode.onChange = [&] { order.push_back ("mode"); };
        if (withFirstPass)
            rig.controller.firstPassIds = {"mode"};

        int randomised = 0, inactive = 0, initialised = 0;
        float amountSeen = -1.0f;
        // The arguments are the groups, the question whether the entry is active, the randomize
        // action and the initialize action. This entry is active and notes the amount it receives.
        rig.controller.addGroupHook (
            {"tone"}, [] { return true; }, [&] (float a) { ++randomised, amountSeen = a; },
            [&] { ++initialised; });
        // This entry is inactive, so its randomize action must not run, yet its initialize action
        // counts. Its id is kept for removal further down.
        const auto off = rig.controller.addGroupHook (
            {"tone"}, [] { return false; }, [&] (float) { ++inactive; }, [&] { ++initialised; });
        // Belongs to a group that is not addressed, so both of its actions add to the counter that
        // has to stay 0.
        rig.controller.addGroupHook (
            {"post"}, [] { return true; }, [&] (float) { ++inactive; }, [&] { ++inactive; });

        rig.controller.randomize ({"tone"}, 0.75f);
        EXPECT_EQ (randomised, 1) << withFirstPass;
        EXPECT_EQ (amountSeen, 0.75f);
        EXPECT_EQ (inactive, 0);

        const auto gainAt = std::find (order.begin(), order.end(), "gain");
        const auto modeAt = std::find (order.begin(), order.end(), "mode");
        // Without a fixed seed a draw can land on the value a control already has, and then it may
        // not call back. The order is judged only when both did.
        if (modeAt != order.end() && gainAt != order.end())
        {
            // Without a first pass the slider is expected before the choice box, and naming the
            // choice turns this around.
            EXPECT_EQ (modeAt < gainAt, withFirstPass);
        }

        rig.controller.initialize ({"tone"});
        EXPECT_EQ (initialised, 2) << "initialise does not ask isActive";

        rig.controller.removeGroupHook (off);
        // An id that was never handed out is ignored. Of the two matching entries one remains, so
        // the next initialize raises the count from 2 to 3.
        rig.controller.removeGroupHook (12345);
        rig.controller.initialize ({"tone"});
        EXPECT_EQ (initialised, 3);
    }
}

TEST (RandomizationController, TwoValueSlidersAreDrawnOrderedAndBlended)
{
    const qs::test::ScopedRandomizationDistribution curated (0);
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    // The rules are deliberately crossed, low end at 0.9 and high end at 0.1. The targets must be
    // swapped to 0.1 and 0.9 before blending, or the two ends would move towards each other.
    manager.setRule ("bandLow", qs::RandomizationRule::range (0.9, 0.9));
    manager.setRule ("bandHigh", qs::RandomizationRule::range (0.1, 0.1));

    TestRotaryRange rotary{{"band", {"tone"}, &manager}, "bandLow", "bandHigh"};
    rotary.midId = "bandMid";
    TestRotaryRange linked{{"linked", {"tone"}, &manager}, "bandLow", "linkedHigh"};
    // A linked slider is not given a pair of values. It receives the amount and the rules and does
    // the draw itself, which is why its list of given values stays empty.
    linked.linked = true;
    TestHorizontalRange horizontal{{"band", {"tone"}, &manager}, "bandLow", "bandHigh"};
    TestHorizontalRange locked{{"lockedRange", {"tone"}, &manager}, "x", "y"};
    // The switch is looked up under the control's own id, not under the ids of its two ends.
    manager.setRandomizable ("lockedRange", false);

    for (auto* c : {&rotary, &linked})
        controller.registerTwoValueSlider (c);
    for (auto* c : {&horizontal, &locked})
        controller.registerHorizontalTwoValueSlider (c);

    controller.randomize ({"tone"}, 0.5f);
    ASSERT_EQ (rotary.given.size(), 1u);
    // Starting from 0.4 and 0.6 with amount 0.5, the low end becomes 0.2 + 0.05 = 0.25 and the
    // high end 0.3 + 0.45 = 0.75.
    EXPECT_NEAR (rotary.low, 0.5 * 0.4 + 0.5 * 0.1, 1.0e-12) << "targets are ordered before blending";
    EXPECT_NEAR (rotary.high, 0.5 * 0.6 + 0.5 * 0.9, 1.0e-12);
    ASSERT_EQ (horizontal.given.size(), 1u);
    EXPECT_NEAR (horizontal.low, 0.25, 1.0e-12);
    EXPECT_NEAR (horizontal.high, 0.75, 1.0e-12);
    EXPECT_EQ (linked.given.size(), 0u);
    EXPECT_EQ (linked.linkedAmounts, (std::vector<float>{0.5f}));
    EXPECT_TRUE (linked.sawLowRule) << "the linked slider gets the manager's rules";
    EXPECT_TRUE (locked.given.empty());

    controller.initialize ({"tone"});
    EXPECT_EQ (rotary.low, 0.1);
    EXPECT_EQ (rotary.high, 0.9);
    // Only the slider with a middle id has its middle value reset. The linked one has none and
    // keeps 0.5.
    EXPECT_EQ (rotary.mid, 0.25);
    EXPECT_EQ (linked.mid, 0.5) << "no middle value, none set";
    EXPECT_EQ (locked.low, 0.1) << "initialised regardless of its switches";
}

TEST (RandomizationController, ControlsAreRegisteredOnceHereAndWithTheModulationManager)
{
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    CountingRegistry registry;

    TestSlider early{{"early", {"tone"}, &manager}};
    TestSlider notModulatable{{"plain", {"tone"}, &manager}};
    notModulatable.modulationSupported = false;
    // Without an id there is no parameter to modulate, so this slider must not reach the registry.
    TestSlider unbound{{"", {"tone"}, &manager}};
    // One end with an id is enough for a range control to be passed on. With both ends empty it is
    // held back, even though the control has an id of its own.
    TestRotaryRange rotary{{"r", {"tone"}, &manager}, "", "rHigh"};
    TestRotaryRange idless{{"q", {"tone"}, &manager}, "", ""};
    TestHorizontalRange horizontal{{"h", {"tone"}, &manager}, "hLow", ""};

    for (auto* s : {&early, &early, &notModulatable, &unbound})
        controller.registerSlider (s);
    controller.registerSlider (nullptr);
    controller.registerTwoValueSlider (&rotary);
    controller.registerTwoValueSlider (&idless);
    controller.registerHorizontalTwoValueSlider (&horizontal);

    // Controls registered before this call are handed over now, the repeated one once. Those that
    // come later are passed on as they are registered.
    controller.setModulationManager (&registry);
    EXPECT_EQ (registry.sliders, (std::vector<juce::Component*>{&early}));
    EXPECT_EQ (registry.rotary, (std::vector<juce::Component*>{&rotary}));
    EXPECT_EQ (registry.horizontal, (std::vector<juce::Component*>{&horizontal}));

    TestSlider late{{"late", {"tone"}, &manager}};
    controller.registerSlider (&late);
    controller.registerSlider (&late);
    controller.registerSlider (&early);
    EXPECT_EQ (registry.sliders, (std::vector<juce::Component*>{&early, &late}));

    controller.randomize ({"tone"}, 1.0f);
    EXPECT_EQ (early.changes, 1) << "registered twice, randomised once";
}

TEST (RandomizationController, DeletedAndWrongKindControlsAreSkipped)
{
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    auto doomed = std::make_unique<TestSlider> (qs::test::ControlIdentity{"doomed", {"tone"}, &manager});
    juce::Component plain;
    TestButton button{{"button", {"tone"}, &manager}};
    TestSlider survivor{{"survivor", {"tone"}, &manager}};

    // The lists accept any component. What each entry really is gets decided when the controller
    // works through them, so a wrong kind must be skipped there without harm.
    controller.registerSlider (doomed.get());
    controller.registerSlider (&plain);
    controller.registerSlider (&button); // a button in the slider list
    controller.registerComboBox (&survivor);
    controller.registerSlider (&survivor);
    // Deleted while still registered: the calls below fail if the controller follows the old
    // pointer.
    doomed.reset();

    controller.randomize ({"tone"}, 1.0f);
    controller.initialize ({"tone"});
    // The change message makes the controller go through its controls once more, which covers the
    // deleted and foreign entries on this path too.
    manager.setRandomizable ("survivor", false);
    manager.dispatchPendingMessages();

    EXPECT_EQ (button.changes, 0);
    // One change from randomize and one from initialize, both through the slider list. The entry
    // in the combo box list adds nothing.
    EXPECT_EQ (survivor.changes, 2);
    EXPECT_EQ (controller.collectParameterIds ({"tone"}, false), juce::StringArray ("survivor"));
}

TEST (RandomizationController, ManagerChangesReachTheControlsProperties)
{
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    TestSlider slider{{"gain", {"tone"}, &manager}};
    TestHorizontalRange range{{"band", {"tone"}, &manager}, "bandLow", "bandHigh"};
    controller.registerSlider (&slider);
    controller.registerHorizontalTwoValueSlider (&range);

    manager.setRandomizable ("gain", false);
    manager.setModRandomizable ("band", false);
    // The setters only post a message. Until it is dispatched the properties keep their old
    // content.
    manager.dispatchPendingMessages();

    // A property that was never set reads as false, so the true values expected below prove that
    // both were written.
    const auto props = [] (juce::Component& c) {
        return std::pair<bool, bool>{c.getProperties()["randomizable"], c.getProperties()["modRandomizable"]};
    };
    EXPECT_EQ (props (slider), (std::pair<bool, bool>{false, true}));
    EXPECT_EQ (props (range), (std::pair<bool, bool>{true, false})) << "a range control follows its own id";

    // Here "band" is off, the opposite of what the controller's own manager says. If the
    // controller took the sender at face value, the first flag would turn false.
    qsRandomizationManager other;
    other.setRandomizable ("band", false);
    controller.changeListenerCallback (&other);
    EXPECT_EQ (props (range), (std::pair<bool, bool>{true, false})) << "another broadcaster is ignored";
}

TEST (RandomizationController, CollectsModulatableIdentifiersOnce)
{
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    manager.setModRandomizable ("noMod", false);

    TestSlider a{{"a", {"tone"}, &manager}};
    TestSlider again{{"a", {"tone"}, &manager}};
    TestSlider unsupported{{"plain", {"tone"}, &manager}};
    unsupported.modulationSupported = false;
    TestSlider noMod{{"noMod", {"tone"}, &manager}};
    TestSlider elsewhere{{"post", {"post"}, &manager}};
    TestButton button{{"switch", {"tone"}, &manager}};
    TestRotaryRange rotary{{"r", {"tone"}, &manager}, "rLow", "rHigh"};
    rotary.midId = "rMid";
    // Its own id is the one with modulation switched off, so "hLow" drops out of the filtered list
    // although nothing was set for "hLow". The empty high id is never listed.
    TestHorizontalRange horizontal{{"noMod", {"tone"}, &manager}, "hLow", ""};

    for (auto* s : {&a, &again, &unsupported, &noMod, &elsewhere})
        controller.registerSlider (s);
    controller.registerButton (&button);
    controller.registerTwoValueSlider (&rotary);
    controller.registerHorizontalTwoValueSlider (&horizontal);

    // The flag asks for modulatable ids only. Without it the unsupported and switched-off controls
    // are listed too; in both cases "a" appears once and the button not at all.
    EXPECT_EQ (controller.collectParameterIds ({"tone"}, false),
               (juce::StringArray{"a", "plain", "noMod", "rLow", "rHigh", "rMid", "hLow"}));
    EXPECT_EQ (controller.collectParameterIds ({"tone"}, true),
               (juce::StringArray{"a", "rLow", "rHigh", "rMid"}));
}

TEST (RandomizationController, NestedTransactionsFormOneNamedStep)
{
    Rig rig{false}; // controls that begin transactions of their own would split the step
    std::vector<juce::String> boundaries;
    // Replaces the callback set by the Rig, so it has to keep the copyState call, or the changes
    // would not be recorded before the transaction moves on.
    rig.controller.onActionBoundary = [&]
    {
        juce::ignoreUnused (rig.holder.tree().copyState());
        boundaries.push_back (rig.undo.getCurrentTransactionName());
    };
    // The depth is shared beyond one controller, so a count left over from elsewhere would falsify
    // the numbers below.
    ASSERT_EQ (qs::randomizationBatchDepth, 0);

    {
        const qsRandomizationController::ScopedTransaction outer (&rig.controller, "Load Sound", false);
        EXPECT_FALSE (rig.controller.transactionIncludesModulation());
        {
            const qsRandomizationController::ScopedTransaction inner (&rig.controller, "Inner", true);
            // Without a controller the object still raises the shared depth. That gives 3 there,
            // but only 2 for this controller.
            const qsRandomizationController::ScopedTransaction unowned (nullptr, "Unowned");
            EXPECT_EQ (rig.controller.getTransactionDepth(), 2);
            EXPECT_EQ (qs::randomizationBatchDepth, 3);
            EXPECT_FALSE (rig.controller.transactionIncludesModulation()) << "the outer one decides";
            rig.controller.randomize ({"tone"}, 1.0f);
            rig.controller.initialize ({"tone"});
            rig.controller.randomize ({"tone"}, 1.0f);
        }
        EXPECT_EQ (rig.controller.getTransactionDepth(), 1);
        EXPECT_EQ (qs::randomizationBatchDepth, 1);
        EXPECT_EQ (rig.undo.getCurrentTransactionName(), "Load Sound");
    }

    EXPECT_EQ (rig.controller.getTransactionDepth(), 0);
    EXPECT_EQ (qs::randomizationBatchDepth, 0);
    EXPECT_EQ (rig.undo.getUndoDescription(), "Load Sound") << "inner actions do not rename the step";
    EXPECT_EQ (boundaries.size(), 5u) << "open, three action ends, close";

    // Picks a value far from the current one, so the change is certain whatever the draws left
    // behind: above 0.5 it takes 0.1, otherwise 0.9.
    rig.holder.setValue ("drive", rig.value ("drive") > 0.5f ? 0.1f : 0.9f);
    // Records the change now, so that it exists as a step when the description is read.
    juce::ignoreUnused (rig.holder.tree().copyState());
    EXPECT_EQ (rig.undo.getUndoDescription(), "") << "a later change is a step of its own";
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_EQ (rig.undo.getUndoDescription(), "Load Sound");
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_FALSE (rig.undo.canUndo()) << "the action was one step";
}

TEST (RandomizationController, WithoutAnUndoManagerActionsRunWithoutBoundaries)
{
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    int boundaries = 0;
    // The callback is set on purpose: a count of 0 then comes from the missing undo manager and
    // not from a missing callback.
    controller.onActionBoundary = [&] { ++boundaries; };
    TestSlider slider{{"gain", {"tone"}, &manager}};
    controller.registerSlider (&slider);

    controller.randomize ({"tone"}, 1.0f);
    controller.initialize ({"tone"});
    {
        const qsRandomizationController::ScopedTransaction transaction (&controller, "Paste");
    }
    EXPECT_EQ (boundaries, 0);
    EXPECT_EQ (slider.changes, 2);
}
