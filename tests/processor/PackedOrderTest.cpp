/*
 * Tests chain orders packed into one integer, four bits per position, with position 0 in the
 * lowest hex digit and the digit naming the slot found there. Checking, moving and shuffling work
 * on eight positions in the low 32 bits, while the default words may use fewer. Expected words are
 * written in hex, so they read from the last position to the first.
 */
#include <gtest/gtest.h>

#include "processor/PackedOrder.h"

#include <set>

using namespace qs::fx;

TEST (PackedOrder, ValidityTestAcceptsPermutationsOnly)
{
    struct Case
    {
        std::uint64_t word;
        bool valid;
    };
    // 0x76543211 repeats 1, 0x86543210 holds a digit above 7, and 0x00543210 repeats 0 and lacks 6
    // and 7. Bits above the low 32 do not affect validity.
    for (auto c :
         {Case{0x76543210, true}, Case{0x01234567, true}, Case{0x35167024, true}, Case{0x76543211, false},
          Case{0x86543210, false}, Case{0x00543210, false}, Case{0xABCD000076543210ull, true}})
    {
        std::uint64_t out = 42;
        EXPECT_EQ (isValidPackedOrder (out, c.word), c.valid) << std::hex << c.word;
        // An accepted word comes out cut to 32 bits; a rejected one leaves the output at its
        // earlier 42.
        EXPECT_EQ (out, c.valid ? (c.word & 0xFFFFFFFF) : 42u) << std::hex << c.word;
    }
}

TEST (PackedOrder, MoveShiftsTheEntriesBetween)
{
    struct Case
    {
        std::uint64_t word;
        int from, to;
        std::uint64_t expected;
    };
    // Moving 2 to 4 takes slot 2 out, lets slots 3 and 4 drop one position, and puts 2 at position
    // 4: 0x76543210 becomes 0x76524310. An index of -1 or 8 changes nothing, and the last case
    // shows a real move dropping the bits above 32.
    for (auto c : {Case{0x76543210, 0, 7, 0x07654321}, Case{0x76543210, 7, 0, 0x65432107},
                   Case{0x76543210, 2, 4, 0x76524310}, Case{0x76543210, 3, 3, 0x76543210},
                   Case{0x76543210, -1, 3, 0x76543210}, Case{0x76543210, 0, 8, 0x76543210},
                   Case{0xF00076543210ull, 1, 0, 0x76543201}})
    {
        auto w = c.word;
        movePackedOrderSlot (w, c.from, c.to);
        EXPECT_EQ (w, c.expected) << c.from << " -> " << c.to;
    }
}

TEST (PackedOrder, ShuffleIsAReproduciblePermutation)
{
    std::set<std::uint64_t> orders;
    for (std::uint64_t start : {0ull, 1ull, 12345ull, 0xFFFFFFFFFFFFull})
    {
        auto a = start, b = start;
        const auto first = shufflePackedOrder (a);
        EXPECT_EQ (shufflePackedOrder (b), first);
        // The state advances through the reference, so equal seeds must end equal as well as give
        // the same order.
        EXPECT_EQ (a, b);
        EXPECT_NE (a, start);
        std::uint64_t out;
        EXPECT_TRUE (isValidPackedOrder (out, first)) << std::hex << first;
        orders.insert (first);
    }
    EXPECT_GT (orders.size(), 1u);

    // Seed 0: the state after one step is 11, so j = 0 for k = 7 and position 7 swaps with 0.
    std::uint64_t seed = 0;
    EXPECT_EQ (shufflePackedOrder (seed) & 0xF0000000u, 0u);

    // Values worked out by hand from the generator's constants.
    seed = 0;
    EXPECT_EQ (shufflePackedOrder (seed), 0x07651423u);
    EXPECT_EQ (seed, 25979478236433ull);
    seed = 12345;
    EXPECT_EQ (shufflePackedOrder (seed), 0x05736214u);
}

TEST (PackedOrder, DefaultWordsNameEveryPositionOnce)
{
    using namespace qs::core;
    for (auto [word, count] : {std::pair{defaultInputChainOrder, inputChainPositions},
                               std::pair{defaultPreChainOrder, preChainPositions},
                               std::pair{defaultPostChainOrder, postChainPositions}})
    {
        std::set<int> slots;
        for (int p = 0; p < count; ++p)
            slots.insert (packedOrderSlotAt (word, p));
        EXPECT_EQ ((int)slots.size(), count);
        // Distinct slots with a highest of count - 1 leave no gap from 0 upwards; the shift then
        // shows that no digit lies above the last position.
        EXPECT_EQ (*slots.rbegin(), count - 1);
        EXPECT_EQ (word >> (4 * count), 0u);
    }
    EXPECT_EQ (packedOrderSlotAt (defaultPostChainOrder, 1), 7);
}
