/*
 * Keeps settings in process-wide atomics and publishes the smoothing time to its readers.
 */
#include "core/SharedSettingsValues.h"

#include <algorithm>
#include <cmath>

namespace qs
{
std::atomic<float> sharedControlSmoothingMs{9.0f};
std::atomic<int> sharedSettingsChangeCount{0};
std::atomic<int> sharedRandomizationDistribution{1};

void publishControlSmoothingMs (float milliseconds) noexcept
{
    // NaN would pass through clamp, so non-finite input falls back to the initial 9; 250 becomes
    // 200.
    const float limited = std::isfinite (milliseconds) ? std::clamp (milliseconds, 0.0f, 200.0f) : 9.0f;
    sharedControlSmoothingMs.store (limited, std::memory_order_relaxed);
    // The count goes up after the store and with release order, so a reader that acquires the new
    // count also sees the new time.
    sharedSettingsChangeCount.fetch_add (1, std::memory_order_release);
}
} // namespace qs
