#pragma once

namespace qs::gui
{
// Where a synced waveform view of window samples starts within count samples: at the newest
// rising zero crossing (from below zero to zero or above) that leaves a whole window after it,
// searched no further back than one window beyond that; count - window when there is none.
int waveformTriggerStart (const float* samples, int count, int window) noexcept;
} // namespace qs::gui
