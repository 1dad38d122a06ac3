#pragma once

#include <atomic>

namespace qs
{
// The user's control smoothing time in milliseconds (0..200), published by the settings store and
// read by every parameter reader on the audio thread.
extern std::atomic<float> sharedControlSmoothingMs;

// Incremented after every publication of sharedControlSmoothingMs; readers recompute their ramp
// lengths when it differs from the value they saw last.
extern std::atomic<int> sharedSettingsChangeCount;

// The user's randomisation distribution (0: by the rules, 1: uniform), published by the settings
// store and read by the randomisation manager.
extern std::atomic<int> sharedRandomizationDistribution;

// Stores a smoothing time (limited to 0..200 ms) and announces it to the readers.
void publishControlSmoothingMs (float milliseconds) noexcept;
} // namespace qs
