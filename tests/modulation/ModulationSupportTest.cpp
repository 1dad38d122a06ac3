/*
 * Checks the waveform name list, the tolerant comparison of steps and the cyclic shift of a node
 * curve. The comparison is tried just inside and just outside its tolerance, first on single steps
 * and then through a whole ModulationSettings. The shift tests build small curves, move them in
 * place with shiftStepNodes and compare nodes or evaluated values with the unshifted curve. They
 * also cover the node limit, where a refused shift must leave the curve as it was.
 */
#include "modulation/ModulationSupport.h"
#include "modulation/ModulationMapping.h"

#include <gtest/gtest.h>

#include <functional>

using qs::modulation::CurveNode;
using qs::modulation::ModulationSettings;
using qs::modulation::ModulationStep;

TEST (ModulationSupport, WaveformNames)
{
    EXPECT_EQ (qs::modulation::getLfoWaveformNames(),
               juce::StringArray ({"Sin", "Tri", "Saw", "Rmp", "Sqr", "S&H", "Smth", "Chaos", "Perlin"}));
}

TEST (ModulationSupport, NearlyEqualStepTolerance)
{
    struct Case
    {
        const char* name;
        std::function<void (ModulationStep&)> change;
        bool equal;
    };
    // The offsets 0.0009 and 0.0011 lie on either side of a tolerance of 0.001.
    const Case cases[] = {
        {"same", [] (ModulationStep&) {}, true},
        {"piece value 0.0009 off", [] (ModulationStep& s) { s.pieceEnd[5] += 0.0009f; }, true},
        {"piece value 0.0011 off", [] (ModulationStep& s) { s.pieceEnd[5] += 0.0011f; }, false},
        {"start 0.0011 off", [] (ModulationStep& s) { s.start -= 0.0011f; }, false},
        {"curve 0.0011 off", [] (ModulationStep& s) { s.pieceCurve[0] = 0.0011f; }, false},
        {"split differs", [] (ModulationStep& s) { s.split = 2; }, false},
    };
    for (const auto& c : cases)
    {
        ModulationStep a, b;
        c.change (b);
        // Both argument orders are tried because the result must not depend on which step comes
        // first.
        EXPECT_EQ (qs::modulation::nearlyEqualStep (a, b), c.equal) << c.name;
        EXPECT_EQ (qs::modulation::nearlyEqualStep (b, a), c.equal) << c.name;
    }

    // The settings comparison looks at every step through it.
    ModulationSettings x, y;
    y.steps[63].pieceStart[2] += 0.0011f;
    EXPECT_FALSE (x.isEquivalentTo (y));
    // Starts again from x's value instead of correcting y's, so the earlier 0.0011 leaves no
    // rounding error behind.
    y.steps[63].pieceStart[2] = x.steps[63].pieceStart[2] + 0.0009f;
    EXPECT_TRUE (x.isEquivalentTo (y));
}

namespace
{
// Fills the node array from the front and sets the count to match. The list must fit the array,
// since its length is not checked here.
ModulationSettings withNodes (std::initializer_list<CurveNode> nodes, bool linked = true)
{
    ModulationSettings s;
    int i = 0;
    for (const auto& n : nodes)
        s.stepNodes[i++] = n;
    s.stepNodeCount = i;
    s.stepNodesLinked = linked;
    return s;
}

// Compares exactly, without tolerance, and looks at the used nodes only. The assert on the count
// leaves just this helper, not the calling test.
void expectSameCurve (const ModulationSettings& a, const ModulationSettings& b)
{
    ASSERT_EQ (a.stepNodeCount, b.stepNodeCount);
    for (int i = 0; i < a.stepNodeCount; ++i)
    {
        EXPECT_EQ (a.stepNodes[i].x, b.stepNodes[i].x) << i;
        EXPECT_EQ (a.stepNodes[i].y, b.stepNodes[i].y) << i;
        EXPECT_EQ (a.stepNodes[i].curve, b.stepNodes[i].curve) << i;
    }
}
} // namespace

TEST (ModulationSupport, WholeCycleShiftsChangeNothing)
{
    const auto original = withNodes ({{0.0f, 0.2f, 0.0f}, {0.4f, 0.9f, 0.5f}, {1.0f, 0.6f, 0.0f}});
    // 2.000001 is about a millionth past a whole cycle and still counts as whole, so the nodes
    // stay exactly equal.
    for (float shift : {0.0f, 1.0f, -3.0f, 2.000001f})
    {
        auto s = original;
        EXPECT_TRUE (qs::modulation::shiftStepNodes (s, shift)) << shift;
        expectSameCurve (s, original);
    }
}

TEST (ModulationSupport, ShiftMovesTheCurveLaterAndWraps)
{
    // A flat curve with equal ends gets no jump node.
    auto flat = withNodes ({{0.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}});
    ASSERT_TRUE (qs::modulation::shiftStepNodes (flat, 0.25f));
    expectSameCurve (flat, withNodes ({{0.0f, 0.5f, 0.0f}, {0.25f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}}));

    // A ramp 0 -> 1 shifted by a quarter: what was at 0.75 is now at the start, the old end jumps at 0.25.
    const auto ramp = withNodes ({{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}, false);
    auto shifted = ramp;
    ASSERT_TRUE (qs::modulation::shiftStepNodes (shifted, 0.25f));
    // Two ends plus two nodes at 0.25, where the value drops from 1 to 0.
    ASSERT_EQ (shifted.stepNodeCount, 4);
    // The samples avoid 0.25 itself, where the jump gives two values.
    for (float x : {0.0f, 0.1f, 0.2f, 0.3f, 0.6f, 0.95f})
    {
        // Finds the old position: 0.6 comes from 0.35, and 0.1 wraps round to 0.85.
        const float wrapped = x - 0.25f < 0.0f ? x + 0.75f : x - 0.25f;
        EXPECT_NEAR (qs::modulation::evaluateCurve (shifted.stepNodes, shifted.stepNodeCount, x),
                     qs::modulation::evaluateCurve (ramp.stepNodes, ramp.stepNodeCount, wrapped), 1.0e-4f)
            << x;
    }
    EXPECT_NEAR (shifted.stepNodes[3].y, 0.75f, 1.0e-3f)
        << "unlinked end takes the value just before the cut";
}

TEST (ModulationSupport, ShiftThatNeedsTooManyNodesIsRefused)
{
    // 31 nodes with a jump at the end: 30 moved nodes + the jump node + 2 ends is more than 32.
    ModulationSettings s;
    s.stepNodeCount = 31;
    for (int i = 0; i < 31; ++i)
        s.stepNodes[i] = {(float)i / 30.0f, (float)(i % 2), 0.0f};
    // Node 30 would otherwise have y 0 like node 0, and equal ends need no jump node.
    s.stepNodes[30].y = 0.5f;
    const auto original = s;
    EXPECT_FALSE (qs::modulation::shiftStepNodes (s, 0.01f));
    expectSameCurve (s, original);

    // Without the jump the moved nodes fit.
    s.stepNodes[30].y = s.stepNodes[0].y;
    // Node 29 becomes the end at x 1. 29 moved nodes and 2 ends make 31, within the limit of 32.
    s.stepNodeCount = 30;
    s.stepNodes[29] = {1.0f, s.stepNodes[0].y, 0.0f};
    EXPECT_TRUE (qs::modulation::shiftStepNodes (s, 0.01f));
}
