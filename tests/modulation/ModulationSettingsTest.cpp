/*
 * Checks the settings record itself: how two records compare, what a default one holds, how step
 * nodes are repaired, and how formula and file texts are stored. Two ways of setting a formula are
 * contrasted, one that keeps the old formula on failure and one that replaces it. Storing a valid
 * formula also scans its output range, which yields the centre and scale used for normalising.
 * Each test builds its own records, so order does not matter.
 */
#include "modulation/ModulationSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using qs::modulation::CurveNode;
using qs::modulation::ModulationSettings;

TEST (ModulationSettings, EquivalenceFollowsTheToleranceOfEachField)
{
    struct Case
    {
        const char* what;
        std::function<void (ModulationSettings&)> change;
        bool equivalent;
    };
    // Pairs of rows bracket a tolerance: node x passes at 0.0004 and fails at 0.0006, a segment
    // length passes at 0.009 and fails at 0.02. Node 5 is ignored because a default record uses
    // two nodes, whereas the pieces of a step are compared even when its split leaves them unused.
    const Case cases[] = {
        {"nothing changed", [] (ModulationSettings&) {}, true},
        {"legacy fields are not compared",
         [] (ModulationSettings& s)
         {
             s.enabled = true;
             s.sourceType = 2;
             s.depth = 0.9f;
             s.randomMode = 3;
             s.randomRate = 0.1f;
             s.randomSmoothness = 0.9f;
         },
         true},
        {"node beyond the count", [] (ModulationSettings& s) { s.stepNodes[5].y = 0.9f; }, true},
        {"node x off by 0.0004", [] (ModulationSettings& s) { s.stepNodes[1].x -= 0.0004f; }, true},
        {"node x off by 0.0006", [] (ModulationSettings& s) { s.stepNodes[1].x -= 0.0006f; }, false},
        {"segment length 200.009", [] (ModulationSettings& s) { s.keyEnvMsegLength[2] = 200.009f; }, true},
        {"segment length 200.02", [] (ModulationSettings& s) { s.keyEnvMsegLength[2] = 200.02f; }, false},
        {"depth within 0.001", [] (ModulationSettings& s) { s.lfoDepth += 0.0009f; }, true},
        {"depth beyond 0.001", [] (ModulationSettings& s) { s.lfoDepth += 0.002f; }, false},
        {"unused piece of a step", [] (ModulationSettings& s) { s.steps[3].pieceEnd[5] = 0.9f; }, false},
        {"waveform", [] (ModulationSettings& s) { s.waveform = 3; }, false},
        {"mask", [] (ModulationSettings& s) { s.nonRandomizableMask2 = 4; }, false},
        {"formula text", [] (ModulationSettings& s) { qs::modulation::storeFormulaText (s, "x"); }, false},
        {"formula file", [] (ModulationSettings& s) { qs::modulation::setFormulaFileName (s, "a.txt"); },
         false},
        {"pixel level", [] (ModulationSettings& s) { s.keyEnvPixel[127] = 0.5f; }, false},
    };
    for (const auto& c : cases)
    {
        ModulationSettings a, b;
        c.change (b);
        EXPECT_EQ (a.isEquivalentTo (b), c.equivalent) << c.what;
        // Compared both ways round, since the result must not depend on which record is on the
        // left.
        EXPECT_EQ (b.isEquivalentTo (a), c.equivalent) << c.what;
    }
}

TEST (ModulationSettings, DefaultRecordHasNoActiveSourceAndAFlatNodeLine)
{
    const ModulationSettings s;
    EXPECT_FALSE (s.hasActiveSource());
    EXPECT_EQ (s.stepNodeCount, 2);
    EXPECT_FLOAT_EQ (s.stepNodes[1].x, 1.0f);
    EXPECT_FLOAT_EQ (s.stepNodes[0].y, 0.5f);
    EXPECT_FLOAT_EQ (s.stepPencil[64], 0.5f);
    EXPECT_FLOAT_EQ (s.keyEnvMsegLevel[0], 0.0f);
    EXPECT_FLOAT_EQ (s.keyEnvMsegLevel[6], 0.5f);
    EXPECT_EQ (s.formulaText[0], 0);
}

TEST (ModulationSettings, NormalisingNodesRestoresTheirInvariants)
{
    struct Case
    {
        const char* what;
        int count;
        bool linked;
        std::vector<CurveNode> nodes;
        int expectedCount;
        // May be empty, as for count 40; then just the count and the last x are checked.
        std::vector<float> expectedX;
    };
    // The unsorted row sorts to 0.2, 0.7, 0.9, and then the ends are pulled out to 0 and 1, giving
    // 0, 0.7, 1. Fewer than two nodes become a line from 0 to 1, and 40 is cut to 32.
    const Case cases[] = {
        {"count 0", 0, false, {}, 2, {0.0f, 1.0f}},
        {"count 1", 1, false, {}, 2, {0.0f, 1.0f}},
        {"count 40", 40, false, {}, 32, {}},
        {"unsorted", 3, false, {{0.7f, 0.1f, 0}, {0.2f, 0.2f, 0}, {0.9f, 0.3f, 0}}, 3, {0.0f, 0.7f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        ModulationSettings s;
        s.stepNodesLinked = c.linked;
        s.stepNodeCount = c.count;
        for (size_t i = 0; i < c.nodes.size(); ++i)
            s.stepNodes[i] = c.nodes[i];
        qs::modulation::normalizeStepNodes (s);
        EXPECT_EQ (s.stepNodeCount, c.expectedCount) << c.what;
        for (size_t i = 0; i < c.expectedX.size(); ++i)
            EXPECT_FLOAT_EQ (s.stepNodes[i].x, c.expectedX[i]) << c.what << " node " << i;
        EXPECT_FLOAT_EQ (s.stepNodes[s.stepNodeCount - 1].x, 1.0f) << c.what;
    }

    // Linking is on by default, so nothing has to be switched on here.
    ModulationSettings linked;
    linked.stepNodeCount = 3;
    linked.stepNodes[0] = {0.0f, 0.2f, 0.0f};
    linked.stepNodes[1] = {0.5f, 0.9f, 0.0f};
    linked.stepNodes[2] = {1.0f, 0.7f, 0.0f};
    qs::modulation::normalizeStepNodes (linked);
    EXPECT_FLOAT_EQ (linked.stepNodes[2].y, 0.2f) << "the last node takes the first node's level";
}

TEST (ModulationSettings, FormulaSlotKeepsOrReplacesTheProgram)
{
    ModulationSettings s;
    // An empty text is not ok, but it carries no error message, so callers can tell "no formula"
    // from a broken one.
    auto empty = qs::modulation::setFormulaText (s, "");
    EXPECT_FALSE (empty.ok);
    EXPECT_TRUE (empty.message.isEmpty());
    EXPECT_EQ (s.formulaProgram.valid, 0);
    EXPECT_FALSE (s.formulaNormalised);
    EXPECT_EQ (s.formulaSpan, 0.0);

    ASSERT_TRUE (qs::modulation::compileFormula (s, "sin(t)").ok);
    const ModulationSettings before = s;
    // compileFormula leaves the slot alone on failure: both the old text and the old program stay
    // in use.
    const auto failed = qs::modulation::compileFormula (s, "sin(");
    EXPECT_FALSE (failed.ok);
    EXPECT_FALSE (failed.message.isEmpty());
    EXPECT_STREQ (s.formulaText, "sin(t)");
    // A byte comparison catches a failed compile that has already overwritten part of the program.
    EXPECT_EQ (std::memcmp (&s.formulaProgram, &before.formulaProgram, sizeof (s.formulaProgram)), 0);

    // setFormulaText stores the new text even if it does not compile, and drops the old program so
    // that text and sound cannot disagree.
    const auto kept = qs::modulation::setFormulaText (s, "sin(");
    EXPECT_FALSE (kept.ok);
    EXPECT_STREQ (s.formulaText, "sin(");
    EXPECT_EQ (s.formulaProgram.valid, 0);
    s.exprEnabled = true;
    EXPECT_FALSE (s.hasActiveSource()) << "a formula that failed to compile is silent";
}

TEST (ModulationSettings, FormulaRangeScanNormalisesOnlyPureFormulasOfX)
{
    struct Case
    {
        const char* text;
        bool normalised;
        double centre;
        double scale;
    };
    // For x over a span of 2 the scan takes 512 steps from 0, so the largest value is 2 * 511 /
    // 512 = 1.99609375. The centre is half of that, and the scale 2 / 1.99609375 maps the range to
    // -1..1. Without a span line, with scale off, or with t in the formula, no normalising takes
    // place.
    const Case cases[] = {
        {"// span: 2\nx", true, 1.0 - 1.0 / 512.0, 2.0 / (2.0 * 511.0 / 512.0)},
        {"// span: 2\n// scale: off\nx", false, 0.0, 1.0},
        {"// span: 2\nx + t", false, 0.0, 1.0},
        {"x", false, 0.0, 1.0},
        {"// span: 2\n1 / (x - 1)", true, 0.0, 0.0}, // the pole at x = 1 is left out of the range
    };
    for (const auto& c : cases)
    {
        ModulationSettings s;
        ASSERT_TRUE (qs::modulation::setFormulaText (s, c.text).ok) << c.text;
        EXPECT_EQ (s.formulaNormalised, c.normalised) << c.text;
        // Checked for every row: in the last one the scan hits x = 1 exactly, at step 256, and an
        // infinite sample would spoil both numbers.
        EXPECT_TRUE (std::isfinite (s.formulaCentre) && std::isfinite (s.formulaScale)) << c.text;
        // A scale of 0 in the table means that the exact numbers are not checked for that row.
        if (c.normalised && c.scale > 0.0)
        {
            EXPECT_NEAR (s.formulaCentre, c.centre, 1e-9) << c.text;
            EXPECT_NEAR (s.formulaScale, c.scale, 1e-9) << c.text;
        }
    }
}

TEST (ModulationSettings, TextsAreCutAtCharacterBoundariesAndLongFileNamesAreDropped)
{
    ModulationSettings s;
    // 1022 ASCII bytes and one two-byte character: the character does not fit.
    const auto text = juce::String::repeatedString ("a", 1022) + juce::String::fromUTF8 ("\xc3\xa9");
    qs::modulation::storeFormulaText (s, text);
    // Cutting at 1023 bytes would leave the first half of the two-byte character and make the text
    // invalid UTF-8.
    EXPECT_EQ (std::strlen (s.formulaText), 1022u);

    // 1023 bytes is the longest name that is kept. One byte more drops the name completely instead
    // of cutting it, because a shortened path would point to a different file.
    qs::modulation::setFormulaFileName (s, juce::String::repeatedString ("f", 1023));
    EXPECT_EQ (std::strlen (s.formulaFile), 1023u);
    qs::modulation::setFormulaFileName (s, juce::String::repeatedString ("f", 1024));
    EXPECT_EQ (std::strlen (s.formulaFile), 0u);

    EXPECT_EQ (qs::modulation::modRateParameterId ("inputGain"), "inputGain_modRate");
    EXPECT_EQ (qs::modulation::modDepthParameterId ("compThreshold"), "compThreshold_modDepth");
}
