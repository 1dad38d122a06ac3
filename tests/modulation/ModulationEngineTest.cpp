/*
 * Drives a modulation engine sample by sample, with no audio device, and checks the offset it adds
 * to each registered parameter. Settings go in through a post, are taken over when the engine is
 * next processed, and the result is read back from atomics in the parameter's state. The engine
 * recomputes offsets on control ticks, several samples apart, so tests choose LFO and step rates
 * that give a whole number of ticks per cycle and can then predict a value from its tick number.
 * Tests of the value readers tie engine and readers together through the parameter tree, which
 * they claim first and release before the engine is destroyed.
 */
#include "modulation/ModulationEngine.h"
#include "core/ModulationEngineTable.h"
#include "dsp/core/SmoothedParameterValue.h"
#include "support/ParameterTreeHolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using qs::modulation::ModulationEngine;
using qs::modulation::ModulationSettings;

namespace
{
constexpr double pi = 3.141592653589793;

// An engine prepared at a rate, with helpers to register parameters and run control ticks.
struct EngineRig
{
    explicit EngineRig (double rate = 48000.0)
    {
        engine->prepare (rate, 1024);
        engine->reset();
    }

    // With the default range of 0 to 1 and a depth of 1 the offset equals the raw value of the
    // source, so tests can compare it directly with a formula. The settings are only posted here;
    // the offset reflects them after the next tick. Tests keep the returned reference while they
    // add more parameters, so a state must not move in memory.
    ModulationEngine::ParameterState& add (const juce::String& id, const ModulationSettings& settings,
                                           float lo = 0.0f, float hi = 1.0f, bool semitoneUnits = false)
    {
        engine->registerParameter (id, {lo, hi}, semitoneUnits, nullptr, nullptr);
        engine->postSettings (id, settings);
        return state (id);
    }

    // Searches the listed parameters only. One registered after the list is full has a state in
    // the engine but is not found here, so this and add() throw for it.
    ModulationEngine::ParameterState& state (const juce::String& id)
    {
        for (int i = 0; i < engine->getNumListedParameters(); ++i)
            if (engine->getListedParameter (i)->id == id)
                return *engine->getListedParameter (i);
        throw std::runtime_error ("no such parameter");
    }

    // Makes ticks times decimation calls, for example 3 * 16 = 48 at 48 kHz. That span holds
    // exactly the given number of ticks wherever within a tick it begins.
    void runTicks (int ticks)
    {
        for (int i = 0; i < ticks * engine->getDecimation(); ++i)
            engine->process();
    }

    // The offset after each of the next `ticks` control ticks.
    std::vector<float> trace (const juce::String& id, int ticks)
    {
        std::vector<float> values;
        auto& s = state (id);
        for (int t = 0; t < ticks; ++t)
        {
            // The value is read after the tick, so index 0 holds the result of the first tick and
            // index t that of tick t + 1. Expected phases have to add this one.
            runTicks (1);
            values.push_back (s.offset.load());
        }
        return values;
    }

    std::unique_ptr<ModulationEngine> engine = std::make_unique<ModulationEngine>();
};

// One parameter, "level", from 0 to 10 at 5.
juce::AudioProcessorValueTreeState::ParameterLayout levelLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (qs::test::makeFloatParameter ("level", 0.0f, 10.0f, 5.0f));
    return layout;
}

// An LFO of the given shape running exactly `ticksPerCycle` control ticks per cycle.
ModulationSettings lfoSettings (int waveform, float ticksPerCycle, float controlRate, float depth = 1.0f)
{
    ModulationSettings s;
    s.lfoEnabled = true;
    s.lfoDepth = depth;
    s.waveform = waveform;
    // The engine runs a stored rate of 1 at 7.83 cycles per second, so the wanted frequency is
    // divided by that factor. At 3000 ticks per second and 100 ticks per cycle this is 30 cycles
    // per second, stored as about 3.83.
    s.rate = controlRate / ticksPerCycle / 7.83f;
    return s;
}

// A step sequencer of flat steps whose levels are the step numbers / 10, 20 ticks per step.
ModulationSettings stepSettings (int length, int direction, float controlRate)
{
    ModulationSettings s;
    s.stepEnabled = true;
    s.stepLength = length;
    s.stepDirection = direction;
    s.stepPolarity = 0;
    s.stepRate = controlRate / 20.0f / 7.83f;
    // Slots beyond the played length get distinct levels too, so a sequencer that runs past its
    // length shows up as a wrong value: with length 4, reading slot 4 would give 0.4.
    for (int i = 0; i < 64; ++i)
        s.steps[i].start = (float)i / 10.0f;
    return s;
}

// The vector must not be empty, because the iterator returned for an empty one may not be
// dereferenced.
float range (const std::vector<float>& v, bool max)
{
    return max ? *std::max_element (v.begin(), v.end()) : *std::min_element (v.begin(), v.end());
}
} // namespace

// The expected decimations are the rate divided by 3000 and rounded to nearest: 44100 / 3000 =
// 14.7 gives 15 and 8000 / 3000 = 2.67 gives 3, where cutting off would give 14 and 2. The control
// rate therefore differs a little between sample rates, 2940 at 44.1 kHz against 3000 at 48 kHz,
// which is why tests ask the engine for it.
TEST (ModulationEngine, ControlRateIsAboutThreeThousandTicksPerSecond)
{
    struct Case
    {
        double rate;
        int decimation;
    };
    for (const auto& c : {Case{44100.0, 15}, Case{48000.0, 16}, Case{96000.0, 32}, Case{8000.0, 3}})
    {
        EngineRig rig (c.rate);
        EXPECT_EQ (rig.engine->getDecimation(), c.decimation) << c.rate;
        EXPECT_FLOAT_EQ (rig.engine->getControlRate(), (float)(c.rate / c.decimation)) << c.rate;

        // The offset moves once per control tick; the display value once per 8 ticks.
        auto& p = rig.add ("p", lfoSettings (2, 64.0f, rig.engine->getControlRate()));
        // A saw of 64 ticks moves by 1/32 per tick, so two neighbouring ticks never share a value
        // and each update is counted. The 32 ticks below then give 32 offset changes and 32 / 8 =
        // 4 display changes.
        int offsetChanges = 0, displayChanges = 0;
        float lastOffset = p.offset.load(), lastDisplay = p.displayValue.load();
        for (int i = 0; i < 32 * c.decimation; ++i)
        {
            rig.engine->process();
            offsetChanges += p.offset.load() != lastOffset;
            displayChanges += p.displayValue.load() != lastDisplay;
            lastOffset = p.offset.load();
            lastDisplay = p.displayValue.load();
        }
        EXPECT_EQ (offsetChanges, 32) << c.rate;
        EXPECT_EQ (displayChanges, 4) << c.rate;
    }
}

// Half depth on a range 10 wide is an offset of 5 either way. The reader at 5 thus sweeps 0 to 10,
// while the one at 8 would reach 13 and has to stop at 10.
TEST (ModulationEngine, LfoAtHalfDepthSwingsHalfTheRangeAroundTheValueAndTheReaderClamps)
{
    qs::test::ParameterTreeHolder holder (levelLayout());
    EngineRig rig;
    rig.add ("level", lfoSettings (0, 3000.0f, rig.engine->getControlRate(), 0.5f), 0.0f, 10.0f);
    // The readers are not handed the engine. The tree is their only link to it, so the claim has
    // to succeed for the rest of the test to mean anything.
    ASSERT_TRUE (qs::core::claimModulationEngine (&holder.tree(), rig.engine.get()));

    qs::core::SmoothedParameterValue centred (5.0f), high (8.0f);
    for (auto* reader : {&centred, &high})
    {
        reader->attach (&holder.tree(), "level");
        reader->prepare (48000.0);
    }
    float lowestOffset = 1e9f, highestOffset = -1e9f;
    float lowest = 1e9f, highest = -1e9f, highestClamped = -1e9f;
    // 3000 ticks are exactly one cycle of this LFO, so both peaks are met.
    for (int tick = 0; tick < 3000; ++tick)
    {
        for (int i = 0; i < rig.engine->getDecimation(); ++i)
        {
            // The engine goes first, then each reader takes one value, so all of them advance
            // together by one sample.
            rig.engine->process();
            const float v = centred.getNextValue();
            lowest = std::min (lowest, v);
            highest = std::max (highest, v);
            highestClamped = std::max (highestClamped, high.getNextValue());
        }
        const float offset = rig.state ("level").offset.load();
        lowestOffset = std::min (lowestOffset, offset);
        highestOffset = std::max (highestOffset, offset);
    }
    qs::core::releaseModulationEngine (&holder.tree());

    EXPECT_NEAR (lowestOffset, -5.0f, 0.01f);
    EXPECT_NEAR (highestOffset, 5.0f, 0.01f);
    EXPECT_NEAR (lowest, 0.0f, 0.05f);
    EXPECT_NEAR (highest, 10.0f, 0.05f);
    EXPECT_FLOAT_EQ (highestClamped, 10.0f) << "8 + 5 is limited to the range";
}

// A reader at rest beside a state without a source follows the offset once a source starts, as
// the full computation does on every sample.
TEST (ModulationEngine, ASteadyReaderFollowsAnOffsetThatLeavesZero)
{
    qs::test::ParameterTreeHolder holder (levelLayout());
    EngineRig rig;
    rig.add ("level", ModulationSettings{}, 0.0f, 10.0f);
    ASSERT_TRUE (qs::core::claimModulationEngine (&holder.tree(), rig.engine.get()));

    // Both readers get the same input but use different calls: one takes getNextValue(), the other
    // skip (1). Any shortcut taken by the first while the value rests must give the same number as
    // the second.
    qs::core::SmoothedParameterValue fast (5.0f), full (5.0f);
    for (auto* reader : {&fast, &full})
    {
        reader->attach (&holder.tree(), "level");
        reader->prepare (48000.0);
    }
    // The step name is also the expectation: the value has to leave 5 in every run except the one
    // called "no source".
    const auto run = [&] (int ticks, const char* step)
    {
        bool moved = false;
        for (int i = 0; i < ticks * rig.engine->getDecimation(); ++i)
        {
            rig.engine->process();
            const float value = fast.getNextValue();
            // A failed ASSERT leaves this lambda but not the test, so the release at the end still
            // runs. The lambda must return void for the macro to compile.
            ASSERT_EQ (value, full.skip (1)) << step << ", sample " << i;
            moved = moved || value != 5.0f;
        }
        EXPECT_EQ (moved, std::string (step) != "no source") << step;
    };
    // These 20 ticks let the reader settle on an offset of 0 before the LFO is posted; the second
    // run then starts from rest.
    run (20, "no source");
    rig.engine->postSettings ("level", lfoSettings (0, 30.0f, rig.engine->getControlRate()));
    run (100, "an LFO");
    qs::core::releaseModulationEngine (&holder.tree());
}

// Stamps wrap round without ever taking 0 (the mark of "never"), and a jump of several steps lands
// where the single steps do, also across the wrap.
TEST (ModulationEngine, StampsWrapOverZeroAndJumpsMatchSingleSteps)
{
    using qs::modulation::advanceStamp;
    constexpr std::uint32_t top = 0xffffffffu;
    struct Case
    {
        std::uint32_t from, steps, expected;
    };
    // Leaving out 0 makes the circle one value shorter than 2^32, so a jump over the wrap lands
    // one higher than plain unsigned addition: top - 2 plus 5 passes top - 1, top, 1 and 2 and
    // ends on 3, not 2. A jump of top steps is one full round and returns to its start.
    const Case cases[] = {{0, 1, 1},       {41, 1, 42},     {top - 1, 1, top}, {top, 1, 1},
                          {top - 2, 5, 3}, {top, top, top}, {7, top - 7, top}, {7, top - 6, 1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (advanceStamp (c.from, c.steps), c.expected) << c.from << " + " << c.steps;
        std::uint32_t single = c.from;
        // The single-step check is left out for the huge jumps, which would need about four
        // billion rounds.
        for (std::uint32_t k = 0; k < c.steps && c.steps < 100; ++k)
        {
            single = advanceStamp (single);
            ASSERT_NE (single, 0u);
        }
        if (c.steps < 100)
        {
            EXPECT_EQ (single, c.expected) << c.from << " + " << c.steps << " one by one";
        }
    }
}

// A block of samples moves the engine exactly as that many single samples: every offset, the
// clock and the stamps, with and without followers, blocks shorter and longer than a tick, and
// more samples than the input rings were given.
TEST (ModulationEngine, ABlockIsTheSameAsItsSamplesOneByOne)
{
    EngineRig single, blocks;
    ModulationSettings follower;
    follower.envEnabled = true;
    follower.envAttackMs = 1.0f;
    follower.envReleaseMs = 30.0f;
    for (auto* rig : {&single, &blocks})
    {
        const auto rate = rig->engine->getControlRate();
        rig->add ("lfo", lfoSettings (0, 37.0f, rate));
        rig->add ("steps", stepSettings (4, 0, rate));
        rig->add ("shared lfo", lfoSettings (3, 23.0f, rate));
        rig->engine->setTempo (97.0);
    }

    // A fixed seed gives the same input on each run, so a failing round can be reproduced.
    juce::Random random (7);
    std::vector<float> input (2048);
    // Samples per block and how many of them the rings were given. The follower starts at the
    // block of round 10, whose first tick comes after the one written sample.
    const struct
    {
        int samples, written;
    } rounds[] = {{1, 1},       {3, 3},   {15, 15},     {16, 16},    {17, 8}, {64, 64},    {500, 250},
                  {1024, 1024}, {7, 0},   {2048, 2048}, {64, 1},     {64, 1}, {33, 33},    {16, 5},
                  {500, 500},   {17, 17}, {64, 1},      {1024, 512}, {3, 3},  {2048, 2048}};
    bool followerMoved = false;
    for (int round = 0; round < (int)std::size (rounds); ++round)
    {
        // The ten blocks before this round add up to 3695 samples, which is 230 ticks of 16 and 15
        // samples more. The next tick boundary therefore lies one sample into this block, just
        // past the single written sample. Changing the length of an earlier block moves that
        // boundary and loses the case.
        if (round == 10)
            for (auto* rig : {&single, &blocks})
                rig->add ("follower", follower); // from now on a follower runs on every sample
        // The remaining rounds run with the follower cleared, so the change back to an engine
        // without followers is compared as well.
        if (round == 16)
            for (auto* rig : {&single, &blocks})
                rig->engine->clearSettings ("follower");

        const auto [n, written] = rounds[round];
        for (auto& x : input)
            x = random.nextFloat() - 0.5f;
        // Both engines get the same samples in their rings before either is processed; otherwise
        // their followers would hear different input.
        for (auto* rig : {&single, &blocks})
        {
            rig->engine->writeInputRing (input.data(), written);
            rig->engine->writeSidechainRing (input.data(), written);
            rig->engine->writePlayerRing (input.data(), written);
        }
        for (int i = 0; i < n; ++i)
            single.engine->process();
        blocks.engine->process (n);

        ASSERT_EQ (single.engine->clock, blocks.engine->clock) << "round " << round;
        for (const auto* id : {"lfo", "steps", "shared lfo", "follower"})
        {
            // Before round 10 the follower is not registered and state() would throw.
            if (round < 10 && juce::String (id) == "follower")
                continue;
            // The comparison is exact on purpose: a block must do the same arithmetic as the
            // single samples, not merely come close.
            ASSERT_EQ (single.state (id).offset.load(), blocks.state (id).offset.load())
                << id << ", round " << round;
            ASSERT_EQ (single.state (id).displayValue.load(), blocks.state (id).displayValue.load())
                << id << ", round " << round;
        }
        // Two followers that both stay at 0 would also be equal, so the test records that at least
        // one offset was not 0.
        followerMoved = followerMoved || (round >= 10 && single.state ("follower").offset.load() != 0.0f);
    }
    EXPECT_TRUE (followerMoved) << "the follower heard the input";
}

TEST (ModulationEngine, ShapesAndStepDirectionsFollowTheirPatterns)
{
    // Periodic shapes: value at phase p (ticks / 100), angle starting at -pi.
    const auto saw = [] (double p) { return p < 0.5 ? -2.0 * p : 2.0 - 2.0 * p; };
    struct Shape
    {
        const char* name;
        int waveform;
        std::function<double (double)> expected;
    };
    // Because the angle starts at -pi, the sine goes down first: phase 0.25 gives -1 and 0.75
    // gives +1. The saw falls from 0 to -1, jumps to +1 at phase 0.5 and falls back to 0, and the
    // ramp is its mirror image. The small tolerance in the square counts a sine that rounding
    // leaves just below 0 as positive.
    const Shape shapes[] = {
        {"Sin", 0, [] (double p) { return std::sin (2.0 * pi * p - pi); }},
        {"Tri", 1, [] (double p) { return std::asin (std::sin (2.0 * pi * p - pi)) * 2.0 / pi; }},
        {"Saw", 2, saw},
        {"Rmp", 3, [saw] (double p) { return -saw (p); }},
        {"Sqr", 4, [] (double p) { return std::sin (2.0 * pi * p - pi) >= -1e-9 ? 1.0 : -1.0; }},
    };
    for (const auto& shape : shapes)
    {
        EngineRig rig;
        rig.add ("p", lfoSettings (shape.waveform, 100.0f, rig.engine->getControlRate()));
        const auto values = rig.trace ("p", 200);
        for (const int tick : {1, 13, 25, 49, 51, 75, 99, 149})
        {
            // Entry 0 of the trace was taken after one tick, hence tick + 1: entry 24 would be
            // phase 0.25, and entry 149 is phase 0.5 of the second cycle.
            const double phase = std::fmod ((tick + 1) / 100.0, 1.0);
            // This drops entries 49, 99 and 149 for the shapes that jump. Entries 1 and 51, at
            // phases 0.02 and 0.52, stay in and pin the value right after each edge. Sine and
            // triangle are continuous and are checked at all the listed ticks.
            if (shape.waveform >= 2 && (std::abs (phase - 0.5) < 0.015 || phase < 0.015))
                continue; // at the edges rounding decides the side
            EXPECT_NEAR (values[(size_t)tick], shape.expected (phase), 2e-3)
                << shape.name << " phase " << phase;
        }
    }

    // Step directions: the step played in the middle of each step, read by its level.
    struct Order
    {
        const char* name;
        int length;
        int direction;
        std::vector<int> steps;
    };
    // Ping-pong plays its end steps once per turn, so its pattern repeats after 2 * (length - 1)
    // steps: 6 for four steps, 4 for three. For a single step that expression is 0, and the step
    // must simply be held. Random and Brownian can be predicted only with one step, so they appear
    // with that length alone.
    const Order orders[] = {
        {"Forward", 4, 0, {0, 1, 2, 3, 0, 1, 2, 3}},
        {"Reverse", 4, 1, {3, 2, 1, 0, 3, 2, 1, 0}},
        {"Ping-Pong", 4, 2, {0, 1, 2, 3, 2, 1, 0, 1, 2, 3}},
        {"Ping-Pong of 3", 3, 2, {0, 1, 2, 1, 0, 1, 2}},
        {"one step, Forward", 1, 0, {0, 0, 0}},
        {"one step, Reverse", 1, 1, {0, 0, 0}},
        {"one step, Ping-Pong", 1, 2, {0, 0, 0}},
        {"one step, Random", 1, 3, {0, 0, 0}},
        {"one step, Brownian", 1, 4, {0, 0, 0}},
    };
    for (const auto& order : orders)
    {
        EngineRig rig;
        rig.add ("p", stepSettings (order.length, order.direction, rig.engine->getControlRate()));
        const auto values = rig.trace ("p", 20 * (int)order.steps.size());
        // Entry k * 20 + 9 is taken after ten of the step's 20 ticks, at its middle, where a
        // rounding error in the phase cannot pick the neighbouring step.
        for (size_t k = 0; k < order.steps.size(); ++k)
            EXPECT_NEAR (values[k * 20 + 9], order.steps[k] / 10.0f, 1e-5f) << order.name << " step " << k;
    }
}

TEST (ModulationEngine, RandomShapesAreBoundedHeldPerCycleAndRepeatForTheSameSeed)
{
    for (const int waveform : {5, 6, 7, 8})
    {
        // Each run gets a new engine, so equal traces mean that the random sequence starts from
        // the same state in every engine. The 400 ticks cover 40 cycles, enough for the values to
        // spread.
        std::vector<float> runs[2];
        for (auto& values : runs)
        {
            EngineRig rig;
            rig.add ("p", lfoSettings (waveform, 10.0f, rig.engine->getControlRate()));
            values = rig.trace ("p", 400);
        }
        EXPECT_EQ (runs[0], runs[1]) << waveform;
        EXPECT_GE (range (runs[0], false), -1.0f) << waveform;
        EXPECT_LE (range (runs[0], true), 1.0f) << waveform;
        EXPECT_GT (range (runs[0], true) - range (runs[0], false), 0.2f) << waveform << " moves";
        // Just these two shapes are expected to hold one value per cycle. The loop stops at entry
        // 8 because entry 9 is taken at the tick that completes the cycle and may already show the
        // next value.
        if (waveform == 5 || waveform == 7)
        {
            for (int tick = 1; tick < 9; ++tick) // the first cycle ends after ten ticks
                EXPECT_EQ (runs[0][(size_t)tick], runs[0][0]) << waveform << " holds within a cycle";
        }
    }
}

// Besides checking for finite offsets, this test has to finish at all: a tick that loops once per
// cycle, step or octave would not return in reasonable time for some of these values.
TEST (ModulationEngine, HostileStoredValuesStayFiniteAndEndTheTick)
{
    struct Case
    {
        const char* what;
        std::function<void (ModulationSettings&)> change;
    };
    const Case cases[] = {
        {"negative Perlin offset",
         [] (ModulationSettings& s)
         {
             s.waveform = 8;
             // The offset selects a place in a table, so a negative one has to be wrapped into the
             // table before it is used as an index.
             s.perlinOffset = -123456.7f;
         }},
        {"non-finite Perlin offset",
         [] (ModulationSettings& s)
         {
             s.waveform = 8;
             // NaN makes every ordered comparison false, so a check of the form "below the minimum
             // or above the maximum" lets it through.
             s.perlinOffset = NAN;
         }},
        {"a million octaves",
         [] (ModulationSettings& s)
         {
             s.waveform = 8;
             s.perlinOctaves = 1.0e6f;
         }},
        {"no octaves",
         [] (ModulationSettings& s)
         {
             s.waveform = 8;
             s.perlinOctaves = -3.0f;
         }},
        {"huge S&H rate",
         [] (ModulationSettings& s)
         {
             s.waveform = 5;
             // At 3000 ticks per second this is about 2.6e27 cycles in one tick, so the cycles
             // passed cannot be counted off one at a time.
             s.rate = 1.0e30f;
         }},
        {"infinite chaos rate",
         [] (ModulationSettings& s)
         {
             s.waveform = 7;
             s.rate = INFINITY;
         }},
        {"NaN sine rate", [] (ModulationSettings& s) { s.rate = NAN; }},
        {"huge step rate",
         [] (ModulationSettings& s)
         {
             s.stepEnabled = true;
             s.stepRate = 1.0e35f;
         }},
        {"formula pole",
         [] (ModulationSettings& s)
         {
             // Switching off the LFO that each case starts with leaves the formula to decide the
             // offset, so a finite LFO value does not take part in the result.
             s.lfoEnabled = false;
             s.exprEnabled = true;
             qs::modulation::setFormulaText (s, "1 / 0");
         }},
        {"formula NaN",
         [] (ModulationSettings& s)
         {
             s.lfoEnabled = false;
             s.exprEnabled = true;
             qs::modulation::setFormulaText (s, "log(-1)");
         }},
        {"NaN depth",
         [] (ModulationSettings& s)
         {
             s.stepEnabled = true;
             // Both amounts are finite floats, within a factor of four of the largest one, so this
             // case covers very large offsets beside the NaN and infinite inputs.
             s.stepAmount = 1e38f;
             s.lfoDepth = 1e38f;
         }},
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        auto settings = lfoSettings (0, 50.0f, rig.engine->getControlRate());
        c.change (settings);
        auto& p = rig.add ("p", settings);
        for (int tick = 0; tick < 100; ++tick)
        {
            rig.runTicks (1);
            ASSERT_TRUE (std::isfinite (p.offset.load())) << c.what << " tick " << tick;
        }
    }
}

TEST (ModulationEngine, SourcesCombineByTheirModes)
{
    // The step source gives a (a flat step), the formula b (a constant).
    struct Case
    {
        const char* what;
        float a;
        int modeA;
        float b;
        int modeB;
        float expected;
    };
    // The combination starts at 0 and takes the step first, then the formula, each by its own
    // mode: 0 adds, 1 subtracts, 2 multiplies, 3 divides and 4 averages with the result so far. So
    // "+ and -" is 0 + 0.4 - 0.6 = -0.2, and "- first" is 0 - 0.4. A modeB of -1 leaves the
    // formula off.
    const Case cases[] = {
        {"+ and average", 0.4f, 0, 0.6f, 4, 0.5f},
        {"+ and -", 0.4f, 0, 0.6f, 1, -0.2f},
        {"- first", 0.4f, 1, 0.0f, -1, -0.4f},
        {"multiply", 0.4f, 0, 0.6f, 2, 0.24f},
        {"divide", 0.4f, 0, 0.5f, 3, 0.8f},
        {"divide first, tiny value", 0.00005f, 3, 0.0f, -1, 0.0f},
        {"unknown mode adds", 0.4f, 9, 0.25f, 0, 0.65f},
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        ModulationSettings s;
        s.stepEnabled = true;
        s.stepPolarity = 0;
        s.stepCombineMode = c.modeA;
        // With all steps at one level the position of the sequencer has no influence on the
        // result.
        for (auto& step : s.steps)
            step.start = c.a;
        if (c.modeB >= 0)
        {
            s.exprEnabled = true;
            s.exprDepth = 1.0f;
            s.exprCombineMode = c.modeB;
            ASSERT_TRUE (qs::modulation::setFormulaText (s, juce::String (c.b)).ok);
        }
        auto& p = rig.add ("p", s);
        rig.runTicks (3);
        EXPECT_NEAR (p.offset.load(), c.expected, 1e-5f) << c.what;
    }
}

TEST (ModulationEngine, HandOverTakesTheLatestPostAndSilencesSetupsWithoutSources)
{
    EngineRig rig;
    // A square wave is at plus or minus its depth at each tick, so the absolute offset shows which
    // depth is in use whatever the phase.
    auto first = lfoSettings (4, 100.0f, rig.engine->getControlRate(), 0.3f);
    auto& p = rig.add ("p", first);
    auto second = first;
    second.lfoDepth = 0.7f;
    rig.engine->postSettings ("p", second);
    rig.runTicks (1);
    EXPECT_NEAR (std::abs (p.offset.load()), 0.7f, 1e-6f) << "only the second post reaches the audio thread";

    // A switched-off effect keeps its offset, but a setup without sources silences it.
    std::atomic<float> effectOn{0.0f};
    rig.engine->setEnableParameter ("p", &effectOn);
    rig.runTicks (5);
    EXPECT_NEAR (std::abs (p.offset.load()), 0.7f, 1e-6f);
    // The effect is still switched off here, so the change to 0 comes from the cleared setup
    // alone.
    rig.engine->clearSettings ("p");
    rig.runTicks (1);
    EXPECT_EQ (p.offset.load(), 0.0f);

    // Unknown ids are ignored; a narrow range gives no offset.
    rig.engine->postSettings ("unknown", first);
    EXPECT_FALSE (rig.engine->hasParameterState ("unknown"));
    // The range is 0.00005 wide. Depth 0.3 would give an offset of about 0.000015, so the exact
    // comparison with 0 shows that such a range is left out, not just scaled down.
    auto& narrow = rig.add ("narrow", first, 1.0f, 1.00005f);
    rig.runTicks (4);
    EXPECT_EQ (narrow.offset.load(), 0.0f);
    EXPECT_EQ (rig.engine->getMapping ("unknown").offset, 0.0f);
    EXPECT_EQ (rig.engine->getStepPosition ("unknown"), -1.0f);
}

TEST (ModulationEngine, ParametersBeyondTheListLimitNeverMove)
{
    EngineRig rig;
    const auto settings = lfoSettings (4, 10.0f, rig.engine->getControlRate());
    for (int i = 0; i < ModulationEngine::maxListedParameters; ++i)
        rig.engine->registerParameter ("p" + juce::String (i), {0.0f, 1.0f}, false, nullptr, nullptr);
    // Registered directly, because add() looks the parameter up in the list and would throw for
    // this one.
    rig.engine->registerParameter ("late", {0.0f, 1.0f}, false, nullptr, nullptr);
    rig.engine->postSettings ("late", settings);
    // The id is written out for a limit of 1024, where it takes the last place in the list. A
    // lower maxListedParameters would leave it unregistered and fail the last check.
    rig.engine->postSettings ("p1023", settings);
    rig.runTicks (4);
    EXPECT_EQ (rig.engine->getNumListedParameters(), ModulationEngine::maxListedParameters);
    EXPECT_TRUE (rig.engine->hasParameterState ("late"));
    EXPECT_EQ (rig.engine->getMapping ("late").offset, 0.0f);
    EXPECT_NE (rig.engine->getMapping ("p1023").offset, 0.0f);
}

TEST (ModulationEngine, QuantisedLfoMovesASemitoneParameterInWholeScaleSteps)
{
    EngineRig rig;
    // With 200 ticks per cycle and 12 semitones of swing, the sine moves by at most 2 * pi / 200 *
    // 12 = 0.38 semitones per tick. No note of the scale can be jumped over, which the count at
    // the end relies on.
    auto s = lfoSettings (0, 200.0f, rig.engine->getControlRate());
    s.lfoQuantize = true;
    s.modScale = 1; // Major
    s.modSemitoneRange = 12;
    rig.add ("pitch", s, -24.0f, 24.0f, true);
    const auto mapping = [&] { return rig.engine->getMapping ("pitch"); };
    std::set<int> seen;
    for (int tick = 0; tick < 400; ++tick)
    {
        rig.runTicks (1);
        const auto m = mapping();
        ASSERT_TRUE (m.semitone);
        const float semitones = qs::modulation::applySemitoneMapping (0.0f, m);
        const int whole = (int)std::lround (semitones);
        EXPECT_NEAR (semitones, (float)whole, 1e-3f);
        // The C++ remainder takes the sign of the dividend, so 12 is added before the second one:
        // -1 becomes 11 and -3 becomes 9. The mask below has bits 0, 2, 4, 5, 7, 9 and 11 set, one
        // for each note of the major scale.
        const int pitchClass = ((whole % 12) + 12) % 12;
        EXPECT_TRUE ((0xAB5 >> pitchClass) & 1) << whole << " is not in the scale";
        seen.insert (whole);
    }
    // Two octaves of 7 notes, plus the top note at 12.
    EXPECT_EQ (seen.size(), 15u) << "-12..12 in Major has 15 notes";
}

TEST (ModulationEngine, EqualFollowersAreSharedAndSplitWhenOneChanges)
{
    EngineRig rig;
    ModulationSettings s;
    s.envEnabled = true;
    s.envAttackMs = 1.0f;
    s.envReleaseMs = 50.0f;
    for (const auto* id : {"a", "b", "c"})
        rig.add (id, s);
    // No sample has been processed yet, so the answer already has to follow from the posted
    // settings. The same holds after the settings are cleared at the end.
    EXPECT_TRUE (rig.engine->usesSignalEnvelope());

    const std::vector<float> loud (2048, 0.5f);
    // Writes as many samples as it then processes, rings first, so a follower does not run ahead
    // of its input. Twenty blocks are 2560 samples or 53 ms, long enough for the 1 ms attack to
    // settle at 0.5.
    const auto feed = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            rig.engine->writeInputRing (loud.data(), 128);
            rig.engine->writeSidechainRing (nullptr, 128);
            rig.engine->writePlayerRing (loud.data(), 128);
            for (int i = 0; i < 128; ++i)
                rig.engine->process();
        }
    };
    feed (20);
    auto& a = rig.state ("a");
    auto& b = rig.state ("b");
    auto& c = rig.state ("c");
    // The first of the equal followers does the work and points to nobody; the later ones point to
    // it and take its level.
    EXPECT_EQ (a.follower.shared, nullptr);
    EXPECT_EQ (b.follower.shared, &a);
    EXPECT_EQ (c.follower.shared, &a);
    EXPECT_NEAR (a.offset.load(), 0.5f, 0.01f);
    EXPECT_EQ (b.offset.load(), a.offset.load());

    auto slower = s;
    slower.envAttackMs = 200.0f;
    rig.engine->postSettings ("c", slower);
    // Read before the next block, since the split happens while that block is processed. One block
    // is 2.7 ms, so with a 200 ms attack a follower that began again at 0 would still be far below
    // this level.
    const float sharedLevel = a.follower.level;
    feed (1);
    EXPECT_EQ (c.follower.shared, nullptr) << "split off at the hand-over";
    EXPECT_NEAR (c.follower.level, sharedLevel, 0.01f) << "starting from the shared level";
    EXPECT_EQ (b.follower.shared, &a);

    // A sidechain follower sees the zeros written while no sidechain arrives.
    auto side = s;
    side.envSource = 2;
    auto& d = rig.add ("d", side);
    // Ones are put into the ring directly so that old content would be heard: if writing a null
    // sidechain left the ring as it was, the offset would head for 1 instead of 0.
    rig.engine->sidechainRing.fill (1.0f);
    feed (20);
    EXPECT_NEAR (d.offset.load(), 0.0f, 1e-4f);

    for (const auto* id : {"a", "b", "c", "d"})
        rig.engine->clearSettings (id);
    EXPECT_FALSE (rig.engine->usesSignalEnvelope());
}

TEST (ModulationEngine, LinkedParametersMoveInPhaseWithTheirOwnDepths)
{
    EngineRig rig;
    const float cr = rig.engine->getControlRate();
    rig.add ("a", lfoSettings (0, 100.0f, cr, 0.8f));
    auto member = lfoSettings (2, 37.0f, cr, 0.4f); // own shape and rate are ignored
    rig.add ("b", member);
    // The first member sets the shape and rate for the group, and each member keeps its own depth.
    // With 0.4 against 0.8, b is exactly half of a at every tick.
    rig.engine->setLinkGroups ({{"group", {"a", "b"}}});
    auto& a = rig.state ("a");
    auto& b = rig.state ("b");
    for (int tick = 0; tick < 150; ++tick)
    {
        rig.runTicks (1);
        EXPECT_NEAR (b.offset.load(), a.offset.load() * 0.5f, 1e-6f) << tick;
    }
}

TEST (ModulationEngine, KeySourcesFollowNotesUntilTheProcessorSwitchesThemOff)
{
    EngineRig rig;
    ModulationSettings s;
    s.keyEnvEnabled = true;
    s.keyEnvAttackMs = 10.0f;
    s.keyEnvDecayMs = 10.0f;
    s.keyEnvSustain = 0.5f;
    s.keyEnvReleaseMs = 10.0f;
    auto& p = rig.add ("p", s);
    auto pixel = s;
    pixel.keyEnvMode = 1;
    std::fill (std::begin (pixel.keyEnvPixel), std::end (pixel.keyEnvPixel), 0.75f);
    auto& q = rig.add ("q", pixel);

    // The note starts before the first tick has taken the settings over, and the sources still
    // have to pick it up.
    rig.engine->noteOn();
    rig.runTicks (15); // 5 ms into the attack
    EXPECT_GT (p.offset.load(), 0.3f);
    EXPECT_LT (p.offset.load(), 0.7f);
    EXPECT_NEAR (q.offset.load(), 0.75f, 1e-5f);
    // 50 ms, well past the 20 ms of attack and decay together.
    rig.runTicks (150);
    EXPECT_NEAR (p.offset.load(), 0.5f, 1e-5f) << "sustain";
    rig.engine->noteOff();
    rig.runTicks (1);
    EXPECT_EQ (q.offset.load(), 0.0f) << "pixel shapes drop at once";
    // With the tick before, this is 5.3 ms into a 10 ms release from 0.5, so the level is about
    // halfway down and can be told from both the sustain level and 0.
    rig.runTicks (15);
    const float releasing = p.offset.load();
    EXPECT_GT (releasing, 0.1f);
    EXPECT_LT (releasing, 0.4f);
    rig.engine->noteOn(); // a note during the release holds the level through the delay
    rig.runTicks (1);
    EXPECT_NEAR (p.offset.load(), releasing, 0.05f);
    rig.runTicks (100);
    EXPECT_NEAR (p.offset.load(), 0.5f, 1e-5f);

    // The input source takes the note's values: velocity 1 and note 60/127.
    ModulationSettings input;
    input.inputEnabled = true;
    input.inputVelocityAmount = 0.5f;
    input.inputNoteAmount = -1.0f;
    auto& r = rig.add ("r", input);
    rig.engine->noteOn();
    rig.runTicks (1);
    EXPECT_NEAR (r.offset.load(), 0.5f - 60.0f / 127.0f, 1e-6f);

    rig.engine->keySourcesEnabled = false;
    rig.engine->reset();
    // The new note would start all three sources again, so the zeros below show that the switch
    // holds them off.
    rig.engine->noteOn();
    rig.runTicks (50);
    EXPECT_EQ (p.offset.load(), 0.0f);
    EXPECT_EQ (q.offset.load(), 0.0f);
    EXPECT_EQ (r.offset.load(), 0.0f);
}

TEST (ModulationEngine, FormulaOfXCountsBeatsOverItsSpan)
{
    EngineRig rig;
    ModulationSettings s;
    s.exprEnabled = true;
    s.exprDepth = 1.0f;
    // The leading comment lines of the text are read as options: the span makes x wrap every 4
    // beats, so x / 4 runs from 0 to 1.
    ASSERT_TRUE (qs::modulation::setFormulaText (s, "// span: 4\n// scale: off\nx / 4").ok);
    auto& p = rig.add ("p", s);
    rig.engine->setTempo (120.0);
    // The tick that follows may move the position on, by 2 / 3000 beats at 120 bpm. That changes x
    // / 4 by less than 0.0002, inside the tolerance.
    rig.engine->setTransport (6.0, true, 4, 4, 4.0, 1);
    rig.runTicks (1);
    EXPECT_NEAR (p.offset.load(), 0.5f, 1e-3f) << "beat 6 wraps to 2 of 4";
    rig.engine->setTransport (3.0, true, 4, 4, 0.0, 0);
    rig.runTicks (1);
    EXPECT_NEAR (p.offset.load(), 0.75f, 1e-3f);
    rig.engine->setGlobalRatio (0);
    rig.runTicks (1);
    EXPECT_NEAR (p.offset.load(), 0.0f, 1e-6f) << "ratio Off stands still";
}

TEST (ModulationEngine, SyncedSourcesFollowTheTempoAndStandStillWithRatioOff)
{
    // A synced square LFO of one cycle per beat at 90 bpm: 2000 ticks per cycle at 3000 ticks/s.
    const auto halfCycles = [] (bool playing, int ratio)
    {
        EngineRig rig;
        auto s = lfoSettings (4, 100.0f, rig.engine->getControlRate());
        // With sync on, the rate given above no longer counts: at 100 ticks per cycle the 6000
        // ticks would flip about 120 times. The transport is set once only, so the engine itself
        // has to carry the beat forward between the samples.
        s.tempoSync = true;
        s.noteValueIndex = 7; // "1/4"
        rig.engine->setTempo (90.0);
        rig.engine->setTransport (0.0, playing, 4, 4, 0.0, 0);
        rig.engine->setGlobalRatio (ratio);
        rig.add ("p", s);
        const auto trace = rig.trace ("p", 6000);
        int flips = 0;
        // Counts changes between neighbouring ticks, so the edge at the very start has no
        // predecessor and is not seen. Three cycles have six edges and give 5 flips, and six
        // cycles at double ratio give 11.
        for (size_t i = 1; i < trace.size(); ++i)
            flips += trace[i] != trace[i - 1];
        return flips;
    };
    EXPECT_EQ (halfCycles (true, 4), 5) << "three cycles follow the timeline";
    EXPECT_NEAR (halfCycles (false, 4), 5, 1) << "stopped: free at the synced rate";
    EXPECT_EQ (halfCycles (true, 5), 11) << "x2";
    EXPECT_EQ (halfCycles (true, 0), 0) << "Off stands still";
}

TEST (ModulationEngine, SegmentShapesDropOnReleaseAndLoopBetweenTheirPoints)
{
    EngineRig rig;
    ModulationSettings s;
    s.keyEnvEnabled = true;
    s.keyEnvMode = 2;
    for (auto& length : s.keyEnvMsegLength)
        length = 100.0f; // 600 ms, 1800 ticks
    // On a straight line from 0 to 1 the level equals the position within the shape, so the loop
    // points 0.25 and 0.75 can be read directly as the lowest and highest level.
    for (int i = 0; i < 7; ++i)
        s.keyEnvMsegLevel[i] = (float)i / 6.0f; // a rising line
    s.keyEnvLoopEnabled = true;
    s.keyEnvLoopStart = 0.25f;
    s.keyEnvLoopEnd = 0.75f;
    auto& p = rig.add ("p", s);
    rig.engine->noteOn();
    float lowest = 1.0f, highest = 0.0f;
    rig.runTicks (1400); // past the loop end at 1350 ticks
    // The loop is 1350 - 450 = 900 ticks long, so 2000 ticks pass through it more than twice and
    // meet both ends.
    for (int tick = 0; tick < 2000; ++tick)
    {
        rig.runTicks (1);
        lowest = std::min (lowest, p.offset.load());
        highest = std::max (highest, p.offset.load());
    }
    EXPECT_NEAR (lowest, 0.25f, 0.01f);
    EXPECT_NEAR (highest, 0.75f, 0.01f);
    rig.engine->allNotesOff();
    rig.runTicks (1);
    EXPECT_EQ (p.offset.load(), 0.0f);

    // Releasing during the attack of a dahdsr goes to the release from the level reached.
    ModulationSettings d;
    d.keyEnvEnabled = true;
    d.keyEnvAttackMs = 100.0f;
    d.keyEnvReleaseMs = 100.0f;
    auto& q = rig.add ("q", d);
    rig.engine->noteOn();
    rig.runTicks (151); // half the attack
    const float reached = q.offset.load();
    EXPECT_NEAR (reached, 0.5f, 0.01f);
    rig.engine->noteOff();
    rig.runTicks (1);
    // One tick of a 300-tick release lowers a level of 0.5 by about 0.002. The two limits rule out
    // both a held level and a jump to some other stage's level.
    EXPECT_LT (q.offset.load(), reached);
    EXPECT_GT (q.offset.load(), reached - 0.01f);
}

TEST (ModulationEngine, PerlinReducesItsStoredOffsetAndOctavesIntoTheirRange)
{
    // Each call builds a new engine with the same random start, so two traces differ only through
    // the offset and octaves given and can be compared exactly.
    const auto perlinTrace = [] (float offset, float octaves)
    {
        EngineRig rig;
        auto s = lfoSettings (8, 37.0f, rig.engine->getControlRate());
        s.perlinOffset = offset;
        s.perlinOctaves = octaves;
        rig.add ("p", s);
        return rig.trace ("p", 300);
    };
    // Table offsets -1 and 511 are the same place of the 512-entry table.
    EXPECT_EQ (perlinTrace (-1.0f / 71.0f - 1e-6f, 0.5f), perlinTrace (511.0f / 71.0f + 1e-6f, 0.5f));
    // The offset is multiplied by 71 to find its place in the table. 10^9 is 2^9 * 5^9 and so a
    // multiple of 512, and a float holds it exactly, which makes the wrapped place exactly 0.
    EXPECT_EQ (perlinTrace (-1.0e9f, 0.5f), perlinTrace (0.0f, 0.5f)) << "-71e9 is a multiple of 512";
    EXPECT_EQ (perlinTrace (0.0f, 1.0e6f), perlinTrace (0.0f, 1.0f)) << "at most six octaves";
    // Shows that the octave setting changes the trace at all; without this the equal traces above
    // would prove little.
    EXPECT_NE (perlinTrace (0.0f, 1.0f), perlinTrace (0.0f, 0.0f));
}

TEST (ModulationEngine, NonFiniteFormulaResultsCountAsZero)
{
    for (const auto* text : {"1 / 0", "log(-1)", "-1 / 0"})
    {
        EngineRig rig;
        ModulationSettings s;
        s.exprEnabled = true;
        s.exprDepth = 1.0f;
        // The text itself is valid and must be accepted; the infinite or undefined result arises
        // when it is evaluated.
        ASSERT_TRUE (qs::modulation::setFormulaText (s, text).ok) << text;
        auto& p = rig.add ("p", s);
        rig.runTicks (3);
        EXPECT_EQ (p.offset.load(), 0.0f) << text;
        // A formula can read its previous result as y, so an infinity or NaN stored here would
        // carry over into later ticks even after its cause had gone.
        EXPECT_EQ (p.formulaY, 0.0) << text << ": y reads 0 next time";
    }
}
