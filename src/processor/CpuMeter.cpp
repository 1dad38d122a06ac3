/*
 * Keeps a running mean of block times and hands the figures to readers through an atomic flag that
 * the publisher tries once and readers wait for.
 */
#include "processor/CpuMeter.h"

#include <algorithm>

namespace qs::core
{
void CpuMeter::prepare (double sampleRate, int maximumBlockSize) noexcept
{
    // For example, 480 samples at 48000 Hz give a budget of 10 ms.
    blockBudgetMs = sampleRate > 0.0 ? maximumBlockSize / sampleRate * 1000.0 : 0.0;
}

void CpuMeter::publish (double ms) noexcept
{
    // The slot's old time leaves the sum as the new one enters; slots not yet used hold 0, so this
    // also works before the window is full.
    blockTimesSum = blockTimesSum - blockTimesMs[(size_t)blockTimeIndex] + ms;
    blockTimesMs[(size_t)blockTimeIndex] = ms;
    blockTimeIndex = (blockTimeIndex + 1) % (int)blockTimesMs.size();
    if (blockTimeIndex == 0)
        blockTimesFull = true;

    const auto count = blockTimesFull ? (int)blockTimesMs.size() : blockTimeIndex;
    const auto mean = count > 0 ? blockTimesSum / count : 0.0;

    int expected = 0;
    // The window is already updated here, so a block that finds the flag taken still counts in
    // later means, but its time never reaches the peak.
    if (!lock.compare_exchange_strong (expected, 1))
        return;

    figures.lastMs = ms;
    figures.meanMs = mean;
    figures.peakMs = std::max (figures.peakMs, ms);
    if (blockBudgetMs > 0.0)
    {
        figures.meanPercent = (float)(mean / blockBudgetMs * 100.0);
        figures.lastPercent = (float)(ms / blockBudgetMs * 100.0);
        figures.peakPercent = std::max (figures.peakPercent, figures.lastPercent);
    }
    lock.store (0);
}

bool CpuMeter::read (Figures& destination) const noexcept
{
    // The audio thread holds the flag only while it copies a few numbers.
    for (int expected = 0; !lock.compare_exchange_weak (expected, 1); expected = 0)
    {
    }
    destination = figures;
    lock.store (0);
    return true;
}

CpuMeter::Figures CpuMeter::read() const noexcept
{
    Figures result;
    read (result);
    return result;
}
} // namespace qs::core
