/*
 * Converts a note value and the host tempo into an LFO rate or an echo time. At 120 bpm, index 7
 * (factor 1) gives 2 Hz or 500 ms, and index 10 (factor 2) gives 4 Hz or 250 ms.
 */
#include "dsp/modulation_space/TempoSyncState.h"

#include <algorithm>
#include <array>

namespace qs::dsp
{
namespace
{
constexpr std::array<float, noteValueCount> factors{
    0.0625f,     0.125f, 0.25f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 0.75f, 1.0f,
    4.0f / 3.0f, 1.5f,   2.0f,  8.0f / 3.0f, 3.0f, 4.0f,        6.0f,  8.0f};
} // namespace

float noteValueFactor (int noteIndex) noexcept
{
    return factors[(size_t)std::clamp (noteIndex, 0, noteValueCount - 1)];
}

float tempoSyncedRate (const TempoSyncState& state, int noteIndex) noexcept
{
    const double bpm = state.bpm.load (std::memory_order_relaxed);
    // The negated test also catches NaN.
    if (!(bpm > 0.0))
        return 0.0f;
    const float factor = noteValueFactor (noteIndex);
    if (state.returnsPeriod == 0)
        return (float)(bpm / 60.0 * (double)factor);
    return (float)(60000.0 / bpm) / factor;
}
} // namespace qs::dsp
