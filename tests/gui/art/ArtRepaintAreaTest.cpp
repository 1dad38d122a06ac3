// The rectangles a frame repaints, from its changed area and the page's repaint area.
#include "gui/art/ArtRepaintArea.h"

#include <gtest/gtest.h>

using qs::gui::fitRepaintArea;

namespace
{
using Rect = juce::Rectangle<int>;
using List = juce::RectangleList<int>;

List listOf (std::initializer_list<Rect> rectangles)
{
    List list;
    for (const auto& r : rectangles)
        list.addWithoutMerging (r);
    return list;
}

std::int64_t pixelsOf (const List& list)
{
    std::int64_t n = 0;
    for (const auto& r : list)
        n += (std::int64_t)r.getWidth() * r.getHeight();
    return n;
}

// Beside and between two panels at 100..300 and 400..600 (x), 100..200 (y) on 800 x 400.
List freeArea()
{
    return listOf ({{0, 0, 800, 100},
                    {0, 100, 100, 100},
                    {300, 100, 100, 100},
                    {600, 100, 200, 100},
                    {0, 200, 800, 200}});
}

// What of the changed area within the free area the fitted rectangles leave out.
List missedBy (const List& fitted, const List& changed, const List& free)
{
    List missed (changed);
    missed.clipTo (free);
    missed.subtract (fitted);
    return missed;
}
} // namespace

TEST (ArtRepaintArea, CoversTheChangedAreaWithinTheAreaInFewRectanglesThatNeitherLeaveItNorOverlap)
{
    const auto free = freeArea();
    struct Case
    {
        const char* what;
        List changed;
        int most, freePixels;
        int expectedCount;       // -1: not checked
        std::int64_t mostPixels; // at most this many repainted; -1: not checked
    };
    const Case cases[] = {
        {"nothing changed", {}, 6, 0, 0, 0},
        {"only under the panels", listOf ({{150, 120, 50, 50}, {450, 120, 50, 50}}), 6, 0, 0, 0},
        {"two parts far apart in one rectangle stay apart", listOf ({{10, 10, 10, 10}, {700, 300, 10, 10}}),
         6, 0, 2, 200},
        {"a part across a panel is cut at it, never joined over it", listOf ({{50, 150, 700, 10}}), 1, 0, 3,
         50 * 10 + 100 * 10 + 150 * 10},
        {"parts beyond the most are joined, the cheapest join first",
         listOf ({{0, 250, 10, 10}, {20, 250, 10, 10}, {400, 250, 10, 10}, {420, 250, 10, 10}}), 2, 0, 2,
         2 * 30 * 10},
        {"joins adding few pixels are made under the most",
         listOf ({{0, 250, 10, 10}, {12, 250, 10, 10}, {400, 250, 10, 10}}), 6, 20, 2, 22 * 10 + 100},
        {"overlapping parts become one", listOf ({{0, 250, 50, 50}, {25, 275, 50, 50}}), 6, 0, 1, 75 * 75},
        {"a band through every rectangle, one each", listOf ({{0, 50, 800, 300}}), 1, 0, 5,
         800 * 400 - 2 * 200 * 100},
    };
    for (const auto& c : cases)
    {
        const auto fitted = fitRepaintArea (c.changed, free, c.most, c.freePixels);
        if (c.expectedCount >= 0)
        {
            EXPECT_EQ (fitted.getNumRectangles(), c.expectedCount) << c.what;
        }
        if (c.mostPixels >= 0)
        {
            EXPECT_LE (pixelsOf (fitted), c.mostPixels) << c.what;
        }
        for (int i = 0; i < fitted.getNumRectangles(); ++i)
        {
            EXPECT_TRUE (free.containsRectangle (fitted.getRectangle (i)))
                << c.what << ": " << fitted.getRectangle (i).toString();
            for (int j = i + 1; j < fitted.getNumRectangles(); ++j)
                EXPECT_FALSE (fitted.getRectangle (i).intersects (fitted.getRectangle (j))) << c.what;
        }
        EXPECT_TRUE (missedBy (fitted, c.changed, free).isEmpty()) << c.what;
    }
}

// Many small parts all over the free area, as a frame of lines over the page makes: one rectangle
// for each rectangle of the area at most, even when asked for fewer.
TEST (ArtRepaintArea, ManyScatteredPartsBecomeOneRectangleInEachRectangleOfTheArea)
{
    const auto free = freeArea();
    List changed;
    for (int y = 0; y < 400; y += 24)
        for (int x = (y / 24) % 3 * 7; x < 800; x += 40)
            changed.addWithoutMerging ({x, y, 16, 8});
    const auto fitted = fitRepaintArea (changed, free, 1, 0);
    EXPECT_EQ (fitted.getNumRectangles(), free.getNumRectangles());
    EXPECT_TRUE (missedBy (fitted, changed, free).isEmpty());
}
