#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>

namespace qs::core
{
// Packed order words of the input (8), pre (6) and post (10) stages: position p holds a slot number
// in bits 4p..4p+3, position 0 runs first.
struct PackedChainOrders
{
    static constexpr std::uint64_t defaultInput = 0x76543210ull;
    static constexpr std::uint64_t defaultPre = 0x543210ull;
    static constexpr std::uint64_t defaultPost = 0x9658432170ull;
    static constexpr int inputCount = 8;
    static constexpr int preCount = 6;
    static constexpr int postCount = 10;

    std::uint64_t input = defaultInput;
    std::uint64_t pre = defaultPre;
    std::uint64_t post = defaultPost;

    // Position 0..9 of the slot in the post word, or -1.
    int findPostPosition (int slot) const noexcept;
};

// Blank-separated slot numbers of the first count positions of a word.
juce::String chainOrderText (std::uint64_t word, int count);
std::uint64_t packChainOrder (const int* slots, int count) noexcept;

// Accept 1..N pieces naming slots below the piece count; the missing slots are inserted where the
// stage's default order puts them. False for anything else.
bool parseInputChainOrder (const juce::String& text, std::array<int, 8>& slots);
bool parsePreChainOrder (const juce::String& text, std::array<int, 6>& slots);
bool parsePostChainOrder (const juce::String& text, std::array<int, 10>& slots);

bool isValidPostOrder (const std::array<int, 10>& slots) noexcept;
bool packPostOrder (std::uint64_t& word, const std::array<int, 10>& slots) noexcept;
void movePackedOrderEntry (std::uint64_t& word, int from, int to) noexcept;

juce::ValueTree makeChainOrderTree (std::uint64_t input, std::uint64_t pre, std::uint64_t post);
// Each word is written with one 64-bit store; the audio thread reads them without a lock.
void applyChainOrderTree (std::uint64_t& input, std::uint64_t& pre, std::uint64_t& post,
                          const juce::ValueTree& tree);
// Older sounds kept only the post compressor's position: 1 after the wah, above 1 last.
juce::ValueTree makeLegacyChainOrderTree (int postCompPosition);
} // namespace qs::core
