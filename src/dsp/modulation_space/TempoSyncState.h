#pragma once

#include <atomic>

namespace qs::dsp
{
// Host tempo of one tempo-synced effect, and whether its note values become rates (Hz) or
// periods (ms).
struct TempoSyncState
{
    int returnsPeriod = 0;
    std::atomic<double> bpm{120.0}; // not positive: no tempo known
};

inline constexpr int noteValueCount = 16;
inline constexpr int defaultNoteValue = 7; // "1/4"

// LFO cycles per quarter note of each note value ("4/1" ... "1/32").
float noteValueFactor (int noteIndex) noexcept;

// The rate in Hz (returnsPeriod 0) or the period in ms of a note value at the state's tempo; 0
// without a tempo. The index is limited to the table.
float tempoSyncedRate (const TempoSyncState& state, int noteIndex) noexcept;
} // namespace qs::dsp
