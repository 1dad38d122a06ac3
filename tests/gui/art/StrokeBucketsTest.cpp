/*
 * Checks how line segments and dots are sorted into paths by stepped width and opacity and then
 * handed over as layers. A segment's bucket index is its width step times 20 plus its opacity
 * step, and lastBucket carries the chain from one segment to the next, with -1 when there is
 * nothing to continue. The tests read the paths before flushTo, which leaves them empty.
 */
#include "gui/art/StrokeBuckets.h"

#include <gtest/gtest.h>

using namespace qs::gui;

namespace
{
// Counts the elements that start a new sub-path, so a joined chain gives 1 and each break in it
// adds one.
int subPaths (const juce::Path& path)
{
    int starts = 0;
    for (juce::Path::Iterator it (path); it.next();)
        starts += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    return starts;
}
} // namespace

TEST (StrokeBuckets, QuantisesWidthAndOpacityAndDropsStepZero)
{
    struct Case
    {
        float width, opacity;
        int widthStep, opacityStep;
    };
    // 0.125 x 4 = 0.5 rounds to even (0); 30 px is capped at step 47 (11.75 px).
    for (const auto& c : {Case{0.12f, 0.5f, 0, 10}, Case{30.0f, 1.0f, 47, 19}, Case{1.0f, 0.02f, 4, 0},
                          Case{0.125f, 2.0f, 0, 19}, Case{0.375f, -1.0f, 2, 0}})
    {
        EXPECT_EQ (StrokeBuckets::widthStep (c.width), c.widthStep) << c.width;
        EXPECT_EQ (StrokeBuckets::opacityStep (c.opacity), c.opacityStep) << c.opacity;
    }

    StrokeBuckets buckets;
    buckets.addSegment ({0, 0}, {10, 0}, 1.0f, 0.5f);
    // Width 1.0 x 4 is step 4, and opacity 0.5 x 19 = 9.5 rounds to step 10, so the index is 90.
    EXPECT_EQ (buckets.lastBucket, 4 * 20 + 10);
    // One step of each pair is zero. Such a segment is not counted and also ends the chain.
    for (const auto& [width, opacity] : std::vector<std::pair<float, float>>{{0.12f, 0.5f}, {1.0f, 0.02f}})
    {
        buckets.addSegment ({10, 0}, {20, 0}, width, opacity);
        EXPECT_EQ (buckets.lastBucket, -1);
    }
    EXPECT_EQ (buckets.segmentCount, 1);

    buckets.addSegment ({0, 0}, {1, 1}, 30.0f, 1.0f);
    ArtLayerList layers;
    buckets.flushTo (layers);
    // Buckets 90 and 47 * 20 + 19 = 959 are in use, one layer each, the thin one first.
    ASSERT_EQ (layers.size(), 2u);
    EXPECT_FLOAT_EQ (layers[1].width, 11.75f);
    EXPECT_FLOAT_EQ (layers[0].opacity, 10.0f / 19.0f);
}

TEST (StrokeBuckets, JoinsSegmentsWithinATenthOfAPixelInOneBucket)
{
    struct Case
    {
        float gap, secondOpacity;
        int subPathsInFirstBucket;
    };
    for (const auto& c : {Case{0.09f, 0.5f, 1}, Case{0.11f, 0.5f, 2}, Case{0.0f, 0.8f, 1}})
    {
        StrokeBuckets buckets;
        buckets.addSegment ({0, 0}, {10, 0}, 1.0f, 0.5f);
        buckets.addSegment ({10 + c.gap, 0}, {20, 0}, 1.0f, c.secondOpacity);
        const int first = 4 * 20 + 10;
        EXPECT_EQ (subPaths (buckets.strokePath (first)), c.subPathsInFirstBucket) << c.gap;
        if (c.secondOpacity != 0.5f) // another opacity step: a new sub-path in its own bucket
        {
            // 0.8 x 19 = 15.2 gives opacity step 15.
            EXPECT_EQ (subPaths (buckets.strokePath (4 * 20 + 15)), 1);
        }
        EXPECT_EQ (buckets.segmentCount, 2);
    }

    // A broken chain starts again even where the points join.
    StrokeBuckets buckets;
    buckets.addSegment ({0, 0}, {10, 0}, 1.0f, 0.5f);
    buckets.lastBucket = -1;
    buckets.addSegment ({10, 0}, {20, 0}, 1.0f, 0.5f);
    EXPECT_EQ (subPaths (buckets.strokePath (4 * 20 + 10)), 2);
}

TEST (StrokeBuckets, DotsAndFlushes)
{
    StrokeBuckets buckets;
    buckets.addDot ({5, 5}, 0.19f, 0.5f);
    buckets.addDot ({5, 5}, 2.0f, 0.01f);
    buckets.lastBucket = 7;
    buckets.addDot ({5, 5}, 2.0f, 0.5f);
    EXPECT_EQ (buckets.lastBucket, 7); // dots leave the chain alone
    EXPECT_EQ (buckets.segmentCount, 0);
    // Dots are indexed by opacity step alone, so the width of 2 px plays no part in the 10.
    EXPECT_FALSE (buckets.dotPath (10).isEmpty());

    ArtLayerList layers;
    buckets.flushTo (layers);
    ASSERT_EQ (layers.size(), 1u);
    EXPECT_TRUE (layers[0].filled);
    EXPECT_FLOAT_EQ (layers[0].opacity, 10.0f / 19.0f);
    EXPECT_EQ (buckets.lastBucket, -1);
    EXPECT_TRUE (buckets.dotPath (10).isEmpty());
    // Flushing appends to the list, so nothing new and nothing lost means the size stays 1.
    buckets.flushTo (layers);
    EXPECT_EQ (layers.size(), 1u);
    StrokeBuckets empty;
    empty.flushTo (layers);
    EXPECT_EQ (layers.size(), 1u);
}
