/*
 * Judges from the last block's start time whether audio still runs.
 */
#include "core/AudioActivity.h"

namespace qs::core
{
bool AudioActivity::isRunning() const noexcept
{
    const auto last = lastBlockTicks.load (std::memory_order_relaxed);
    if (last == 0)
        return false;
    const auto elapsedMs =
        juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - last) * 1000.0;
    // Exactly 500 ms already counts as stopped.
    return elapsedMs < stallMs;
}
} // namespace qs::core
