/*
 * Checks how far modulation can carry a parameter and how that reach gets onto the controls as
 * rings. The reach tests store settings in a manager and read back the normalised low and high
 * ends or their text. The display tests register controls, call the manager's timer callback by
 * hand as one display tick and then look at what each control was given. Plain sliders receive
 * their ring as component properties, the two-value controls through setModulationRing. Further
 * tests cover the clock that drives the tick and the randomisation controller, which keeps its own
 * lists of controls and passes horizontal ones on to the manager.
 */
#include "gui/foundation/ModulationRingClock.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "modulation/qsRandomizationController.h"
#include "parameters/ValueTexts.h"
#include "support/MessageLoop.h"
#include "support/ModulationManagerRig.h"
#include "support/RandomizableTestControls.h"

#include <gtest/gtest.h>

using qs::modulation::ModulationDisplayTarget;
using qs::modulation::ModulationSettings;
using qs::modulation::RingValues;
using qs::test::lfoSettings;
using qs::test::ManagerRig;

namespace
{
// The modulation side of the stand-in controls: gestures and one ring per value.
struct RingStore : ModulationDisplayTarget
{
    // Registering a control with the manager calls this. The counter shows whether a repeated
    // registration installed the callbacks again.
    void setModulationGestures (qs::modulation::OpenModulatorCallback open,
                                qs::modulation::QuickModulationCallback quick) override
    {
        openModulator = std::move (open);
        quickModulation = std::move (quick);
        ++gestureInstalls;
    }
    // value picks one of the control's values and must be 0 to 2, as the array is indexed
    // unchecked. Writes are counted even when the ring is unchanged, which lets a test tell a
    // skipped write from a repeated one.
    void setModulationRing (int value, const RingValues& ring) override
    {
        rings[value] = ring;
        ++ringWrites;
    }
    RingValues getModulationRing (int value) const override { return rings[value]; }

    qs::modulation::OpenModulatorCallback openModulator;
    qs::modulation::QuickModulationCallback quickModulation;
    // A rotary control uses 0 for its low value and 2 for its middle one; a horizontal control
    // uses 0 for low and 1 for high.
    RingValues rings[3];
    int ringWrites = 0, gestureInstalls = 0;
};

struct StandInSlider : qs::test::TestSlider, RingStore
{
    explicit StandInSlider (juce::String id, const qsRandomizationManager* shown = nullptr)
        : TestSlider ({std::move (id), {}, shown})
    {
        // Rings snap to about a pixel, so a width of 100 gives steps of 0.01 and reaches such as
        // 0.3 and 0.7 come through exactly.
        setSize (100, 20);
    }
    void paint (juce::Graphics&) override { ++paints; }

    // Reads the ring back from the properties the manager writes. A missing property gives the
    // empty ring, so a renamed property would look like "no modulation"; tests that care about the
    // difference ask whether the property exists.
    RingValues shown() const
    {
        const auto& p = getProperties();
        return {(bool)p.getWithDefault ("hasModulation", false),
                (float)(double)p.getWithDefault ("modulationModulatedNorm", 0.0),
                (float)(double)p.getWithDefault ("modulationReachLowNorm", 0.0),
                (float)(double)p.getWithDefault ("modulationReachHighNorm", 0.0)};
    }

    int paints = 0;
};

struct StandInRotary : qs::test::TestRotaryRange, RingStore
{
    StandInRotary (juce::String lowIdToUse, juce::String highIdToUse, juce::String midIdToUse,
                   qs::test::ControlIdentity identity = {})
        : TestRotaryRange (std::move (identity), std::move (lowIdToUse), std::move (highIdToUse))
    {
        // The base class takes only the low and high identifiers, so the middle one is set here,
        // before the control can be registered.
        midId = std::move (midIdToUse);
        setSize (100, 100);
    }
};

struct StandInHorizontal : qs::test::TestHorizontalRange, RingStore
{
    StandInHorizontal (juce::String lowIdToUse, juce::String highIdToUse,
                       qs::test::ControlIdentity identity = {})
        : TestHorizontalRange (std::move (identity), std::move (lowIdToUse), std::move (highIdToUse))
    {
        setSize (100, 20);
    }
};

// The flag is compared exactly and the three positions within a millionth, since they pass through
// double and a snapping step on the way.
void expectRing (const RingValues& shown, const RingValues& expected, const char* where)
{
    EXPECT_EQ (shown.hasModulation, expected.hasModulation) << where;
    EXPECT_NEAR (shown.modulated, expected.modulated, 1.0e-6f) << where;
    EXPECT_NEAR (shown.reachLow, expected.reachLow, 1.0e-6f) << where;
    EXPECT_NEAR (shown.reachHigh, expected.reachHigh, 1.0e-6f) << where;
}

// The manager finds this view among a control's parents. Turning enabled off has to clear the
// rings of the controls inside while their setups stay stored.
struct EffectPanel : juce::Component, qs::modulation::EffectEnableView
{
    bool isEffectEnabled() const override { return enabled; }
    bool enabled = true;
};

// A window on the desktop holding an effect panel.
struct DisplayRig : ManagerRig
{
    // Controls count as showing only when their whole parent chain is visible and ends in a window
    // on the desktop, so without these steps no ring would be written.
    DisplayRig()
    {
        top.setSize (300, 300);
        top.addAndMakeVisible (panel);
        panel.setBounds (0, 0, 300, 300);
        top.addToDesktop (0);
        top.setVisible (true);
    }
    ~DisplayRig() { top.removeFromDesktop(); }

    // Puts the control inside the effect panel, so that both the panel's switch and its visibility
    // apply to it. The caller keeps ownership.
    template <typename Control> Control& add (Control& control)
    {
        panel.addAndMakeVisible (control);
        return control;
    }

    juce::Component top;
    EffectPanel panel;
};
} // namespace

TEST (ModulationReach, TableOfSetups)
{
    using Setup = std::function<void (ModulationSettings&)>;
    struct Case
    {
        const char* name;
        Setup setup;
        float low, high;
    };
    // The LFO swings both ways, so depth 0.2 gives offsets from -0.2 to 0.2. The envelope below
    // goes one way only: amount 0.1 gives 0 to 0.1.
    const auto lfo = [] (float depth, int combine = 0)
    {
        return [=] (ModulationSettings& s)
        {
            s.lfoEnabled = true;
            s.lfoDepth = depth;
            s.lfoCombineMode = combine;
        };
    };
    const auto env = [] (float amount, int combine)
    {
        return [=] (ModulationSettings& s)
        {
            s.envEnabled = true;
            s.envAmount = amount;
            s.envCombineMode = combine;
        };
    };
    const auto both = [] (Setup a, Setup b)
    {
        return [=] (ModulationSettings& s)
        {
            a (s);
            b (s);
        };
    };
    // Each row starts from 0.5 and combines the sources' intervals, not single values. Adding
    // gives -0.2 to 0.3, so 0.3 to 0.8, and averaging halves that to -0.1 to 0.15. Subtracting
    // takes the largest envelope from the lowest LFO value: -0.2 - 0.1 = -0.3, so 0.2. Multiplying
    // by 0 to 0.5 leaves -0.1 to 0.1. A divisor interval that touches zero has no bound, so the
    // reach is the full 0 to 1.
    const Case cases[] = {
        {"lfo alone", lfo (0.2f), 0.3f, 0.7f},
        {"add then add", both (lfo (0.2f), env (0.1f, 0)), 0.3f, 0.8f},
        {"add then average halves the sum", both (lfo (0.2f), env (0.1f, 4)), 0.4f, 0.65f},
        {"subtract", both (lfo (0.2f), env (0.1f, 1)), 0.2f, 0.7f},
        {"multiply", both (lfo (0.2f), env (0.5f, 2)), 0.4f, 0.6f},
        {"divide by an interval through zero", both (lfo (0.2f), env (0.1f, 3)), 0.0f, 1.0f},
        {"divide as the first source only widens to zero", both (lfo (0.2f, 3), env (0.1f, 0)), 0.3f, 0.8f},
        {"divide by bipolar steps",
         both (env (0.1f, 0),
               [] (ModulationSettings& s)
               {
                   // Unlike the envelope, these steps run from -0.1 to 0.1, so zero lies inside
                   // the divisor interval and not at its end.
                   s.stepEnabled = true;
                   s.stepAmount = 0.1f;
                   s.stepCombineMode = 3;
               }),
         0.0f, 1.0f},
        {"steps bipolar",
         [] (ModulationSettings& s)
         {
             s.stepEnabled = true;
             s.stepAmount = 0.1f;
         },
         0.4f, 0.6f},
        {"steps unipolar",
         [] (ModulationSettings& s)
         {
             s.stepEnabled = true;
             s.stepAmount = 0.1f;
             // Polarity 0 keeps the steps on one side of the value, so the low end stays at 0.5.
             s.stepPolarity = 0;
         },
         0.5f, 0.6f},
        {"formula consumes the lfo it reads",
         [] (ModulationSettings& s)
         {
             // The formula's depth alone sets the reach: 0.5 plus or minus 0.1. If the LFO it
             // reads were counted as well, its 0.4 would widen the result.
             s.lfoEnabled = true;
             s.lfoDepth = 0.4f;
             s.exprEnabled = true;
             s.exprDepth = 0.1f;
             qs::modulation::compileFormula (s, "lfo");
         },
         0.4f, 0.6f},
        {"quantized only: whole semitones",
         [] (ModulationSettings& s)
         {
             // Two steps of 1/72 are about 0.028, so the reach is 0.472 to 0.528, where the same
             // depth without quantizing gives 0.3 to 0.7.
             s.lfoEnabled = true;
             s.lfoDepth = 0.2f; // 2.4 semitones of 12 -> 2
             s.lfoQuantize = true;
         },
         0.5f - 2.0f / 72.0f, 0.5f + 2.0f / 72.0f},
        {"input source",
         [] (ModulationSettings& s)
         {
             // The note part adds 0 to 0.1 and the random part goes 0.05 both ways whatever its
             // sign, together -0.05 to 0.15.
             s.inputEnabled = true;
             s.inputNoteAmount = 0.1f;
             s.inputRandomAmount = -0.05f;
         },
         0.45f, 0.65f},
    };
    for (const auto& c : cases)
    {
        ManagerRig rig;
        ModulationSettings s;
        c.setup (s);
        rig.manager->setSettings ("A", s);
        // Start values outside the valid 0 to 1, so ends that were never written cannot pass as a
        // result.
        float low = -1.0f, high = -1.0f;
        ASSERT_TRUE (rig.manager->getModulationReach ("A", low, high)) << c.name;
        EXPECT_NEAR (low, c.low, 1.0e-5f) << c.name;
        EXPECT_NEAR (high, c.high, 1.0e-5f) << c.name;
    }
}

TEST (ModulationReach, FailsWithoutTreeParameterOrActiveSetup)
{
    // This rig's manager has no parameter tree. Settings can still be stored in it, but there is
    // no value to measure a reach from.
    ManagerRig detached (false);
    detached.manager->setSettings ("A", lfoSettings());
    ManagerRig rig;
    rig.manager->setSettings ("B", ModulationSettings());
    rig.manager->setSettings ("nowhere", lfoSettings());

    float low = 7.0f, high = 7.0f;
    EXPECT_FALSE (detached.manager->getModulationReach ("A", low, high));
    EXPECT_FALSE (rig.manager->getModulationReach ("A", low, high)); // no setup
    EXPECT_FALSE (rig.manager->getModulationReach ("B", low, high)); // no active source
    EXPECT_FALSE (rig.manager->getModulationReach ("nowhere", low, high));
    // A failed call leaves both outputs as they were, so callers have to look at the returned flag
    // before using them.
    EXPECT_EQ (low, 7.0f);
    EXPECT_EQ (high, 7.0f);
    // Without a tree the modulated value falls back to the middle of the range.
    EXPECT_EQ (detached.manager->getModulatedNormValue ("A"), 0.5f);
    EXPECT_TRUE (rig.manager->getRangeText ("B").isEmpty());
}

TEST (ModulationReach, ModulatedValueFollowsTheEnginesOffset)
{
    ManagerRig rig;
    rig.holder->setValue ("gain", 2.0f);
    rig.manager->setSettings ("gain", lfoSettings (0.2f));
    auto& engine = rig.manager->getEngine();
    engine.prepare (48000.0, 512);
    engine.reset();
    // The engine has to be prepared and run before the mapping holds an offset that has moved away
    // from zero.
    for (int i = 0; i < 2000; ++i)
        engine.process();

    const float offset = engine.getMapping ("gain").offset;
    // With a zero offset the next check would pass even if the offset were ignored.
    ASSERT_NE (offset, 0.0f);
    // The offset is in the parameter's own units, and gain runs from -20 to 20. An offset of 4
    // would give (2 + 4 + 20) / 40 = 0.65.
    EXPECT_NEAR (rig.manager->getModulatedNormValue ("gain"), (2.0f + offset + 20.0f) / 40.0f, 1.0e-5f);
}

TEST (ModulationReach, RangeTextInTheParametersUnitsScaledByDepth)
{
    struct Case
    {
        float lfoDepth, modDepth;
        const char* text;
    };
    // Depth 0.2 of the 40 dB range is 8 dB, and the modDepth parameter of 0.5 halves it to 4.
    // Depth 0.002 gives 0.08 dB, where both ends have the same text, so a single value is shown
    // instead of a range.
    for (const auto& c :
         {Case{0.2f, 0.5f, "-4 dB to 4 dB"}, Case{0.2f, 1.0f, "-8 dB to 8 dB"}, Case{0.002f, 1.0f, "0 dB"}})
    {
        ManagerRig rig;
        rig.holder->setValue ("gain_modDepth", c.modDepth);
        rig.manager->setSettings ("gain", lfoSettings (c.lfoDepth));
        EXPECT_EQ (rig.manager->getRangeText ("gain"), c.text) << c.lfoDepth << " " << c.modDepth;
    }
}

// Parameters whose own text carries the unit (the product's value texts) show it once on each end
// of the reach, also where the text's unit changes within the reach (Hz to kHz, ms to s).
TEST (ModulationReach, RangeTextShowsEachUnitOnce)
{
    struct Kind
    {
        const char* id;
        float minimum, maximum, value;
        juce::AudioParameterFloatAttributes attributes;
        juce::StringArray units;
    };
    // Values and ranges are chosen so that depth 0.5 crosses a change of unit. 900 Hz lies at
    // about 0.22 of its range; the reach stops at 20 Hz below and goes up to about 2890 Hz, so one
    // end reads in Hz and the other in kHz. 900 ms likewise reaches about 2.4 s.
    const std::vector<Kind> kinds{
        {"dB", -64.0f, 0.0f, -20.0f, qs::core::decibelAttributes(), {"dB"}},
        {"Hz", 20.0f, 4000.0f, 900.0f, qs::core::labelledFrequencyAttributes(), {"Hz", "kHz"}},
        {"ms", 10.0f, 3000.0f, 900.0f, qs::core::millisecondAttributes(), {"ms", "s"}},
        {"percent", 0.0f, 100.0f, 40.0f, qs::core::suffixAttributes (" %").withLabel ("%"), {"%"}},
        {"st", -24.0f, 24.0f, 3.0f, qs::core::semitoneAttributes(), {"st"}}};
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& kind : kinds)
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID (kind.id, 1), kind.id,
            juce::NormalisableRange<float> (kind.minimum, kind.maximum), kind.value, kind.attributes));
    qs::test::ParameterTreeHolder holder (std::move (layout));
    qs::modulation::qsModulationManager manager (holder);
    manager.attach (holder.tree());
    for (const auto& kind : kinds)
    {
        manager.setSettings (kind.id, lfoSettings (0.5f));
        const auto reach = manager.getRangeText (kind.id);
        // fromTokens splits at single characters, not at a word, so " to " is first replaced by a
        // bar that occurs in none of the texts.
        const auto ends = juce::StringArray::fromTokens (reach.replace (" to ", "|"), "|", "");
        ASSERT_EQ (ends.size(), 2) << kind.id << ": " << reach;
        for (const auto& end : ends)
        {
            const auto words = juce::StringArray::fromTokens (end, " ", "");
            // Exactly a number and a unit. A unit added a second time from the parameter's label
            // would make a third word.
            ASSERT_EQ (words.size(), 2) << kind.id << ": " << reach;
            EXPECT_TRUE (words[0].containsOnly ("+-.0123456789")) << kind.id << ": " << reach;
            EXPECT_TRUE (kind.units.contains (words[1])) << kind.id << ": " << reach;
        }
    }
}

TEST (ModulationDisplay, SliderRingsFollowSetupEffectSwitchAndVisibility)
{
    DisplayRig rig;
    StandInSlider slider ("A");
    rig.add (slider);
    rig.manager->registerSlider (&slider);
    const RingValues modulated{true, 0.5f, 0.3f, 0.7f};

    rig.manager->timerCallback();
    expectRing (slider.shown(), {}, "no setup");
    // The empty ring alone would not prove this, because shown() gives the same result for a
    // missing property.
    EXPECT_FALSE (slider.getProperties().contains ("hasModulation")) << "nothing to write";

    rig.manager->setSettings ("A", lfoSettings (0.2f));
    rig.manager->timerCallback();
    expectRing (slider.shown(), modulated, "modulated");

    rig.panel.enabled = false;
    rig.manager->timerCallback();
    expectRing (slider.shown(), {}, "effect off");

    rig.panel.enabled = true;
    // Brings the ring back before the panel is hidden, so that there is something for the hidden
    // slider to keep.
    rig.manager->timerCallback();
    rig.panel.setVisible (false);
    rig.manager->removeSettings ("A");
    rig.manager->timerCallback();
    expectRing (slider.shown(), modulated, "a hidden slider keeps what it had");
    rig.panel.setVisible (true);
    rig.manager->timerCallback();
    expectRing (slider.shown(), {}, "shown again");

    // A depth alone does not count as modulation; at least one source has to be enabled.
    ModulationSettings inactive;
    inactive.lfoDepth = 0.9f; // no source switched on
    rig.manager->setSettings ("A", inactive);
    rig.manager->timerCallback();
    expectRing (slider.shown(), {}, "no active source");
}

TEST (ModulationDisplay, UnchangedRingsRepaintNothing)
{
    DisplayRig rig;
    StandInSlider slider ("A");
    rig.add (slider);
    rig.manager->registerSlider (&slider);
    rig.manager->setSettings ("A", lfoSettings (0.2f));
    rig.manager->timerCallback();
    // Let the window's own paints settle first.
    for (int quiet = 0, last = -1; quiet < 3; last = slider.paints)
    {
        qs::test::pumpMessagesFor (50);
        quiet = slider.paints == last ? quiet + 1 : 0;
    }

    // Repaints arrive through the message loop, so the loop has to run after the ticks before a
    // count of zero means anything.
    slider.paints = 0;
    for (int i = 0; i < 3; ++i)
        rig.manager->timerCallback();
    qs::test::pumpMessagesFor (100);
    EXPECT_EQ (slider.paints, 0);

    // The counterpart: a changed reach must still repaint, otherwise the zero above could come
    // from a control that never paints.
    rig.manager->setSettings ("A", lfoSettings (0.3f));
    rig.manager->timerCallback();
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&slider] { return slider.paints > 0; }));
}

TEST (ModulationDisplay, RingsSnapToAboutOnePixel)
{
    DisplayRig rig;
    StandInSlider small ("A");
    // The raw ends 0.27 and 0.73 go to the nearest tenth, 0.3 and 0.7.
    small.setSize (10, 10); // steps of 0.1
    rig.add (small);
    rig.manager->registerSlider (&small);
    rig.manager->setSettings ("A", lfoSettings (0.23f));
    rig.manager->timerCallback();
    EXPECT_NEAR (small.shown().reachLow, 0.3f, 1.0e-6f);
    EXPECT_NEAR (small.shown().reachHigh, 0.7f, 1.0e-6f);
}

TEST (ModulationDisplay, TwoValueControlsGetOneRingPerValue)
{
    DisplayRig rig;
    // The arguments are low, high and middle, so here the high value has no parameter and ring 1
    // is never written.
    StandInRotary rotary ("A", "", "B");
    StandInHorizontal horizontal ("C", "D");
    rig.add (rotary);
    rig.add (horizontal);
    rig.manager->registerRotaryTwoValueSlider (&rotary);
    rig.manager->registerHorizontalTwoValueSlider (&horizontal);
    rig.manager->setSettings ("B", lfoSettings (0.2f));
    rig.manager->setSettings ("D", lfoSettings (0.1f));

    rig.manager->timerCallback();
    EXPECT_FALSE (rotary.rings[0].hasModulation);
    EXPECT_TRUE (rotary.rings[2].hasModulation);
    EXPECT_NEAR (rotary.rings[2].reachHigh, 0.7f, 0.01f);
    EXPECT_EQ (rotary.ringWrites, 2) << "the empty middle identifier is skipped";
    EXPECT_FALSE (horizontal.rings[0].hasModulation);
    EXPECT_NEAR (horizontal.rings[1].reachLow, 0.4f, 1.0e-6f);
    const int horizontalWrites = horizontal.ringWrites;

    // The rotary control decides itself; the horizontal one is written only on a change.
    rig.manager->timerCallback();
    // Two more writes, low and middle, though nothing changed.
    EXPECT_EQ (rotary.ringWrites, 4);
    EXPECT_EQ (horizontal.ringWrites, horizontalWrites);
}

TEST (ModulationDisplay, RegistrationIsOnceAndDeletedControlsLeaveOnTheNextTick)
{
    DisplayRig rig;
    auto slider = std::make_unique<StandInSlider> ("A");
    StandInSlider kept ("B");
    rig.add (*slider);
    rig.add (kept);
    rig.manager->registerSlider (slider.get());
    // The same pointer a second time and the null below are both ignored, which leaves two
    // entries.
    rig.manager->registerSlider (slider.get());
    rig.manager->registerSlider (&kept);
    rig.manager->registerSlider (nullptr);
    EXPECT_EQ (rig.manager->getNumRegisteredSliders(), 2);

    slider.reset();
    // Deleting a control does not shorten the list by itself. The entry stays, without a live
    // control behind it, until a tick clears it out.
    EXPECT_EQ (rig.manager->getNumRegisteredSliders(), 2);
    rig.manager->timerCallback();
    EXPECT_EQ (rig.manager->getNumRegisteredSliders(), 1);
}

TEST (ModulationDisplay, GesturesReachTheManager)
{
    DisplayRig rig;
    StandInSlider slider ("A");
    rig.add (slider);
    rig.manager->registerSlider (&slider);

    // The callback installed at registration asks the manager for its current handler on each
    // call, so a handler set later takes effect without registering the slider again.
    slider.openModulator ("A", "Cutoff", {}); // no callback yet: nothing happens
    juce::String opened;
    rig.manager->setOpenModulatorCallback (
        [&opened] (juce::String id, juce::String name, juce::Rectangle<int>) { opened = id + "/" + name; });
    slider.openModulator ("A", "Cutoff", {1, 2, 3, 4});
    EXPECT_EQ (opened, "A/Cutoff");

    slider.quickModulation ("A");
    const auto on = rig.manager->getSettings ("A");
    // Which source the first gesture switches on is left open; one of the four is enough. The
    // second gesture has to undo it.
    EXPECT_TRUE (on.lfoEnabled || on.envEnabled || on.stepEnabled || on.keyEnvEnabled);
    slider.quickModulation ("A");
    EXPECT_FALSE (rig.manager->getSettings ("A").lfoEnabled);
}

TEST (ModulationDisplay, ClockDrivesTheTickAndPublishesTweaks)
{
    // The clock and monitor are declared before the rig because the ring clock refers to both and
    // belongs to the rig's manager, which therefore has to be destroyed first.
    qs::core::UiClock clock;
    qs::perf::PerformanceMonitor monitor (clock);
    DisplayRig rig;
    StandInSlider slider ("A");
    rig.add (slider);
    rig.manager->registerSlider (&slider);
    rig.manager->setSettings ("A", lfoSettings (0.2f));
    {
        auto ringClock = std::make_unique<qs::gui::ModulationRingClock> (*rig.manager, clock, monitor);
        // Ownership moves to the manager on the next line. This pointer is good only until the
        // display clock is replaced at the end of the block.
        auto* driver = ringClock.get();
        rig.manager->setDisplayClock (std::move (ringClock));
        EXPECT_EQ (monitor.tweakSections(), juce::StringArray ({"modulation"}));
        ASSERT_EQ (monitor.tweaks().readouts.size(), 1u);
        EXPECT_EQ (monitor.tweaks().readouts[0].label, "registered sliders");
        EXPECT_EQ (monitor.tweaks().readouts[0].text(), "1");
        ASSERT_EQ (monitor.tweaks().choices.size(), 1u);
        EXPECT_EQ (monitor.tweaks().choices[0].label, "slider rings run at");
        monitor.tweaks().choices[0].setter (2); // every third tick
        // The choice is an index from zero and the divisor is one more, so 2 means every third
        // tick.
        EXPECT_EQ (driver->getDivisor(), 3);

        clock.tick();
        EXPECT_FALSE (slider.shown().hasModulation) << "the tick starts with attach";
        rig.manager->attach (rig.holder->tree());
        // Three ticks in a row at divisor 3 contain one that updates the rings, wherever the count
        // happens to stand.
        for (int i = 0; i < 3; ++i)
            clock.tick();
        EXPECT_TRUE (slider.shown().hasModulation);
        // Dropping the clock destroys it, and its section must leave the monitor with it.
        rig.manager->setDisplayClock (nullptr);
    }
    EXPECT_EQ (monitor.tweakCount(), 0);
}

// The display clock tells which controls can be seen (a window off the screen, a host's hidden
// window): the others are not looked at, whatever their kind, until they show again.
TEST (ModulationDisplay, ControlsTheClockCallNotShownKeepWhatTheyHad)
{
    struct Clock : qs::modulation::qsModulationManager::DisplayClock
    {
        // Starts nothing, so ticks come only from the direct timerCallback calls below.
        void startDisplayTick() override {}
        bool isShown (const juce::Component&) override { return shown; }
        bool shown = false;
    };
    DisplayRig rig;
    auto owned = std::make_unique<Clock>();
    // The reference is taken before ownership moves and stays good until the manager's display
    // clock is set to null at the end.
    auto& clock = *owned;
    rig.manager->setDisplayClock (std::move (owned));
    StandInSlider slider ("A");
    StandInRotary rotary ("B", "", "C");
    StandInHorizontal horizontal ("D", "E");
    rig.add (slider);
    rig.add (rotary);
    rig.add (horizontal);
    rig.manager->registerSlider (&slider);
    rig.manager->registerRotaryTwoValueSlider (&rotary);
    rig.manager->registerHorizontalTwoValueSlider (&horizontal);
    // One modulated value for each control: the slider's own, the rotary's middle and the
    // horizontal's high.
    for (const auto* id : {"A", "C", "E"})
        rig.manager->setSettings (id, lfoSettings (0.2f));

    rig.manager->timerCallback();
    EXPECT_FALSE (slider.getProperties().contains ("hasModulation"));
    EXPECT_EQ (rotary.ringWrites, 0);
    EXPECT_EQ (horizontal.ringWrites, 0);

    clock.shown = true;
    rig.manager->timerCallback();
    EXPECT_TRUE (slider.shown().hasModulation);
    EXPECT_TRUE (rotary.rings[2].hasModulation);
    EXPECT_TRUE (horizontal.rings[1].hasModulation);

    // Modulation removed while they are hidden: nothing is modulated any more, yet their rings
    // go when they show again.
    clock.shown = false;
    for (const auto* id : {"A", "C", "E"})
        rig.manager->removeSettings (id);
    // No setup is left by now, yet a tick may not take that as nothing to do for good: the old
    // rings still have to be cleared once the controls are shown.
    rig.manager->timerCallback();
    EXPECT_TRUE (slider.shown().hasModulation) << "hidden, kept";
    clock.shown = true;
    rig.manager->timerCallback();
    EXPECT_FALSE (slider.shown().hasModulation);
    EXPECT_FALSE (rotary.rings[2].hasModulation);
    EXPECT_FALSE (horizontal.rings[1].hasModulation);
    rig.manager->setDisplayClock (nullptr);
}

// ---- the randomisation controller's registries

TEST (RandomizationControllerControls, HorizontalSliderIsRegisteredOnceAndShownOnlyWithParameters)
{
    DisplayRig rig;
    qsRandomizationManager randomization;
    qsRandomizationController controller (randomization);
    // Set before any control is registered, so that the controller can pass the horizontal sliders
    // on.
    controller.setModulationManager (rig.manager.get());

    StandInHorizontal withIds ("A", "B"), withoutIds ("", "");
    controller.registerHorizontalTwoValueSlider (&withIds);
    controller.registerHorizontalTwoValueSlider (&withIds);
    controller.registerHorizontalTwoValueSlider (&withoutIds);
    controller.registerHorizontalTwoValueSlider (nullptr);
    EXPECT_EQ (rig.manager->getNumRegisteredHorizontalSliders(), 1);
    // The second registration of withIds must not reinstall its gestures, and a slider with two
    // empty identifiers gets none at all.
    EXPECT_EQ (withIds.gestureInstalls, 1);
    EXPECT_EQ (withoutIds.gestureInstalls, 0);
    EXPECT_EQ (controller.collectRandomizableParameterIds(), juce::StringArray ({"A", "B"}));
}

TEST (RandomizationControllerControls, CollectFollowsTheRandomizationSwitches)
{
    qsRandomizationManager randomization;
    randomization.setRandomizable ("off", false);
    randomization.setRandomizable ("flagOff", false);
    randomization.setRandomizable ("extraOff", false);
    qsRandomizationController controller (randomization);

    // The sliders share identifiers on purpose: s1 appears twice to test duplicates, and "off"
    // once with a manager to ask and once without.
    StandInSlider plain ("s1"), twice ("s1"), unsupported ("s2"), switchedOff ("off", &randomization),
        noManager ("off");
    unsupported.randomizationSupported = false;
    // A two-value control is switched by the identifier in its identity, here flagOff, so one
    // switch drops r4, r5 and r6 together.
    StandInRotary rotary ("r1", "", "r3"), rotaryOff ("r4", "r5", "r6", {"flagOff", {}, &randomization});
    StandInHorizontal horizontal ("h1", "s1"), horizontalOff ("h2", "h3", {"flagOff", {}, &randomization});
    for (auto* s : {&plain, &twice, &unsupported, &switchedOff, &noManager})
        controller.registerSlider (s);
    controller.registerTwoValueSlider (&rotary);
    controller.registerTwoValueSlider (&rotaryOff);
    controller.registerHorizontalTwoValueSlider (&horizontal);
    controller.registerHorizontalTwoValueSlider (&horizontalOff);
    // Empty entries are skipped, extraOff is dropped by the controller's own manager, and r1 is
    // already listed from the rotary control. Only x1 is new.
    controller.extraParameterIds = {"x1", "", "extraOff", "r1"};

    // noManager is listed: without a manager of its own a slider's switch is not asked.
    EXPECT_EQ (controller.collectRandomizableParameterIds(),
               juce::StringArray ({"s1", "off", "r1", "r3", "h1", "x1"}));
}

TEST (ModulationDisplay, TheEditorsControlsShowRingsAndOfferTheGestures)
{
    DisplayRig rig;
    qsRandomizableSlider slider;
    // Identifiers are set before registration. The dial's high value is left without one, so only
    // its low and middle parts take part.
    slider.setParameterId ("A");
    slider.setSize (100, 20);
    qs::gui::TwoValueRotarySlider dial;
    dial.lowParameterId = "B";
    dial.midParameterId = "C";
    dial.setSize (80, 80);
    rig.add (slider);
    rig.add (dial);
    rig.manager->registerSlider (&slider);
    rig.manager->registerRotaryTwoValueSlider (&dial);
    rig.manager->setSettings ("A", lfoSettings (0.2f));
    rig.manager->setSettings ("C", lfoSettings (0.2f));

    rig.manager->timerCallback();
    EXPECT_TRUE ((bool)slider.getProperties()["hasModulation"]);
    EXPECT_NEAR ((float)(double)slider.getProperties()["modulationReachHighNorm"], 0.7f, 1.0e-6f);
    using Part = qs::gui::TwoValueRotarySlider::ValuePart;
    EXPECT_FALSE (dial.getModulationDisplay (Part::low).hasModulation);
    EXPECT_TRUE (dial.getModulationDisplay (Part::mid).hasModulation);
    EXPECT_NEAR (dial.getModulationDisplay (Part::mid).reachLow, 0.3f, 0.01f);

    // Calling an empty std::function throws, so the installed callback is checked before it is
    // used.
    ASSERT_TRUE (slider.modulationToggleCallback != nullptr);
    slider.modulationToggleCallback ("A"); // the LFO is on: switches the four sources off
    EXPECT_FALSE (rig.manager->getSettings ("A").lfoEnabled);
    ASSERT_TRUE (dial.modulationEditorCallback != nullptr);
    juce::String opened;
    rig.manager->setOpenModulatorCallback ([&opened] (juce::String id, juce::String, juce::Rectangle<int>)
                                           { opened = id; });
    dial.modulationEditorCallback ("C", "Mid", {});
    EXPECT_EQ (opened, "C");
}
