/*
 * Gathers a frame's short strokes and dots into a fixed grid of paths, so many segments reach the
 * layer list as few paths. Adding quantises width and opacity to a bucket index; flushTo turns
 * that index back into both values, moves the paths out and empties them for the next frame.
 */
#include "gui/art/StrokeBuckets.h"

#include <cmath>

namespace qs::gui
{
int StrokeBuckets::widthStep (float width) noexcept
{
    // Halves to even, as the default rounding mode does.
    return juce::jlimit (0, widthSteps - 1, (int)std::nearbyint ((double)width * 4.0));
}

int StrokeBuckets::opacityStep (float opacity) noexcept
{
    return juce::jlimit (0, opacitySteps - 1, (int)std::nearbyint ((double)opacity * 19.0));
}

void StrokeBuckets::addSegment (juce::Point<float> from, juce::Point<float> to, float width, float opacity)
{
    const int w = widthStep (width), o = opacityStep (opacity);
    // Step 0 would draw nothing; dropping it also breaks the chain, so the next segment cannot
    // join across the gap.
    if (w == 0 || o == 0)
    {
        lastBucket = -1;
        return;
    }
    // Width 1.0 gives step 4 and opacity 0.5 gives step 10 (9.5 halves to even), so the bucket is
    // 4 * 20 + 10 = 90.
    const int bucket = w * opacitySteps + o;
    auto& path = strokes[(size_t)bucket];
    const float dx = from.x - lastEnd.x, dy = from.y - lastEnd.y;
    // The squared distance allows a gap of 0.1 px before a new sub-path begins.
    if (bucket != lastBucket || dx * dx + dy * dy > 0.01f)
        path.startNewSubPath (from);
    path.lineTo (to);
    ++segmentCount;
    lastBucket = bucket;
    lastEnd = to;
}

void StrokeBuckets::addDot (juce::Point<float> centre, float radius, float opacity)
{
    const int o = juce::jmin (opacitySteps - 1, (int)std::nearbyint ((double)opacity * 19.0));
    if (o <= 0 || radius < 0.2f)
        return;
    dots[(size_t)o].addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

void StrokeBuckets::flushTo (ArtLayerList& layers)
{
    for (int k = 0; k < strokeBucketCount; ++k)
    {
        auto& path = strokes[(size_t)k];
        if (pathHasSegments (path))
            addArtPath (layers, std::move (path), (float)(k / opacitySteps) * 0.25f,
                        juce::jlimit (0.0f, 1.0f, (float)(k % opacitySteps) / 19.0f), false);
        path.clear();
    }
    for (int j = 0; j < opacitySteps; ++j)
    {
        auto& path = dots[(size_t)j];
        if (!path.isEmpty())
            addArtPath (layers, std::move (path), 1.0f, juce::jlimit (0.0f, 1.0f, (float)j / 19.0f), true);
        path.clear();
    }
    lastBucket = -1;
}
} // namespace qs::gui
