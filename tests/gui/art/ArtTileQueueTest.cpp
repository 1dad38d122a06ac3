// The hidden tiles of a picture: those lying wholly within the area opaque components cover.
#include "gui/art/ArtTileQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace qs::gui;

// A tile is hidden only where the covered area holds all of its pixels in the picture (its part
// inside the picture at the right and bottom edges), whichever rectangles of the area hold them;
// at a scale that is not whole the area is taken two pixels smaller. The box test and the area
// agree with the tiles.
TEST (ArtHiddenTiles, ATileIsHiddenOnlyWhereTheCoveredAreaHoldsAllOfIt)
{
    struct Case
    {
        const char* what;
        std::vector<juce::Rectangle<int>> covered;
        float scale;
        std::vector<std::pair<int, int>> hidden; // columns and rows of the tiles hidden
    };
    const Case cases[] = {
        {"four whole tiles", {{0, 0, 64, 16}}, 1.0f, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"a pixel short on the left", {{1, 0, 63, 16}}, 1.0f, {{1, 0}, {1, 1}}},
        {"two rectangles side by side", {{0, 0, 40, 8}, {40, 0, 24, 8}}, 1.0f, {{0, 0}, {1, 0}}},
        {"two rectangles one above the other", {{0, 0, 32, 4}, {0, 4, 32, 4}}, 1.0f, {{0, 0}}},
        {"at scale 2", {{16, 4, 16, 4}}, 2.0f, {{1, 1}}},
        {"at scale 1.5, two pixels in", {{0, 0, 64, 16}}, 1.5f, {{1, 1}}},
        {"the right and bottom edge tiles", {{190, 47, 100, 100}}, 1.0f, {{6, 6}}},
        {"nothing covered", {}, 1.0f, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::RectangleList<int> covered;
        for (const auto& r : c.covered)
            covered.addWithoutMerging (r);
        ArtHiddenTiles tiles;
        tiles.cover (covered, c.scale, 200, 50);
        ASSERT_EQ (tiles.getColumns(), 7);
        ASSERT_EQ (tiles.getRows(), 7);
        EXPECT_TRUE (tiles.fits (200, 50));
        EXPECT_EQ (tiles.any(), !c.hidden.empty());
        juce::RectangleList<int> expectedArea;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 7; ++column)
            {
                const bool expected = std::find (c.hidden.begin(), c.hidden.end(),
                                                 std::make_pair (column, row)) != c.hidden.end();
                EXPECT_EQ (tiles.at (row * 7 + column), expected) << column << ", " << row;
                const auto box =
                    juce::Rectangle<int> (column * 32, row * 8, 32, 8).getIntersection ({200, 50});
                EXPECT_EQ (tiles.covers (box.getX(), box.getY(), box.getRight(), box.getBottom()), expected);
                if (expected)
                    expectedArea.add (box);
            }
        juce::RectangleList<int> difference (expectedArea);
        difference.subtract (tiles.getArea());
        EXPECT_TRUE (difference.isEmpty());
        difference = tiles.getArea();
        difference.subtract (expectedArea);
        EXPECT_TRUE (difference.isEmpty());
    }

    // A box is covered only when every tile it touches is hidden.
    ArtHiddenTiles tiles;
    tiles.cover (juce::RectangleList<int> ({0, 0, 64, 16}), 1.0f, 200, 50);
    EXPECT_TRUE (tiles.covers (3, 2, 60, 15));
    EXPECT_FALSE (tiles.covers (3, 2, 65, 15));
    EXPECT_FALSE (tiles.covers (3, 2, 60, 17));
    EXPECT_FALSE (tiles.covers (3, 2, 3, 15)) << "an empty box";
    tiles.clear();
    EXPECT_FALSE (tiles.any());
    EXPECT_FALSE (tiles.fits (200, 50));
}
