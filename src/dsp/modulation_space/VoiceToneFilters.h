#pragma once

#include "dsp/dynamics_eq/HpLpFilter.h"

namespace qs::dsp
{
// The tone filters (high-pass and low-pass) of one delay or reverb voice, one per side: unbound,
// always on and unmetered; the owner writes their targets.
struct VoiceToneFilters
{
    VoiceToneFilters();

    void setTargets (float hpfHz, float lpfHz, float q) noexcept;
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    // Cleared and switched on.
    void reset() noexcept;

    HpLpFilter left, right;
};
} // namespace qs::dsp
