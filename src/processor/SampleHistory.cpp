/*
 * Appends stereo blocks to a ring and copies stretches of it back out, oldest sample first. A
 * write stores the samples first, then the ring position and the running total, both with release
 * order. The two public copies turn their end point into a ring index and share copyEnding, which
 * puts zeros in front when more is asked for than the ring can hold.
 */
#include "processor/SampleHistory.h"

#include <algorithm>

namespace qs::core
{
void SampleHistory::write (const float* left, const float* right, int n) noexcept
{
    // Until the buffer has two channels of at least length samples, blocks are dropped and neither
    // counter moves.
    if (buffer.getNumSamples() < length || buffer.getNumChannels() < 2 || n <= 0)
        return;
    auto w = writePosition.load (std::memory_order_relaxed);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* source = ch == 0 ? left : (right != nullptr ? right : left);
        auto* ring = buffer.getWritePointer (ch);
        // Relaxed atomic stores: a reader on another thread is well defined and never waited for.
        for (int i = 0, p = w; i < n; ++i, p = (p + 1) & (length - 1))
            std::atomic_ref<float> (ring[p]).store (source != nullptr ? source[i] : 0.0f,
                                                    std::memory_order_relaxed);
    }
    writePosition.store ((w + n) & (length - 1), std::memory_order_release);
    recorded.store (recorded.load (std::memory_order_relaxed) + (std::uint64_t)n, std::memory_order_release);
}

void SampleHistory::copyLatest (float* left, float* right, int n) const noexcept
{
    copyEnding (writePosition.load (std::memory_order_acquire), left, right, n);
}

void SampleHistory::copyEndingAt (std::uint64_t end, float* left, float* right, int n) const noexcept
{
    // Position and total both start at 0 and grow by the same n, and length is a power of two, so
    // the low bits of the total are the ring index: 16400 gives 16.
    copyEnding ((int)(end & (std::uint64_t) (length - 1)), left, right, n);
}

void SampleHistory::copyEnding (int w, float* left, float* right, int n) const noexcept
{
    if (left == nullptr || right == nullptr || n <= 0)
        return;
    if (buffer.getNumSamples() < length || buffer.getNumChannels() < 2)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return;
    }
    const auto zeros = std::max (0, n - length);
    std::fill (left, left + zeros, 0.0f);
    std::fill (right, right + zeros, 0.0f);
    const auto count = n - zeros;
    auto* l = const_cast<float*> (buffer.getReadPointer (0));
    auto* r = const_cast<float*> (buffer.getReadPointer (1));
    for (int i = 0; i < count; ++i)
    {
        // With w = 10 and count = 100 the first index is -90, which the added length turns into
        // 16294.
        const auto p = ((w - count + i) % length + length) % length;
        left[zeros + i] = std::atomic_ref<float> (l[p]).load (std::memory_order_relaxed);
        right[zeros + i] = std::atomic_ref<float> (r[p]).load (std::memory_order_relaxed);
    }
}
} // namespace qs::core
