// The tuner's preset tunings, the notes of a choice, and choices stored against the first table.
#include <gtest/gtest.h>

#include "dsp/voice/TuningTable.h"

using namespace qs::dsp;

namespace
{
// One expected tuning, with its strings as MIDI note numbers, lowest string first.
struct Row
{
    const char* name;
    std::vector<int> notes;
};

// Written out here, not taken from the table.
const Row expectedRows[] = {
    {"Guitar: Standard (EADGBE)", {40, 45, 50, 55, 59, 64}},
    {"Guitar: Half step down (Eb)", {39, 44, 49, 54, 58, 63}},
    {"Guitar: Drop D (DADGBE)", {38, 45, 50, 55, 59, 64}},
    {"Guitar: Drop C (CGCFAD)", {36, 43, 48, 53, 57, 62}},
    {"Guitar: DADGAD", {38, 45, 50, 55, 57, 62}},
    {"Guitar: Open D minor (DADFAD)", {38, 45, 50, 53, 57, 62}},
    {"Guitar: Open D (DADF#AD)", {38, 45, 50, 54, 57, 62}},
    {"Guitar: Open G (DGDGBD)", {38, 43, 50, 55, 59, 62}},
    {"Guitar: Open G minor (DGDGBbD)", {38, 43, 50, 55, 58, 62}},
    {"Guitar: Open E (EBEG#BE)", {40, 47, 52, 56, 59, 64}},
    {"Guitar: Open C (CGCGCE)", {36, 43, 48, 55, 60, 64}},
    {"Guitar: Open C6 (CACGCE)", {36, 45, 48, 55, 60, 64}},
    {"7-string: Standard (BEADGBE)", {35, 40, 45, 50, 55, 59, 64}},
    {"7-string: Drop A (AEADGBE)", {33, 40, 45, 50, 55, 59, 64}},
    {"8-string: Standard (F#BEADGBE)", {30, 35, 40, 45, 50, 55, 59, 64}},
    {"8-string: Drop E (EBEADGBE)", {28, 35, 40, 45, 50, 55, 59, 64}},
    {"Bass: Standard (EADG)", {28, 33, 38, 43}},
    {"Bass: Drop D (DADG)", {26, 33, 38, 43}},
    {"5-string bass (BEADG)", {23, 28, 33, 38, 43}},
    {"6-string bass (BEADGC)", {23, 28, 33, 38, 43, 48}},
};
// The tuning index just past the twenty rows above, which selects the custom strings.
constexpr int customIndex = 20;

// A choice whose custom notes are the run 30 to 37. No preset has consecutive semitones, so a
// result holding them must come from the custom strings. The string count keeps its default here.
TunerSettings choice (int tuning, int capo = 0)
{
    TunerSettings t;
    t.tuning = tuning;
    t.capo = capo;
    t.customNotes = {30, 31, 32, 33, 34, 35, 36, 37};
    return t;
}
} // namespace

TEST (TuningTable, EveryRowHasItsNameAndNotesAndCustomComesAfterThem)
{
    const auto& table = getTuningTable();
    // This stops the test on a size mismatch, because the loop below indexes both tables with the
    // same i.
    ASSERT_EQ (table.size(), std::size (expectedRows));
    for (int i = 0; i < customIndex; ++i)
    {
        const auto& row = expectedRows[i];
        EXPECT_STREQ (table[(size_t)i].name, row.name) << i;
        EXPECT_EQ (table[(size_t)i].notes, row.notes) << row.name;
        EXPECT_EQ (getTuningNotes (choice (i)), row.notes) << row.name;
    }
}

TEST (TuningTable, NotesOfAChoiceWithCapoAndCustomStrings)
{
    struct Case
    {
        TunerSettings settings;
        std::vector<int> notes;
        const char* what;
    };
    // Builds a custom choice with an explicit string count, so that the limits on the count can be
    // tested apart from the default.
    auto custom = [] (int strings, int capo = 0)
    {
        auto t = choice (customIndex, capo);
        t.customStringCount = strings;
        return t;
    };
    // Tuning, string count and capo are limited separately. A negative tuning falls back to row 0
    // and one past the table becomes custom, the count stays within 4 to 8, and the capo within 0
    // to 12. Bass standard with capo 12 turns 28 into 40, and capo 15 on row 0 turns 40 into 52,
    // not 55. The case with tuning 25 leaves the count alone, so its six notes also fix the
    // default count.
    const Case cases[] = {
        {choice (16, 12), {40, 45, 50, 55}, "bass standard, capo 12"},
        {choice (3, 2), {38, 45, 50, 55, 59, 64}, "drop C, capo 2"},
        {choice (-5), {40, 45, 50, 55, 59, 64}, "below 0: row 0"},
        {choice (25), {30, 31, 32, 33, 34, 35}, "beyond the table: custom"},
        {custom (3), {30, 31, 32, 33}, "custom: at least four strings"},
        {custom (9), {30, 31, 32, 33, 34, 35, 36, 37}, "custom: at most eight"},
        {custom (5, 1), {31, 32, 33, 34, 35}, "custom with capo 1"},
        {choice (0, -1), {40, 45, 50, 55, 59, 64}, "capo -1 adds nothing"},
        {choice (0, 15), {52, 57, 62, 67, 71, 76}, "capo 15 adds 12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (getTuningNotes (c.settings), c.notes) << c.what;
}

TEST (TuningTable, AChoiceOfTheFirstTableIsTheSameTuningHere)
{
    // The first table: standard, drop D, open G, DADGAD, half step down, seven-string, bass,
    // five-string bass, ukulele, violin, cello; custom at 11.
    struct Case
    {
        // The index as stored against the first table.
        int first;
        // The index the same choice must have after the upgrade.
        int tuning;
        // The notes expected before the capo is added.
        std::vector<int> notes;
    };
    // Ukulele, violin and cello have no row in the present table, so indexes 8 to 10 become custom
    // choices carrying the old notes. The ukulele's are not in rising order, and that order must
    // survive. From 11 upwards the choice was custom already and keeps its own notes, and a
    // negative index becomes row 0.
    const Case cases[] = {
        {0, 0, {40, 45, 50, 55, 59, 64}},
        {1, 2, {38, 45, 50, 55, 59, 64}},
        {2, 7, {38, 43, 50, 55, 59, 62}},
        {3, 4, {38, 45, 50, 55, 57, 62}},
        {4, 1, {39, 44, 49, 54, 58, 63}},
        {5, 12, {35, 40, 45, 50, 55, 59, 64}},
        {6, 16, {28, 33, 38, 43}},
        {7, 18, {23, 28, 33, 38, 43}},
        {8, customIndex, {67, 60, 64, 69}},
        {9, customIndex, {55, 62, 69, 76}},
        {10, customIndex, {36, 43, 50, 57}},
        {11, customIndex, {30, 31, 32, 33, 34, 35}},
        {40, customIndex, {30, 31, 32, 33, 34, 35}},
        {-3, 0, {40, 45, 50, 55, 59, 64}},
    };
    for (const auto& c : cases)
    {
        auto stored = choice (c.first, 2);
        // Six stored strings make the replacement visible: the four notes expected for indexes 8
        // to 10 appear just when the upgrade overwrites the count along with the notes.
        stored.customStringCount = 6;
        const auto upgraded = fromFirstTuningTable (stored);
        EXPECT_EQ (upgraded.tuning, c.tuning) << c.first;
        EXPECT_EQ (upgraded.capo, 2) << c.first;
        // The upgrade leaves the capo in the settings and getTuningNotes adds it later, so the
        // expected notes rise by 2: the ukulele's 67 becomes 69.
        auto withCapo = c.notes;
        for (auto& n : withCapo)
            n += 2;
        EXPECT_EQ (getTuningNotes (upgraded), withCapo) << c.first;
    }
}
