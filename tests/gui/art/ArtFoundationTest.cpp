// The art modes' shared pieces: lookups, layers, tone bins, the free-region grid, parameter
// entries, the noise, the tracers and the raster.
#include "gui/art/ArtMode.h"
#include "gui/art/ArtRaster.h"
#include "gui/art/FlowField.h"
#include "gui/art/FlowLineModes.h"
#include "gui/art/FlowNoiseLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace qs::gui;

namespace
{
// Builds an open path of two points, a start and one straight segment. Without the segment there
// would be nothing to draw, and a flushed bin could leave no layer.
juce::Path line (float x1, float y1, float x2, float y2)
{
    juce::Path p;
    p.startNewSubPath (x1, y1);
    p.lineTo (x2, y2);
    return p;
}
} // namespace

// An id is matched whatever its case and with the spaces around it dropped, so " CIRCUIT " finds
// 0. Index 14 is one past the last of the fourteen modes and stands for no mode: unknown, empty
// and blank ids all give it.
TEST (ArtModeLookups, IdentifiersAndOldNumbersFindTheirModes)
{
    const std::vector<std::pair<juce::String, int>> ids = {
        {" CIRCUIT ", 0}, {"ISOLINES", 2}, {"soundterrain", 12}, {"rings", 14},
        {"", 14},         {"  ", 14},      {"Eye", 13}};
    for (const auto& [id, expected] : ids)
        EXPECT_EQ (artModeIndexFromId (id), expected) << id;
    // Each pair is an old index and the index it now maps to. Old 8, 9 and 10 move down by two and
    // 12 by three. The ones with no successor, such as 6, 11 or -1, give 14 like an unknown id.
    // Settings stored under old numbers depend on these exact pairs.
    const std::vector<std::pair<int, int>> old = {{8, 6},   {9, 7},   {10, 8},  {12, 9},  {15, 10},
                                                  {6, 14},  {7, 14},  {11, 14}, {13, 14}, {14, 14},
                                                  {16, 14}, {-1, 14}, {0, 0}};
    for (const auto& [index, expected] : old)
        EXPECT_EQ (artModeIndexFromOldIndex (index), expected) << index;
    // Indices just outside the table on either side give an empty name, so a caller may pass the
    // 14 of a failed lookup straight in.
    EXPECT_EQ (getArtModeDisplayName (14), "");
    EXPECT_EQ (getArtModeDisplayName (-1), "");
    EXPECT_EQ (getArtModeDisplayName (8), "Strange Attractor");
}

// A mode's position in the factory's vector, its own index, its row in the identifier table and
// its parameter prefix must all agree. Moving a mode in one of these places alone fails here.
TEST (ArtModeLookups, FactoryBuildsTheFourteenModesOfTheTable)
{
    auto modes = createArtModes();
    ASSERT_EQ (modes.size(), 14u);
    const char* prefixes[] = {"line",       "stream",   "isoline",   "ridge",     "halo",
                              "lattice",    "terrain",  "spiral",    "attractor", "interference",
                              "recurrence", "portrait", "terrain3d", "eye"};
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (modes[(size_t)i]->getIndex(), i);
        EXPECT_EQ (modes[(size_t)i]->getId(), artModeIdentifiers[i].id);
        EXPECT_EQ (modes[(size_t)i]->getParameterPrefix(), prefixes[i]);
        EXPECT_TRUE (modes[(size_t)i]->getDescription().isNotEmpty());
        // Only mode 12 asks for snapshot markers, while both 12 and 13 take interaction, so the
        // two flags can't be folded into one.
        EXPECT_EQ (modes[(size_t)i]->wantsSnapshotMarkers(), i == 12);
        EXPECT_EQ (modes[(size_t)i]->isInteractive(), i >= 12);
    }
    EXPECT_TRUE (modes[0]->usesPivots());
    EXPECT_TRUE (modes[2]->usesIsolineSettings());
    EXPECT_FALSE (modes[1]->usesPivots());
    EXPECT_EQ (modes[0]->getItemNounPlural(), "lines");
    EXPECT_EQ (modes[1]->getItemNounPlural(), "lines");
    ArtSettings settings;
    // Modes 0 and 1 give the same motion block of the settings, not two equal ones, and a mode
    // without motion gives null, which callers have to check for.
    EXPECT_EQ (modes[0]->getMotion (settings), modes[1]->getMotion (settings));
    EXPECT_EQ (modes[2]->getMotion (settings), nullptr);
}

TEST (ArtLayers, AddArtPathDropsWhatWouldNotShow)
{
    struct Case
    {
        float width, opacity;
        bool filled, moveOnly;
        bool added;
        float storedOpacity;
    };
    const Case cases[] = {{1, 0.002f, false, false, false, 0}, {1, 0.0021f, false, false, true, 0.0021f},
                          {1, 1.5f, false, false, true, 1.0f}, {0.01f, 1, false, false, false, 0},
                          {0, 1, true, false, true, 1.0f},     {1, 1, false, true, false, 0}};
    for (const auto& c : cases)
    {
        ArtLayerList layers;
        juce::Path p;
        p.startNewSubPath (1, 1);
        if (!c.moveOnly)
            p.lineTo (5, 5);
        // The path is moved from, so each case has to build its own.
        addArtPath (layers, std::move (p), c.width, c.opacity, c.filled);
        ASSERT_EQ (layers.size(), c.added ? 1u : 0u) << c.width << " " << c.opacity;
        if (c.added)
        {
            EXPECT_FLOAT_EQ (layers[0].opacity, c.storedOpacity);
        }
    }
    ArtLayerList texts;
    // Text is dropped when its size is under 1 or its box has no width. Both calls leave the list
    // empty, so the single entry counted below can only come from the third.
    addArtText (texts, "x", 0.99f, {0, 0, 10, 10}, 36, 1);
    addArtText (texts, "x", 12, {0, 0, 0, 10}, 36, 1);
    EXPECT_TRUE (texts.empty());
    addArtText (texts, "x", 12, {0, 0, 10, 10}, 36, 1);
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_TRUE (texts[0].isText());
}

TEST (ArtLayers, ToneBinsClampTonesAndEmptyThemselvesOnFlush)
{
    // Asking for no bins still makes one, so a lookup by tone has a bin to return.
    ArtToneBins none (0, 0, 1, 1, 2, 1, 1, false);
    EXPECT_EQ (none.size(), 1);
    // Four bins take opacity from 0 to 0.8 and width from 1 to 3, each bin with the value at its
    // middle. The first sits at tone 0.125, so its opacity is 0.125 * 0.8 = 0.1. The last sits at
    // 0.875, so its width is 1 + 0.875 * 2 = 2.75. Tones below 0 or at 1 fall into the end bins.
    ArtToneBins bins (4, 0.0f, 0.8f, 1.0f, 3.0f, 1.0f, 1.0f, false);
    EXPECT_EQ (&bins.binFor (-0.3f), &bins.binFor (0.0f));
    EXPECT_EQ (&bins.binFor (1.0f), &bins.binFor (0.99f));
    EXPECT_FLOAT_EQ (bins.binFor (0.0f).opacity, 0.1f);
    EXPECT_FLOAT_EQ (bins.binFor (1.0f).width, 2.75f);
    // Tone 0.6 falls in the third of the four bins, as 0.6 * 4 = 2.4. The other three stay without
    // a path, so the flush makes one layer and not four.
    bins.binFor (0.6f).path = line (0, 0, 3, 3);
    ArtLayerList layers;
    bins.flushTo (layers);
    EXPECT_EQ (layers.size(), 1u);
    EXPECT_EQ (bins.size(), 0);
}

TEST (FreeRegionGrid, CellsGrowOneCellLeftAndUpAndRoundOutward)
{
    FreeRegionGrid grid;
    // With no rectangles and no third argument the whole plane counts as free, and even points far
    // outside the page are contained.
    grid.build ({}, {0, 0, 100, 80});
    EXPECT_TRUE (grid.allFree);
    EXPECT_TRUE (grid.contains (-500, 9000));
    EXPECT_EQ (grid.freeCells, grid.columns * grid.rows);

    // The expected values fit cells of eight pixels. The left edge, 40 / 8 = 5, less one cell
    // gives column 4; the right edge, 56 / 8 = 7, still takes in column 7. The rows run from 5 - 1
    // = 4 to 48 / 8 = 6. The marked area is therefore x from 32 to 64 and y from 32 to 56, and the
    // points below lie just inside and outside it.
    grid.build ({juce::Rectangle<int> (40, 40, 16, 8)}, {0, 0, 100, 80});
    EXPECT_EQ (grid.columns, 14);
    EXPECT_EQ (grid.rows, 12);
    // Columns 4..7 and rows 4..6: one cell more on the left and top, outward on the right and bottom.
    EXPECT_EQ (grid.freeCells, 4 * 3);
    EXPECT_TRUE (grid.contains (33, 33));
    EXPECT_FALSE (grid.contains (31, 40));
    EXPECT_TRUE (grid.contains (63, 55));
    EXPECT_FALSE (grid.contains (64, 55));
    // The query answers by cells, not by the rectangle itself: a box ending at 40 only touches the
    // free rectangle, but it overlaps the marked cells that begin at 32. The box ending at 20
    // stays clear of them.
    EXPECT_TRUE (grid.intersects ({0, 0, 40, 40}));
    EXPECT_FALSE (grid.intersects ({0, 0, 20, 20}));
    EXPECT_TRUE (grid.touchesSegment (0, 44, 99, 44));
    EXPECT_FALSE (grid.touchesSegment (0, 10, 99, 10));
    // A segment of no length is tested as a point, so it must not be skipped or divided by its
    // length.
    EXPECT_TRUE (grid.touchesSegment (50, 50, 50, 50));
    // The visible bounds keep the exact rectangle, without the extra cells on the left and top.
    // Drawing limits and cell tests therefore differ on purpose by up to a cell.
    EXPECT_EQ (grid.getVisibleBounds(), juce::Rectangle<float> (40, 40, 16, 8));
}

TEST (FreeRegionGrid, RectangleLeftOfThePageMarksColumnZero)
{
    FreeRegionGrid grid;
    // The rectangle ends at x = -200, so nothing of it is visible, but its columns are clamped to
    // the grid and land in column 0. Its rows are 16 / 8 - 1 = 1 to 32 / 8 = 4, so y = 20 is
    // marked while y = 60, in row 7, is not.
    grid.build ({juce::Rectangle<int> (-300, 16, 100, 16)}, {0, 0, 100, 80});
    EXPECT_EQ (grid.getVisibleBounds(), juce::Rectangle<float>());
    EXPECT_TRUE (grid.contains (2, 20));
    EXPECT_FALSE (grid.contains (10, 20));
    EXPECT_FALSE (grid.contains (2, 60));
}

TEST (FreeRegionGrid, KnownCoverageWithoutFreeRectanglesIsFullyCovered)
{
    FreeRegionGrid grid;
    // The third argument says that the coverage is known. An empty list then means that nothing is
    // free, the opposite of the same call without it.
    grid.build ({}, {0, 0, 100, 80}, true);
    EXPECT_FALSE (grid.allFree);
    EXPECT_EQ (grid.freeCells, 0);
    EXPECT_FALSE (grid.contains (50, 40));
    EXPECT_FALSE (grid.intersects ({0, 0, 100, 80}));
}

TEST (ArtLayers, LogFrequencyPositionSpansFortyHertzToSixteenKilohertz)
{
    // The scale is logarithmic and clamped at both ends. 800 Hz is 20 times 40 Hz, and the whole
    // span is 400 times, the square of 20, so 800 Hz lies exactly halfway.
    EXPECT_FLOAT_EQ (logFrequencyPosition (0.5f), 0.0f);
    EXPECT_FLOAT_EQ (logFrequencyPosition (40.0f), 0.0f);
    EXPECT_NEAR (logFrequencyPosition (800.0f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ (logFrequencyPosition (20000.0f), 1.0f);
}

TEST (ArtParameters, SetValueClampsRoundsHalfToEvenAndSwitchesAtHalf)
{
    ArtSettings s;
    ArtParameterList list ("halo");
    // The list's entries point into the settings, so a value set through an entry shows up in s at
    // once. The settings must outlive the list.
    list.addFieldShape (s.halo.field);
    auto* scale = list.find ("haloNoiseScale");
    auto* octaves = list.find ("haloOctaves");
    ASSERT_NE (scale, nullptr);
    ASSERT_NE (octaves, nullptr);
    // The first two inputs lie outside the range and come back as its ends, 0.02 and 0.0005. The
    // third passes unchanged.
    const std::vector<std::pair<double, float>> scales = {{0.25, 0.02f}, {-1, 0.0005f}, {0.01, 0.01f}};
    for (const auto& [in, out] : scales)
    {
        scale->setValue (in);
        EXPECT_FLOAT_EQ (s.halo.field.noiseScale, out) << in;
    }
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Rounding halves up would
    // turn the first into 3. The results are held between 1 and 6.
    const std::vector<std::pair<double, int>> ints = {{2.5, 2}, {3.5, 4}, {7, 6}, {0, 1}, {4.49, 4}};
    for (const auto& [in, out] : ints)
    {
        octaves->setValue (in);
        EXPECT_EQ (s.halo.field.octaves, out) << in;
    }
    ArtParameter toggle;
    // An entry bound to a bool still takes and gives numbers: 0.5 and above is true, and it reads
    // back as exactly 1.0 or 0.0.
    toggle.bind (s.audioAnalysis);
    toggle.setValue (0.49);
    EXPECT_FALSE (s.audioAnalysis);
    toggle.setValue (0.5);
    EXPECT_TRUE (s.audioAnalysis);
    EXPECT_EQ (toggle.getValue(), 1.0);
}

TEST (ArtParameters, AudioMotionIdsFollowTheGivenPrefix)
{
    ArtSettings s;
    auto modes = createArtModes();
    ArtParameterList flow ("line"), stream ("stream"), terrain ("terrain");
    // Both modes describe themselves from the same settings. The second list has the prefix
    // "stream", yet its motion ids must begin with "line", because the two modes share one motion
    // block. The terrain list binds that block directly and takes its own prefix.
    modes[0]->describeParameters (s, flow);
    modes[1]->describeParameters (s, stream);
    terrain.addAudioMotion (s.lineMotion, true, {});
    // Collects the ids in the order of the entries, and the comparison below depends on that
    // order. The filter is case-sensitive and skips "lineAudioPulse", which is why that id is
    // looked up separately.
    const auto motionIds = [] (const ArtParameterList& list)
    {
        juce::StringArray ids;
        for (const auto& e : list.entries())
            if (e.id.contains ("Motion"))
                ids.add (e.id);
        return ids;
    };
    const juce::StringArray expected = {"lineMotionAmount", "lineMotionScale", "lineMotionRotate",
                                        "lineMotionMove", "lineMotionThickness"};
    EXPECT_EQ (motionIds (flow), expected);
    EXPECT_EQ (motionIds (stream), expected);
    EXPECT_TRUE (motionIds (terrain).contains ("terrainMotionPulse"));
    EXPECT_NE (stream.find ("lineAudioPulse"), nullptr);
    EXPECT_NE (flow.find ("lineAudioPulse"), nullptr);
    // Shared ids mean shared values: both bind the one block.
    EXPECT_EQ (flow.find ("lineMotionAmount")->floatTarget, stream.find ("lineMotionAmount")->floatTarget);
}

TEST (FlowNoise, FixedTablesGiveTheSameFieldEveryTime)
{
    FlowNoise noise;
    noise.reset();
    // The first and last of the 32 seeds are pinned, so a change in how they are generated shows
    // even if two instances would still agree with each other.
    EXPECT_EQ (noise.seeds[0], 0x0B719151u);
    EXPECT_EQ (noise.seeds[31], 0x58DC70D8u);
    // 256 entries that between them mark all 256 values must hold each value once. The second half
    // of the table repeats the first, so a lookup at the sum of two bytes, at most 510, needs no
    // wrap.
    bool isPermutation[256] = {};
    for (int i = 0; i < 256; ++i)
    {
        isPermutation[noise.perm[i]] = true;
        EXPECT_EQ (noise.perm[i], noise.perm[256 + i]);
        EXPECT_GE (noise.values[i], 0.0f);
        EXPECT_LT (noise.values[i], 1.0f);
    }
    EXPECT_TRUE (
        std::all_of (std::begin (isPermutation), std::end (isPermutation), [] (bool b) { return b; }));

    // Golden values of every algorithm at one point: a change of any table or formula shows here.
    const float golden[8] = {0.20514327f, 0.50293946f, 0.37116414f, 0.16833505f,
                             0.58971345f, 0.32467991f, 0.2f,        0.71309245f};
    // The eight kinds are sampled at one point with the first seed. A deliberate change to a
    // formula means new golden values, and also changes every picture drawn from that noise.
    for (unsigned type = 0; type < 8; ++type)
        EXPECT_NEAR (noise.sample (type, 3.3f, 7.7f, noise.seeds[0]), golden[type], 1e-6f) << type;
    // A second instance, reset on its own, must agree exactly, so nothing may depend on an
    // instance's history. The points start at x = -20.5, which brings in cells below zero.
    FlowNoise other;
    other.reset();
    // Kinds 8 and 9 are past the last real one and must fall back to kind 0, so a stored setting
    // out of range still draws.
    for (unsigned type = 0; type < 10; ++type)
        for (float x = -20.5f; x < 20.0f; x += 3.7f)
        {
            const float v = noise.sample (type, x, x * 0.7f + 1.3f, noise.seeds[type % 32]);
            EXPECT_EQ (v, other.sample (type, x, x * 0.7f + 1.3f, noise.seeds[type % 32]));
            if (type == 5 || type == 6)
            {
                EXPECT_LE (v, 1.0f);
            }
            if (type >= 8)
            {
                EXPECT_EQ (v, noise.sample (0, x, x * 0.7f + 1.3f, noise.seeds[type % 32]));
            }
        }
}

// One walker's kept cells, met again after other octaves, seeds and far points, give every angle
// the noise gives without them, for every noise kind, snapped or not.
TEST (FlowNoise, KeptCellsGiveTheSameAngles)
{
    FlowNoise noise;
    noise.reset();
    ArtFrameInput frame;
    frame.x = frame.y = 0.0f;
    frame.width = 1400.0f;
    frame.height = 900.0f;
    frame.zoom = 2.0f;
    frame.rotation = 0.3f;
    // The cosine and sine are held beside the angle and are not worked out from it here, so all
    // three must be set together.
    frame.cosRotation = std::cos (0.3f);
    frame.sinRotation = std::sin (0.3f);
    // One set of cells serves every noise kind in turn. A kept cell must therefore be recognised
    // by its kind as well as its place and seed, or the first points after a change of kind would
    // read the old kind's values.
    FlowNoiseCells cells;
    for (int type = 0; type < FlowNoise::numTypes; ++type)
    {
        frame.settings.noiseType = type;
        float x = 30.0f, y = 40.0f;
        for (int step = 0; step < 3000; ++step)
        {
            // Octaves repeat every 8 steps and the unsnapped flag every 3. As 8 and 3 share no
            // factor, every pairing of the two comes up within 24 steps.
            const int octaves = 1 + step % 8;
            const bool unsnapped = step % 3 == 0;
            // The plain angle is taken without the cells, so it can't inherit a mistake from them.
            // It also steers the walk, which keeps the path the same whatever the cells do.
            const float plain = noise.angleAt (frame, x, y, octaves, unsnapped);
            ASSERT_EQ (plain, noise.angleAt (frame, x, y, octaves, unsnapped, &cells)) << type << " " << step;
            x += 2.5f * std::cos (plain);
            y += 2.5f * std::sin (plain);
            if (step % 500 == 499) // a jump across the page
                std::swap (x, y);
        }
    }
}

// A field's kept cells, along rows, across cell edges and after jumps, give every value the noise
// gives without them, for every noise kind and octave count.
TEST (FlowNoise, KeptCellsGiveTheSameFieldValues)
{
    FlowNoise noise;
    noise.reset();
    ArtFrameInput frame;
    frame.zoom = 1.5f;
    // The cells are shared by all rows, kinds and octave counts, so every change of loop meets
    // cells left over from other parameters.
    FlowNoiseCells cells;
    const struct
    {
        float x, y, dx, dy, scale;
    } rows[] = {
        {-40.0f, 12.0f, 5.0f, 0.0f, 0.003f},      // a row, as Ridgelines walks it
        {-2.0f, -1.0f, 1.0f / 3.0f, 0.25f, 1.0f}, // on and across whole cells, below zero too
        {9000.0f, -7000.0f, 3.0f, 2.0f, 0.05f},   // far from the origin, a new cell each point
    };
    for (int type = 0; type < FlowNoise::numTypes; ++type)
    {
        frame.settings.noiseType = type;
        for (const auto& row : rows)
            for (int octaves = 1; octaves <= 8; ++octaves)
                for (int k = 0; k < 60; ++k)
                {
                    // Each point is worked out from the row's start rather than added up, so the
                    // position carries no growing rounding error. In the second row x comes to a
                    // whole number every third point and y every fourth, where a cell's edge lies.
                    const float x = row.x + (float)k * row.dx, y = row.y + (float)k * row.dy;
                    const float plain = fieldValue (noise, frame, x, y, 1.2f, 0.7f, row.scale, octaves);
                    ASSERT_EQ (plain, fieldValue (noise, frame, x, y, 1.2f, 0.7f, row.scale, octaves, &cells))
                        << type << " " << octaves << " " << k;
                }
    }
}

TEST (FlowNoise, SnappingAtCurvinessZeroGivesTheEightDirections)
{
    // The eight directions are pi/4 apart. At curviness 0 nothing of the offset from the nearest
    // one is left, so the result divided by pi/4 must be whole.
    const float quarter = juce::MathConstants<float>::pi / 4.0f;
    for (float a = -10.0f; a < 10.0f; a += 0.173f)
    {
        const float snapped = snapAngleToEightDirections (a, 0.0f);
        const float steps = snapped / quarter;
        EXPECT_NEAR (steps, std::round (steps), 1e-4f) << a;
    }
    // 0.1 is 0.13 of a spacing and goes to 0, while 0.7 is 0.89 of one and goes up to pi/4.
    EXPECT_NEAR (snapAngleToEightDirections (0.1f, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR (snapAngleToEightDirections (0.7f, 0.0f), quarter, 1e-6f);
    // Curviness 1 keeps offsets near pi/8.
    EXPECT_NEAR (snapAngleToEightDirections (quarter / 2.0f - 0.001f, 1.0f), quarter / 2.0f, 0.01f);
}

namespace
{
// The snapping as the library's remainder and rounding give it.
float librarySnapped (float a, float k)
{
    constexpr float pi = juce::MathConstants<float>::pi, twoPi = juce::MathConstants<float>::twoPi;
    const float quarter = pi / 4.0f;
    // fmod keeps the sign of its argument, so a negative angle needs a turn added to come into the
    // range from 0 to 2 pi.
    float c = std::fmod (a, twoPi);
    if (c < 0.0f)
        c += twoPi;
    // The nearest direction is d, and c becomes the signed offset from it, at most pi/8 either
    // way. Close to a full turn d is 2 pi and not 0, so code that replaces this must return the
    // same one of the two.
    const float d = std::round (c / quarter) * quarter;
    c -= d;
    if (c > pi)
        c -= twoPi;
    else if (c < -pi)
        c += twoPi;
    // e is the offset as a share of half a spacing: 0 on a direction, 1 midway between two.
    const float e = 2.0f * std::abs (c) / quarter;
    // The share of the offset that is kept grows smoothly with e. With k = 0 none is kept. With k
    // = 1 and e = 0.5 it is 0.25 * (3 - 1) = 0.5. With k = 0.2 and e = 1 it is 0.2 + 0.5 * 0.2 *
    // 0.8 = 0.28.
    return d + c * (k * e * e * (3.0f - 2.0f * e) + 0.5f * k * (1.0f - k));
}
} // namespace

// The snapping's rounding, worked out without a library call, gives the angle that std::round
// gives, bit for bit: whole turns and halves of a direction each side, far and negative angles
// among them.
TEST (FlowNoise, SnappingGivesTheAngleOfTheLibraryRounding)
{
    constexpr float pi = juce::MathConstants<float>::pi, twoPi = juce::MathConstants<float>::twoPi;
    const auto reference = librarySnapped;
    // Far angles among them, where the wrap in doubles gives way to the library's remainder.
    std::vector<float> angles = {0.0f,          -0.0f,  1.0e-30f, -1.0e-30f,    twoPi,         -twoPi,
                                 3.0f * twoPi,  1.0e5f, -1.0e5f,  2.0e6f,       -3.0e7f,       -1.0e-8f,
                                 -0.999999f,    -1.0f,  -4.0f,    2.6843542e8f, -2.6843542e8f, 2.6843546e8f,
                                 -2.6843546e8f, 3.0e9f, -7.0e12f};
    for (int n = -40; n <= 40; ++n)
    {
        // Whole turns are where the wrap changes over, and odd multiples of pi/8 are where the
        // rounding changes direction. An error of one float step would show at these places first.
        const float whole = (float)n * twoPi, half = ((float)n + 0.5f) * (pi / 4.0f);
        for (const float at : {whole, half})
            for (const float nudge : {-1.0e-5f, 0.0f, 1.0e-5f})
                angles.push_back (at + nudge);
        // The nudges of 1e-5 can step over the closest floats, so the direct neighbours of each
        // whole turn are added as well.
        angles.push_back (std::nextafter (whole, 1.0e9f));
        angles.push_back (std::nextafter (whole, -1.0e9f));
    }
    // The seed is fixed, so a failure comes back with the same angles on the next run. They spread
    // over -100 to 100, about 16 turns each way.
    juce::Random random (83);
    for (int n = 0; n < 2000; ++n)
        angles.push_back ((random.nextFloat() - 0.5f) * 200.0f);
    for (const float a : angles)
        for (const float k : {0.0f, 0.2f, 1.0f})
            ASSERT_EQ (snapAngleToEightDirections (a, k), reference (a, k)) << a << " " << k;
#if defined(__SSE2__)
    // Four at once, far and near angles side by side.
    for (size_t i = 0; i + 4 <= angles.size(); ++i)
        for (const float k : {0.0f, 0.2f, 1.0f})
        {
            using Four = flowLanes::Lanes<4>;
            // The window moves on by one angle at a time, so apart from the ends each angle passes
            // through all four lanes, beside different neighbours. A lane that affected another
            // would show here.
            Four::F four;
            for (int l = 0; l < 4; ++l)
                four[l] = angles[i + (size_t)l];
            const auto snapped = Four::snapToEightDirections (four, Four::splat (k));
            for (int l = 0; l < 4; ++l)
                ASSERT_EQ (snapped[l], reference (angles[i + (size_t)l], k))
                    << angles[i + (size_t)l] << " " << k;
        }
#endif
}

TEST (FlowNoise, FastSinFollowsTheSine)
{
    // The approximation may be off by 0.002, over a little more than three turns each way. Where
    // traced points must match exactly, both sides therefore have to use fastSin and not std::sin.
    for (float a = -20.0f; a < 20.0f; a += 0.05f)
        EXPECT_NEAR (fastSin (a), std::sin (a), 0.002f) << a;
}

TEST (FlowTrace, DiscardsLinesThatNeverEnterThePageAndEndsWhereTheyLeave)
{
    FlowNoise noise;
    noise.reset();
    ArtFrameInput frame;
    frame.width = 200;
    frame.height = 100;
    FlowTrace trace;
    // Direction 2 halves the steps between the two ways. One step gives 1 / 2 = 0 each, which
    // leaves only the start point, and a line of one point is dropped.
    frame.settings.traceDirection = 2;
    trace.trace (noise, frame, {50, 50}, 1, 2.0f, 3, true);
    EXPECT_TRUE (trace.points.empty());

    frame.settings.traceDirection = 0;
    // Fifty steps of 2 cover at most 100, so a start at 5000 can't reach the page and the line is
    // discarded whole.
    trace.trace (noise, frame, {5000, 5000}, 50, 2.0f, 3, true);
    EXPECT_TRUE (trace.points.empty());

    // Up to 6000 units of line on a page 200 wide. The loop below leaves out the last point,
    // because the step that leaves the page is kept as the line's end.
    trace.trace (noise, frame, {100, 50}, 2000, 3.0f, 3, true);
    ASSERT_GE (trace.points.size(), 2u);
    // The rectangle's own test excludes its right and bottom edges, while the tracer counts them
    // as on the page, hence the extra comparisons with width and height.
    const auto inside = [&frame] (juce::Point<float> p) { return frame.getBounds().contains (p); };
    for (size_t i = 0; i + 1 < trace.points.size(); ++i)
        EXPECT_TRUE (inside (trace.points[i]) || trace.points[i].x == frame.width ||
                     trace.points[i].y == frame.height);

    juce::Path p;
    FlowTrace single;
    single.points = {{1, 1}};
    single.writeTo (p);
    EXPECT_TRUE (p.isEmpty());
}

namespace
{
// A line traced step by step on its own, without kept cells: what every trace must give.
using FlowAngle = std::function<float (float x, float y, int octaves, bool unsnapped)>;

std::vector<juce::Point<float>> tracedAlone (const FlowAngle& angleAt, const ArtFrameInput& frame,
                                             const FlowTraceRequest& r, bool unsnapped)
{
    const auto bounds = frame.getBounds();
    // All four edges count as inside, unlike in the rectangle's own contains. A point exactly on
    // the right edge must not end the line.
    const auto inside = [&bounds] (juce::Point<float> q)
    {
        return q.x >= bounds.getX() && q.x <= bounds.getRight() && q.y >= bounds.getY() &&
               q.y <= bounds.getBottom();
    };
    // Follows the flow from the start, or against it by turning each angle by half a turn. A line
    // that starts off the page may go on until it enters. Once it has been inside, the first point
    // outside is stored and ends it.
    const auto walk = [&] (int steps, bool backward)
    {
        std::vector<juce::Point<float>> out{r.start};
        auto p = r.start;
        bool wasInside = inside (p);
        for (int i = 0; i < steps; ++i)
        {
            float a = angleAt (p.x, p.y, r.octaves, unsnapped);
            if (backward)
                a += juce::MathConstants<float>::pi;
            // The cosine is taken as fastSin a quarter turn on, because the points are compared
            // exactly and std::cos would give others. Both coordinates use the one angle found
            // before the point moves.
            p.x += fastSin (a + juce::MathConstants<float>::halfPi) * r.stepLength;
            p.y += fastSin (a) * r.stepLength;
            out.push_back (p);
            if (inside (p))
                wasInside = true;
            else if (wasInside)
                break;
        }
        return out;
    };
    std::vector<juce::Point<float>> points;
    if (frame.settings.traceDirection == 2)
    {
        // An odd count loses a step: 7 becomes 3 each way. The backward half is put in reversed,
        // and the forward half without its first point, so that the shared start appears once.
        const auto back = walk (r.steps / 2, true), forth = walk (r.steps / 2, false);
        points.assign (back.rbegin(), back.rend());
        points.insert (points.end(), forth.begin() + 1, forth.end());
    }
    else
        points = walk (r.steps, frame.settings.traceDirection == 1);
    // Zero or negative steps leave only the start, and such a line is emptied like one that never
    // touches the page.
    const bool anyInside = std::any_of (points.begin(), points.end(), inside);
    if (points.size() < 2 || !anyInside)
        points.clear();
    return points;
}

// Takes the angles from the noise without kept cells, so the reference shares no cached state with
// the traces under test.
std::vector<juce::Point<float>> tracedAlone (const FlowNoise& noise, const ArtFrameInput& frame,
                                             const FlowTraceRequest& r, bool unsnapped)
{
    return tracedAlone ([&] (float x, float y, int octaves, bool plain)
                        { return noise.angleAt (frame, x, y, octaves, plain); },
                        frame, r, unsnapped);
}
} // namespace

// Lines traced together, their steps taken in turn, each give the line traced alone: every
// direction, snapped or not, lines of no steps, lines that never reach the page and lines that
// leave it early among them, over several frames of one group.
TEST (FlowTrace, LinesTracedTogetherAreEachTheLineTracedAlone)
{
    FlowNoise noise;
    noise.reset();
    ArtFrameInput frame;
    frame.width = 300;
    frame.height = 200;
    frame.zoom = 1.5f;
    std::vector<FlowTraceRequest> requests = {
        {{150, 100}, 400, 2.5f, 3},  {{20, 30}, 0, 3.0f, 1},     {{5000, 5000}, 50, 2.0f, 3},
        {{299, 199}, 1200, 4.0f, 8}, {{-10, 100}, 300, 2.0f, 2}, {{60, 150}, 1, 2.0f, 5},
        {{100, 80}, -5, 2.0f, 3},
    };
    // More lines than are stepped at once, of many lengths: lanes whose lines are done take the next.
    juce::Random random (83);
    // Starts spread 20 units past each side of the page, so some lines begin outside. With the
    // seven above this makes 37 requests.
    for (int i = 0; i < 30; ++i)
        requests.push_back ({{random.nextFloat() * 340.0f - 20.0f, random.nextFloat() * 240.0f - 20.0f},
                             random.nextInt (600),
                             2.0f + 2.0f * random.nextFloat(),
                             1 + random.nextInt (8)});
    // The group and the single trace are both reused throughout, so points left from an earlier,
    // longer line would show as a mismatch.
    FlowTraceGroup group;
    FlowTrace alone;
    for (const bool eightLanes : {true, false})
        for (const int direction : {0, 1, 2})
            for (const bool unsnapped : {false, true})
                for (const int count : {1, 3, 17, (int)requests.size()})
                    for (int offset = 0; offset + count <= (int)requests.size(); offset += count < 4 ? 2 : 5)
                    {
                        frame.settings.traceDirection = direction;
                        // The time turns the whole field, so each offset traces different lines
                        // and results kept from the last frame can't pass.
                        frame.time = (float)offset;
                        group.eightLanes = eightLanes;
                        group.trace (noise, frame, requests.data() + offset, count, unsnapped);
                        for (int i = 0; i < count; ++i)
                        {
                            const auto& r = requests[(size_t)(offset + i)];
                            // The expected line is worked out from the request alone. The group
                            // must give it in the order of the requests, whichever lane finished
                            // first.
                            const auto expected = tracedAlone (noise, frame, r, unsnapped);
                            EXPECT_EQ (group.line (i).points, expected)
                                << "eight lanes " << eightLanes << ", direction " << direction
                                << ", unsnapped " << unsnapped << ", line " << offset + i << " of " << count;
                            alone.trace (noise, frame, r.start, r.steps, r.stepLength, r.octaves, unsnapped);
                            EXPECT_EQ (alone.points, expected);
                        }
                    }
}

namespace
{
// The flow angle from the noise's plain samples and the library's snapping, as the lines were
// traced before.
float libraryAngle (const FlowNoise& noise, const ArtFrameInput& frame, float x, float y, int octaves,
                    bool unsnapped)
{
    constexpr float pi = juce::MathConstants<float>::pi, twoPi = juce::MathConstants<float>::twoPi;
    // The page point is first taken into the noise's plane. The octaves and the curviness sample
    // both use the turned point.
    const auto turned = toNoisePlane (frame, x, y);
    x = turned.x;
    y = turned.y;
    const auto& s = frame.settings;
    const auto type = (unsigned)s.noiseType;
    const float spread = 0.8f * frame.fieldSpread + 1.0f;
    const float turn = s.lineAudioTilt * frame.level + 0.01f * frame.time + pi * s.animationOffset;
    // The base frequency is 0.003 at a detail of 0 and 0.006 at 1. The test compares bits, so the
    // order of the factors here and in the loop matters: regrouping them can change the last bit.
    float f = (0.6f * frame.fieldDetail + 0.6f) * 0.005f, amplitude = 1.0f, sum = 0.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i)
    {
        // Each octave doubles the frequency, halves the weight and takes its own seed. Dividing by
        // the total, 1.75 for three octaves, keeps samples from 0 to 1 within half a unit either
        // side of zero. At least one octave is needed, or the angle becomes 0 / 0.
        sum += (noise.sample (type, f * x * frame.zoom, f * y * frame.zoom, noise.seeds[i % 32]) - 0.5f) *
               amplitude;
        total += amplitude;
        f *= 2.0f;
        amplitude *= 0.5f;
    }
    const float angle = turn + sum / total * twoPi * spread;
    if (unsnapped)
        return angle;
    // The curviness comes from a slower sample with a seed of its own, so it varies over the page
    // and doesn't depend on the line's octaves.
    const float c = noise.sample (type, 0.002f * x * frame.zoom, 0.002f * y * frame.zoom, noise.seeds[10]);
    return librarySnapped (angle, s.curvinessMin + (s.curvinessMax - s.curvinessMin) * c);
}
} // namespace

// A whole frame's lines, started and traced as Flow Lines traces them, against the lines from the
// plain samples and the library's snapping: a still field, and a turned, zoomed one whose angles
// have gone many turns, with lines of many lengths and octaves: the same points, bit for bit, in
// lanes of eight (where the machine runs them) and of four.
TEST (FlowTrace, AFramesLinesAreTheLinesOfThePlainSamplesAndTheLibrarySnapping)
{
    FlowNoise noise;
    noise.reset();
    const auto& table = flowLineRandomTable (noise);
    FlowTraceGroup group;
    size_t points = 0, differing = 0;
    for (const bool eightLanes : {true, false})
        for (const bool turned : {false, true})
            for (const bool unsnapped : {false, true})
            {
                group.eightLanes = eightLanes;
                ArtFrameInput frame;
                frame.x = 12.0f;
                frame.y = 2.0f;
                frame.width = 1429.0f;
                frame.height = 937.0f;
                frame.level = 0.4f;
                // At time 4000 the field has turned by 0.01 * 4000 = 40 radians, more than six
                // turns. This puts the wrapping of large angles to the test, which time 3 barely
                // does.
                frame.time = turned ? 4000.0f : 3.0f;
                auto& s = frame.settings;
                if (turned)
                {
                    frame.zoom = 1.7f;
                    frame.offsetX = 230.0f;
                    frame.offsetY = -80.0f;
                    frame.rotation = 0.4f;
                    frame.cosRotation = std::cos (0.4f);
                    frame.sinRotation = std::sin (0.4f);
                    frame.pivotX = 700.0f;
                    frame.pivotY = 450.0f;
                    s.stepsMin = 20;
                    s.stepsMax = 500;
                    s.octavesMin = 1;
                    s.octavesMax = 8;
                    s.curvinessMax = 0.9f;
                }
                // The group takes at most this many lines at once, so the count is cut before any
                // request is built.
                const int lineCount = std::min (s.lineCount, FlowTraceGroup::most);
                std::vector<FlowTraceRequest> requests;
                for (int i = 0; i < lineCount; ++i)
                {
                    // One row of the random table decides a line: r[2] its steps, r[10] its step
                    // length and r[6] its octaves. In the turned field a value of 0.5 gives 20 +
                    // 240 = 260 steps of length 3 with 1 + 3 = 4 octaves.
                    const auto* r = table[(size_t)i].r;
                    requests.push_back (
                        {flowLineStart (frame, table[(size_t)i], i, lineCount, true),
                         s.stepsMin + (int)((float)(s.stepsMax - s.stepsMin) * r[2]), 2.0f + 2.0f * r[10],
                         juce::jlimit (1, 8,
                                       s.octavesMin + (int)((float)(s.octavesMax - s.octavesMin) * r[6]))});
                }
                group.trace (noise, frame, requests.data(), lineCount, unsnapped);
                const FlowAngle before = [&] (float x, float y, int octaves, bool plain)
                { return libraryAngle (noise, frame, x, y, octaves, plain); };
                for (int i = 0; i < lineCount; ++i)
                {
                    const auto expected = tracedAlone (before, frame, requests[(size_t)i], unsnapped);
                    const auto& traced = group.line (i).points;
                    // The sizes have to match before the bytes are compared, or memcmp could read
                    // past the shorter line.
                    ASSERT_EQ (traced.size(), expected.size())
                        << eightLanes << turned << unsnapped << " line " << i;
                    // Counts lines, not points. Comparing bytes is stricter than ==, which would
                    // let 0 and -0 pass as equal.
                    if (!traced.empty())
                        differing += std::memcmp (traced.data(), expected.data(),
                                                  traced.size() * sizeof (traced[0])) != 0;
                    points += traced.size();
                }
            }
    // If the lines came out empty on both sides, no difference would be found either. This bound
    // makes sure that enough was really compared.
    EXPECT_GT (points, 40000u);
    EXPECT_EQ (differing, 0u);
}

TEST (Contours, TraceContourMarchesTheCasesAndSkipsMaskedCells)
{
    // A 3 x 3 grid with a peak in the middle: level 0.5 cuts a diamond of four segments.
    const float grid[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    // Each of the four cells has the peak at one corner and zeros at the rest. Level 0.5 cuts
    // halfway along the edges to the peak, at 5 and 15 on a spacing of 10, which gives the bounds
    // below. Each cell writes its segment as a sub-path of its own.
    juce::Path path;
    traceContour (grid, 3, 3, 10, 10, {0, 0}, 0.5f, nullptr, path);
    int subPaths = 0;
    for (juce::Path::Iterator it (path); it.next();)
        subPaths += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    EXPECT_EQ (subPaths, 4);
    EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (5, 5, 10, 10));

    // A set bit keeps a cell. Bit 0 alone leaves the top left cell, whose segment runs between
    // (10, 5) and (5, 10).
    const std::uint32_t mask = 0b0001;
    juce::Path masked;
    traceContour (grid, 3, 3, 10, 10, {0, 0}, 0.5f, &mask, masked);
    EXPECT_EQ (masked.getBounds(), juce::Rectangle<float> (5, 5, 5, 5));

    // All corners equal to the level fall on the same side of it, so no edge is crossed. A grid
    // one point wide has no cells at all and must also add nothing.
    const float flat[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    juce::Path none;
    traceContour (flat, 2, 2, 10, 10, {0, 0}, 0.5f, nullptr, none);
    EXPECT_TRUE (none.isEmpty());
    traceContour (flat, 1, 4, 10, 10, {0, 0}, 0.1f, nullptr, none);
    EXPECT_TRUE (none.isEmpty());
}

TEST (SmoothPath, KeepsShortPathsAndTheEnds)
{
    juce::Path four;
    four.startNewSubPath (0, 0);
    for (int i = 1; i < 4; ++i)
        four.lineTo ((float)i * 10, (float)((i % 2) * 10));
    // Four points are too few to smooth, and the path must come back exactly as it was.
    EXPECT_TRUE (smoothPath (four, 3) == four);

    juce::Path zigzag;
    zigzag.startNewSubPath (0, 0);
    for (int i = 1; i < 9; ++i)
        zigzag.lineTo ((float)i * 10, (float)((i % 2) * 10));
    const auto smoothed = smoothPath (zigzag, 5);
    std::vector<juce::Point<float>> points;
    // For a move or a straight line the iterator gives the point in x1 and y1, so each element
    // adds one point, and the count shows that none was lost.
    for (juce::Path::Iterator it (smoothed); it.next();)
        points.emplace_back (it.x1, it.y1);
    ASSERT_EQ (points.size(), 9u);
    EXPECT_EQ (points.front(), juce::Point<float> (0, 0));
    // The second point is checked as well as the first: smoothing leaves it where it was.
    EXPECT_EQ (points[1], juce::Point<float> (10, 10));
    EXPECT_EQ (points.back(), juce::Point<float> (80, 0));
    // The middle is pulled toward the mean of the zigzag.
    EXPECT_NEAR (points[4].y, 5.0f, 2.0f);
}

TEST (ArtRaster, StampClassesAndPlacement)
{
    struct Case
    {
        float radius;
        int stampClass;
    };
    // Classes go in eighths of a pixel of radius: 4 * 8 - 1 = 31, and anything just above moves on
    // to 32. Tiny radii are held at class 0 and huge ones at 159, so the number of different
    // stamps stays limited.
    const Case cases[] = {{0.05f, 0}, {4.0f, 31}, {4.01f, 32}, {1000.0f, 159}};
    for (const auto& c : cases)
    {
        int s = -1, qx = 0, qy = 0;
        ArtRaster::stampClassFor (c.radius, 0.3f, 0.9f, s, qx, qy);
        EXPECT_EQ (s, c.stampClass) << c.radius;
    }
    int s = 0, qx = 0, qy = 0;
    // The fraction of the position is cut to quarters of a pixel: 0.3 * 4 = 1.2 gives 1 and 0.9 *
    // 4 = 3.6 gives 3. Radius 1 gives class 8 - 1 = 7.
    ArtRaster::stampClassFor (1.0f, 10.3f, 20.9f, s, qx, qy);
    EXPECT_EQ (s, 7);
    EXPECT_EQ (qx, 1);
    EXPECT_EQ (qy, 3);
    ArtRaster raster;
    raster.reset ({0, 0, 64, 64});
    const auto& stamp = raster.stampFor (7, 1, 3);
    // The stamp is 5 cells wide and starts 2 to the left of and above the dot's own cell. The dot
    // in cell (10, 20) therefore marks cells from (8, 18) on as dirty.
    EXPECT_EQ (stamp.side, 5);
    EXPECT_EQ (stamp.offset, 2.0f);
    raster.addDot (10.3f, 20.9f, 1.0f, 1.0f);
    EXPECT_EQ (raster.dirtyMinX, 8);
    EXPECT_EQ (raster.dirtyMinY, 18);
    // The dot's coverage is centred within an eighth of a pixel of the request, on (10.375, 20.875).
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
        {
            // Weights each cell's centre by its coverage. The quarters are drawn at their middles,
            // so quarter 1 puts the dot at 10 + 1.5 / 4 = 10.375 and quarter 3 at 20 + 3.5 / 4 =
            // 20.875.
            const double v = raster.cells[(size_t)(y * raster.width + x)];
            sum += v;
            sx += v * (x + 0.5);
            sy += v * (y + 0.5);
        }
    ASSERT_GT (sum, 0.0);
    EXPECT_NEAR (sx / sum, 10.375, 0.02);
    EXPECT_NEAR (sy / sum, 20.875, 0.02);
}

TEST (ArtRaster, FlushPremultipliesAndDithersThroughTheBayerMatrix)
{
    // The same matrix as the raster's, kept here separately so that a changed entry there shows.
    // It repeats every four pixels both ways.
    static const int dither[4][4] = {
        {0, 128, 32, 160}, {192, 64, 224, 96}, {48, 176, 16, 144}, {240, 112, 208, 80}};
    struct Case
    {
        std::uint16_t cell;
        juce::Colour colour;
        std::function<juce::PixelARGB (int x, int y)> expected;
    };
    const auto orange = juce::Colour (0xFFFF8000);
    const auto half = juce::Colour (0x80FFFFFF);
    const Case cases[] = {
        {65535, orange, [orange] (int, int) { return orange.getPixelARGB(); }},
        {0, orange, [] (int, int) { return juce::PixelARGB (0, 0, 0, 0); }},
        // 128 rounds up to entry 1 only where the dither value is 128 or more: eight of sixteen.
        {128, juce::Colours::white,
         [] (int x, int y) {
             return dither[y % 4][x % 4] >= 128 ? juce::PixelARGB (1, 1, 1, 1) : juce::PixelARGB (0, 0, 0, 0);
         }},
        // A translucent colour scales the table's alpha and premultiplies with rounding.
        {65535, half, [] (int, int) { return juce::PixelARGB (128, 127, 127, 127); }},
    };
    for (const auto& c : cases)
    {
        ArtRaster raster;
        raster.reset ({0, 0, 8, 8});
        // The flush works on the dirty area, so the box has to come before the cells are
        // overwritten by hand. Filling the cells alone would mark nothing.
        raster.addBox (4.0f, 4.0f, 4.0f, 1.0f); // marks the whole raster dirty
        std::fill (raster.cells.begin(), raster.cells.end(), c.cell);
        ArtLayerList layers;
        raster.flushTo (layers, c.colour, 1.0f);
        // Cells of zero still give a layer once the area is marked: it is the marking, not the
        // coverage, that decides this.
        ASSERT_EQ (layers.size(), 1u);
        const juce::Image::BitmapData data (layers[0].image, juce::Image::BitmapData::readOnly);
        int ones = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // Reads the stored premultiplied values directly. Going through a Colour would
                // undo the premultiplying and hide its rounding.
                const auto pixel = *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
                const auto want = c.expected (x, y);
                EXPECT_EQ (pixel.getNativeARGB(), want.getNativeARGB()) << c.cell << " at " << x << "," << y;
                ones += pixel.getAlpha() == 1 ? 1 : 0;
            }
        if (c.cell == 128)
        {
            // Eight of the sixteen matrix entries are 128 or more, and the matrix fits four times
            // into 8 x 8 pixels, so 4 * 8 = 32 pixels are lit.
            EXPECT_EQ (ones, 32);
        }
    }
}

TEST (ArtRaster, BadDotsChangeNothingAndCoverageNeverWraps)
{
    ArtRaster raster;
    // The area runs from 0.5 to 31.5 and is widened to whole pixels, 0 to 32.
    raster.reset ({0.5f, 0.5f, 31.0f, 31.0f});
    EXPECT_EQ (raster.width, 32);
    EXPECT_EQ (raster.originX, 0);
    // The opacity is less than one step of a 16-bit cell, the next dot has no radius and the third
    // no valid position. None of them may mark the raster dirty, or an empty layer would follow.
    raster.addDot (10, 10, 2, 1.0f / 70000.0f);
    raster.addDot (10, 10, 0, 1);
    raster.addDot (std::nanf (""), 10, 2, 1);
    EXPECT_TRUE (raster.dirtyIsEmpty());
    // Two hundred full dots on one spot would overflow a 16-bit cell many times over. The sum has
    // to stay near the top instead of starting again from zero.
    for (int i = 0; i < 200; ++i)
        raster.addDot (16, 16, 3, 1);
    const auto centre = raster.cells[(size_t)(16 * raster.width + 16)];
    EXPECT_GT (centre, 65000);

    ArtRaster box;
    box.reset ({0, 0, 8, 8});
    // The box is half a pixel wide and high and lies within cell (4, 4). It covers a quarter of
    // the cell, 65535 / 4 = 16383.75, and the stored value is just under that after rounding down.
    box.addBox (4.5f, 4.5f, 0.25f, 1.0f);
    EXPECT_EQ (box.cells[(size_t)(4 * 8 + 4)], 16382);
    ArtLayerList layers;
    // A flush too faint to show adds no layer and also leaves the coverage in place, as the second
    // flush of the same box still finds it.
    box.flushTo (layers, juce::Colours::white, 0.002f);
    EXPECT_TRUE (layers.empty());
    box.flushTo (layers, juce::Colours::white, 1.0f);
    ASSERT_EQ (layers.size(), 1u);
    EXPECT_TRUE (layers[0].isImage());
    // The image holds only the dirty part, so it starts at column 4 and not at the raster's own
    // edge.
    EXPECT_EQ (layers[0].imageX, 4.0f);
}
