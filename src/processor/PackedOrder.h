#pragma once

#include "core/ChainOrder.h"

#include <cstdint>

namespace qs::core
{
// Packed chain order: position i of a stage is the 4-bit field i from the least significant bits
// (position 0 runs first); each value names one effect slot of the stage.
inline constexpr int inputChainPositions = PackedChainOrders::inputCount;
inline constexpr int preChainPositions = PackedChainOrders::preCount;
inline constexpr int postChainPositions = PackedChainOrders::postCount;

inline constexpr std::uint64_t defaultInputChainOrder = PackedChainOrders::defaultInput;
inline constexpr std::uint64_t defaultPreChainOrder = PackedChainOrders::defaultPre;
inline constexpr std::uint64_t defaultPostChainOrder = PackedChainOrders::defaultPost;

// The slot number at a position of a word.
inline constexpr int packedOrderSlotAt (std::uint64_t word, int position) noexcept
{
    return (int)((word >> (4 * position)) & 0xF);
}
} // namespace qs::core

namespace qs::fx
{
// True when the low 32 bits hold each of 0..7 once; then out = the low 32 bits.
bool isValidPackedOrder (std::uint64_t& out, std::uint64_t word) noexcept;

// Moves the entry at `from` to `to` (both 0..7), shifting the ones between; else no change.
void movePackedOrderSlot (std::uint64_t& word, int from, int to) noexcept;

// A seeded random permutation of 0..7 (48-bit linear congruential generator); advances the seed.
std::uint64_t shufflePackedOrder (std::uint64_t& seed) noexcept;
} // namespace qs::fx
