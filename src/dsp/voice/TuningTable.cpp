/*
 * Holds the fixed list of string tunings and turns a stored choice into the MIDI notes to tune to.
 * The row order is part of the stored data: a choice is kept as a row index, and an index equal to
 * the row count selects the custom strings. Choices counted in the first table's rows have to pass
 * through the conversion at the end before their notes are looked up, or they would select a
 * different tuning.
 */
#include "dsp/voice/TuningTable.h"

namespace qs::dsp
{
const std::vector<Tuning>& getTuningTable()
{
    // Built on the first call and kept until the program ends, so references to it stay valid.
    // Moving or inserting a row changes what stored indices mean.
    static const std::vector<Tuning> table = {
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
    return table;
}

std::vector<int> getTuningNotes (const TunerSettings& settings)
{
    const auto& table = getTuningTable();
    const auto capo = juce::jlimit (0, 12, settings.capo);
    std::vector<int> notes;
    // The size is cast to int so that a negative index compares as negative and falls to row 0.
    if (settings.tuning < (int)table.size())
        notes = table[(size_t)std::max (0, settings.tuning)].notes;
    else
        notes.assign (settings.customNotes.begin(),
                      settings.customNotes.begin() + juce::jlimit (4, 8, settings.customStringCount));
    // The capo raises custom strings as well as presets: 40 with capo 2 becomes 42.
    for (auto& n : notes)
        n += capo;
    return notes;
}

TunerSettings fromFirstTuningTable (const TunerSettings& settings)
{
    // The first table's rows in their order; its ukulele, violin and cello have no row here and
    // become a custom tuning of their four strings.
    static constexpr int rows[] = {0, 2, 7, 4, 1, 12, 16, 18};
    static constexpr int strings[3][4] = {{67, 60, 64, 69}, {55, 62, 69, 76}, {36, 43, 50, 57}};
    constexpr int firstTableSize = 11;

    auto upgraded = settings;
    const auto custom = (int)getTuningTable().size();
    const auto index = std::max (0, settings.tuning);
    // Index 2 gives row 7, the open G tuning. Indices 8 to 10 pick strings[0] to strings[2], and
    // anything from 11 up only has its index moved to the present table size. The capo is kept in
    // each case.
    if (index < (int)std::size (rows))
    {
        upgraded.tuning = rows[index];
    }
    else if (index < firstTableSize)
    {
        upgraded.tuning = custom;
        upgraded.customStringCount = 4;
        for (size_t s = 0; s < 4; ++s)
            upgraded.customNotes[s] = strings[index - (int)std::size (rows)][s];
    }
    else
    {
        upgraded.tuning = custom;
    }
    return upgraded;
}
} // namespace qs::dsp
