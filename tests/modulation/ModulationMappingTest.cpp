/*
 * Puts tables of hand-worked inputs and results through the functions that apply a modulation
 * offset, bend a curve, evaluate a node curve and snap semitones to a scale. The tests share no
 * state. The node curve uses the same bend as the shaping test, so 0.03125 turns up in both, and a
 * change to that formula shows in both places.
 */
#include <gtest/gtest.h>

#include "modulation/ModulationMapping.h"
#include "modulation/ModulationSettings.h"

using qs::modulation::applySemitoneMapping;
using qs::modulation::ModulationMapping;

TEST (ModulationMapping, MapsOffsetByModeAndLimitsToTheRange)
{
    struct Case
    {
        const char* what;
        ModulationMapping mapping;
        float value;
        float expected;
    };
    // In the log row 1000 is a sixth of the 6000 span, so the distance from the range start, 520 -
    // 20 = 500, doubles and lands on 1020. The semitone rows scale the offset by 72 / span: 1 /
    // 200 * 72 = 0.36, while a sixth of the span gives 12 semitones.
    const Case cases[] = {
        {"linear adds the offset", {0.25f, 0, 0.0f, 1.0f, false, false}, 0.5f, 0.75f},
        {"linear is limited", {0.75f, 0, 0.0f, 1.0f, false, false}, 0.5f, 1.0f},
        {"tiny span leaves value unchanged", {100.0f, 0, 0.0f, 0.00005f, false, false}, 3.0f, 3.0f},
        {"log: one sixth span is one octave", {1000.0f, 1, 20.0f, 6020.0f, false, false}, 520.0f, 1020.0f},
        {"prop vanishes at range start", {0.5f, 2, 0.0f, 1.0f, false, false}, 0.0f, 0.0f},
        {"prop grows with the value", {0.5f, 2, 0.0f, 1.0f, false, false}, 0.5f, 0.75f},
        {"semitone units: span is 72 semitones", {48.0f, 0, -24.0f, 24.0f, true, true}, -24.0f, 24.0f},
        {"semitone units before clamp", {1.0f, 0, -100.0f, 100.0f, true, true}, 0.0f, 0.36f},
        {"twelve semitones double a frequency",
         {1000.0f / 6.0f, 0, 0.0f, 1000.0f, true, false},
         100.0f,
         200.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (applySemitoneMapping (c.value, c.mapping), c.expected, 1e-3f) << c.what;
}

TEST (ModulationMapping, SemitonePathIsLimitedTo1440Semitones)
{
    // An offset of 25 spans asks for 25 * 72 = 1800 semitones. This range ends at 1000 and hides
    // the 1440 limit; the wider one below has room to show it.
    const ModulationMapping mapping{25.0f * 2000.0f, 0, -1000.0f, 1000.0f, true, true};
    EXPECT_NEAR (applySemitoneMapping (0.0f, mapping), 1000.0f, 1e-3f);
    const ModulationMapping wide{25.0f * 4000.0f, 0, -2000.0f, 2000.0f, true, true};
    EXPECT_NEAR (applySemitoneMapping (0.0f, wide), 1440.0f, 1e-3f);
}

TEST (ModulationMapping, CurveShapingFollowsTheCurvatureSign)
{
    struct Case
    {
        float x;
        float curvature;
        float expected;
    };
    // Full curvature turns 0.5 into 0.5^5 = 0.03125, and the negative sign mirrors that to 1 -
    // 0.03125. A curvature of 0.0005 counts as straight, and x is limited to 0..1.
    const Case cases[] = {
        {0.3f, 0.0005f, 0.3f}, {0.5f, 1.0f, 0.03125f}, {0.5f, -1.0f, 1.0f - 0.03125f},
        {1.7f, 0.5f, 1.0f},    {-0.2f, -0.5f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (qs::modulation::shapeCurve (c.x, c.curvature), c.expected, 1e-6f)
            << c.x << " bent by " << c.curvature;
}

TEST (ModulationMapping, NodeCurveInterpolatesItsSegments)
{
    using qs::modulation::CurveNode;
    using qs::modulation::evaluateCurve;
    const CurveNode line[] = {{0, 0, 0}, {1, 1, 0}};
    EXPECT_FLOAT_EQ (evaluateCurve (line, 2, 1.5f), 1.0f);
    EXPECT_FLOAT_EQ (evaluateCurve (line, 2, 0.25f), 0.25f);
    // Two nodes at the same x make a segment of zero width; the later node's level wins.
    const CurveNode same[] = {{0.5f, 0.2f, 0}, {0.5f, 0.8f, 0}};
    EXPECT_FLOAT_EQ (evaluateCurve (same, 2, 0.5f), 0.8f);
    // At 0.75 the second segment is half done, so the level is 1 + (0 - 1) * 0.03125.
    const CurveNode three[] = {{0, 0, 0}, {0.5f, 1, 1.0f}, {1, 0, 0}};
    EXPECT_NEAR (evaluateCurve (three, 3, 0.75f), 1.0f - 0.03125f, 1e-6f) << "second segment bent by node 1";
    // A single node gives its own level everywhere, and an empty curve gives the middle level 0.5.
    EXPECT_FLOAT_EQ (evaluateCurve (three, 1, 0.9f), 0.0f);
    EXPECT_FLOAT_EQ (evaluateCurve (three, 0, 0.9f), 0.5f);
}

TEST (ModulationMapping, QuantisingSnapsToTheNearestScaleStep)
{
    struct Case
    {
        float semitones;
        int scale;
        int expected;
    };
    // Scale 13 holds only octaves, so 5.6 falls to 0 and 6.1 rises to 12. The same -2.5 goes to -3
    // in scale 0 but to -2 in scale 2.
    const Case cases[] = {
        {2.4f, 1, 2},  {1.4f, 1, 2},   {-1.0f, 1, -1}, {-2.5f, 0, -3}, {-2.5f, 2, -2},
        {5.6f, 13, 0}, {6.1f, 13, 12}, {6.6f, 13, 12}, {13.2f, 1, 14}, {0.49f, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ (qs::modulation::quantizeToScale (c.semitones, c.scale), c.expected)
            << c.semitones << " in scale " << c.scale;
}
