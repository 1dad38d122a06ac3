// The field modes: Flow Lines, Streamlines, Contours, Halftone, Lattice and Ridgelines.
#include "gui/art/ArtMode.h"
#include "gui/art/FlowLineModes.h"
#include "support/ArtModeRig.h"

#include <gtest/gtest.h>

using namespace qs::gui;

namespace
{
// Sets the time and puts the pivot at the middle of the page, so a test of another size needs no
// setup of its own.
struct ModeRig : qs::test::ArtModeRig
{
    ModeRig (float width = 800, float height = 600) : ArtModeRig (width, height)
    {
        frame.slowTime = 1.0f;
        frame.pivotX = width / 2;
        frame.pivotY = height / 2;
    }

    // Never asks for a reset, so repeated calls on one rig keep the state of the mode and only the
    // settings differ.
    ArtLayerList render (int mode, bool fullyCovered = false)
    {
        return renderMode (mode, false, fullyCovered);
    }
};
} // namespace

TEST (FlowLinesMode, LineCountIsCappedAtAThousand)
{
    ModeRig rig;
    const std::vector<std::pair<int, int>> counts = {{0, 0}, {5000, 1000}, {64, 64}};
    for (int mode : {0, 1})
        for (const auto& [asked, drawn] : counts)
        {
            rig.frame.settings.lineCount = asked;
            rig.frame.settings.stepsMin = rig.frame.settings.stepsMax = 20;
            // Without markers the layers are lines only, so their number can be held against the
            // number of lines drawn.
            rig.frame.settings.markerType = 0;
            const auto layers = rig.render (mode);
            EXPECT_EQ (rig.modes[(size_t)mode]->getLastItemCount(), drawn) << mode << " " << asked;
            EXPECT_LE (layers.size(), (size_t)drawn) << mode;
            EXPECT_EQ (layers.empty(), drawn == 0) << mode;
        }
}

TEST (FlowLinesMode, MarkersPivotsAndPulse)
{
    ModeRig rig;
    auto& s = rig.frame.settings;
    s.lineCount = 40;
    s.markerOnlyRatio = 1.0f;
    s.markerType = 1;
    const auto markersOnly = rig.render (0);
    ASSERT_FALSE (markersOnly.empty());
    for (const auto& layer : markersOnly)
        EXPECT_TRUE (layer.filled);

    s.markerOnlyRatio = 0.0f;
    s.markerType = 0;
    for (const auto& layer : rig.render (0))
        EXPECT_FALSE (layer.filled);

    // Pivot lines are drawn with no flow lines, and the level's pulse does not dim them.
    s.lineCount = 0;
    // A full pulse at level 0 fades the flow lines out completely, which makes it the hardest case
    // for the pivot lines.
    s.lineAudioPulse = 1.0f;
    rig.frame.level = 0.0f;
    rig.frame.pivots = {{100, 100}, {400, 300}};
    const auto pivots = rig.render (0);
    EXPECT_EQ (pivots.size(), 2u);
    s.lineCount = 30;
    rig.frame.pivots.clear();
    // The counterpart: 30 flow lines under the same pulse leave no layer, so the two layers above
    // were the pivots' own.
    EXPECT_TRUE (rig.render (0).empty());
}

TEST (FlowLinesMode, PerimeterStartsAreEvenlySpacedWithoutRandomness)
{
    ModeRig rig (400, 200);
    auto& s = rig.frame.settings;
    s.startingZone = 0;
    s.startingRandomness = 0.0f;
    s.startingMargin = 0.0f;
    s.seedPositionInfluence = 0.0f;
    // At time zero only the drift that depends on the line number is left in the start position.
    rig.frame.slowTime = 0.0f;
    const auto& table = flowLineRandomTable (rig.noise);
    // Perimeter 1200 over 12 lines: 100 px apart, the first at the top-left corner (drift 20 fs(0.23 i)).
    for (int i = 0; i < 3; ++i)
    {
        const auto p = flowLineStart (rig.frame, table[(size_t)i], i, 12, true);
        EXPECT_NEAR (p.x, 100.0f * (float)i + 20.0f * fastSin (0.23f * (float)i), 0.01f);
        EXPECT_NEAR (p.y, 0.0f, 0.01f);
    }
}

TEST (ContoursMode, ReadoutNamesTheGridAndLevels)
{
    ModeRig rig;
    const auto layers = rig.render (2);
    // 800 / 8 + 2 = 102 points across and 600 / 8 + 2 = 77 down. Cells lie between points, hence
    // 101 x 76 = 7676 below.
    EXPECT_EQ (rig.modes[2]->getItemNounPlural(), "Grid 102x77 @8px x 12 lv, cells");
    EXPECT_EQ (rig.modes[2]->getLastItemCount(), 101 * 76);
    EXPECT_FALSE (layers.empty());
    EXPECT_LE (layers.size(), 12u);

    // The cell size is held between 2 and 64 px, and the readout names the size used, not the one
    // asked for.
    const std::vector<std::pair<int, int>> resolutions = {{1, 2}, {100, 64}};
    for (const auto& [asked, used] : resolutions)
    {
        rig.frame.settings.isolineResolution = asked;
        rig.render (2);
        EXPECT_TRUE (rig.modes[2]->getItemNounPlural().contains ("@" + juce::String (used) + "px")) << asked;
    }
}

TEST (ContoursMode, MaskCountsOnlyCellsNearTheFreeRegion)
{
    ModeRig rig;
    rig.grid.build ({juce::Rectangle<int> (0, 0, 80, 80)}, rig.frame.getBounds());
    ArtLayerList layers;
    // The mode is called directly with a context of its own, so it reads the grid built just
    // above.
    const ArtRenderContext context{rig.frame, rig.features, rig.noise, rig.grid, false, rig.notes};
    rig.modes[2]->render (context, layers);
    EXPECT_GT (rig.modes[2]->getLastItemCount(), 50);
    // The free square of 80 px holds 10 x 10 cells of 8 px, and the bounds leave room for a margin
    // round it, far below the 7676 cells of an open page.
    EXPECT_LT (rig.modes[2]->getLastItemCount(), 400);
    for (const auto& layer : layers)
        EXPECT_LT (layer.path.getBounds().getRight(), 120.0f);
}

TEST (LatticeMode, DefaultLatticeOnAnEightHundredBySixHundredPage)
{
    ModeRig rig;
    const auto layers = rig.render (5);
    // 906 is 19 x 24 + 25 x 18, the count that the formula below gives for 18 rows of 24 nodes.
    EXPECT_EQ (rig.modes[5]->getLastItemCount(), 906);
    EXPECT_FALSE (layers.empty());
    EXPECT_LE (layers.size(), 8u + 6u);
    rig.frame.settings.lattice.spacing = 5.0f; // treated as 10 px
    rig.render (5);
    // 61 x 81 nodes: 62 rows of 81 horizontal links and 82 columns of 61 vertical ones.
    EXPECT_EQ (rig.modes[5]->getLastItemCount(), 62 * 81 + 82 * 61);
}

TEST (HalftoneMode, DotsDashesAndEmptyRanges)
{
    ModeRig rig (200, 100);
    auto& h = rig.frame.settings.halo;
    auto layers = rig.render (4);
    EXPECT_GT (rig.modes[4]->getLastItemCount(), 0);
    for (const auto& layer : layers)
        EXPECT_TRUE (layer.filled);
    // Dashes are stroked lines, so the layers are no longer filled.
    h.dash = 1.0f;
    layers = rig.render (4);
    for (const auto& layer : layers)
    {
        EXPECT_FALSE (layer.filled);
        juce::Point<float> start;
        // Follows the path point by point. start is the previous point, so at each lineTo the
        // distance is the length of one dash, expected between 0.4 and 1 px.
        for (juce::Path::Iterator it (layer.path); it.next();)
        {
            const juce::Point<float> p (it.x1, it.y1);
            if (it.elementType == juce::Path::Iterator::lineTo)
            {
                EXPECT_GE (start.getDistanceFrom (p), 0.399f);
                EXPECT_LE (start.getDistanceFrom (p), 1.001f);
            }
            start = p;
        }
    }
    // Back to dots, so the empty result comes from their zero size. Dots without size are not
    // counted either.
    h.dash = 0.0f;
    h.dotMin = h.dotMax = 0.0f;
    EXPECT_TRUE (rig.render (4).empty());
    EXPECT_EQ (rig.modes[4]->getLastItemCount(), 0);
}

TEST (RidgelinesMode, DrawsOneItemPerRowEndingAtTheRightEdge)
{
    ModeRig rig (803, 400);
    const auto layers = rig.render (3);
    EXPECT_EQ (rig.modes[3]->getLastItemCount(), 22);
    ASSERT_EQ (layers.size(), 22u);
    // Each row has to reach the edge exactly, even at a width of 803 px that is no round multiple.
    for (const auto& layer : layers)
        EXPECT_NEAR (layer.path.getBounds().getRight(), 803.0f, 0.01f);
    rig.frame.settings.ridge.fill = 0.5f;
    // Filling gives each row a second layer, hence 2 x 22.
    EXPECT_EQ (rig.render (3).size(), 44u);
    rig.frame.settings.ridge.fill = 0.0f;
    rig.frame.settings.ridge.depthFade = 1.0f;
    const auto flatTop = rig.render (3);
    // Full depth fade flattens the first row in the list to a straight line, so its bounds have no
    // height.
    EXPECT_NEAR (flatTop[0].path.getBounds().getHeight(), 0.0f, 0.001f);
}

TEST (FieldModes, AFullyCoveredPageDrawsNothing)
{
    for (int mode : {2, 3, 4, 5})
    {
        // A new rig for each mode, so no state or count comes from the one before.
        ModeRig rig;
        EXPECT_TRUE (rig.render (mode, true).empty()) << mode;
        if (mode != 3) // Ridgelines counts its rows, drawn or not
        {
            EXPECT_EQ (rig.modes[(size_t)mode]->getLastItemCount(), 0) << mode;
        }
    }
}

TEST (FieldModes, AnEmptyPageDrawsNothingAndCountsNothing)
{
    for (int mode = 0; mode < ArtMode::kNumModes; ++mode)
    {
        ModeRig rig (0, 300);
        EXPECT_TRUE (rig.render (mode).empty()) << mode;
        // The attractor counts the orbit it iterates and the recurrence plot the pairs it compares,
        // drawn or not.
        const int computed = mode == 8 ? 12000 : mode == 10 ? 18336 : 0;
        EXPECT_EQ (rig.modes[(size_t)mode]->getLastItemCount(), computed) << mode;
    }
}
