/*
 * Snapshots a graphic EQ's band seeds and writes them back for undo and redo. The EQ is held by
 * reference, so it must outlive the action.
 */
#include "gui/panels/tone/GraphicEQSeedsAction.h"

#include "dsp/dynamics_eq/GraphicEQ.h"

namespace qs::gui
{
namespace
{
std::vector<float> seedsOf (const qs::dsp::GraphicEQ& eq)
{
    std::vector<float> seeds ((size_t)eq.getBandCount());
    eq.copyBandSeedsTo (seeds.data(), (int)seeds.size());
    return seeds;
}
} // namespace

GraphicEQSeedsAction::GraphicEQSeedsAction (qs::dsp::GraphicEQ& eqToChange, const juce::String& actionName,
                                            std::function<void()> refreshCallback)
    : eq (eqToChange), name (actionName), before (seedsOf (eqToChange)), refresh (std::move (refreshCallback))
{
}

// Call after the change and before perform(): until then the after list is empty and perform()
// would write no seeds.
void GraphicEQSeedsAction::captureAfter()
{
    after = seedsOf (eq);
}

void GraphicEQSeedsAction::apply (const std::vector<float>& seeds)
{
    // copyBandSeedsFrom stops at the current band count and hands the curve to the audio thread.
    eq.copyBandSeedsFrom (seeds.data(), (int)seeds.size());
    if (refresh)
        refresh();
}

bool GraphicEQSeedsAction::perform()
{
    apply (after);
    return true;
}

bool GraphicEQSeedsAction::undo()
{
    apply (before);
    return true;
}

// Counts four bytes per stored float: ten bands give 4 * (10 + 10) = 80.
int GraphicEQSeedsAction::getSizeInUnits()
{
    return 4 * (int)(before.size() + after.size());
}
} // namespace qs::gui
