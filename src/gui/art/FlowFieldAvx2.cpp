#include "gui/art/FlowWalker.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#if QS_ART_VECTOR
// Everything the lanes' header defines is built for AVX2 here, and only for this file.
#pragma GCC push_options
#pragma GCC target("avx2")
#include "gui/art/FlowNoiseLanes.h"

namespace qs::gui
{
void walkHashedInLanesOfEight (const FlowAngleField& field, const juce::Rectangle<float>& bounds,
                               FlowWalker* walkers, int count, bool unsnapped)
{
    flowLanes::walkInLanes<8, 3> (field, bounds, walkers, count, unsnapped);
}
} // namespace qs::gui
#pragma GCC pop_options
#else
namespace qs::gui
{
void walkHashedInLanesOfEight (const FlowAngleField&, const juce::Rectangle<float>&, FlowWalker*, int, bool)
{
    jassertfalse; // only where artVectorFormRuns()
}
} // namespace qs::gui
#endif
