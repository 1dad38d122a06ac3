/*
 * Converts the processing order of three stages between a packed word with one hex digit per
 * position, an array of slot numbers, and blank-separated text held in a value tree. Text goes
 * through parseOrder, which completes short lists from the stage's default order.
 * applyChainOrderTree turns a tree back into words, and a stage whose text is absent or refused
 * gets its default, so the words it stores name each slot of their stage exactly once.
 */
#include "core/ChainOrder.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

namespace qs::core
{
namespace
{
// The lowest hex digit comes first: 0x9658432170 with count 10 gives 0, 7, 1, 2, 3, 4, 8, 5, 6, 9.
std::vector<int> unpack (std::uint64_t word, int count)
{
    std::vector<int> slots;
    for (int p = 0; p < count; ++p)
        slots.push_back ((int)((word >> (4 * p)) & 0xFu));
    return slots;
}

// Writes result only on success, so a refused text leaves the caller's array as it was.
template <size_t N>
bool parseOrder (const juce::String& text, std::uint64_t defaultWord, std::array<int, N>& result)
{
    juce::StringArray pieces;
    pieces.addTokens (text, " ", "");
    pieces.removeEmptyStrings (true);
    const auto k = pieces.size();
    if (k < 1 || k > (int)N)
        return false;

    std::vector<int> slots;
    for (const auto& piece : pieces)
    {
        const auto value = std::atoi (piece.toRawUTF8());
        // With k pieces all below k, the slots to fill in are exactly k to N - 1. A negative
        // number gets past here and is caught by the check at the end.
        if (value >= k)
            return false;
        slots.push_back (value);
    }

    // Each missing slot goes before the nearest slot that follows it in the default order and is
    // already present, or at the end if there is none. For the post text "0 2 1", 3 to 6 are
    // appended, 7 goes before 1, 8 before 5 and 9 last, giving 0 2 7 1 3 4 8 5 6 9.
    const auto defaults = unpack (defaultWord, (int)N);
    for (int missing = k; missing < (int)N; ++missing)
    {
        const auto at = std::find (defaults.begin(), defaults.end(), missing);
        auto insertAt = slots.end();
        for (auto next = at + 1; next != defaults.end(); ++next)
        {
            // Searched afresh for each missing slot, because an insert invalidates iterators and
            // slots inserted earlier serve as anchors too.
            const auto present = std::find (slots.begin(), slots.end(), *next);
            if (present != slots.end())
            {
                insertAt = present;
                break;
            }
        }
        slots.insert (insertAt, missing);
    }

    // Refuses repeated and negative slots, such as "0 0"; what passes holds each of the N slots
    // once.
    std::array<bool, N> seen{};
    for (auto s : slots)
    {
        if (s < 0 || s >= (int)N || seen[(size_t)s])
            return false;
        seen[(size_t)s] = true;
    }
    std::copy (slots.begin(), slots.end(), result.begin());
    return true;
}
} // namespace

int PackedChainOrders::findPostPosition (int slot) const noexcept
{
    const auto word = post;
    for (int p = 0; p < postCount; ++p)
        if ((int)((word >> (4 * p)) & 0xFu) == slot)
            return p;
    return -1;
}

juce::String chainOrderText (std::uint64_t word, int count)
{
    juce::StringArray pieces;
    for (auto s : unpack (word, count))
        pieces.add (juce::String (s));
    return pieces.joinIntoString (" ");
}

std::uint64_t packChainOrder (const int* slots, int count) noexcept
{
    std::uint64_t word = 0;
    // {0, 7, 1} packs to 0x170. Only the low four bits of a slot are kept, so range and duplicates
    // must be checked beforehand.
    for (int p = 0; p < count; ++p)
        word |= ((std::uint64_t)slots[p] & 0xFu) << (4 * p);
    return word;
}

bool parseInputChainOrder (const juce::String& text, std::array<int, 8>& slots)
{
    return parseOrder (text, PackedChainOrders::defaultInput, slots);
}

bool parsePreChainOrder (const juce::String& text, std::array<int, 6>& slots)
{
    return parseOrder (text, PackedChainOrders::defaultPre, slots);
}

bool parsePostChainOrder (const juce::String& text, std::array<int, 10>& slots)
{
    return parseOrder (text, PackedChainOrders::defaultPost, slots);
}

bool isValidPostOrder (const std::array<int, 10>& slots) noexcept
{
    std::array<bool, 10> seen{};
    for (auto s : slots)
    {
        // The unsigned cast turns a negative slot into a huge number, so one comparison covers
        // both ends and guards the index after it.
        if ((unsigned)s >= 10u || seen[(size_t)s])
            return false;
        seen[(size_t)s] = true;
    }
    return true;
}

bool packPostOrder (std::uint64_t& word, const std::array<int, 10>& slots) noexcept
{
    // A refused order leaves the word unchanged.
    if (!isValidPostOrder (slots))
        return false;
    std::atomic_ref<std::uint64_t> (word).store (packChainOrder (slots.data(), 10));
    return true;
}

// Takes the entry out and puts it back at position to, shifting those between by one. Moving 0 to
// 4 in 0x9658432170 gives 0x9658403217. Positions outside 0 to 9 change nothing. The word is
// written with a plain store, not an atomic one.
void movePackedOrderEntry (std::uint64_t& word, int from, int to) noexcept
{
    if (from < 0 || from > 9 || to < 0 || to > 9 || from == to)
        return;
    std::array<int, 10> slots{};
    for (int p = 0; p < 10; ++p)
        slots[(size_t)p] = (int)((word >> (4 * p)) & 0xFu);
    const auto moved = slots[(size_t)from];
    // The ranges overlap, so the copy direction follows the shift: forwards when entries move
    // down, backwards when they move up.
    if (from < to)
        std::copy (slots.begin() + from + 1, slots.begin() + to + 1, slots.begin() + from);
    else
        std::copy_backward (slots.begin() + to, slots.begin() + from, slots.begin() + from + 1);
    slots[(size_t)to] = moved;
    word = packChainOrder (slots.data(), 10);
}

juce::ValueTree makeChainOrderTree (std::uint64_t input, std::uint64_t pre, std::uint64_t post)
{
    juce::ValueTree tree ("ChainOrder");
    tree.setProperty ("input", chainOrderText (input, PackedChainOrders::inputCount), nullptr);
    tree.setProperty ("pre", chainOrderText (pre, PackedChainOrders::preCount), nullptr);
    tree.setProperty ("post", chainOrderText (post, PackedChainOrders::postCount), nullptr);
    return tree;
}

void applyChainOrderTree (std::uint64_t& inputWord, std::uint64_t& preWord, std::uint64_t& postWord,
                          const juce::ValueTree& tree)
{
    const auto store = [] (std::uint64_t& word, std::uint64_t value)
    { std::atomic_ref<std::uint64_t> (word).store (value); };
    // Without a usable tree all three words go back to their defaults, so no order from an earlier
    // state lingers.
    if (!tree.isValid() || !tree.hasType ("ChainOrder"))
    {
        store (inputWord, PackedChainOrders::defaultInput);
        store (preWord, PackedChainOrders::defaultPre);
        store (postWord, PackedChainOrders::defaultPost);
        return;
    }

    // Stages are judged one by one: a bad input text does not discard a good pre or post order.
    std::array<int, 8> input{};
    if (tree.hasProperty ("input") && parseInputChainOrder (tree["input"].toString(), input))
        store (inputWord, packChainOrder (input.data(), 8));
    else
        store (inputWord, PackedChainOrders::defaultInput);

    std::array<int, 6> pre{};
    if (tree.hasProperty ("pre") && parsePreChainOrder (tree["pre"].toString(), pre))
        store (preWord, packChainOrder (pre.data(), 6));
    else
        store (preWord, PackedChainOrders::defaultPre);

    std::array<int, 10> post{};
    // The same order as defaultPost, written as an array, so packPostOrder has a valid order to
    // store on either path.
    if (!(tree.hasProperty ("post") && parsePostChainOrder (tree["post"].toString(), post)))
        post = {0, 7, 1, 2, 3, 4, 8, 5, 6, 9};
    packPostOrder (postWord, post);
}

juce::ValueTree makeLegacyChainOrderTree (int postCompPosition)
{
    // The invalid tree returned here makes applyChainOrderTree choose the default orders.
    if (postCompPosition <= 0)
        return {};
    auto post = PackedChainOrders::defaultPost;
    // The wah (post slot 3) sits at position 4 of the default word; the compressor at 0.
    movePackedOrderEntry (post, 0, postCompPosition == 1 ? 4 : 9);
    // postCompPosition 1 gives the post text "7 1 2 3 0 4 8 5 6 9"; a larger value gives "7 1 2 3
    // 4 8 5 6 9 0".
    return makeChainOrderTree (PackedChainOrders::defaultInput, PackedChainOrders::defaultPre, post);
}
} // namespace qs::core
