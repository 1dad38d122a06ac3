#pragma once

#include <array>
#include <atomic>

namespace qs::core
{
// The processor's CPU figures: the time of every block against the block's budget, with a mean
// over the last 30 blocks and the peak. The audio thread publishes under a tried flag (a block that
// finds it taken drops its figures); a reader spins on the flag.
class CpuMeter
{
public:
    struct Figures
    {
        double lastMs = 0.0;
        double meanMs = 0.0;
        double peakMs = 0.0;
        float lastPercent = 0.0f;
        float meanPercent = 0.0f;
        float peakPercent = 0.0f;
    };

    // The budget is the time one block of the announced size lasts.
    void prepare (double sampleRate, int maximumBlockSize) noexcept;
    // Audio thread, at the end of every block.
    void publish (double milliseconds) noexcept;
    // Message thread; waits out a publishing block (always true).
    bool read (Figures& destination) const noexcept;
    Figures read() const noexcept;

    double getBudgetMs() const noexcept { return blockBudgetMs; }
    // The 30-block window: whether it has filled once, and where the next block goes.
    bool isWindowFull() const noexcept { return blockTimesFull; }
    int getWindowIndex() const noexcept { return blockTimeIndex; }

private:
    std::array<double, 30> blockTimesMs{};
    int blockTimeIndex = 0;
    bool blockTimesFull = false;
    double blockTimesSum = 0.0;
    double blockBudgetMs = 0.0;

    mutable std::atomic<int> lock{0};
    Figures figures; // guarded by lock
};
} // namespace qs::core
