// Where a new art picture differs from the shown one: the bounds of the changed pixels of tiles
// merged into few rectangles, nothing where the two agree, and the whole picture when they cannot be
// compared.
#include "gui/art/PictureDifference.h"

#include <gtest/gtest.h>

#include <vector>

using qs::gui::findChangedArea;

namespace
{
// The image is made uncleared because the fill right after writes every pixel. The colour is
// opaque, so it reads the same in a format with alpha and one without.
juce::Image filled (juce::Image::PixelFormat format, int w, int h)
{
    juce::Image image (format, w, h, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colour (0xff203040));
    return image;
}

// The copy has to be a real one: juce::Image objects share their pixels when assigned, and the
// changes would then show in the source as well. With no points the result equals the source.
juce::Image withPixels (const juce::Image& source, const std::vector<juce::Point<int>>& points)
{
    auto image = source.createCopy();
    for (const auto& p : points)
        image.setPixelAt (p.x, p.y, juce::Colour (0xff213041)); // one step in its first and last channel
    return image;
}

// Sums the rectangles one by one, so the result is the covered area as long as none of them
// overlap.
long long areaOf (const juce::RectangleList<int>& list)
{
    long long area = 0;
    for (const auto& r : list)
        area += (long long)r.getWidth() * r.getHeight();
    return area;
}
} // namespace

TEST (PictureDifference, ChangedPixelsGiveTheBoundsOfTheirTilesChanges)
{
    struct Case
    {
        const char* what;
        std::vector<juce::Point<int>> changed;
        std::vector<juce::Rectangle<int>> expected;
        int width = 200; // a tile row of 203 ends in part of a word, in both formats
    };
    // Tiles are 32 pixels wide and high. The changes at x 40 and 70 lie in tiles 1 and 2 of a row
    // and give one span, 40 to 70, so 31 wide. Those at y 10, 40 and 90 lie in tile rows 0, 1 and
    // 2 of one column and join to y 10 to 90, 81 high; y 10 and 70 leave row 1 empty between them
    // and stay apart.
    const std::vector<Case> cases = {
        {"nothing changed", {}, {}},
        {"one pixel", {{100, 50}}, {{100, 50, 1, 1}}},
        {"two in one tile", {{100, 40}, {110, 60}}, {{100, 40, 11, 21}}},
        {"two in one row of a tile", {{100, 40}, {110, 40}}, {{100, 40, 11, 1}}},
        {"the last, cut tile", {{199, 119}}, {{199, 119, 1, 1}}},
        {"neighbours in a row make one span", {{40, 10}, {70, 12}}, {{40, 10, 31, 3}}},
        {"equal spans in following rows make one rectangle",
         {{40, 10}, {41, 40}, {45, 90}},
         {{40, 10, 6, 81}}},
        {"a gap row keeps them apart", {{40, 10}, {40, 70}}, {{40, 10, 1, 1}, {40, 70, 1, 1}}},
        {"the first pixel and the last byte of a row", {{0, 0}, {199, 0}}, {{0, 0, 1, 1}, {199, 0, 1, 1}}},
        {"the last pixel of a row past whole words", {{202, 5}}, {{202, 5, 1, 1}}, 203},
        {"a row's last pixels across its last word", {{199, 5}, {202, 5}}, {{199, 5, 4, 1}}, 203},
    };
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
    {
        for (const auto& c : cases)
        {
            const auto before = filled (format, c.width, 120);
            const auto area = findChangedArea (before, withPixels (before, c.changed), 32, 48);
            juce::RectangleList<int> expected;
            for (const auto& r : c.expected)
                expected.add (r);
            EXPECT_EQ (areaOf (area), areaOf (expected)) << c.what << ", format " << (int)format;
            // Equal areas alone could lie in different places. Nothing left after taking away the
            // expected part, together with the equal area, means the same pixels are covered,
            // however the area is cut into rectangles.
            juce::RectangleList<int> left (area);
            left.subtract (expected);
            EXPECT_TRUE (left.isEmpty()) << c.what << ", format " << (int)format;
        }
    }
}

TEST (PictureDifference, PicturesThatCannotBeComparedDifferEverywhere)
{
    const auto picture = filled (juce::Image::ARGB, 200, 120);
    const juce::RectangleList<int> whole (picture.getBounds());
    EXPECT_EQ (areaOf (findChangedArea ({}, picture)), areaOf (whole)) << "nothing shown yet";
    // The whole is that of the new picture, 200 by 120, and not of the wider one shown before.
    EXPECT_EQ (areaOf (findChangedArea (filled (juce::Image::ARGB, 201, 120), picture)), areaOf (whole))
        << "another size";
    EXPECT_EQ (areaOf (findChangedArea (filled (juce::Image::RGB, 200, 120), picture)), areaOf (whole))
        << "another format";
    EXPECT_TRUE (findChangedArea (picture, {}).isEmpty()) << "no new picture";
}

TEST (PictureDifference, ScatteredChangesStayWithinTheLimitAndAllCovered)
{
    const auto before = filled (juce::Image::ARGB, 640, 480);
    // This gives 184 lone pixels. Steps of 45 across and 37 down leave at least one unchanged tile
    // of 16 between any two of them, so the changes do not join by themselves and the limits 1, 8
    // and 48 force rectangles together.
    std::vector<juce::Point<int>> changed;
    for (int y = 5; y < 480; y += 37)
        for (int x = (y * 7) % 50; x < 640; x += 45)
            changed.push_back ({x, y});
    for (const int limit : {1, 8, 48, 1000})
    {
        const auto area = findChangedArea (before, withPixels (before, changed), 16, limit);
        EXPECT_LE (area.getNumRectangles(), limit);
        // Merging to meet the limit may take in equal pixels but must not lose a changed one.
        for (const auto& p : changed)
            EXPECT_TRUE (area.containsPoint (p)) << limit << ": " << p.toString();
        EXPECT_LE (area.getBounds().getRight(), 640);
        EXPECT_LE (area.getBounds().getBottom(), 480);
    }
}

// Marked cells bound the compare: changes in them are found as without marks, changes outside are
// taken as known equal, and marks that do not cover the picture are not used.
TEST (PictureDifference, MarkedCellsBoundTheCompare)
{
    qs::gui::PossibleChanges marks;
    marks.cellWidth = 32;
    marks.cellHeight = 8;
    marks.columns = 7;                     // 224 wide, past the 203 of the picture
    marks.cells.assign (7 * 15, 0u);       // 120 rows
    marks.cells[(size_t)(2 * 7 + 3)] = 1;  // x 96..127, y 16..23
    marks.cells[(size_t)(14 * 7 + 6)] = 1; // the cut cell at the corner
    struct Case
    {
        const char* what;
        std::vector<juce::Point<int>> changed;
        std::vector<juce::Rectangle<int>> expected;
    };
    // In the last case the pixels at x 100 and 127 lie in the marked cell, giving 28 by 8 from y
    // 16 to 23. The one at 128 is in the unmarked cell beside it and goes unreported although it
    // did change. The pixel at (100, 30) is missed likewise, one cell row below the marked one.
    const std::vector<Case> cases = {
        {"in a marked cell", {{100, 20}}, {{100, 20, 1, 1}}},
        {"in the marked corner cell", {{202, 119}}, {{202, 119, 1, 1}}},
        {"outside every marked cell", {{10, 20}, {100, 30}}, {}},
        {"both", {{100, 16}, {127, 23}, {128, 23}}, {{100, 16, 28, 8}}},
    };
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
        for (const auto& c : cases)
        {
            const auto before = filled (format, 203, 120);
            const auto area = findChangedArea (before, withPixels (before, c.changed), 32, 48, &marks);
            juce::RectangleList<int> expected;
            for (const auto& r : c.expected)
                expected.add (r);
            EXPECT_EQ (areaOf (area), areaOf (expected)) << c.what << ", format " << (int)format;
        }
    // The changed pixel lies in a cell without a mark, so an area of 1 shows that the marks were
    // set aside; had they been used, the area would be 0.
    const auto before = filled (juce::Image::ARGB, 203, 120);
    const auto after = withPixels (before, {{10, 20}});
    auto narrow = marks;
    narrow.columns = 6; // 192 of 203 wide
    narrow.cells.assign (6 * 15, 0u);
    EXPECT_EQ (areaOf (findChangedArea (before, after, 32, 48, &narrow)), 1) << "too narrow: all compared";
    auto shortMarks = marks;
    // Fourteen rows of cells reach down to 112 of the picture's 120 rows.
    shortMarks.cells.resize (7 * 14);
    EXPECT_EQ (areaOf (findChangedArea (before, after, 32, 48, &shortMarks)), 1) << "too short: all compared";
}

// The area of marked cells without a compare: each cell's marked parts (four of eight pixels to a
// row), bounded and cut to the picture; no parts named, the whole cell; marks that do not cover
// the picture give all of it.
TEST (PictureDifference, MarkedPartsGiveTheAreaWithoutACompare)
{
    // Builds marks for the whole picture from pairs of cell index and part bits; cells not named
    // stay unmarked.
    const auto marksWith = [] (int partsAcross, std::vector<std::pair<int, std::uint32_t>> cells)
    {
        qs::gui::PossibleChanges marks;
        marks.cellWidth = 32;
        marks.cellHeight = 8;
        marks.columns = 7; // 224 wide, past the 203 of the picture
        marks.partsAcross = partsAcross;
        marks.cells.assign (7 * 15, 0u); // 120 rows
        for (const auto& [n, bits] : cells)
            marks.cells[(size_t)n] = bits;
        return marks;
    };
    struct Case
    {
        const char* what;
        qs::gui::PossibleChanges marks;
        std::vector<juce::Rectangle<int>> expected;
    };
    // Part bits run row by row, so bit n is column n % 4 and row n / 4 of the cell. Bit 9 of the
    // cell at (96, 16) is column 1, row 2, hence x 104, y 18. Bits 0 and 31 are opposite corners
    // and bound the whole cell. In the cut cell at x 192, bit 31 starts at 216, past the picture's
    // 203, and gives nothing, while bit 28 covers 192 to 199 in row 119.
    const std::vector<Case> cases = {
        {"nothing marked", marksWith (4, {}), {}},
        {"one part", marksWith (4, {{2 * 7 + 3, 1u << (4 * 2 + 1)}}), {{104, 18, 8, 1}}},
        {"parts across rows",
         marksWith (4, {{2 * 7 + 3, (1u << 0) | (1u << (4 * 7 + 3))}}),
         {{96, 16, 32, 8}}},
        {"the last part of a cut cell", marksWith (4, {{14 * 7 + 6, 1u << (4 * 7 + 3)}}), {}},
        {"the first part of a cut cell", marksWith (4, {{14 * 7 + 6, 1u << (4 * 7)}}), {{192, 119, 8, 1}}},
        {"the whole cell without parts", marksWith (0, {{2 * 7 + 3, 1u}}), {{96, 16, 32, 8}}},
        {"neighbouring cells in one tile", marksWith (4, {{0, 1u}, {7, 1u << 31}}), {{0, 0, 32, 16}}},
    };
    for (const auto& c : cases)
    {
        const auto area = qs::gui::changedAreaOf (c.marks, {203, 120}, 32, 48);
        juce::RectangleList<int> expected;
        for (const auto& r : c.expected)
            expected.add (r);
        EXPECT_EQ (area.getBounds(), expected.getBounds()) << c.what;
        EXPECT_EQ (areaOf (area), areaOf (expected)) << c.what;
    }
    // Nothing is marked here, so marks taken at their word would give an empty area instead of the
    // whole picture.
    auto narrow = marksWith (4, {});
    narrow.columns = 6;
    narrow.cells.assign (6 * 15, 0u);
    EXPECT_EQ (areaOf (qs::gui::changedAreaOf (narrow, {203, 120})), 203 * 120) << "too narrow: all of it";
    // Cells count from the picture's own corner, so the first part of cell 0 lands at (10, 5).
    EXPECT_EQ (qs::gui::changedAreaOf (marksWith (4, {{0, 1u}}), {10, 5, 203, 120}).getBounds(),
               juce::Rectangle<int> (10, 5, 8, 1))
        << "at the picture's place";
}

// A reported area loses its rectangles' equal rows at top and bottom only: a rectangle keeps the
// rows from its first changed one to its last, equal rows between them included.
TEST (PictureDifference, EqualRowsLeaveTheTopAndBottomOfTheArea)
{
    struct Case
    {
        const char* what;
        std::vector<juce::Point<int>> changed;
        std::vector<juce::Rectangle<int>> area, expected;
    };
    // Rectangles keep their full width and lose rows alone: changes at y 20 and 40 leave rows 20
    // to 40, 21 high and still 64 wide. The change at x 70 is outside the rectangle's columns 0 to
    // 63, so for that rectangle all rows are equal and it goes entirely.
    const std::vector<Case> cases = {
        {"nothing changed", {}, {{0, 0, 64, 64}}, {}},
        {"one changed row", {{10, 20}}, {{0, 0, 64, 64}}, {{0, 20, 64, 1}}},
        {"rows between kept", {{10, 20}, {50, 40}}, {{0, 0, 64, 64}}, {{0, 20, 64, 21}}},
        {"the first and the last row", {{0, 0}, {63, 63}}, {{0, 0, 64, 64}}, {{0, 0, 64, 64}}},
        {"each rectangle on its own",
         {{10, 20}, {100, 90}},
         {{0, 0, 64, 64}, {64, 64, 64, 56}},
         {{0, 20, 64, 1}, {64, 90, 64, 1}}},
        {"a change beside the rectangle is not its own", {{70, 30}}, {{0, 0, 64, 64}}, {}},
    };
    const auto before = filled (juce::Image::ARGB, 203, 120);
    for (const auto& c : cases)
    {
        juce::RectangleList<int> area, expected;
        // The rectangles go in as given and in this order, because the result is compared with the
        // expected list index by index.
        for (const auto& r : c.area)
            area.addWithoutMerging (r);
        for (const auto& r : c.expected)
            expected.addWithoutMerging (r);
        const auto kept = qs::gui::withoutEqualRows (before, withPixels (before, c.changed), area);
        // The counts have to agree before the loop, which reads both lists by the same index.
        ASSERT_EQ (kept.getNumRectangles(), expected.getNumRectangles()) << c.what;
        for (int i = 0; i < kept.getNumRectangles(); ++i)
            EXPECT_EQ (kept.getRectangle (i), expected.getRectangle (i)) << c.what;
    }
}
