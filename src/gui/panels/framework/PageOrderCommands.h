#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace qs::gui
{
// Word arithmetic of a page's packed order: position k holds a slot number in bits 4k..4k+3.
struct PackedOrderWords
{
    // Each of 0..count-1 once in the low count positions and nothing above them.
    static bool isPermutation (std::uint64_t word, int count) noexcept;
    // The entry at from taken out and put in at to, the ones between shifted by one; none when
    // either lies outside the page or they are equal.
    static std::optional<std::uint64_t> moved (std::uint64_t word, int count, int from, int to) noexcept;
    // A uniform permutation of 0..count-1 (Fisher-Yates from the last position down).
    static std::uint64_t randomPermutation (int count, juce::Random& random) noexcept;
    // A random permutation that differs from the current word; none when the page has fewer than two
    // positions and so no other order.
    static std::optional<std::uint64_t> reordered (std::uint64_t current, int count,
                                                   juce::Random& random) noexcept;
};

// The order commands of one reorderable page, each one undoable PackedOrderAction on its word.
// Message thread only.
class PageOrderCommands
{
public:
    struct Page
    {
        int count = 0;
        std::uint64_t defaultOrder = 0;
        // The word in effect now; null while the page's order is not attached.
        std::function<std::optional<std::uint64_t>()> current;
        // Stores a word and shows it.
        std::function<void (std::uint64_t)> apply;
    };

    PageOrderCommands (juce::AudioProcessorValueTreeState& tree, Page page);

    // "Move effect": a drag moved the effect at position from to position to.
    bool moveEffect (int from, int to);
    // "Reorder effects": a random order other than the current one.
    bool reorderEffects();
    // "Initialize order": the page's default word.
    bool initializeOrder();

    // Inside an open Randomize or Initialize (the page's group hook): the action joins that step.
    void randomiseWithinTransaction();
    void initialiseWithinTransaction();

private:
    bool change (std::uint64_t newOrder, const juce::String& name);
    void changeWithinTransaction (std::uint64_t newOrder);

    juce::AudioProcessorValueTreeState& tree;
    Page page;
};
} // namespace qs::gui
