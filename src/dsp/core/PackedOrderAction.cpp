/*
 * Both directions hand a stored 64-bit word to the same callback, so undo and redo each set a
 * complete order rather than reversing a difference.
 */
#include "dsp/core/PackedOrderAction.h"

namespace qs::dsp
{
PackedOrderAction::PackedOrderAction (Apply applyToUse, std::uint64_t oldWord, std::uint64_t newWord)
    : apply (std::move (applyToUse)), oldOrder (oldWord), newOrder (newWord)
{
}

PackedOrderAction::~PackedOrderAction() = default;

bool PackedOrderAction::perform()
{
    if (!apply || newOrder == oldOrder)
        return false;
    apply (newOrder);
    return true;
}

bool PackedOrderAction::undo()
{
    if (!apply)
        return false;
    apply (oldOrder);
    return true;
}
} // namespace qs::dsp
