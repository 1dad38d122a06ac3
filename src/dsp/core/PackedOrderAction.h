#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <functional>

namespace qs::dsp
{
// Switches a page from one packed order word to another and back. The words are carried as they
// are; what is a valid word is the apply callback's business.
class PackedOrderAction : public juce::UndoableAction
{
public:
    using Apply = std::function<void (std::uint64_t)>;

    PackedOrderAction (Apply apply, std::uint64_t oldOrder, std::uint64_t newOrder);
    ~PackedOrderAction() override;

    // False (the undo manager then drops the action) without a callback or when nothing changes.
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 88; }

    std::uint64_t getOldOrder() const noexcept { return oldOrder; }
    std::uint64_t getNewOrder() const noexcept { return newOrder; }

private:
    Apply apply;
    std::uint64_t oldOrder, newOrder;

    JUCE_DECLARE_NON_COPYABLE (PackedOrderAction)
};
} // namespace qs::dsp
