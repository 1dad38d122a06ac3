/*
 * Carries stereo samples from a writer to a reader through two arrays addressed by one running
 * sample count. A write fills slots and then raises the count; both reads load the count first,
 * work back from it and share copyOut, which does no checks of its own.
 */
#include "gui/visualiser/VisualizerSampleRing.h"

#include <algorithm>
#include <cmath>

namespace qs::gui
{
namespace
{
// Works as a modulo only because the capacity is a power of two: sample 32770 lands in slot 2.
constexpr std::uint64_t mask = VisualizerSampleRing::capacity - 1;
static_assert ((VisualizerSampleRing::capacity & (VisualizerSampleRing::capacity - 1)) == 0);

inline float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}
} // namespace

VisualizerSampleRing::VisualizerSampleRing()
{
    for (auto& b : buffers)
    {
        b = std::make_unique<std::atomic<float>[]> ((size_t)capacity);
        for (int i = 0; i < capacity; ++i)
            b[(size_t)i].store (0.0f, std::memory_order_relaxed);
    }
}

void VisualizerSampleRing::write (const float* left, const float* right, int count) noexcept
{
    if (left == nullptr || right == nullptr || count < 1)
        return;
    // A run of 20000 skips its first 3616 samples and keeps 16384; the count then rises by 16384,
    // not 20000.
    const int limit = capacity / 2;
    if (count > limit)
    {
        left += count - limit;
        right += count - limit;
        count = limit;
    }
    const auto start = written.load (std::memory_order_relaxed);
    auto* l = buffers[0].get();
    auto* r = buffers[1].get();
    for (int i = 0; i < count; ++i)
    {
        const auto at = (start + (std::uint64_t)i) & mask;
        l[at].store (finiteOrZero (left[i]), std::memory_order_relaxed);
        r[at].store (finiteOrZero (right[i]), std::memory_order_relaxed);
    }
    // Must come after the stores: the release pairs with the acquire in getWrittenCount, so a
    // reader that sees the new count also sees these samples.
    written.store (start + (std::uint64_t)count, std::memory_order_release);
}

int VisualizerSampleRing::copyOut (std::uint64_t start, float* left, float* right, int count) const noexcept
{
    const auto* l = buffers[0].get();
    const auto* r = buffers[1].get();
    for (int i = 0; i < count; ++i)
    {
        const auto at = (start + (std::uint64_t)i) & mask;
        left[i] = l[at].load (std::memory_order_relaxed);
        right[i] = r[at].load (std::memory_order_relaxed);
    }
    return count;
}

int VisualizerSampleRing::readNewest (float* left, float* right, int count) const noexcept
{
    if (left == nullptr || right == nullptr || count < 1)
        return 0;
    const auto end = getWrittenCount();
    // The writer may run one push (half the ring) ahead while this copies.
    const int n = (int)std::min<std::uint64_t> ({(std::uint64_t)count, end, (std::uint64_t)capacity / 2});
    return copyOut (end - (std::uint64_t)n, left, right, n);
}

int VisualizerSampleRing::readSince (std::uint64_t& position, float* left, float* right,
                                     int count) const noexcept
{
    if (left == nullptr || right == nullptr || count < 1)
        return 0;
    const auto end = getWrittenCount();
    // A position ahead of the count reads nothing and is pulled back to the end.
    if (position > end)
        position = end;
    const auto available = std::min<std::uint64_t> (end - position, (std::uint64_t)capacity / 2);
    const int n = (int)std::min<std::uint64_t> (available, (std::uint64_t)count);
    // Copies back from the end, so a backlog loses its oldest part: from position 1000 to end 1600
    // with count 512, samples 1088 to 1599 are copied and 88 are skipped for good.
    copyOut (end - (std::uint64_t)n, left, right, n);
    position = end;
    return n;
}
} // namespace qs::gui
