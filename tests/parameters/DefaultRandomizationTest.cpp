/*
 * Pins the default randomization rules, exclusions and mode choices: their count, order, validity
 * and odds, both as a plain list of id and rule pairs and after loading into a
 * qsRandomizationManager. ruleOf finds rules by id for the tests that compare them or draw from
 * them, and sameRule does the comparing. The draws use fixed seeds, so their results repeat from
 * run to run. Where flags are tested, they are reset before the rules are applied.
 */
#include <gtest/gtest.h>

#include "support/ScopedRandomizationDistribution.h"

#include "modulation/qsRandomizationManager.h"
#include "parameters/DefaultRandomization.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
// Scans the list and returns a reference into the caller's vector, so that vector must outlive the
// result. An unknown id records a non-fatal failure and yields a static default rule, which gives
// the calling test something valid to go on with.
const qs::RandomizationRule& ruleOf (const std::vector<std::pair<juce::String, qs::RandomizationRule>>& rules,
                                     const juce::String& id)
{
    for (const auto& [ruleId, rule] : rules)
        if (ruleId == id)
            return rule;
    static const qs::RandomizationRule none;
    ADD_FAILURE() << "no rule for " << id;
    return none;
}

// Compares the fields exactly, without a tolerance, so two rules that differ only by rounding
// count as different.
bool sameRule (const qs::RandomizationRule& a, const qs::RandomizationRule& b)
{
    return a.min == b.min && a.max == b.max && a.power == b.power &&
           a.fixedProbability == b.fixedProbability && a.fixedValue == b.fixedValue &&
           a.allowedValues == b.allowedValues;
}
} // namespace

TEST (DefaultRandomization, ExclusionsAndModeChoicesAreListedInOrder)
{
    const auto excluded = qs::core::getDefaultExcludedIds();
    EXPECT_EQ (excluded.size(), 31);
    EXPECT_EQ (excluded[0], "pitchDetector");
    EXPECT_EQ (excluded[21], "mix");
    EXPECT_EQ (excluded[30], "testPlayerEnabled");
    EXPECT_FALSE (excluded.contains ("reverbMix"));

    EXPECT_EQ (qs::core::getModeChoiceIds(), (juce::StringArray{"flangerMode", "flanger2Mode", "phaserMode",
                                                                "phaser2Mode", "testGenType", "atuneVoice"}));
}

TEST (DefaultRandomization, TableHoldsThreeHundredTenDistinctValidRules)
{
    const auto rules = qs::core::buildDefaultRandomizationRules();
    ASSERT_EQ (rules.size(), 310u);
    EXPECT_EQ (rules.front().first, "flt3Enabled");
    EXPECT_EQ (rules.back().first, "delayRightSamples");

    std::set<juce::String> ids;
    for (const auto& [id, rule] : rules)
    {
        // insert returns false in second when the id is already in the set, so a duplicate is
        // reported by name.
        EXPECT_TRUE (ids.insert (id).second) << "twice: " << id;
        EXPECT_TRUE (rule.isValid()) << id;
    }

    qsRandomizationManager manager;
    // The guard needs a name to stay alive until the end of the test; an unnamed temporary would
    // be destroyed before the rules are applied.
    const qs::test::ScopedRandomizationDistribution curated (0);
    qs::core::applyDefaultRandomizationRules (manager);
    EXPECT_EQ (manager.getNumRules(), 310) << "every default rule passes setRule";
    for (const auto& [id, rule] : rules)
        ASSERT_NE (manager.findRule (id), nullptr) << id;
}

TEST (DefaultRandomization, TableEntriesAtTheirPositions)
{
    const auto rules = qs::core::buildDefaultRandomizationRules();
    // Checking ids at chosen positions catches a rule moved within the table, which the total and
    // the first and last ids could miss. Entry 31 is read from rules[30], and the highest entry,
    // 305, needs a table of at least 305 rules.
    struct Position
    {
        size_t entry;
        const char* id;
    };
    // Entries are numbered from 1 as in the table.
    for (const auto& p : {Position{31, "testGenEnabled"},
                          Position{32, "reverbMix"},
                          Position{48, "flangerMix"},
                          Position{56, "flanger2Mix"},
                          Position{64, "phaserMix"},
                          Position{80, "wahMinFreq"},
                          Position{88, "tremoloDepth"},
                          Position{127, "harmVoice1Interval"},
                          Position{139, "harmCorrection"},
                          Position{188, "flt3HPFFreq"},
                          Position{204, "flt4HPFFreq"},
                          Position{208, "geq1Strength"},
                          Position{212, "peq1GlobalGain"},
                          Position{216, "ampLowSaturation"},
                          Position{228, "ampSatMix"},
                          Position{233, "compThreshold"},
                          Position{287, "comp2MasterThreshold"},
                          Position{293, "compMode"},
                          Position{299, "comp2Mode"},
                          Position{305, "globalModRate"}})
        EXPECT_EQ (rules[p.entry - 1].first, p.id) << "entry " << p.entry;
}

TEST (DefaultRandomization, SharedBuildersGetEqualRules)
{
    const auto rules = qs::core::buildDefaultRandomizationRules();
    EXPECT_TRUE (sameRule (ruleOf (rules, "flangerMix"), ruleOf (rules, "flanger2Mix")));
    // p is a juce::String so that adding "Release" builds an id such as compLowRelease; two plain
    // character pointers cannot be added.
    for (const juce::String p : {"compLow", "compMaster", "comp2", "comp2High"})
        EXPECT_TRUE (sameRule (ruleOf (rules, "compRelease"), ruleOf (rules, p + "Release"))) << p;
}

TEST (DefaultRandomization, SwitchesThatMustStayOffAlwaysDrawZero)
{
    const auto rules = qs::core::buildDefaultRandomizationRules();
    juce::Random random (5);
    for (const auto* id : {"testGenEnabled", "invertRight"})
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ (ruleOf (rules, id).drawInteger (random), 0) << id;
}

TEST (DefaultRandomization, DrawsFollowTheirDocumentedOdds)
{
    const auto rules = qs::core::buildDefaultRandomizationRules();
    constexpr int draws = 40000;
    juce::Random random (42);

    int zeroShifts = 0;
    int zeroTransposes = 0;
    int flatAtEdge = 0;
    std::vector<double> saturation;
    // These references point into rules, which must stay unchanged while they are used. They also
    // spare a scan of the table on each of the 40000 passes.
    const auto& shift = ruleOf (rules, "psSemitones");
    const auto& transpose = ruleOf (rules, "atuneTranspose");
    const auto& flat = ruleOf (rules, "atuneCaptureFlat");
    const auto& lowSaturation = ruleOf (rules, "ampLowSaturation");
    for (int i = 0; i < draws; ++i)
    {
        zeroShifts += shift.drawInteger (random) == 0 ? 1 : 0;
        zeroTransposes += transpose.drawInteger (random) == 0 ? 1 : 0;
        // An exact comparison works for counting hits on the edge because -50 can be represented
        // exactly in floating point.
        flatAtEdge += flat.draw (random) == -50 ? 1 : 0;
        saturation.push_back (lowSaturation.draw (random));
    }
    // With a probability of 3/8 over 40000 draws, the standard deviation of the share is about
    // 0.0024, so a tolerance of 0.01 spans about four deviations. Fewer draws would call for a
    // wider tolerance.
    EXPECT_NEAR ((double)zeroShifts / draws, 3.0 / 8.0, 0.01);
    EXPECT_NEAR ((double)zeroTransposes / draws, 0.5, 0.01);
    EXPECT_NEAR ((double)flatAtEdge / draws, 0.6, 0.01);

    // Places the median at index 20000 without sorting everything; the samples lose their drawing
    // order, which is no longer needed.
    std::nth_element (saturation.begin(), saturation.begin() + draws / 2, saturation.end());
    // A uniform 0.5 raised to the power 1.5 is about 0.354, so the expected median is 2 + 22 *
    // 0.354, or about 9.78. An even spread from 2 to 24 would give 13 instead.
    EXPECT_NEAR (saturation[draws / 2], 2 + 22 * std::pow (0.5, 1.5), 0.2);
}

TEST (DefaultRandomization, ExcludedParameterWithARuleDrawsInsideItOnceAllowed)
{
    qsRandomizationManager manager;
    const qs::test::ScopedRandomizationDistribution curated (0);
    // Exclusion and rules are independent: outputGain starts out not randomizable, yet its rule is
    // loaded all the same and takes effect once the flag is set.
    manager.resetFlagsToDefaults (qs::core::getDefaultExcludedIds(), {});
    qs::core::applyDefaultRandomizationRules (manager);

    EXPECT_FALSE (manager.isRandomizable ("outputGain"));
    manager.setRandomizable ("outputGain", true);
    ASSERT_TRUE (manager.isRandomizable ("outputGain"));

    const auto* rule = manager.findRule ("outputGain");
    ASSERT_NE (rule, nullptr);
    juce::Random random (3);
    for (int i = 0; i < 100; ++i)
    {
        // The rule's span of -3 to 0 is much narrower than the parameter's own -24 to 24, so
        // staying inside the parameter range is not enough here.
        const auto v = rule->draw (random);
        EXPECT_GE (v, -3);
        EXPECT_LE (v, 0);
    }
}

TEST (DefaultRandomization, ManagerFilledAsTheProcessorFillsItExcludesMixButNotReverbMix)
{
    qsRandomizationManager manager;
    manager.resetFlagsToDefaults (qs::core::getDefaultExcludedIds(), {});
    qs::core::applyDefaultRandomizationRules (manager);

    // Exclusion must go by the whole id. Matching on part of it would also catch reverbMix, which
    // has to keep both flags set.
    EXPECT_EQ (manager.getFlags ("mix"), (qs::core::RandomizationFlags{false, false}));
    EXPECT_EQ (manager.getFlags ("reverbMix"), (qs::core::RandomizationFlags{true, true}));
    EXPECT_EQ (manager.getFlags ("testPlayerEnabled"), (qs::core::RandomizationFlags{false, false}));
}
