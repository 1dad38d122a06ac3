/*
 * Reads a page's order as one packed word, computes another and applies it as an undoable action.
 * Each command takes the word in effect from page.current and gives the old and new words, with
 * page.apply, to a PackedOrderAction. Moving, reordering and initialising go through change, which
 * opens an undo step of their own; the two WithinTransaction commands perform into the step that
 * is already open. Without a current word or an apply function, no command changes the order.
 */
#include "gui/panels/framework/PageOrderCommands.h"

#include "core/ChainOrder.h"
#include "dsp/core/PackedOrderAction.h"
#include "gui/panels/framework/PerformWithUndo.h"

#include <array>

namespace qs::gui
{
namespace
{
// The longest page (post) has ten positions; the chain's word helpers cover that many.
constexpr int maxPositions = 10;

int slotAt (std::uint64_t word, int position) noexcept
{
    // For the word 0x210, position 1 shifts right by 4 to 0x21 and masks to slot 1.
    return (int)((word >> (4 * position)) & 0xFu);
}
} // namespace

bool PackedOrderWords::isPermutation (std::uint64_t word, int count) noexcept
{
    if (count < 1 || count > maxPositions)
        return false;
    // The range check above keeps this shift at 40 bits or less, within the 64-bit word.
    if ((word >> (4 * count)) != 0)
        return false;
    unsigned seen = 0;
    for (int p = 0; p < count; ++p)
    {
        const int slot = slotAt (word, p);
        // With count 3, 0x210 passes, while 0x110 fails at position 2 because slot 1 is already
        // marked in seen.
        if (slot >= count || (seen & (1u << slot)) != 0)
            return false;
        seen |= 1u << slot;
    }
    return true;
}

std::optional<std::uint64_t> PackedOrderWords::moved (std::uint64_t word, int count, int from,
                                                      int to) noexcept
{
    if (count > maxPositions || from < 0 || from >= count || to < 0 || to >= count || from == to)
        return std::nullopt;
    qs::core::movePackedOrderEntry (word, from, to);
    return word;
}

std::uint64_t PackedOrderWords::randomPermutation (int count, juce::Random& random) noexcept
{
    const int n = juce::jlimit (0, maxPositions, count);
    std::array<int, maxPositions> slots{};
    for (int p = 0; p < n; ++p)
        slots[(size_t)p] = p;
    // The draw includes i itself, so an entry may stay where it is; without that, some orders
    // could never come up.
    for (int i = n - 1; i >= 1; --i)
        std::swap (slots[(size_t)i], slots[(size_t)random.nextInt (i + 1)]);
    return qs::core::packChainOrder (slots.data(), n);
}

std::optional<std::uint64_t> PackedOrderWords::reordered (std::uint64_t current, int count,
                                                          juce::Random& random) noexcept
{
    // A single position has one order only, so the redraw loop below could run forever on it.
    if (count < 2 || count > maxPositions)
        return std::nullopt;
    for (;;)
        if (const auto word = randomPermutation (count, random); word != current)
            return word;
}

//==============================================================================
PageOrderCommands::PageOrderCommands (juce::AudioProcessorValueTreeState& treeToUse, Page pageToUse)
    : tree (treeToUse), page (std::move (pageToUse))
{
}

bool PageOrderCommands::change (std::uint64_t newOrder, const juce::String& name)
{
    const auto current = page.current ? page.current() : std::nullopt;
    // An unchanged order returns before any undo step is opened.
    if (!current.has_value() || !page.apply || *current == newOrder)
        return false;
    return performWithUndo (
        tree, std::make_unique<qs::dsp::PackedOrderAction> (page.apply, *current, newOrder), name);
}

bool PageOrderCommands::moveEffect (int from, int to)
{
    const auto current = page.current ? page.current() : std::nullopt;
    if (!current.has_value())
        return false;
    const auto moved = PackedOrderWords::moved (*current, page.count, from, to);
    return moved.has_value() && change (*moved, "Move effect");
}

bool PageOrderCommands::reorderEffects()
{
    const auto current = page.current ? page.current() : std::nullopt;
    if (!current.has_value())
        return false;
    juce::Random random;
    random.setSeedRandomly();
    const auto word = PackedOrderWords::reordered (*current, page.count, random);
    return word.has_value() && change (*word, "Reorder effects");
}

bool PageOrderCommands::initializeOrder()
{
    return change (page.defaultOrder, "Initialize order");
}

// Does not use performWithUndo, which begins new transactions and would split the caller's step.
// An order equal to the current one is still performed here.
void PageOrderCommands::changeWithinTransaction (std::uint64_t newOrder)
{
    const auto current = page.current ? page.current() : std::nullopt;
    if (!current.has_value() || !page.apply)
        return;
    auto action = std::make_unique<qs::dsp::PackedOrderAction> (page.apply, *current, newOrder);
    // The undo manager takes ownership of the released action; without a manager the unique_ptr
    // deletes it after its one run.
    if (tree.undoManager != nullptr)
        tree.undoManager->perform (action.release());
    else
        action->perform();
}

void PageOrderCommands::randomiseWithinTransaction()
{
    juce::Random random;
    random.setSeedRandomly();
    changeWithinTransaction (PackedOrderWords::randomPermutation (page.count, random));
}

void PageOrderCommands::initialiseWithinTransaction()
{
    changeWithinTransaction (page.defaultOrder);
}
} // namespace qs::gui
