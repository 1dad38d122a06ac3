/*
 * Checks the timing and shape functions behind the modulation effects against values worked out by
 * hand: note values turned into rates, LFO waveforms, the two-path barberpole crossfade, a soft
 * limiter and the LFO clock. All but the clock are plain function calls, tested with tables of
 * inputs and results. The clock keeps state, and its calls have an order: prepare and tempo first,
 * then the transport, then beginBlock, then the phase of each sample followed by endSample.
 */
#include <gtest/gtest.h>

#include "dsp/modulation_space/LfoClock.h"
#include "dsp/modulation_space/LfoShapes.h"
#include "dsp/modulation_space/TempoSyncState.h"

#include <cmath>
#include <limits>

using namespace qs::dsp;

TEST (TempoSyncedRate, NoteValuesBecomeRatesOrPeriodsAtTheTempo)
{
    struct Case
    {
        double bpm;
        int note;
        float hz, ms;
    };
    // At 120 bpm a quarter note (7) lasts 500 ms, which is 2 Hz. Note values outside the range
    // take the nearest end, so -3 acts as 0 and 20 as 15. A tempo of zero or below gives 0 in both
    // units instead of a division by zero.
    const Case cases[] = {
        {120.0, 7, 2.0f, 500.0f},     {120.0, 15, 16.0f, 62.5f}, {120.0, 0, 0.125f, 8000.0f},
        {120.0, -3, 0.125f, 8000.0f}, {120.0, 20, 16.0f, 62.5f}, {120.0, 3, 2.0f / 3.0f, 1500.0f},
        {90.0, 12, 4.5f, 222.22222f}, {0.0, 7, 0.0f, 0.0f},      {-10.0, 7, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        TempoSyncState rate, period;
        rate.bpm = c.bpm;
        period.bpm = c.bpm;
        // Switches the result from a rate in Hz to a period in milliseconds: 16 Hz becomes 1000 /
        // 16 = 62.5.
        period.returnsPeriod = 1;
        EXPECT_NEAR (tempoSyncedRate (rate, c.note), c.hz, 1e-5f) << c.bpm << " bpm, note " << c.note;
        EXPECT_NEAR (tempoSyncedRate (period, c.note), c.ms, 1e-3f) << c.bpm << " bpm, note " << c.note;
    }
}

TEST (LfoShape, WaveformsFollowOnePhaseConventionInBothVariants)
{
    struct Case
    {
        int waveform;
        float phase, value;
    };
    // At phase 0.25 every falling shape has reached its minimum; the fractional part alone counts.
    const Case cases[] = {
        {0, 0.25f, -1.0f}, {1, 0.25f, -1.0f}, {2, 0.25f, -1.0f}, {3, 0.25f, 0.5f},   {4, 0.25f, -0.5f},
        {0, 1.25f, -1.0f}, {1, 1.25f, -1.0f}, {2, 1.25f, -1.0f}, {3, 1.25f, 0.5f},   {4, 1.25f, -0.5f},
        {0, 0.75f, 1.0f},  {1, 0.75f, 1.0f},  {2, 0.75f, 1.0f},  {1, 0.125f, -0.5f}, {1, 0.5f, 0.0f},
        {3, 0.0f, 1.0f},   {4, 0.0f, -1.0f},  {9, 0.25f, -1.0f}, {-1, 0.75f, 1.0f},  {0, -0.75f, -1.0f},
    };
    // A phase of -0.75 counts as 0.25, since the fractional part is taken downwards from the next
    // lower whole number. Waveform 9 is not limited to 4, which would give -0.5 at phase 0.25; it
    // gives -1 as waveforms 0 to 2 do.
    for (const auto& c : cases)
        for (auto variant : {LfoVariant::tremolo, LfoVariant::sweep})
            EXPECT_NEAR (lfoShape (c.waveform, c.phase, variant), c.value, 1e-5f)
                << "waveform " << c.waveform << " at " << c.phase;

    // The sine and the triangle start at 0 and fall.
    for (int waveform : {0, 1})
    {
        EXPECT_NEAR (lfoShape (waveform, 0.0f), 0.0f, 1e-5f);
        EXPECT_LT (lfoShape (waveform, 0.01f), 0.0f);
    }
}

TEST (Barberpole, SawAndWeightsCrossfadeTwoPathsThatNeverFadeTogether)
{
    const float phases[] = {0.0f, 0.25f, 0.5f, 0.75f};
    // The saw rises from 0 at twice the phase, jumps from 1 to -1 at phase 0.5 and climbs back to
    // 0.
    const float saws[] = {0.0f, 0.5f, -1.0f, -0.5f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (barberpoleSaw (phases[i]), saws[i], 1e-5f) << phases[i];

    const float positions[] = {0.0f, 0.09f, 0.5f, 0.91f, 1.0f};
    const float weights[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (barberpoleWeight (positions[i]), weights[i], 1e-5f) << positions[i];

    for (int step = 0; step < 1000; ++step)
    {
        const float phase = (float)step / 1000.0f;
        // The saw runs from -1 to 1 and the weight expects a position from 0 to 1, hence the shift
        // and the halving. The second path runs a quarter cycle ahead.
        const float w0 = barberpoleWeight ((barberpoleSaw (phase) + 1.0f) * 0.5f);
        const float w1 = barberpoleWeight ((barberpoleSaw (phase + 0.25f) + 1.0f) * 0.5f);
        ASSERT_GE (w0 + w1, 1.0f) << phase;
        // At phase 0.5 the first path is at its jump, position 0 and weight 0, while the second is
        // at position 0.25 and has to carry the full level.
        if (w0 == 0.0f || w1 == 0.0f)
        {
            ASSERT_FLOAT_EQ (std::max (w0, w1), 1.0f) << phase;
        }
    }
}

TEST (SoftLimitAbove4, PassesUpToFourAndNeverReachesEight)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Above 4 the excess is compressed: for 6 it is (6 - 4) / 4 = 0.5 inside the tanh, which gives
    // about 5.85.
    const float limited6 = 4.0f + 4.0f * std::tanh (0.5f);
    const std::pair<float, float> cases[] = {{3.9f, 3.9f},       {-4.0f, -4.0f},         {6.0f, limited6},
                                             {-6.0f, -limited6}, {std::nanf (""), 0.0f}, {inf, 0.0f},
                                             {-inf, 0.0f}};
    for (const auto& [x, y] : cases)
        EXPECT_FLOAT_EQ (softLimitAbove4 (x), y) << x;
    // For so large an input tanh rounds to 1 in single precision, so 8 itself has to be allowed.
    EXPECT_LE (softLimitAbove4 (1.0e30f), 8.0f);
    EXPECT_GT (softLimitAbove4 (1.0e30f), 7.99f);
}

TEST (LfoClock, TransportLockedPhaseComesFromTheBeatPositionWhateverRanBefore)
{
    LfoClock<double> clock;
    clock.prepare (48000.0);
    clock.storeTempo (120.0);

    // Running free first leaves some phase behind.
    clock.beginBlock (3.7, 3.7, false, 48000.0);
    for (int i = 0; i < 777; ++i)
    {
        clock.nextLeftPhase();
        clock.endSample();
    }

    // 2 Hz at 120 bpm is one cycle per quarter note.
    clock.setTransport (2.25, true);
    // The beat position 2.25 at one cycle per beat leaves the fraction 0.25. The 777 free samples
    // before it must not add to that.
    clock.beginBlock (2.0, 2.0, true, 48000.0);
    ASSERT_TRUE (clock.isFollowing());
    EXPECT_NEAR (clock.nextLeftPhase(), 0.25f, 1e-6f);
    clock.endSample();
    // Half a quarter note later (12000 samples at 120 bpm) the phase has moved half a cycle.
    for (int i = 1; i < 12000; ++i)
        clock.endSample();
    // While following, endSample alone moves the phase: the 12000 calls since the block began are
    // half a beat, so 0.25 becomes 0.75.
    EXPECT_NEAR (clock.nextLeftPhase(), 0.75f, 1e-5f);

    // Stopped, the clock runs free from the stored phase.
    clock.setTransport (2.25, false);
    clock.beginBlock (2.0, 2.0, true, 48000.0);
    EXPECT_FALSE (clock.isFollowing());
    // The position 2.25 handed over with the stop is not used, or the phase would fall back to
    // 0.25. Running free, nextLeftPhase itself advances the phase, by 2 / 48000 per call.
    EXPECT_NEAR (clock.nextLeftPhase(), 0.75f, 1e-5f);
    EXPECT_NEAR (clock.nextLeftPhase(), 0.75f + 2.0f / 48000.0f, 1e-5f);
}

TEST (LfoClock, NonFiniteHostPositionOrTempoNeverLeavesAPhaseOutsideTheCycle)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double ppq, bpm;
    };
    const Case cases[] = {{nan, 120.0}, {inf, 120.0}, {-inf, 120.0}, {1.0, inf}};
    for (const auto& c : cases)
    {
        // A new clock for each case, so that a bad phase left by one cannot spoil the next.
        LfoClock<double> clock;
        clock.prepare (48000.0);
        clock.storeTempo (c.bpm);
        clock.setTransport (c.ppq, true);
        clock.beginBlock (2.0, 2.0, true, 48000.0);
        for (int i = 0; i < 4; ++i)
        {
            const float phase = clock.nextLeftPhase();
            // A NaN phase fails both comparisons, so this catches it as well as values outside the
            // range.
            EXPECT_TRUE (phase >= 0.0f && phase < 1.0f) << c.ppq << " ppq, " << c.bpm << " bpm: " << phase;
            clock.endSample();
        }

        // Once the host stops, the clock runs free again from a phase inside the cycle.
        clock.setTransport (0.0, false);
        clock.beginBlock (2.0, 2.0, true, 48000.0);
        const float first = clock.nextLeftPhase();
        const float second = clock.nextLeftPhase();
        EXPECT_TRUE (first >= 0.0f && first < 1.0f) << c.ppq << " ppq, " << c.bpm << " bpm";
        EXPECT_NEAR (second - first, 2.0f / 48000.0f, 1e-6f) << c.ppq << " ppq, " << c.bpm << " bpm";
    }
}
