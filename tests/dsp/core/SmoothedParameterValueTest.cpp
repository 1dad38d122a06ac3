/*
 * Checks a reader that turns a target into a value per sample: a linear base ramp towards the
 * target, plus a modulation offset with its own 128-sample ramp, the sum limited to the
 * parameter's range. prepare settles both at once, and later changes ramp. The ramp length comes
 * from a smoothing time published outside the reader, and the offset from an engine found by its
 * tree in a shared table, so the fixture resets both after each test.
 */
#include <gtest/gtest.h>

#include "core/ModulationEngineTable.h"
#include "core/SharedSettingsValues.h"
#include "dsp/core/SmoothedParameterValue.h"
#include "modulation/ModulationEngine.h"
#include "support/ParameterTreeHolder.h"

#include <limits>

using qs::core::SmoothedParameterValue;
using qs::modulation::ModulationEngine;

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (qs::test::makeFloatParameter ("gainDb", -60.0f, 12.0f, 0.0f));
    layout.add (qs::test::makeFloatParameter ("amount", 0.0f, 1.0f, 0.5f));
    return layout;
}

class SmoothedReader : public ::testing::Test
{
protected:
    // The engine table and the smoothing time outlive a test, so both are put back. This body runs
    // before the members are destroyed, so the table lets go of the engine while it still exists.
    ~SmoothedReader() override
    {
        qs::core::releaseModulationEngine (&holder.tree());
        qs::publishControlSmoothingMs (9.0f);
    }

    // Gives the tree an engine with a record for id and stores an offset in the parameter's own
    // units. The state is returned so that a test can move the offset later. A second call with
    // another id adds a record to the same engine. The id must be one from makeLayout.
    qs::modulation::ModulationEngine::ParameterState& modulate (const juce::String& id, float offset)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (holder.tree().getParameter (id));
        engine.registerParameter (id, parameter->getNormalisableRange(), false, nullptr, nullptr);
        qs::core::claimModulationEngine (&holder.tree(), &engine);
        for (int i = 0; i < engine.getNumListedParameters(); ++i)
            if (engine.getListedParameter (i)->id == id)
            {
                ModulationEngine::storeOffset (*engine.getListedParameter (i), offset);
                return *engine.getListedParameter (i);
            }
        std::abort();
    }

    qs::test::ParameterTreeHolder holder{makeLayout()};
    qs::modulation::ModulationEngine engine;
};
} // namespace

TEST_F (SmoothedReader, UnattachedReaderReturnsItsInitialValue)
{
    SmoothedParameterValue reader (0.5f);
    reader.prepare (48000.0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (reader.getNextValue(), 0.5f);
}

TEST_F (SmoothedReader, AttachTakesTheParameterRangeAsLimits)
{
    SmoothedParameterValue reader (20.0f);
    reader.attach (&holder.tree(), "gainDb");
    EXPECT_EQ (reader.rangeMin, -60.0f);
    EXPECT_EQ (reader.rangeMax, 12.0f);
    reader.prepare (48000.0);
    EXPECT_EQ (reader.getNextValue(), 12.0f);
}

TEST_F (SmoothedReader, UnknownIdentifierKeepsLimitsAndStaysUnmodulated)
{
    SmoothedParameterValue reader (3.0f);
    reader.rangeMin = 0.0f;
    reader.rangeMax = 5.0f;
    reader.attach (&holder.tree(), "noSuchParameter");
    EXPECT_EQ (reader.rangeMin, 0.0f);
    EXPECT_EQ (reader.rangeMax, 5.0f);
    reader.prepare (48000.0);
    EXPECT_EQ (reader.getNextValue(), 3.0f);
}

// 10 ms at 44100 Hz are 441 samples, so a call moves the value by 1/441. The 440th call is still
// below 1, and the 441st must hit the target exactly, with no rounding left over.
TEST_F (SmoothedReader, StepReachesTargetAfterExactlyTheRampLength)
{
    qs::publishControlSmoothingMs (10.0f);
    SmoothedParameterValue reader (0.0f);
    reader.prepare (44100.0);
    reader.target = 1.0f;

    float previous = 0.0f;
    for (int call = 1; call <= 440; ++call)
    {
        const float value = reader.getNextValue();
        ASSERT_NEAR (value - previous, 1.0f / 441.0f, 1e-6f) << "call " << call;
        ASSERT_LT (value, 1.0f);
        previous = value;
    }
    EXPECT_EQ (reader.getNextValue(), 1.0f);
    EXPECT_EQ (reader.getNextValue(), 1.0f);
}

// After 200 samples the value is about 200/441. The way back takes 441 samples again, not 200, so
// its steps are smaller: about 0.00103 instead of 0.00227.
TEST_F (SmoothedReader, ChangeInMidRampStartsAFullRampFromTheCurrentValue)
{
    qs::publishControlSmoothingMs (10.0f);
    SmoothedParameterValue reader (0.0f);
    reader.prepare (44100.0);
    reader.target = 1.0f;
    float value = 0.0f;
    for (int i = 0; i < 200; ++i)
        value = reader.getNextValue();

    reader.target = 0.0f;
    const float from = value;
    for (int call = 1; call <= 440; ++call)
    {
        value = reader.getNextValue();
        ASSERT_NEAR (value, from - from * (float)call / 441.0f, 1e-5f);
    }
    EXPECT_EQ (reader.getNextValue(), 0.0f);
}

TEST_F (SmoothedReader, AdvanceByZeroStartsTheRampWithoutMoving)
{
    qs::publishControlSmoothingMs (10.0f);
    SmoothedParameterValue reader (0.0f);
    reader.prepare (44100.0);
    reader.target = 1.0f;
    // advance looks at the target even for no samples, which lets the ramp's length be read before
    // its first step.
    reader.advance (0);
    EXPECT_EQ (reader.baseCurrent, 0.0f);
    EXPECT_EQ (reader.baseRemaining, 441);
    EXPECT_EQ (reader.skip (441), 1.0f);
}

TEST_F (SmoothedReader, RampLengthFollowsSmoothingTimeAndRate)
{
    struct Case
    {
        float ms;
        double rate;
        int expectedSamples;
    };
    // Samples are milliseconds times rate over 1000: 9 ms at 48000 Hz give 432. 500 ms counts as
    // 200 ms, hence 9600, and 2.5 samples round to 2 but 3.5 to 4.
    const Case cases[] = {{9.0f, 48000.0, 432},     {10.0f, 44100.0, 441},   {0.0f, 48000.0, 0},
                          {200.0f, 96000.0, 19200}, {500.0f, 48000.0, 9600}, {2.5f, 1000.0, 2},
                          {3.5f, 1000.0, 4}}; // halves to even
    for (const auto& c : cases)
    {
        qs::publishControlSmoothingMs (c.ms);
        SmoothedParameterValue reader (0.0f);
        reader.prepare (c.rate);
        reader.target = 1.0f;
        reader.advance (0);
        EXPECT_EQ (reader.baseRampSamples, c.expectedSamples) << c.ms << " ms at " << c.rate;
        if (c.expectedSamples == 0)
        {
            EXPECT_EQ (reader.getNextValue(), 1.0f);
        }
    }
}

TEST_F (SmoothedReader, PrepareWithoutARateUses44100)
{
    SmoothedParameterValue reader (0.0f);
    reader.prepare (0.0);
    EXPECT_EQ (reader.sampleRate, 44100.0);
    reader.prepare (-5.0);
    EXPECT_EQ (reader.sampleRate, 44100.0);
}

TEST_F (SmoothedReader, SmoothingChangeWhileRunningTakesEffectAtNextAdvance)
{
    qs::publishControlSmoothingMs (10.0f);
    SmoothedParameterValue reader (0.0f);
    reader.prepare (48000.0);
    // The reader is at rest, yet its ramp length is kept up to date: 480 for 10 ms, then 48 for 1
    // ms without a new prepare.
    reader.advance (64);
    EXPECT_EQ (reader.baseRampSamples, 480);

    qs::publishControlSmoothingMs (1.0f);
    reader.advance (1);
    EXPECT_EQ (reader.baseRampSamples, 48);
}

TEST_F (SmoothedReader, NaNTargetNeverLeavesTheRange)
{
    SmoothedParameterValue reader (0.25f);
    reader.attach (&holder.tree(), "amount");
    reader.prepare (48000.0);
    reader.target = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 1000; ++i)
    {
        const float v = reader.getNextValue();
        // Comparisons with NaN are false, so this also catches a NaN coming out.
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f);
    }
    reader.target = 0.75f;
    // One second is far longer than the ramp, so the reader must have recovered fully from the
    // NaN.
    EXPECT_EQ (reader.skip (48000), 0.75f);
}

TEST_F (SmoothedReader, ReaderWithoutEngineOrRecordReturnsTheBaseValue)
{
    qs::publishControlSmoothingMs (0.0f);
    SmoothedParameterValue reader (0.25f);
    reader.attach (&holder.tree(), "amount");
    reader.prepare (48000.0);
    EXPECT_EQ (reader.getNextValue(), 0.25f); // tree not in the table

    modulate ("gainDb", 5.0f); // engine registered, but no record for "amount"
    EXPECT_EQ (reader.getNextValue(), 0.25f);
    EXPECT_EQ (reader.applyModulation (0.25f), 0.25f);
}

TEST_F (SmoothedReader, ZeroModulationAmountLeavesTheValueUntouched)
{
    SmoothedParameterValue reader (0.3f);
    reader.attach (&holder.tree(), "amount");
    modulate ("amount", 0.0f);
    reader.prepare (48000.0);
    EXPECT_EQ (reader.getNextValue(), 0.3f);
}

TEST_F (SmoothedReader, ModulationOffsetIsAddedAndLimitedToTheRange)
{
    SmoothedParameterValue reader (0.3f);
    reader.attach (&holder.tree(), "amount");
    auto& state = modulate ("amount", 0.2f);
    reader.prepare (48000.0);
    // The offset was there at prepare, so it counts in full on the first sample instead of ramping
    // in.
    EXPECT_NEAR (reader.getNextValue(), 0.5f, 1e-6f);
    EXPECT_NEAR (reader.applyModulation (reader.target), 0.5f, 1e-6f);

    ModulationEngine::storeOffset (state, 0.9f);
    // 0.3 + 0.9 = 1.2 is limited to 1 once the 128-sample offset ramp is over.
    EXPECT_EQ (reader.skip (128), 1.0f);

    reader.target = 1.7f; // base outside the range, modulation pushes further up
    reader.prepare (48000.0);
    EXPECT_EQ (reader.getNextValue(), 1.0f);
}

TEST_F (SmoothedReader, ModulationOffsetRampsOver128Samples)
{
    qs::publishControlSmoothingMs (0.0f);
    SmoothedParameterValue reader (0.0f);
    reader.attach (&holder.tree(), "gainDb");
    auto& state = modulate ("gainDb", 0.0f);
    reader.prepare (48000.0);

    // Stored after prepare, the offset ramps by 6.4 / 128 = 0.05 per sample. Base smoothing is 0
    // ms, so this ramp is the only movement.
    ModulationEngine::storeOffset (state, 6.4f);
    for (int call = 1; call < 128; ++call)
        ASSERT_NEAR (reader.getNextValue(), 6.4f * (float)call / 128.0f, 1e-4f);
    EXPECT_NEAR (reader.getNextValue(), 6.4f, 1e-6f);

    ModulationEngine::storeOffset (state, 0.0f);
    EXPECT_EQ (reader.skip (200), 0.0f); // a skip of 128 or more reaches the offset at once
}

TEST_F (SmoothedReader, ModulationRecordAddedLaterIsFoundOnceTheCountChanges)
{
    SmoothedParameterValue reader (0.3f);
    reader.attach (&holder.tree(), "amount");
    modulate ("gainDb", 1.0f);
    reader.prepare (48000.0);
    // The engine has one record, but for another parameter, so the lookup finds nothing. Adding
    // the second record changes the count, which makes the reader look again.
    EXPECT_EQ (reader.applyModulation (0.3f), 0.3f);
    EXPECT_EQ (reader.cachedSlot, nullptr);

    modulate ("amount", 0.1f);
    EXPECT_NEAR (reader.applyModulation (0.3f), 0.4f, 1e-6f);
    EXPECT_NE (reader.cachedSlot, nullptr);
}

// Each new target starts the 128-sample ramp afresh, so just its first step is taken: 1/128 of the
// remaining distance, about 0.0004 for the first offset of 0.05. The offsets end at 10, below the
// limit of 12, so clamping does not disturb the result.
TEST_F (SmoothedReader, ModulationChangingEverySampleIsSmoothedLikeAOnePole)
{
    qs::publishControlSmoothingMs (0.0f);
    SmoothedParameterValue reader (0.0f);
    reader.attach (&holder.tree(), "gainDb");
    auto& state = modulate ("gainDb", 0.0f);
    reader.prepare (48000.0);

    float value = reader.getNextValue();
    for (int i = 1; i <= 200; ++i)
    {
        const float newOffset = 0.05f * (float)i; // a new target on every sample
        ModulationEngine::storeOffset (state, newOffset);
        const float next = reader.getNextValue();
        ASSERT_NEAR (next - value, (newOffset - value) / 128.0f, 1e-5f) << i;
        value = next;
    }
}

// A reader that answers from its steady value gives what the full computation (skip by one)
// gives, through every change that can move the value.
TEST_F (SmoothedReader, SteadyAnswersMatchTheFullComputationThroughEveryChange)
{
    // 1 ms gives a base ramp of 48 samples and the offset takes 128, so the 200 samples of a run
    // let the value come to rest before the next change arrives.
    qs::publishControlSmoothingMs (1.0f);
    SmoothedParameterValue fast (0.3f), full (0.3f);
    for (auto* reader : {&fast, &full})
    {
        reader->attach (&holder.tree(), "amount");
        reader->prepare (48000.0);
    }
    const auto run = [&] (const char* step)
    {
        // ASSERT_EQ fails when both sides are NaN, so the step with a NaN target also needs real
        // numbers from both readers.
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ (fast.getNextValue(), full.skip (1)) << step << ", sample " << i;
    };
    const auto setTarget = [&] (float value)
    {
        fast.target = value;
        full.target = value;
    };

    run ("at rest");
    setTarget (0.6f);
    run ("a new target");
    modulate ("gainDb", 3.0f);
    run ("an engine for the tree without a state for the parameter");
    auto& state = modulate ("amount", 0.0f);
    run ("a state without modulation");
    // Moving the clock by hand stands for an engine tick. Some later steps change the offset
    // without it, and those must be noticed as well.
    ++engine.clock;
    run ("an engine tick while nothing modulates");
    state.mappingMode = 2;
    ++engine.clock;
    run ("a new mapping while nothing modulates");
    state.mappingMode = 0;
    ++engine.clock;
    ModulationEngine::storeOffset (state, 0.2f);
    run ("an offset after an engine tick");
    ModulationEngine::storeOffset (state, 0.25f);
    run ("an offset within the same tick");
    state.mappingMode = 2;
    ++engine.clock;
    run ("a new mapping at an engine tick, the offset unchanged");
    ModulationEngine::storeOffset (state, 0.0f);
    run ("the offset back to zero within the tick");
    ModulationEngine::storeOffset (state, 0.3f);
    run ("an offset leaving zero within the tick");
    qs::core::releaseModulationEngine (&holder.tree());
    run ("the engine released");
    setTarget (std::numeric_limits<float>::quiet_NaN());
    run ("a NaN target");
    setTarget (0.5f);
    run ("a number again");
    // The base of 0.5 now lies above the upper limit, so here the limits move the value while the
    // target stays.
    fast.setRange (0.0f, 0.4f);
    full.setRange (0.0f, 0.4f);
    run ("new limits");
}
