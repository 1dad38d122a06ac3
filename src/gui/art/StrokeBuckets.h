#pragma once

#include "gui/art/ArtLayer.h"

#include <array>

namespace qs::gui
{
// Collects many short segments and dots of one frame into a few paths, bucketed by quantised
// width (0.25 px steps) and opacity (1/19 steps); a segment that starts where the previous one
// in its bucket ended continues the same sub-path.
class StrokeBuckets
{
public:
    static constexpr int widthSteps = 48, opacitySteps = 20, strokeBucketCount = widthSteps * opacitySteps;

    void addSegment (juce::Point<float> from, juce::Point<float> to, float width, float opacity);
    void addDot (juce::Point<float> centre, float radius, float opacity);
    // Moves every non-empty bucket into the list (width ascending, then opacity; then the dots).
    void flushTo (ArtLayerList& layers);

    static int widthStep (float width) noexcept;
    static int opacityStep (float opacity) noexcept;

    // -1 breaks the chain: the next segment starts a new sub-path.
    int lastBucket = -1;
    juce::Point<float> lastEnd;
    int segmentCount = 0;

    const juce::Path& strokePath (int bucket) const noexcept { return strokes[(size_t)bucket]; }
    const juce::Path& dotPath (int bucket) const noexcept { return dots[(size_t)bucket]; }

private:
    std::array<juce::Path, strokeBucketCount> strokes;
    std::array<juce::Path, opacitySteps> dots;
};
} // namespace qs::gui
