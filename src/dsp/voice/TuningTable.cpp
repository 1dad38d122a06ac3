#include "dsp/voice/TuningTable.h"

namespace qs::dsp
{
const std::vector<Tuning>& getTuningTable()
{
    static const std::vector<Tuning> table = {
        {"Guitar Standard", {40, 45, 50, 55, 59, 64}},
        {"Guitar Drop D", {38, 45, 50, 55, 59, 64}},
        {"Guitar Open G", {38, 43, 50, 55, 59, 62}},
        {"Guitar DADGAD", {38, 45, 50, 55, 57, 62}},
        {"Guitar Half Step Down", {39, 44, 49, 54, 58, 63}},
        {"Guitar 7 String", {35, 40, 45, 50, 55, 59, 64}},
        {"Bass 4 String", {28, 33, 38, 43}},
        {"Bass 5 String", {23, 28, 33, 38, 43}},
        {"Ukulele", {67, 60, 64, 69}},
        {"Violin", {55, 62, 69, 76}},
        {"Cello", {36, 43, 50, 57}},
    };
    return table;
}

std::vector<int> getTuningNotes (const TunerSettings& settings)
{
    const auto& table = getTuningTable();
    const auto capo = juce::jlimit (0, 12, settings.capo);
    std::vector<int> notes;
    if (settings.tuning < (int)table.size())
        notes = table[(size_t)std::max (0, settings.tuning)].notes;
    else
        notes.assign (settings.customNotes.begin(),
                      settings.customNotes.begin() + juce::jlimit (4, 8, settings.customStringCount));
    for (auto& n : notes)
        n += capo;
    return notes;
}
} // namespace qs::dsp
