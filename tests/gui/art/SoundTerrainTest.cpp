// The Sound Terrain mode's land, camera, specks and frame, driven with synthetic features.
#include "gui/art/SoundTerrainMode.h"
#include "support/AllocationCounter.h"
#include "support/ImageTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>

using namespace qs::gui;

namespace
{
// Owns whatever one frame needs, so a test changes settings, frame or features in place and calls
// render(). The mode stays the same from frame to frame, and its ripples, specks, camera and note
// history build up over the calls. The tests count on the first frame of a new rig acting as a
// reset: the camera starts at its place and the onset count found there starts no ripple.
struct TerrainRig
{
    FlowNoise noise;
    ArtFrameInput frame;
    ArtAudioFeatures features;
    FreeRegionGrid grid;
    ArtNoteList notes;
    SoundTerrainMode mode;
    ArtLayerList layers;

    // Sets a page of 800 by 500 at 30 frames a second unless told otherwise. 2000 specks keep the
    // frames cheap; tests about the specks themselves set their own number.
    explicit TerrainRig (float width = 800, float height = 500)
    {
        noise.reset();
        frame.width = width;
        frame.height = height;
        frame.dt = 1.0f / 30.0f;
        // 0.5 is the resting value of a parameter: with offsetX 0 it gives place 0 and turn 0, so
        // a plain rig starts over the origin.
        for (float& v : frame.signature)
            v = 0.5f;
        // A fixed seed gives two rigs the same specks, without which the bit-for-bit comparison of
        // the fast paths could not hold.
        mode.setRandomSeed (99);
        terrain().particles = 2000;
    }

    // Settings live in the frame, so a change reaches the mode with the next render(). Tests that
    // question the mode directly therefore render once after setting something.
    SoundTerrainSettings& terrain() { return frame.settings.terrain3d; }

    void render (bool reset = false, bool fullyCovered = false)
    {
        // The grid is rebuilt and the old layers dropped before the mode draws, so layers holds
        // one frame's output and not a growing pile.
        grid.build ({}, frame.getBounds(), fullyCovered);
        layers.clear();
        const ArtRenderContext context{frame, features, noise, grid, reset, notes};
        mode.render (context, layers);
        ++frame.frameCounter;
        // The clock moves on after the frame by that frame's dt. A NaN dt would stay in the time
        // for good, so a test that passes one must put the time back itself.
        frame.time += frame.dt;
    }

    // Renders as many frames as fit the time, at the frame's present dt, which must be above zero.
    void run (float seconds)
    {
        // Rounding instead of cutting off keeps the count right when the division lands just below
        // a whole number: 0.5 s at 1/30 s is 15 frames, not 14.
        const int frames = (int)std::lround (seconds / frame.dt);
        for (int i = 0; i < frames; ++i)
            render();
    }

    // A loud sound with an onset every 0.4 s, each of its own ripple shape and place.
    void raiseRipples (int count)
    {
        // On a new rig the first pass is the reset frame and takes count 0 as its starting point,
        // so a count of 16 gives 15 new onsets. The note cycles through 8 values and the shape
        // through 5, so the pairs repeat after 40. The rig is left with a dt of 0.4 s and the last
        // shape set.
        playLoud (0.5f);
        terrain().scatter = 1.0f;
        for (int i = 0; i < count; ++i)
        {
            features.onsetCount = i;
            features.onsetCentroid = (float)(i % 8) / 8.0f;
            terrain().rippleShape = i % 5;
            frame.dt = 0.4f;
            render();
        }
    }

    // A loud, bright, broadband sound.
    void playLoud (float level = 0.9f)
    {
        // The onset count is left alone, so a loud sound raises the land but starts no ripple
        // until a test changes the count.
        features.valid = 1;
        features.level = level;
        features.centroid = 0.6f;
        features.flatness = 0.3f;
        for (float& b : features.bands)
            b = 0.8f;
    }
};

// The distance from v to the nearest multiple of spacing, in v's own units: 0.95 with a spacing of
// 0.3 is nearest to 0.9 and gives 0.05. The result lies between 0 and half the spacing, for
// negative v too. The spacing must not be 0. Divide by the spacing to get a share of it.
float fractionOf (float v, float spacing)
{
    return std::abs (v - std::round (v / spacing) * spacing);
}
} // namespace

// Two modes that have never rendered must agree on the land, so it has to be complete on
// construction and independent of the random seed, the sound and the frames drawn. A third mode,
// in a rig, then shows that silence adds nothing to it.
TEST (SoundTerrainLand, IsTheSameFixedWorldEveryTimeAndBareWithoutSound)
{
    SoundTerrainMode a, b;
    // 256 distinct values in the first half mean that no entry is used twice; the second half must
    // repeat the first, entry for entry.
    std::set<int> entries (a.getPermutation(), a.getPermutation() + 256);
    EXPECT_EQ (entries.size(), 256u);
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ (a.getPermutation()[k], a.getPermutation()[k + 256]);

    // Value noise joins up across lattice lines and stays in 0..1.
    for (float x : {-3.0f, 0.0f, 7.0f, 255.0f})
    {
        // Both sides of a lattice line are sampled 0.0002 apart, where a seam would show as a
        // jump. The list takes in a negative coordinate and 255, next to the end of the 256-entry
        // table.
        EXPECT_NEAR (a.valueNoise (x - 1e-4f, 0.3f), a.valueNoise (x + 1e-4f, 0.3f), 1e-3f) << x;
        const float v = a.fractalNoise (x * 0.37f, x * -0.61f, 5);
        EXPECT_GE (v, 0.0f);
        EXPECT_LE (v, 1.0f);
    }

    TerrainRig rig;
    rig.run (0.5f);
    const auto& mode = rig.mode;
    for (float p : mode.getProfile())
        EXPECT_EQ (p, 0.0f);
    const auto& view = mode.getView();
    struct Point
    {
        float x, z;
    };
    // The last point lies far outside the view: the land must be the same there as under the
    // camera.
    for (const auto& p : {Point{0, 0}, Point{3.5f, -2.0f}, Point{-40, 17}, Point{1000, -1000}})
    {
        EXPECT_EQ (a.baseHeight (p.x, p.z), b.baseHeight (p.x, p.z));
        // No note lift, no ripples, the swell at its resting 0.8.
        const float bare =
            (mode.baseHeight (p.x, p.z) + 0.8f * mode.detailHeight (p.x, p.z) - view.groundOffset);
        EXPECT_NEAR (mode.landHeight (p.x, p.z), bare, 1e-5f) << p.x << "," << p.z;
    }
}

TEST (SoundTerrainLand, NoteRangesTravelAwayAndEndWithTheHistory)
{
    // The ranges are read with noteRangeAt, whose second argument is the distance away from the
    // camera. Sound is laid down as rows that drift off, so the distance tells how long ago a
    // sound was heard.
    TerrainRig rig;
    rig.terrain().drift = 1.0f;
    // One silent frame comes first, so the reset is over before the loud second begins.
    rig.render();
    rig.playLoud();
    rig.run (1.0f);
    auto& mode = rig.mode;
    // The spectrum lies along the keys from -3.6 to 3.6; nothing outside them.
    EXPECT_GT (mode.noteRangeAt (0.0f, 1.2f), 0.5f);
    EXPECT_EQ (mode.noteRangeAt (5.0f, 1.2f), 0.0f);
    // At distance 1.2 the range stands well up, while at 0 it has all but gone, although the sound
    // is the same.
    EXPECT_LT (mode.noteRangeAt (0.0f, 0.0f), 0.01f); // fades toward the camera
    // A second of Drift 1 carried the rows one unit away; beyond them the land has no ranges yet.
    EXPECT_GT (mode.noteRangeAt (0.0f, 1.2f + 0.9f), 0.5f);
    EXPECT_EQ (mode.noteRangeAt (0.0f, 1.2f + 1.3f), 0.0f);

    // Rows reach as far back as the history holds and no further.
    rig.terrain().drift = 1.5f;
    // updateAudio takes just a time and the features, so a render has to hand the new drift to the
    // mode before the direct calls below.
    rig.render();
    // Calling updateAudio directly lays rows without drawing. 400 steps of 0.2 s at drift 1.5 are
    // 120 land units, or 3000 rows of 0.04, more than the roughly 96 units asked for below, so the
    // history is full of loud rows.
    for (int i = 0; i < 400; ++i) // 3000 rows
        mode.updateAudio (0.2f, rig.features);
    // The land has moved on by this much since the last row was laid, so each distance measured to
    // a row has to include it. Without it the exact edge at 95.92 would shift from run to run.
    const float a = mode.getAudioState().rowFraction;
    EXPECT_GT (mode.noteRangeAt (0.0f, 1.2f + a + 95.0f), 0.5f);
    EXPECT_EQ (mode.noteRangeAt (0.0f, 1.2f + a + 95.92f + 0.001f), 0.0f);

    // A long frame counts for at most 0.2 s of drift.
    struct Case
    {
        float drift, dt;
        int rows;
    };
    // With 25 rows to a unit, the rows due are drift * min (dt, 0.2) * 25. The first case gives 1
    // * 0.2 * 25 = 5 where the uncapped 0.5 s would give 12; the third gives 7.5, of which 7 are
    // whole.
    for (const auto& c :
         {Case{1.0f, 0.5f, 5}, Case{1.0f, 0.04f, 1}, Case{1.5f, 0.2f, 7}, Case{0.0f, 0.4f, 0}})
    {
        TerrainRig fresh;
        fresh.terrain().drift = c.drift;
        fresh.render();
        const int before = fresh.mode.getAudioState().writeIndex;
        fresh.mode.updateAudio (c.dt, fresh.features);
        const int laid = fresh.mode.getAudioState().writeIndex - before;
        EXPECT_LE (laid, c.rows) << c.drift << " " << c.dt;
        // One row fewer passes too, because a row that float rounding leaves a hair short waits
        // for the next frame.
        EXPECT_GE (laid, std::max (0, c.rows - 1)) << c.drift << " " << c.dt;
    }
}

TEST (SoundTerrainLand, RippleShapesComeFromTheSettingAndTheNote)
{
    struct Case
    {
        int setting;
        std::set<int> vertexCounts;
    };
    // Settings below 0 act as 0, the line, which has no vertices. 1, 2 and 3 are the polygons with
    // 3, 4 and 6 vertices, whatever the note.
    const Case cases[] = {{-1, {0}}, {0, {0}}, {1, {3}}, {2, {4}}, {3, {6}}};
    for (const auto& c : cases)
    {
        TerrainRig rig;
        rig.terrain().rippleShape = c.setting;
        rig.render();
        for (float note : {30.0f, 64.0f, 91.0f})
        {
            const auto s = rig.mode.makeRippleSource (note, 2.0f, -1.0f);
            EXPECT_TRUE (c.vertexCounts.count (s.vertexCount)) << c.setting << " " << note;
            // The note's point lies on the outline: a line's middle, or a polygon's facing edge.
            EXPECT_LT (s.offsetFromOutline (2.0f, -1.0f).getDistanceFromOrigin(), 1e-4f);
        }
    }

    // 7 behaves as "mixed": every note its own shape from the table, the same as 4 gives.
    TerrainRig mixed, seven;
    mixed.terrain().rippleShape = 4;
    seven.terrain().rippleShape = 7;
    mixed.render();
    seven.render();
    std::set<int> seen;
    // These are the 73 keys that span the land's width. At least three different shapes must turn
    // up, so a mixed setting that kept giving the same one would fail.
    for (int note = 28; note <= 100; ++note)
    {
        const int v = mixed.mode.makeRippleSource ((float)note, 0, 0).vertexCount;
        EXPECT_EQ (seven.mode.makeRippleSource ((float)note, 0, 0).vertexCount, v) << note;
        seen.insert (v);
    }
    EXPECT_GE (seen.size(), 3u);

    // A square: a point beyond an edge is offset straight out of it; its centre is an inradius in.
    TerrainRig square;
    square.terrain().rippleShape = 2;
    square.render();
    // The note's point is the origin here, and it lies on the facing edge. The direction points
    // out of the square, so 0.3 along it must measure 0.3 from the outline, and the centre's
    // distance from the origin is the inradius.
    const auto s = square.mode.makeRippleSource (60.0f, 0.0f, 0.0f);
    const float out = 0.3f;
    const auto o = s.offsetFromOutline (s.directionCos * out, s.directionSin * out);
    EXPECT_NEAR (o.getDistanceFromOrigin(), out, 1e-4f);
    EXPECT_NEAR (std::hypot (s.centreX, s.centreZ), s.innerExtent, 1e-4f);
}

TEST (SoundTerrainLand, ANoteHalfwayBetweenKeysTakesTheUpperKeysShapeAndPlace)
{
    // Halves round away from zero, as everywhere else: 62.5 is key 63, not 62.
    TerrainRig rig;
    rig.terrain().rippleShape = 0;
    // Shape 0 is the same for every key, which leaves size and place to show which key was chosen.
    rig.terrain().noteSpread = 1.0f; // each note at its own place, set by its key alone
    rig.run (0.2f);
    // The keys are odd on purpose of the check: rounding halves to even would take the key below,
    // 30 for 30.5 or 64 for 64.5, and the comparison would fail.
    for (const float key : {31.0f, 63.0f, 65.0f})
    {
        const float half = key - 0.5f;
        EXPECT_EQ (rig.mode.makeRippleSource (half, 0, 0).size, rig.mode.makeRippleSource (key, 0, 0).size)
            << half;
        EXPECT_EQ (rig.mode.placeNote (half), rig.mode.placeNote (key)) << half;
    }
}

TEST (SoundTerrainLand, OneOnsetStartsOneDisturbanceAndAResetNone)
{
    TerrainRig rig;
    rig.playLoud (0.3f);
    rig.features.onsetCount = 5;
    rig.run (0.3f);
    // Counts the slots holding a recent ripple. A slot not in use carries an age of 50 or more,
    // far beyond the few tenths of a second that pass here.
    const auto fresh = [&rig]
    {
        int n = 0;
        for (const auto& slot : rig.mode.getRipples())
            n += slot.age < 50.0f ? 1 : 0;
        return n;
    };
    EXPECT_EQ (fresh(), 0); // the count the reset found starts nothing

    // The count jumps from 5 to 9, yet one ripple is expected: a changed count means "something
    // began", not a number of ripples to start. The frames after it, with the count unchanged,
    // must add none.
    rig.features.onsetCount = 9; // several onsets between two frames
    rig.features.onsetCentroid = 0.5f;
    rig.render();
    EXPECT_EQ (fresh(), 1);
    rig.run (0.3f);
    EXPECT_EQ (fresh(), 1);
    EXPECT_GT (rig.mode.getActiveRippleCount(), 0);

    // The ripple raises the land round its outline.
    const auto& slot = *std::find_if (rig.mode.getRipples().begin(), rig.mode.getRipples().end(),
                                      [] (const TerrainRipple& r) { return r.age < 50.0f; });
    // The level is 0.3 from playLoud above, so the strength is 1.5 * 0.3 = 0.45, scaled by the
    // Disturb of 0.6 to 0.27.
    EXPECT_NEAR (slot.strength, 0.6f * 0.45f, 1e-5f); // Disturb 0.6, strength 1.5 * level
    // Going from the centre along the direction by the inner extent leads to the facing edge,
    // where the ripple is young and high. 30 units to the side is out of its reach and must give
    // exactly 0, not a small remainder.
    EXPECT_GT (rig.mode.ripples (slot.source.centreX + slot.source.directionCos * slot.source.innerExtent,
                                 slot.source.centreZ + slot.source.directionSin * slot.source.innerExtent),
               0.01f);
    EXPECT_EQ (rig.mode.ripples (slot.source.centreX + 30.0f, slot.source.centreZ), 0.0f);
}

TEST (SoundTerrainLand, RippleCullingLeavesTheHeightsAsTheFullSumGivesThem)
{
    // Ripples of every shape and several ages; the culled sum must match the sum over every slot.
    TerrainRig rig;
    rig.raiseRipples (16);
    // The reference adds up every slot at every point, with the same per-slot limits as the
    // ripples themselves, so a difference can come from leaving out a slot that still matters.
    const auto full = [&rig] (float x, float z)
    {
        float sum = 0.0f;
        for (const auto& slot : rig.mode.getRipples())
        {
            // The strength decays with age. A ripple is dropped after 7 s or once its weight falls
            // under 0.001, whichever comes first.
            const float w = std::exp (-0.55f * slot.age) * slot.strength;
            if (slot.age > 7.0f || w < 0.001f)
                continue;
            // The ring's radius grows by 0.9 a second and its band reaches 0.85 to either side. At
            // age 3 that is 1.85 to 3.55 round a radius of 2.7. The outer limit is at least 1.05,
            // so a young ripple keeps its whole core.
            const float rho = 0.9f * slot.age, outer = std::max (rho + 0.85f, 1.05f), inner = rho - 0.85f;
            const float l = slot.source.offsetFromOutline (x, z).getDistanceFromOrigin();
            // Inside the ring there is a gap, but the core within 1.05 of the outline still
            // counts. At age 3 a point at 0.5 is kept for the core, one at 1.5 is skipped, and one
            // at 2 lies in the band again.
            if (l > outer || (l < inner && l > 1.05f))
                continue;
            const float m = l - rho;
            // Two parts: a wave train under a bell curve centred on the moving ring, and a bump
            // that stays at the outline. At the limits both bell curves are down to about 0.0001,
            // so cutting them off there leaves no visible step.
            sum +=
                (std::exp (-m * m / 0.08f) * std::sin (16.0f * m) * 0.1f + std::exp (-l * l / 0.12f) * 0.3f) *
                w;
        }
        return sum;
    };
    const auto centre = rig.mode.getCamera();
    int touched = 0;
    for (float dz = -12.0f; dz <= 12.0f; dz += 0.37f)
        for (float dx = -12.0f; dx <= 12.0f; dx += 0.41f)
        {
            const float x = centre.cx + dx, z = centre.cz + dz;
            const float expected = full (x, z);
            EXPECT_NEAR (rig.mode.ripples (x, z), expected, 1e-5f) << dx << "," << dz;
            touched += std::abs (expected) > 0.001f ? 1 : 0;
        }
    // Without this, a grid that missed the ripples would compare zeros with zeros and pass.
    EXPECT_GT (touched, 100);
}

TEST (SoundTerrainLand, TheRipplesWideSumIsThePlainSum)
{
#if QS_ART_VECTOR
    // The build having the wide form does not mean the processor can run it. The check must come
    // before sumAvx2, which would stop the program with an illegal instruction on a processor
    // without AVX2.
    if (!artVectorFormRuns())
        GTEST_SKIP() << "no AVX2 here";
    TerrainRig rig;
    rig.raiseRipples (16);
    const auto& lanes = rig.mode.getRippleLanes();
    // More than one group is needed, so that the loop over groups and the adding up between them
    // are covered as well.
    ASSERT_GT (lanes.groups, 1);
    const auto centre = rig.mode.getCamera();
    int touched = 0;
    for (float dz = -14.0f; dz <= 14.0f; dz += 0.173f)
        for (float dx = -14.0f; dx <= 14.0f; dx += 0.191f)
        {
            const float x = centre.cx + dx, z = centre.cz + dz;
            const float plain = lanes.sumPlain (x, z);
            // Equality is exact, not within a tolerance: both forms must do the same float
            // operations in the same order. Reordering a sum in one of them is enough to break
            // this.
            ASSERT_EQ (lanes.sumAvx2 (x, z), plain) << dx << "," << dz;
            touched += std::abs (plain) > 0.001f ? 1 : 0;
        }
    EXPECT_GT (touched, 1000);
#else
    GTEST_SKIP() << "no AVX2 form in this build";
#endif
}

TEST (SoundTerrainLand, OnlyALevelAboveTheThresholdThrowsSpecksUp)
{
    struct Case
    {
        float level;
        bool escapes;
    };
    // 0.45 is the threshold itself and must still hold the specks down.
    for (const auto& c : {Case{0.45f, false}, Case{0.3f, false}, Case{1.0f, true}})
    {
        TerrainRig rig;
        rig.terrain().escape = 1.0f;
        rig.terrain().scatter = 0.0f;
        // With no scatter and no spread, every disturbance lands at the place of its key. Key 64
        // is the middle one, at position 0, so the twenty below pile up on one spot among 30000
        // specks.
        rig.terrain().noteSpread = 0.0f;
        rig.terrain().particles = 30000;
        rig.playLoud (c.level);
        rig.run (1.0f);
        // The mode's own level is what decides, so it must not have risen past the threshold in
        // the two quiet cases before the specks are judged.
        ASSERT_LE (rig.mode.getAudioState().level, std::max (c.level, 0.45f) + 1e-4f);
        for (int i = 0; i < 20; ++i)
            rig.mode.disturb (64.0f, 1.0f);
        const auto& specks = rig.mode.getSpecks();
        int escaped = 0;
        for (int i = 0; i < rig.mode.getLiveCount(); ++i)
            escaped += specks.escaped[(size_t)i];
        EXPECT_EQ (escaped > 0, c.escapes) << c.level << ": " << escaped;
    }
}

// Goes from a screen point to the land and back again. unprojectToLand gives a position to the
// side and ahead of the camera, toLand turns it into land coordinates, and project needs the
// height found there to return to the screen.
TEST (SoundTerrainCamera, ScreenPointsGoDownToTheLandAndBack)
{
    TerrainRig rig;
    rig.run (0.2f);
    const auto& mode = rig.mode;
    const auto& view = mode.getView();
    int hits = 0;
    for (float fy : {0.55f, 0.7f, 0.85f, 0.98f})
        for (float fx : {0.1f, 0.5f, 0.9f})
        {
            const float sx = fx * rig.frame.width, sy = fy * rig.frame.height;
            float r = 0, f = 0;
            // A point may miss the land, so it is passed over here and the number of hits is
            // checked after the loop: at least 10 of the 12.
            if (!mode.unprojectToLand (sx, sy, r, f))
                continue;
            ++hits;
            EXPECT_GE (f, view.nearLimit);
            EXPECT_LE (f, view.farLimit);
            const auto land = mode.toLand (r, f);
            const auto p = mode.project (r, f, mode.coarseHeight (land.x, land.y));
            // The height comes from the coarse land, so the way back is allowed to miss by up to 8
            // units on a page of 800 by 500.
            EXPECT_NEAR (p.x, sx, 8.0f) << fx << "," << fy;
            EXPECT_NEAR (p.y, sy, 8.0f) << fx << "," << fy;
        }
    EXPECT_GE (hits, 10);
    // The sky above the land's far edge meets nothing.
    float r = 0, f = 0;
    EXPECT_FALSE (mode.unprojectToLand (400.0f, -2000.0f, r, f));
    // The view centre lands on the screen centre at the horizon line.
    const auto centre = mode.project (0.0f, 2.9f, 0.0f);
    EXPECT_NEAR (centre.x, view.centreX, 1e-3f);
    EXPECT_NEAR (centre.y, view.horizonY, 1e-3f);
    EXPECT_NEAR (centre.depth, view.distance, 1e-4f);

    // Haze: clear at the nearest depth, gone at the farthest; the blur vanishes at the focus.
    EXPECT_NEAR (mode.hazeFade (view.nearDepth), 1.0f, 1e-5f);
    EXPECT_EQ (mode.hazeFade (view.nearDepth + view.depthRange), 0.0f);
    EXPECT_GT (mode.hazeFade (view.nearDepth + 0.3f * view.depthRange),
               mode.hazeFade (view.nearDepth + 0.6f * view.depthRange));
    // blurAt takes the reciprocal of a depth, hence 1 / focus for the sharpest place; 0.05 stands
    // for a depth of 20.
    EXPECT_NEAR (mode.blurAt (1.0f / view.focus), 0.0f, 1e-4f);
    EXPECT_LE (mode.blurAt (0.05f), 1.0f);
}

TEST (SoundTerrainCamera, TheParametersChooseThePlace)
{
    EXPECT_EQ (SoundTerrainMode::signatureHash (std::array<float, 8>{}.data(), 0.37f), 0.0f);
    EXPECT_NEAR (SoundTerrainMode::signatureHash (std::array<float, 8>{1, 0, 0, 0, 0, 0, 0, 0}.data(), 0.0f),
                 0.9867258f, 1e-4f);

    struct Case
    {
        float place, turn, offsetX, v0, v2;
        float x, turnOffset;
    };
    const float pi = juce::MathConstants<float>::pi;
    // x is placeAmount * (offsetX / 10 + 24 * (v0 - 0.5)), so 40 and 0.75 give 4 + 6 = 10. The
    // turn is turnAmount * 2 pi * (v2 - 0.5), so 1.0 gives pi, and 0 at half the amount gives -pi
    // / 2.
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f},
        {1.0f, 1.0f, 40.0f, 0.75f, 1.0f, 4.0f + 6.0f, pi},
        {0.0f, 0.0f, 40.0f, 0.75f, 1.0f, 0.0f, 0.0f}, // PlaceAmount 0 stays over the origin
        {0.5f, 0.5f, -20.0f, 0.5f, 0.0f, -1.0f, -0.5f * pi},
    };
    for (const auto& c : cases)
    {
        TerrainRig rig;
        rig.terrain().placeAmount = c.place;
        rig.terrain().turnAmount = c.turn;
        rig.frame.offsetX = c.offsetX;
        rig.frame.signature[0] = c.v0;
        rig.frame.signature[2] = c.v2;
        rig.render();
        const auto place = rig.mode.placeFromParameters (rig.frame);
        EXPECT_NEAR (place.x, c.x, 1e-4f) << c.place;
        EXPECT_NEAR (place.turn, c.turnOffset, 1e-4f) << c.place;
        // A reset frame starts the camera there, with the view centre in the page's middle band.
        EXPECT_NEAR (rig.mode.getCamera().cx, c.x, 1e-4f);
        EXPECT_NEAR (rig.mode.getCamera().turn, c.turnOffset, 1e-4f);
        EXPECT_GE (rig.mode.getView().horizonY, 0.3f * rig.frame.height - 1e-3f);
        EXPECT_LE (rig.mode.getView().horizonY, 0.7f * rig.frame.height + 1e-3f);
    }
}

TEST (SoundTerrainFrame, NotesKeepTheirPlacesInTheView)
{
    struct Case
    {
        float spread;
        bool onKeys;
    };
    // A spread of -1 must act as 0, which puts each note straight on its key at a fixed 1.7 ahead.
    // Above 0 the notes get places of their own, no nearer than the near limit.
    for (const auto& c : {Case{0.0f, true}, Case{-1.0f, true}, Case{0.8f, false}, Case{1.0f, false}})
    {
        TerrainRig rig;
        rig.terrain().noteSpread = c.spread;
        rig.run (0.2f);
        std::set<std::pair<int, int>> places;
        for (float note : {30.0f, 52.0f, 64.0f, 88.0f})
        {
            const auto place = rig.mode.placeNote (note);
            EXPECT_EQ (rig.mode.placeNote (note), place) << note; // the same place every time
            if (c.onKeys)
            {
                EXPECT_FLOAT_EQ (place.x, SoundTerrainMode::keyPosition (note));
                EXPECT_FLOAT_EQ (place.y, 1.7f);
            }
            else
            {
                EXPECT_GE (place.y, rig.mode.getView().nearLimit) << note;
            }
            // Places are compared in hundredths of a unit, so two that differ by rounding alone
            // count as one and the check for four places means something.
            places.insert ({(int)std::lround (place.x * 100.0f), (int)std::lround (place.y * 100.0f)});
        }
        EXPECT_EQ (places.size(), 4u) << c.spread;
    }
    // Low notes on the left, 28 to 100 across -3.6 to 3.6.
    EXPECT_FLOAT_EQ (SoundTerrainMode::keyPosition (28.0f), -3.6f);
    // A key is 0.1 wide: (100 - 28) * 0.1 - 3.6 = 3.6.
    EXPECT_FLOAT_EQ (SoundTerrainMode::keyPosition (100.0f), 3.6f);
}

TEST (SoundTerrainCamera, FliesTowardANewPlaceAndHoldsOnAFrameWithoutTime)
{
    TerrainRig rig;
    rig.terrain().particles = 200;
    rig.render();
    rig.frame.offsetX = 100.0f; // ten land units away
    const auto& camera = rig.mode.getCamera();
    // 25 equal frames add up to a third of the travel time of 2.5 s. The way left shrinks by a
    // factor e in that time, so about 3.7 of the 10 units remain.
    rig.frame.dt = 0.8333333f / 25.0f;
    for (int i = 0; i < 25; ++i)
        rig.render();
    // TravelTime 2.5 closes 1 - 1/e of the way in 0.83 s.
    EXPECT_NEAR (camera.remaining / 10.0f, std::exp (-1.0f), 0.01f);
    EXPECT_GT (camera.flightSpeed, 0.0f);
    EXPECT_GT (camera.flightArc, 0.0f);

    // A copy, while camera itself is a reference that follows the mode. The lines below compare
    // the state after the next frame with this one.
    const auto before = camera;
    rig.frame.dt = 0.0f;
    rig.render();
    EXPECT_EQ (camera.cx, before.cx);
    EXPECT_EQ (camera.turn, before.turn);
    EXPECT_EQ (camera.dials.zoom, before.dials.zoom);
    EXPECT_EQ (camera.zoomSpeed, before.zoomSpeed);
    EXPECT_EQ (camera.flightArc, before.flightArc);
    EXPECT_EQ (camera.orbitAngle, before.orbitAngle);
    EXPECT_EQ (camera.ride, before.ride);
    EXPECT_EQ (camera.horizonShift, before.horizonShift);
    // The speed is the one value that does not hold: nothing moved in a frame without time, so it
    // reads 0.
    EXPECT_EQ (camera.flightSpeed, 0.0f);

    // Broken input holds the camera and the land; good input afterwards draws again.
    rig.frame.dt = 1.0f / 30.0f;
    // The bad values arrive together with a usable dt, so the frames really are processed. One NaN
    // let into the camera or the note history would stay there and spoil each later frame.
    rig.frame.offsetX = std::numeric_limits<float>::quiet_NaN();
    rig.features.valid = 1;
    rig.features.level = std::numeric_limits<float>::infinity();
    rig.features.centroid = std::numeric_limits<float>::quiet_NaN();
    rig.features.bands[3] = std::numeric_limits<float>::quiet_NaN();
    rig.run (0.2f);
    EXPECT_TRUE (std::isfinite (camera.cx));
    EXPECT_TRUE (std::isfinite (rig.mode.landHeight (camera.cx + 1.0f, camera.cz + 2.0f)));
    rig.frame.offsetX = 100.0f;
    // Fresh features take away the infinite level and the NaN values in one go, including the
    // single band.
    rig.features = {};
    rig.run (0.5f);
    EXPECT_GT (rig.mode.getLastItemCount(), 50);
}

TEST (SoundTerrainCamera, ALongFlightRaisesTheTiltAndWidensTheView)
{
    struct Case
    {
        float flightArc, remaining, arc;
    };
    // The arc approaches FlightArc * d / (d + 6) for d land units still to fly.
    for (const auto& c :
         {Case{1.0f, 6.0f, 0.5f}, Case{0.5f, 6.0f, 0.25f}, Case{1.0f, 18.0f, 0.75f}, Case{0.0f, 6.0f, 0.0f}})
    {
        TerrainRig rig;
        rig.terrain().particles = 200;
        rig.terrain().flightArc = c.flightArc;
        rig.terrain().orbit = 0.0f;
        rig.render();
        // The target keeps running ahead, so the same distance always remains.
        for (int i = 0; i < 150; ++i)
        {
            // Ten units of offsetX are one land unit, so this sets the target the wanted distance
            // ahead of wherever the camera is now. 150 frames, 5 s, give the smoothed arc time to
            // settle.
            rig.frame.offsetX = (rig.mode.getCamera().cx + c.remaining) * 10.0f;
            rig.render();
        }
        const auto& view = rig.mode.getView();
        EXPECT_NEAR (rig.mode.getCamera().flightArc, c.arc, 1e-3f) << c.flightArc << " " << c.remaining;
        // The tilt dial 0.45 raised by 0.35 of the arc (0.175 at an arc of 0.5), read back
        // through the pitch and the distance 3.5 * sqrt (ride) of the frame's aim.
        const float tilt = std::asin (view.sinP * 3.5f / view.distance) - 0.06f;
        EXPECT_NEAR (tilt, 0.45f + 0.35f * c.arc, 1e-3f) << c.flightArc << " " << c.remaining;
        // The focal length shortened by 40 % of the arc (20 % at 0.5).
        EXPECT_NEAR (view.focal, (1.0f - 0.4f * c.arc) * 0.6f * rig.frame.width, 0.5f)
            << c.flightArc << " " << c.remaining;
    }
}

TEST (SoundTerrainCamera, OrbitsAtItsRateAndNeverPitchesPastTheLimit)
{
    struct Case
    {
        float orbit, seconds, angle;
    };
    const float pi = juce::MathConstants<float>::pi;
    // Orbit 1 is one degree a second: 90 s make a quarter turn, and -2 for 45 s makes the same
    // turn the other way.
    for (const auto& c : {Case{1.0f, 90.0f, 0.5f * pi}, Case{1.0f, 360.0f, 0.0f},
                          Case{-2.0f, 45.0f, -0.5f * pi}, Case{0.0f, 100.0f, 0.0f}})
    {
        TerrainRig rig;
        rig.terrain().particles = 200;
        rig.terrain().orbit = c.orbit;
        // The first frame takes no time, so the angle starts from 0 and the frames counted below
        // account for the whole turn.
        rig.frame.dt = 0.0f;
        rig.render();
        // Unlike the drift, the orbit must count a 0.5 s frame in full, or the angle would fall
        // behind its rate.
        rig.frame.dt = 0.5f;
        const int frames = (int)std::lround (c.seconds / 0.5f);
        for (int i = 0; i < frames; ++i)
            rig.render();
        // The remainder folds the difference into -pi to pi, so a full circle compares equal to 0
        // whether or not the mode wraps its angle.
        EXPECT_NEAR (std::remainder (rig.mode.getCamera().orbitAngle - c.angle, 2.0f * pi), 0.0f, 1e-3f)
            << c.orbit << " " << c.seconds;
    }

    // Looking straight down with a loud land pushing the camera back: the pitch stays capped.
    TerrainRig rig;
    rig.terrain().viewHeight = 1.3f;
    rig.terrain().angleAmount = 1.0f;
    rig.terrain().relief = 2.5f;
    rig.frame.signature[3] = 1.0f;
    rig.playLoud (1.0f);
    rig.features.onsetEnvelope = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 60; ++i)
    {
        // A new onset every fifth frame keeps the ripples coming. The highest pitch of the whole
        // run is kept, since the cap could be passed on the way and not at the end.
        rig.features.onsetCount = i / 5;
        rig.render();
        highest = std::max (highest, rig.mode.getView().pitch);
    }
    EXPECT_LE (highest, 1.36f + 1e-5f);
    EXPECT_GE (rig.mode.getCamera().ride, 1.0f);
}

TEST (SoundTerrainCamera, TheRideBacksOffFromLoudLandOnlyWhenAskedTo)
{
    struct Result
    {
        float quiet, loud, after;
    };
    // Plays 8 s of quiet, 1 s of loud sound and 8 s of quiet on one rig, and notes how far the
    // camera stands back after each. Both settings go through the same sequence, so their results
    // can be compared.
    const auto ride = [] (float cameraRide)
    {
        TerrainRig rig;
        rig.terrain().particles = 200;
        rig.terrain().cameraRide = cameraRide;
        rig.terrain().noteLift = 1.0f;
        rig.terrain().relief = 1.5f;
        rig.terrain().orbit = 0.0f;
        rig.terrain().drift = 1.5f; // the raised ranges soon travel past the camera
        rig.features.valid = 1;
        rig.features.centroid = 0.5f;
        rig.run (8.0f);
        Result r{};
        r.quiet = rig.mode.getCamera().ride;
        rig.playLoud (1.0f);
        rig.features.flatness = 0.0f;
        // playLoud has set the centroid to 0.6. Putting it back to 0.5 keeps it equal in the three
        // stretches, so a shift of tone cannot pass for an effect of loudness.
        rig.features.centroid = 0.5f;
        rig.features.onsetEnvelope = 1.0f;
        rig.run (1.0f);
        r.loud = rig.mode.getCamera().ride;
        rig.features = {};
        rig.features.valid = 1;
        rig.features.centroid = 0.5f;
        rig.run (8.0f);
        r.after = rig.mode.getCamera().ride;
        return r;
    };
    const auto still = ride (0.0f), moving = ride (1.0f);
    // At 0 it stands back for the loudest swell and holds there.
    EXPECT_GE (still.quiet, 1.0f);
    EXPECT_NEAR (still.loud, still.quiet, 0.01f * still.quiet);
    EXPECT_NEAR (still.after, still.quiet, 0.01f * still.quiet);
    // At 1 the loud land pushes it back and it creeps in again after.
    EXPECT_GT (moving.loud, moving.quiet * 1.3f);
    // Eight seconds after the loud part at least 70 % of the retreat must be undone.
    EXPECT_LT (moving.after - moving.quiet, 0.3f * (moving.loud - moving.quiet));
}

TEST (SoundTerrainSpecks, ThePopulationFollowsTheAmountAtOnce)
{
    TerrainRig rig;
    rig.terrain().particles = 30000;
    rig.run (0.2f);
    EXPECT_GT (rig.mode.getLiveCount(), 10000);
    EXPECT_LE (rig.mode.getLiveCount(), 30000);
    rig.terrain().particles = 200;
    // A single frame has to be enough, in either direction: the surplus specks may not linger
    // until they fade out.
    rig.render();
    EXPECT_LE (rig.mode.getLiveCount(), 200);
    EXPECT_GT (rig.mode.getLiveCount(), 0);
    // Values outside the range are clamped where they are read.
    rig.terrain().particles = 0;
    rig.render();
    EXPECT_GT (rig.mode.getLiveCount(), 0);
    rig.terrain().particles = 1000000;
    rig.render();
    EXPECT_LE (rig.mode.getLiveCount(), 30000);
}

TEST (SoundTerrainSpecks, SettleOnRidgelinesAndIsolines)
{
    for (int arrangement : {1, 2})
    {
        TerrainRig rig;
        rig.terrain().arrangement = 0;
        // Half a second in arrangement 0 comes first, so the specks have to travel to their lines
        // and are not simply born on them.
        rig.run (0.5f);
        rig.terrain().arrangement = arrangement;
        rig.run (2.5f); // the delay of up to 0.5 s and the 1.6 s move
        const auto& specks = rig.mode.getSpecks();
        const auto& view = rig.mode.getView();
        int settled = 0, onLine = 0;
        for (int i = 0; i < rig.mode.getLiveCount(); ++i)
        {
            const auto k = (size_t)i;
            EXPECT_EQ (specks.arrangement[k], arrangement);
            // Specks still on their way are left out, and the count of settled ones is checked
            // afterwards so that this cannot hide a move that never ends.
            if (specks.progress[k] < 1.0f)
                continue;
            ++settled;
            // Ridgelines are lines of equal z and the miss is a plain distance; isolines are lines
            // of equal height and the miss is a share of their spacing. Heights spread evenly
            // would fall within 0.15 of a line about 30 % of the time, so 90 % cannot come about
            // by chance.
            const float miss = arrangement == 1 ? fractionOf (specks.z[k], view.ridgelineSpacing)
                                                : fractionOf (rig.mode.landHeight (specks.x[k], specks.z[k]),
                                                              view.isolineSpacing) /
                                                      view.isolineSpacing;
            onLine += miss < (arrangement == 1 ? 1e-3f : 0.15f) ? 1 : 0;
        }
        EXPECT_GT (settled, rig.mode.getLiveCount() * 9 / 10) << arrangement;
        EXPECT_GT (onLine, settled * 9 / 10) << arrangement;
    }
}

// Two raw signatures whose hashes pick different arrangements, and those arrangements.
struct TwoArrangements
{
    float first[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}, second[8] = {};
    int a0 = 0, a1 = 0;

    TwoArrangements()
    {
        // Three times a hash from 0 up to 1, cut to a whole number, picks arrangement 0, 1 or 2.
        // The mode must choose in the same way for a0 and a1 to be the right expectations.
        a0 = (int)(3.0f * SoundTerrainMode::signatureHash (first, 0.37f));
        // Tries eight equal values, in steps of 0.01, until the choice differs from a0. If none
        // did, a1 would equal a0, which is why the tests using this begin with ASSERT_NE.
        for (float v = 0.0f; v < 1.0f; v += 0.01f)
        {
            std::fill (second, second + 8, v);
            if ((int)(3.0f * SoundTerrainMode::signatureHash (second, 0.37f)) != a0)
                break;
        }
        a1 = (int)(3.0f * SoundTerrainMode::signatureHash (second, 0.37f));
    }
};

TEST (SoundTerrainSpecks, ArrangementFromTheParametersChangesDuringTheFlight)
{
    TerrainRig rig;
    // Setting 3 takes the arrangement from the raw signature; the place comes from offsetX and the
    // signature, so the two can be changed apart.
    rig.terrain().arrangement = 3;
    const TwoArrangements two;
    const auto &first = two.first, &second = two.second;
    const int a0 = two.a0, a1 = two.a1;
    ASSERT_NE (a0, a1);
    std::copy (first, first + 8, rig.frame.rawSignature);
    rig.render();
    EXPECT_EQ (rig.mode.getArrangement(), a0); // at once on a reset frame
    rig.run (0.5f);

    std::copy (second, second + 8, rig.frame.rawSignature);
    rig.frame.offsetX = 80.0f;
    int framesUntilChange = 0;
    // The limit of 100 frames ends the loop if the change never comes; the check after it then
    // fails instead of hanging.
    while (rig.mode.getArrangement() == a0 && framesUntilChange < 100)
    {
        rig.render();
        ++framesUntilChange;
    }
    EXPECT_EQ (rig.mode.getArrangement(), a1);
    // Not at once, and by half the travel time at the latest.
    EXPECT_GT (framesUntilChange, 1);
    // Half of 2.5 s is 1.25 s, with two frames of leeway, so the change must come within 39
    // frames.
    EXPECT_LE ((float)framesUntilChange * rig.frame.dt, 0.5f * 2.5f + 2.0f * rig.frame.dt);
}

TEST (SoundTerrainSpecks, AFrameWithoutAUsableTimeLeavesTheArrangementTimerRunning)
{
    // The camera stays put, so only the half travel time can bring the change.
    TerrainRig rig;
    rig.terrain().particles = 200;
    rig.terrain().arrangement = 3;
    const TwoArrangements two;
    ASSERT_NE (two.a0, two.a1);
    std::copy (two.first, two.first + 8, rig.frame.rawSignature);
    rig.run (0.5f);
    ASSERT_EQ (rig.mode.getArrangement(), two.a0);

    std::copy (two.second, two.second + 8, rig.frame.rawSignature);
    rig.render();
    // Both are kept because render() adds dt to the time: after the NaN frame the time is NaN as
    // well, and restoring dt alone would leave it broken.
    const float dt = rig.frame.dt, time = rig.frame.time;
    rig.frame.dt = std::numeric_limits<float>::quiet_NaN();
    rig.render();
    rig.frame.dt = dt;
    rig.frame.time = time;
    // 1.25 s is half the travel time and 0.2 s is leeway. A timer that the bad frame had cleared
    // or turned into NaN would not have run out by now.
    rig.run (0.5f * 2.5f + 0.2f);
    EXPECT_EQ (rig.mode.getArrangement(), two.a1);
}

TEST (SoundTerrainFrame, DrawsOneSpeckPictureOnlyWhereItShows)
{
    struct Case
    {
        const char* name;
        float brightness, scale;
        bool covered;
        bool draws;
    };
    for (const auto& c : {Case{"plain", 1.0f, 1.0f, false, true}, Case{"scale 2", 1.0f, 2.0f, false, true},
                          Case{"dark", 0.0f, 1.0f, false, false}, Case{"covered", 1.0f, 1.0f, true, false}})
    {
        TerrainRig rig;
        rig.terrain().brightness = c.brightness;
        // Beacons add layers of their own; without them the speck picture is the one image to
        // expect.
        rig.terrain().beacons = false;
        rig.frame.renderScale = c.scale;
        for (int i = 0; i < 30; ++i)
            rig.render (false, c.covered);
        const int images = (int)std::count_if (rig.layers.begin(), rig.layers.end(),
                                               [] (const ArtLayer& l) { return l.isImage(); });
        EXPECT_EQ (images, c.draws ? 1 : 0) << c.name;
        if (c.covered)
        {
            EXPECT_EQ (rig.mode.getLastItemCount(), 0);
        }
        if (!c.draws)
            continue;
        EXPECT_GT (rig.mode.getLastItemCount(), 500) << c.name;
        // The land lies below the horizon: the picture's top stays under the spawn line, and the
        // picture holds the page at the render scale, placed in page units.
        const auto& layer = rig.layers.front();
        EXPECT_EQ (layer.imageScale, c.scale) << c.name;
        // The picture may begin up to 4 units above the spawn line, but no higher.
        EXPECT_GE (layer.imageY + 4.0f, rig.mode.getView().spawnY) << c.name;
        // The image is measured in its own pixels and the page in units, hence the division: at
        // scale 2 a page 800 wide may have a picture of up to 1602 pixels.
        EXPECT_LE (layer.imageX + (float)layer.image.getWidth() / c.scale, rig.frame.width + 1.0f) << c.name;
        EXPECT_LE (layer.imageY + (float)layer.image.getHeight() / c.scale, rig.frame.height + 1.0f)
            << c.name;
        EXPECT_GT ((float)layer.image.getHeight() / c.scale, 100.0f) << c.name;
    }
}

TEST (SoundTerrainFrame, AFrameAllocatesOnlyItsLayerNotPerSpeck)
{
    TerrainRig rig;
    rig.terrain().particles = 9999;
    rig.playLoud (0.6f);
    // Half a second beforehand lets the mode's buffers grow to their working size, so the measured
    // frame shows the steady cost.
    rig.run (0.5f);
    ArtLayerList kept;
    // Room for the layers is made in advance, otherwise the list's own growth would be counted
    // against the mode.
    kept.reserve (8);
    const ArtRenderContext context{rig.frame, rig.features, rig.noise, rig.grid, false, rig.notes};
    rig.features.onsetCount = 3; // an onset in the measured frame too
    std::size_t allocations = 0;
    {
        // The counter lives in a block of its own, and the mode is called directly rather than
        // through the rig, so neither the grid's rebuilding nor the checks below are counted.
        qs::test::AllocationCounter counter;
        rig.mode.render (context, kept);
        allocations = counter.count();
    }
    EXPECT_GT (rig.mode.getLastItemCount(), 1000);
    EXPECT_LE (allocations, 4u);
}

TEST (SoundTerrainFrame, ThePlayingSnapshotStandsAsABeaconWithItsAddress)
{
    for (const bool beacons : {true, false})
    {
        TerrainRig rig;
        rig.terrain().beacons = beacons;
        ArtSnapshotMarker marker;
        marker.text = "B";
        // The same values as the rig's own signature, which puts the snapshot's place right under
        // the camera.
        std::fill (std::begin (marker.signature), std::end (marker.signature), 0.5f);
        marker.active = true;
        rig.frame.snapshotMarkers = {marker};
        rig.run (2.0f);
        const auto text = std::find_if (rig.layers.begin(), rig.layers.end(),
                                        [] (const ArtLayer& l) { return l.isText(); });
        if (!beacons)
        {
            EXPECT_EQ (text, rig.layers.end());
            EXPECT_FALSE (rig.mode.getBeacon().isShown());
            continue;
        }
        // Under the camera: the beacon has faded in and its label follows the speck picture.
        EXPECT_TRUE (rig.mode.getBeacon().isShown());
        EXPECT_GT (rig.mode.getBeacon().getFade(), 0.9f);
        ASSERT_NE (text, rig.layers.end());
        EXPECT_TRUE (rig.layers.front().isImage());
        EXPECT_TRUE (text->text.startsWith ("B: ")) << text->text;
        // The label reads name, place and code, and the place might hold a " - " of its own, so
        // the code is what follows the last one: two groups of four hexadecimal digits with a dash
        // between them, 9 characters.
        const auto code = text->text.fromLastOccurrenceOf (" - ", false, false);
        EXPECT_EQ (code.length(), 9) << text->text;
        EXPECT_EQ (code[4], '-');
        EXPECT_TRUE (code.containsOnly ("0123456789ABCDEF-")) << text->text;
        EXPECT_EQ (text->justification, juce::Justification::centredLeft);
    }
}

namespace
{
// The wide forms of the noise and the ripples, and the heights kept while the land stands still,
// move and draw every speck as the plain forms taking every height anew do, through stillness,
// a changed setting, a swell, an onset's ripples, their end and a flight.
TEST (SoundTerrainFrame, FastPathsMoveAndDrawTheSpecksAsThePlainOnesDo)
{
    struct Variant
    {
        const char* name;
        bool wide, keep;
    };
    const Variant variants[] = {
        {"kept heights", false, true}, {"wide forms", true, false}, {"both", true, true}};
    TerrainRig reference;
    // Both switches are off here, so the reference takes each height anew with the plain forms.
    // The variants turn on one switch each and then both, which shows where a difference comes
    // from.
    reference.mode.wideForms = reference.mode.keepsStillHeights = false;
    std::vector<std::unique_ptr<TerrainRig>> rigs;
    for (const auto& v : variants)
    {
        rigs.push_back (std::make_unique<TerrainRig>());
        rigs.back()->mode.wideForms = v.wide;
        rigs.back()->mode.keepsStillHeights = v.keep;
    }
    struct Phase
    {
        const char* name;
        int frames;
        std::function<void (TerrainRig&)> change;
    };
    // The phases run one after another on the same rigs, and each change stays: the relief is
    // still 1.6 in the flight. A phase must therefore be applied to the reference and to every
    // variant alike.
    const Phase phases[] = {
        {"still", 40, [] (TerrainRig& r) { r.terrain().arrangement = 2; }},
        {"relief changed", 10, [] (TerrainRig& r) { r.terrain().relief = 1.6f; }},
        {"swell", 20, [] (TerrainRig& r) { r.playLoud (0.5f); }},
        {"onset", 20, [] (TerrainRig& r) { r.features.onsetCount = 1; }},
        {"quiet until the ripples end", 45,
         [] (TerrainRig& r)
         {
             r.features.valid = 0;
             r.frame.dt = 0.2f;
         }},
        {"flight", 30,
         [] (TerrainRig& r)
         {
             r.frame.dt = 1.0f / 30.0f;
             r.frame.offsetX = 40.0f;
         }},
    };
    const auto sameSpecks = [] (const SoundTerrainMode& a, const SoundTerrainMode& b)
    {
        // The counts must match before the memory is compared, and the comparison covers the live
        // specks alone. memcmp looks at the bits, so even 0 against -0 counts as a difference.
        if (a.getLiveCount() != b.getLiveCount())
            return false;
        const auto n = (size_t)a.getLiveCount() * sizeof (float);
        const auto &sa = a.getSpecks(), &sb = b.getSpecks();
        return std::memcmp (sa.x.data(), sb.x.data(), n) == 0 &&
               std::memcmp (sa.z.data(), sb.z.data(), n) == 0 &&
               std::memcmp (sa.lift.data(), sb.lift.data(), n) == 0;
    };
    const auto samePicture = [] (const ArtLayerList& a, const ArtLayerList& b)
    {
        // front() needs a list that is not empty, so this test has to come before the pictures are
        // compared.
        if (a.empty() || b.empty() || !a.front().isImage() || !b.front().isImage())
            return a.empty() == b.empty();
        return a.front().imageX == b.front().imageX && a.front().imageY == b.front().imageY &&
               qs::test::countDifferingPixels (a.front().image, b.front().image) == 0;
    };
    for (const auto& phase : phases)
    {
        phase.change (reference);
        for (auto& rig : rigs)
            phase.change (*rig);
        for (int f = 0; f < phase.frames; ++f)
        {
            // The reference draws frame f first, then each variant draws the same frame and is
            // compared at once. Stopping at the first difference names the frame where it arose,
            // before it spreads.
            reference.render();
            for (size_t v = 0; v < rigs.size(); ++v)
            {
                rigs[v]->render();
                ASSERT_TRUE (sameSpecks (rigs[v]->mode, reference.mode))
                    << variants[v].name << ", " << phase.name << ", frame " << f;
            }
        }
        // The pictures are compared once a phase, on the layers left from its last frame.
        for (size_t v = 0; v < rigs.size(); ++v)
            EXPECT_TRUE (samePicture (rigs[v]->layers, reference.layers))
                << variants[v].name << ", " << phase.name;
    }
    // The quiet phase lasts 45 * 0.2 = 9 s, longer than the 7 s a ripple can live, so the return
    // from moving land to kept heights has really been covered.
    EXPECT_EQ (reference.mode.getActiveRippleCount(), 0);
    EXPECT_GT (reference.mode.getLiveCount(), 1000);
}

// The specks leave the beacon's label free, so that it reads on a dense land.
TEST (SoundTerrainFrame, TheSpecksLeaveTheBeaconsLabelFree)
{
    TerrainRig rig;
    rig.terrain().particles = 30000;
    rig.terrain().beacons = true;
    rig.terrain().ringSize = 0.0f; // the ring's own points are the beacon's, not specks
    ArtSnapshotMarker marker;
    marker.text = "B";
    std::fill (std::begin (marker.signature), std::end (marker.signature), 0.5f);
    marker.active = true;
    rig.frame.snapshotMarkers = {marker};
    rig.run (2.0f);
    const auto text =
        std::find_if (rig.layers.begin(), rig.layers.end(), [] (const ArtLayer& l) { return l.isText(); });
    ASSERT_NE (text, rig.layers.end());
    ASSERT_TRUE (rig.layers.front().isImage());
    const auto& picture = rig.layers.front();
    const auto area = text->textArea;
    int covered = 0, around = 0;
    for (int y = (int)area.getY(); y < (int)area.getBottom(); ++y)
        for (int x = (int)area.getX(); x < (int)area.getRight(); ++x)
        {
            // Takes a page position to a pixel of the picture: away from the picture's corner,
            // then times its scale. A position outside the picture counts as free, since nothing
            // is drawn there.
            const int px = (int)(((float)x - picture.imageX) * picture.imageScale);
            const int py = (int)(((float)y - picture.imageY) * picture.imageScale);
            if (px >= 0 && py >= 0 && px < picture.image.getWidth() && py < picture.image.getHeight() &&
                picture.image.getPixelAt (px, py).getAlpha() > 0)
                ++covered;
        }
    // Below the label the land is as dense as ever.
    const auto below = area.translated (0.0f, 3.0f * area.getHeight());
    for (int y = (int)below.getY(); y < (int)below.getBottom(); ++y)
        for (int x = (int)below.getX(); x < (int)below.getRight(); ++x)
        {
            const int px = (int)(((float)x - picture.imageX) * picture.imageScale);
            const int py = (int)(((float)y - picture.imageY) * picture.imageScale);
            if (px >= 0 && py >= 0 && px < picture.image.getWidth() && py < picture.image.getHeight() &&
                picture.image.getPixelAt (px, py).getAlpha() > 0)
                ++around;
        }
    // Both counts are needed: an empty label area means little unless an area of the same size,
    // three label heights further down, does have specks.
    EXPECT_EQ (covered, 0) << text->text;
    EXPECT_GT (around, 0);
}
} // namespace
