#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace qs::dsp
{
// The tuner's tuning choice: a preset tuning (an index equal to the table's size means the custom
// tuning), the capo and the custom strings.
struct TunerSettings
{
    int tuning = 0;
    int capo = 0;
    int customStringCount = 6;
    std::array<int, 8> customNotes{40, 45, 50, 55, 59, 64, 64, 64};
};

struct Tuning
{
    const char* name;
    std::vector<int> notes; // MIDI notes of the strings, lowest first
};

// The preset tunings, in the order the tuner lists them.
const std::vector<Tuning>& getTuningTable();

// The string notes of a choice: the preset's notes below the table's size (an index below 0 taken
// as 0), otherwise the first customStringCount (4..8) custom notes; each plus the capo (0..12).
std::vector<int> getTuningNotes (const TunerSettings& settings);

// The version of the table above, stored beside a tuning index; an index stored without one
// counts rows of the first table (eleven rows, custom at 11).
inline constexpr int tuningTableVersion = 2;

// A choice whose index counts rows of the first table, as the same tuning here: its ukulele, violin
// and cello become a custom tuning of their strings, its custom (11 or above) the custom one.
TunerSettings fromFirstTuningTable (const TunerSettings& settings);
} // namespace qs::dsp
