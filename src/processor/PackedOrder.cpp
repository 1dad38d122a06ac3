/*
 * Works on chain orders as arrays of eight small integers: a word is unpacked, checked or
 * rearranged, and packed again. The functions keep no state, and reading stops at the low 32 bits,
 * so a packed result has zeros above them.
 */
#include "processor/PackedOrder.h"

#include <array>
#include <cstddef>
#include <utility>

namespace qs::fx
{
namespace
{
constexpr int entries = 8;

std::array<int, entries> unpack (std::uint64_t word) noexcept
{
    std::array<int, entries> v{};
    for (int i = 0; i < entries; ++i)
        v[(std::size_t)i] = qs::core::packedOrderSlotAt (word, i);
    return v;
}

std::uint64_t pack (const std::array<int, entries>& v) noexcept
{
    std::uint64_t word = 0;
    for (int i = 0; i < entries; ++i)
        word |= (std::uint64_t) (v[(std::size_t)i] & 0xF) << (4 * i);
    return word;
}
} // namespace

bool isValidPackedOrder (std::uint64_t& out, std::uint64_t word) noexcept
{
    unsigned seen = 0;
    for (int value : unpack (word))
    {
        // A field can hold up to 15, so the range test must come before the shift. Eight distinct
        // values below 8 form a permutation; 0x76543211 fails at its second field, since 1 is
        // already seen.
        if (value >= entries || (seen & (1u << value)) != 0)
            return false;
        seen |= 1u << value;
    }
    out = word & 0xFFFFFFFFull;
    return true;
}

void movePackedOrderSlot (std::uint64_t& word, int from, int to) noexcept
{
    if (from < 0 || from >= entries || to < 0 || to >= entries || from == to)
        return;
    auto v = unpack (word);
    const int x = v[(std::size_t)from];
    // Moving 0 to 2 turns 0,1,2,3 into 1,2,0,3.
    if (from < to)
        for (int i = from; i < to; ++i)
            v[(std::size_t)i] = v[(std::size_t)i + 1];
    else
        for (int i = from; i > to; --i)
            v[(std::size_t)i] = v[(std::size_t)i - 1];
    v[(std::size_t)to] = x;
    word = pack (v);
}

std::uint64_t shufflePackedOrder (std::uint64_t& seed) noexcept
{
    constexpr std::uint64_t mask = (1ull << 48) - 1;
    std::array<int, entries> v{0, 1, 2, 3, 4, 5, 6, 7};
    std::uint64_t s = seed & mask;
    for (int k = entries - 1; k >= 1; --k)
    {
        s = (s * 0x5DEECE66Dull + 0xBull) & mask;
        // Scales the upper 32 bits to 0..k without a modulo: 0x80000000 with k = 7 gives 4.
        const auto j = (int)(((s >> 16) * (std::uint64_t) (k + 1)) >> 32);
        std::swap (v[(std::size_t)k], v[(std::size_t)j]);
    }
    seed = s;
    return pack (v);
}
} // namespace qs::fx
