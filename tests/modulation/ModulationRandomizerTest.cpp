/*
 * Checks that randomising settings is repeatable from a 64-bit state, honours amount, kind, masks
 * and source switches, and picks only usable formula files. The caller owns the state and each
 * call advances it, so many loops here deliberately carry one state from round to round. Tests
 * that need files write them to a temporary folder. The last test covers the file cache, whose
 * batch depth and read counter are shared by the whole process, so it must bring the depth back to
 * zero.
 */
#include "modulation/ModulationRandomizer.h"
#include "modulation/FormulaFilePicking.h"
#include "modulation/ModulationSettingsXml.h"

#include <gtest/gtest.h>

#include <cstring>

using qs::modulation::ModulationSettings;
using qs::modulation::randomizeModulationSettings;

namespace
{
juce::String asXml (const ModulationSettings& s)
{
    return qs::modulation::writeModulationSettings (s).toXmlString();
}

// Everything but the formula group, which would look for files.
ModulationSettings withoutFormulaPick()
{
    ModulationSettings s;
    // Bit 55 excludes the whole formula group, so these settings never touch the disk.
    s.nonRandomizableMask = 1ull << 55;
    return s;
}

// A folder of formula files that is removed again.
struct FormulaFolder
{
    // The random number in the name keeps test processes that run at the same time out of each
    // other's folders.
    FormulaFolder()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("modulation-formulas-" +
                                    juce::String (juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();
    }
    // Runs on an early return from a failed ASSERT too, so no folder is left behind.
    ~FormulaFolder() { folder.deleteRecursively(); }

    juce::File add (const juce::String& name, const juce::String& text)
    {
        auto file = folder.getChildFile (name);
        // The explicit "\n" matters: the default line ending is "\r\n", and the tests compare the
        // text read back with strings that hold a bare "\n".
        file.replaceWithText (text, false, false, "\n");
        return file;
    }

    juce::File folder;
};
} // namespace

TEST (ModulationRandomizer, SameSeedSameResultAndTheDrawsFollowTheFrameworkGenerator)
{
    ModulationSettings results[2];
    for (auto& s : results)
    {
        s = withoutFormulaPick();
        // Set again for each round, since the call advances it; with one shared state the two
        // results would differ.
        std::uint64_t state = 12345;
        randomizeModulationSettings (s, state, 0.8f, 0, true);
    }
    EXPECT_EQ (asXml (results[0]), asXml (results[1]));
    // Guards against the comparison above passing merely because nothing was randomised.
    EXPECT_FALSE (results[0].isEquivalentTo (withoutFormulaPick()));

    // With the LFO on and every other LFO setting excluded, the depth takes the first draw.
    ModulationSettings s;
    s.lfoEnabled = true;
    // Leaves bit 2, the LFO depth, as the only setting that may change.
    s.nonRandomizableMask = ~0ull & ~(1ull << 2);
    s.nonRandomizableMask2 = ~0ull;
    juce::Random framework (99);
    std::uint64_t state = 99;
    randomizeModulationSettings (s, state, 1.0f, 1, false);
    // At amount 1 the drawn number replaces the depth outright, with no blend of the old value.
    EXPECT_FLOAT_EQ (s.lfoDepth, framework.nextFloat());
    // Equal states after a single nextFloat() show that exactly one number was drawn, so the
    // excluded settings consume none here.
    EXPECT_EQ ((juce::int64)state, framework.getSeed());

    // The overload that takes a juce::Random must give the same depth and leave the generator at
    // the same seed as the raw state version.
    juce::Random wrapped (99);
    ModulationSettings t;
    t.lfoEnabled = true;
    t.nonRandomizableMask = s.nonRandomizableMask;
    t.nonRandomizableMask2 = ~0ull;
    randomizeModulationSettings (t, wrapped, 1.0f, 1, false);
    EXPECT_EQ (t.lfoDepth, s.lfoDepth);
    EXPECT_EQ (wrapped.getSeed(), framework.getSeed());
}

TEST (ModulationRandomizer, AmountZeroMovesNothingButStillDraws)
{
    auto s = withoutFormulaPick();
    // All sources but the formula are on, so each of those groups has something it could change.
    s.lfoEnabled = s.stepEnabled = s.keyEnvEnabled = s.envEnabled = s.inputEnabled = true;
    const auto before = asXml (s);
    std::uint64_t state = 5;
    // A negative amount must act like 0 and not push values the other way.
    for (const float amount : {0.0f, -2.0f})
        for (int kind = 0; kind <= 8; ++kind)
        {
            auto copy = s;
            const auto stateBefore = state;
            randomizeModulationSettings (copy, state, amount, kind, true);
            EXPECT_EQ (asXml (copy), before) << "kind " << kind;
            if (kind != 8) // the formula group draws nothing while its switch stays off
            {
                // The state moves on although no setting does, so a zero amount still uses up
                // numbers.
                EXPECT_NE (state, stateBefore) << "kind " << kind;
            }
        }
}

TEST (ModulationRandomizer, SwitchesTurnOnOnlyByTheirDrawAndQuantiseNeverTurnsOn)
{
    int lfoOn = 0, formulaOn = 0;
    const int runs = 2000;
    std::uint64_t state = 77;
    for (int i = 0; i < runs; ++i)
    {
        ModulationSettings s;
        // A formula that gets switched on in this run would otherwise go on to choose a file.
        s.nonRandomizableMask = 1ull << 61; // no file pick
        randomizeModulationSettings (s, state, 0.5f, 0, true);
        lfoOn += s.lfoEnabled;
        formulaOn += s.exprEnabled;
        EXPECT_FALSE (s.lfoQuantize || s.envQuantize || s.keyEnvQuantize || s.inputQuantize ||
                      s.exprQuantize);
        EXPECT_NE (s.envSource, 1) << "the retired source is never drawn";

        // With the last argument false no source may be switched on, even at full amount.
        ModulationSettings locked;
        randomizeModulationSettings (locked, state, 1.0f, 0, false);
        EXPECT_FALSE (locked.lfoEnabled || locked.envEnabled || locked.stepEnabled || locked.keyEnvEnabled ||
                      locked.inputEnabled || locked.exprEnabled);
    }
    // With 2000 runs the spread of this rate is about sqrt(0.4 * 0.6 / 2000) = 0.011, so 0.04
    // leaves more than three times that. The fixed start state makes the outcome repeatable.
    EXPECT_NEAR (lfoOn / (double)runs, 0.4, 0.04);       // 0.8 x 0.5
    EXPECT_NEAR (formulaOn / (double)runs, 0.075, 0.02); // 0.15 x 0.5
}

TEST (ModulationRandomizer, KindsAndMasksLimitWhatChanges)
{
    auto s = withoutFormulaPick();
    s.stepEnabled = true;
    // Bit 55 is already set, so the mask ends up with every bit but 25.
    s.nonRandomizableMask |= ~(1ull << 25) & ~(1ull << 55); // everything but the pattern
    s.nonRandomizableMask2 = ~0ull;
    auto patterned = s;
    std::uint64_t state = 3;
    randomizeModulationSettings (patterned, state, 1.0f, 5, true);
    EXPECT_NE (patterned.steps[0].start, s.steps[0].start);
    patterned.nonRandomizableMask = s.nonRandomizableMask;
    // Putting the three pattern arrays back must restore the original; any other field that moved
    // would still differ and fail the check.
    auto onlyPattern = patterned;
    std::memcpy (onlyPattern.steps, s.steps, sizeof (s.steps));
    std::memcpy (onlyPattern.stepPencil, s.stepPencil, sizeof (s.stepPencil));
    std::memcpy (onlyPattern.stepNodes, s.stepNodes, sizeof (s.stepNodes));
    EXPECT_TRUE (onlyPattern.isEquivalentTo (s)) << "kind 5 changes only the pattern";

    auto off = withoutFormulaPick();
    const auto before = asXml (off);
    // Switching sources on is allowed here, yet kind 5 does not turn the step source on for
    // itself.
    randomizeModulationSettings (off, state, 1.0f, 5, true);
    EXPECT_EQ (asXml (off), before) << "kind 5 with the step source off";

    // Bit 22 keeps the step group's range, but the input group may still change it.
    auto ranged = withoutFormulaPick();
    ranged.stepEnabled = ranged.inputEnabled = ranged.inputQuantize = true;
    ranged.nonRandomizableMask |= (1ull << 22) | (1ull << 52);
    // A draw may happen to land on the default 12 again, so one change in 20 rounds is enough.
    bool inputChangedIt = false;
    for (int i = 0; i < 20; ++i)
    {
        auto copy = ranged;
        randomizeModulationSettings (copy, state, 1.0f, 3, false);
        EXPECT_EQ (copy.modSemitoneRange, 12);
        EXPECT_EQ (copy.stepAmount, 1.0f);
        randomizeModulationSettings (copy, state, 1.0f, 7, false);
        inputChangedIt = inputChangedIt || copy.modSemitoneRange != 12;
    }
    EXPECT_TRUE (inputChangedIt);
}

TEST (ModulationRandomizer, FormulaGroupPicksAnAcceptableFileBesideTheCurrentOne)
{
    FormulaFolder formulas;
    // The other files each test one rule: the current file is passed over, "b" needs the LFO,
    // which is off, and "c" does not compile.
    const auto current = formulas.add ("a current.txt", "// knobs: 0.1, 0.2, 0.3, 0.4\nsin(t)");
    formulas.add ("b needs lfo.txt", "lfo * 2");
    formulas.add ("c broken.txt", "sin(");
    formulas.add ("d good.txt", "// knobs: 0.9\ncos(t * a)");

    // Trying 29 seeds makes it unlikely that a wrongly accepted file goes unnoticed.
    for (int seed = 1; seed < 30; ++seed)
    {
        ModulationSettings s;
        s.exprEnabled = true;
        qs::modulation::setFormulaFileName (s, current.getFullPathName());
        std::uint64_t state = (std::uint64_t)seed;
        randomizeModulationSettings (s, state, 1.0f, 8, false);
        // No program yet, so a file is always picked; only "d" is valid and needs no switched-off source.
        EXPECT_STREQ (s.formulaFile,
                      formulas.folder.getChildFile ("d good.txt").getFullPathName().toRawUTF8());
        EXPECT_STREQ (s.formulaText, "// knobs: 0.9\ncos(t * a)");
        EXPECT_EQ (s.formulaProgram.valid, 1);
    }

    // Knob defaults come from the file unless the knobs are excluded.
    ModulationSettings keep;
    keep.exprEnabled = true;
    keep.exprKnobs[0] = 0.25f;
    // Bit 60 excludes the knobs. The picked file "d" asks for 0.9 in the first one, so 0.25
    // survives only through this bit.
    keep.nonRandomizableMask = 1ull << 60;
    qs::modulation::setFormulaFileName (keep, current.getFullPathName());
    std::uint64_t state = 1;
    randomizeModulationSettings (keep, state, 1.0f, 8, false);
    EXPECT_EQ (keep.exprKnobs[0], 0.25f);
}

TEST (FormulaFilePicking, PicksAcceptedFilesAndCachesWithinABatch)
{
    FormulaFolder formulas;
    const auto only = formulas.add ("only.txt", "sin(t)");
    std::uint64_t state = 1;
    juce::String text;
    // The current file is returned when the folder offers no other. The empty filter accepts any
    // text.
    EXPECT_EQ (qs::pickRandomFormulaFile (formulas.folder, only.getFullPathName(), state, {}, &text),
               only.getFullPathName());
    EXPECT_EQ (text, "sin(t)");

    formulas.add ("two.txt", "cos(t)");
    formulas.add ("three.txt", "t");
    const auto refuse = [] (const juce::String&) { return false; };
    // A pick that finds nothing must leave the caller's text as it was, which this marker value
    // reveals.
    text = "untouched";
    EXPECT_TRUE (qs::pickRandomFormulaFile (formulas.folder, {}, state, refuse, &text).isEmpty());
    EXPECT_EQ (text, "untouched");
    EXPECT_TRUE (
        qs::pickRandomFormulaFile (formulas.folder.getChildFile ("missing"), {}, state, {}, &text).isEmpty());

    // Within one batch the folder is listed once and each text is read once.
    qs::randomizationBatchDepth += 2; // two nested transactions
    const auto reads = qs::getFormulaFileReadCount();
    const auto listed = qs::getCachedFormulaFiles (formulas.folder);
    ASSERT_EQ (listed.size(), 3u);
    for (int i = 0; i < 3; ++i)
        qs::readCachedFormulaText (listed[0]);
    // An upper limit, because a text that is cached already costs no read at all.
    EXPECT_LE (qs::getFormulaFileReadCount() - reads, 1);
    formulas.add ("four.txt", "t * 2");
    EXPECT_EQ (qs::getCachedFormulaFiles (formulas.folder).size(), 3u) << "the listing is cached in a batch";
    qs::endRandomizationBatch();
    EXPECT_EQ (qs::getCachedFormulaFiles (formulas.folder).size(), 3u) << "the outer batch is still open";
    // Closing the outermost batch drops the listing, so the fourth file appears in the next one.
    qs::endRandomizationBatch();
    EXPECT_EQ (qs::randomizationBatchDepth, 0);
    EXPECT_EQ (qs::getCachedFormulaFiles (formulas.folder).size(), 4u);

    // A changed file is read again.
    const auto before = qs::getFormulaFileReadCount();
    only.replaceWithText ("sin(t) * 0.5");
    const auto entries = qs::getCachedFormulaFiles (formulas.folder);
    for (const auto& entry : entries)
        if (entry.file == only)
        {
            EXPECT_EQ (qs::readCachedFormulaText (entry), "sin(t) * 0.5");
        }
    // Exactly one read for the changed file also shows that listing the folder does not count as
    // reading.
    EXPECT_EQ (qs::getFormulaFileReadCount() - before, 1);
}
