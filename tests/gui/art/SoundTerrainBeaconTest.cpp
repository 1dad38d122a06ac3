// The Sound Terrain beacon of the playing snapshot and its label, seen through a flat stand-in lens.
#include "gui/art/SoundTerrainBeacon.h"
#include "gui/art/ArtFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qs::gui;

namespace
{
// A camera one unit above the ground at (originX, originZ), looking along +z: forward is depth.
struct FlatLens final : SoundTerrainLens
{
    // With these defaults the ground point at r 0, f 10 lands on pixel (400, 240), as y = 200 +
    // 400 * (1 - 0) / 10. The pixel positions expected further down rest on these numbers, so
    // changing one of them moves those too.
    float focal = 400.0f, centreX = 400.0f, horizonY = 200.0f;
    float originX = 0.0f, originZ = 0.0f;
    float nearF = 0.5f, farF = 28.0f, remaining = 0.0f;
    float hazeDepth = 20.0f; // clear before it, fully hazed beyond
    float blur = 0.0f;

    // Offsets shrink with depth at 400 / f pixels per land unit, which is 40 at f 10. Height 1 is
    // the camera's own height, so it lands on the horizon at y 200 whatever the depth, and
    // anything taller lands above it.
    SoundTerrainProjection project (float r, float f, float height) const override
    {
        // The floor keeps both divisions finite for a point at or behind the camera. The floored
        // value is also what goes back as the depth.
        const float depth = std::max (f, 0.05f);
        return {centreX + focal * r / depth, horizonY + focal * (1.0f - height) / depth, depth};
    }
    juce::Point<float> viewCoordinates (float x, float z) const override
    {
        // The view is shifted but not turned, so r is the plain offset along x and f the plain
        // offset along z.
        return {x - originX, z - originZ};
    }
    // A step rather than a gradual haze: an expected opacity holds either the whole haze factor or
    // none of it, and needs no tolerance for a slope.
    float hazeFade (float depth) const override { return depth < hazeDepth ? 1.0f : 0.0f; }
    float blurAt (float) const override { return blur; }
    float nearLimit() const override { return nearF; }
    float farLimit() const override { return farF; }
    float remainingDistance() const override { return remaining; }
};

// Keeps one beacon and its surroundings alive over many frames, so a case can change the lens, the
// settings or the marker in between and see how the beacon's state carries over.
struct BeaconRig
{
    ArtFrameInput input;
    SoundTerrainSettings settings;
    FlatLens lens;
    FreeRegionGrid grid;
    ArtRaster raster;
    SoundTerrainBeacon beacon;

    BeaconRig()
    {
        input.width = 800.0f;
        input.height = 600.0f;
        // A quarter of a second per frame makes a full fade-in of 1.5 s last six frames and a full
        // fade-out of 1.2 s five, the last of them cut short at 0.
        input.dt = 0.25f;
        settings.placeNames = false;
        setMarker ("A", 0.0f, 10.0f);
        // An empty list leaves the whole page free here. The cases about covered places build the
        // grid again with the free rectangle and a third argument.
        grid.build ({}, input.getBounds());
    }

    // A marker whose sound leads to the land point (x, z) (signature centred, Place 1).
    void setMarker (const juce::String& text, float x, float z)
    {
        ArtSnapshotMarker m;
        m.text = text;
        // Marker positions are ten times the land position as long as the signature is centred: z
        // 10 is stored as 100 and comes back from getPlace as 10.
        m.x = x * 10.0f;
        m.y = z * 10.0f;
        for (auto& v : m.signature)
            v = 0.5f;
        m.active = true;
        input.snapshotMarkers = {m};
    }

    void frame (int count = 1)
    {
        for (int k = 0; k < count; ++k)
        {
            // Clearing before the update means that the raster and its dirty bounds tell of the
            // last frame alone, however many frames were run.
            raster.reset (input.getBounds());
            beacon.update (input, settings, lens, grid, raster);
            // The clock moves after the update, so the first frame runs at time 0. A dt that is
            // not a number spoils the clock as well.
            input.time += input.dt;
        }
    }

    // Shown at full strength: arrived, then faded in.
    void settle() { frame (8); }

    // Beam and ring points share one list, told apart by their flag: true counts the ring, false
    // the beam.
    int count (bool ring) const
    {
        int n = 0;
        for (const auto& p : beacon.getPoints())
            n += p.ring == ring ? 1 : 0;
        return n;
    }
};
} // namespace

TEST (SoundTerrainBeacon, ShowsOnlyOnceTheCameraHasArrivedAndThenStaysAtFullStrength)
{
    BeaconRig rig;
    rig.lens.remaining = 3.0f;
    rig.frame (5);
    EXPECT_FALSE (rig.beacon.isShown());
    EXPECT_TRUE (rig.beacon.getPoints().empty());

    // A distance of 3 still held the beacon back while 0.04 counts as arrived, so the cameras's
    // last small remainder need not reach zero.
    rig.lens.remaining = 0.04f;
    rig.frame();
    ASSERT_TRUE (rig.beacon.isShown());
    EXPECT_EQ (rig.beacon.getText(), juce::String ("A"));
    EXPECT_EQ (rig.beacon.getPlace(), juce::Point<float> (0.0f, 10.0f));
    EXPECT_EQ (rig.beacon.getFade(), 0.0f);
    EXPECT_TRUE (rig.beacon.getLabels().empty()); // nothing to draw at fade 0

    rig.frame();
    // The frame that shows the beacon leaves the fade at 0, and the next one adds its whole step:
    // 0.25 / 1.5 is about 0.167.
    EXPECT_NEAR (rig.beacon.getFade(), 0.25f / 1.5f, 1e-6f);
    rig.frame (20);
    EXPECT_EQ (rig.beacon.getFade(), 1.0f);
    ASSERT_EQ (rig.beacon.getLabels().size(), 1u);
    // The beam's 56 steps have a point at both ends, hence 57.
    EXPECT_EQ (rig.count (false), 57);

    // The beam lands in the raster at its foot (400, 240).
    EXPECT_FALSE (rig.raster.dirtyIsEmpty());
    EXPECT_LE (rig.raster.dirtyMinX, 400);
    // The dirty maximum is exclusive, so a mark in column 400 gives at least 401.
    EXPECT_GE (rig.raster.dirtyMaxX, 401);
    EXPECT_GE (rig.raster.dirtyMaxY, 240);
}

TEST (SoundTerrainBeacon, ANewSnapshotOrPlaceFadesTheOldOneOutAndShowsOnArrival)
{
    struct Case
    {
        const char* text;
        float x, z;
    };
    // The first case changes the letter alone and the second the place alone. Either is enough to
    // count as a new beacon.
    for (const auto& c : {Case{"B", 0.0f, 10.0f}, Case{"A", 2.0f, 12.0f}})
    {
        BeaconRig rig;
        // Of the eight frames the first shows the beacon at fade 0 and the other seven add 1.75 s,
        // more than the 1.5 s a full fade takes.
        rig.settle();
        ASSERT_EQ (rig.beacon.getFade(), 1.0f);

        rig.setMarker (c.text, c.x, c.z);
        rig.lens.remaining = 4.0f;
        rig.input.dt = 0.1f;
        // Six frames of 0.1 s take 0.6 / 1.2 = 0.5 off the full fade.
        rig.frame (6);
        EXPECT_NEAR (rig.beacon.getFade(), 0.5f, 1e-5f) << c.text;
        // The old beacon is still the one drawn, where it stood.
        EXPECT_EQ (rig.beacon.getText(), juce::String ("A"));
        ASSERT_FALSE (rig.beacon.getPoints().empty());
        EXPECT_EQ (rig.beacon.getPoints().back().f, 10.0f);
        rig.frame (7); // 1.3 s in all: gone
        EXPECT_EQ (rig.beacon.getFade(), 0.0f);
        EXPECT_TRUE (rig.beacon.getPoints().empty());

        // Still flying: nothing changes.
        rig.frame (10);
        EXPECT_EQ (rig.beacon.getText(), juce::String ("A"));
        EXPECT_EQ (rig.beacon.getPlace(), juce::Point<float> (0.0f, 10.0f));

        rig.lens.remaining = 0.0f;
        // The arrival frame swaps in the new text and place while the fade is 0, so the change
        // itself is not seen. The fade grows from the frame after it.
        rig.frame();
        EXPECT_EQ (rig.beacon.getText(), juce::String (c.text));
        EXPECT_EQ (rig.beacon.getPlace(), juce::Point<float> (c.x, c.z));
        EXPECT_EQ (rig.beacon.getFade(), 0.0f);
        rig.frame();
        EXPECT_NEAR (rig.beacon.getFade(), 0.1f / 1.5f, 1e-6f);
    }
}

TEST (SoundTerrainBeacon, AFrameWithoutAUsableTimeLeavesTheFadesGoing)
{
    // Fading in after the beacon is shown, and fading out after the snapshot changes.
    for (const bool change : {false, true})
    {
        BeaconRig rig;
        // One frame leaves the beacon shown at fade 0 and eight leave it at 1, so the held value
        // is checked at both ends of the range.
        rig.frame (change ? 8 : 1);
        ASSERT_TRUE (rig.beacon.isShown());
        if (change)
            rig.setMarker ("B", 3.0f, 12.0f);
        const float fade = rig.beacon.getFade();
        // Had the fade taken up this value, the comparison below would fail even against itself,
        // since NaN equals nothing.
        rig.input.dt = std::numeric_limits<float>::quiet_NaN();
        rig.frame();
        EXPECT_EQ (rig.beacon.getFade(), fade) << change; // held, as a frame without time
        EXPECT_EQ (rig.beacon.getText(), juce::String ("A"));
        // The rig has added the NaN step to its clock, and adding good steps to NaN would not mend
        // it, so the time is set to a number again.
        rig.input.time = 1.0f;
        rig.input.dt = 0.25f;
        // Twelve frames are 3 s, enough for the changed case's 1.2 s out and 1.5 s in, with the
        // swap between them.
        rig.frame (12);
        EXPECT_EQ (rig.beacon.getText(), juce::String (change ? "B" : "A"));
        EXPECT_EQ (rig.beacon.getFade(), 1.0f) << change;
        EXPECT_EQ (rig.beacon.getLabels().size(), 1u) << change;
    }
}

TEST (SoundTerrainBeacon, RingPointCountFollowsTheRingSize)
{
    struct Case
    {
        float ringSize;
        int points;
    };
    // Sizes 0.1 and 0.5 give points in proportion, 14 and 70. In that proportion 0.03 would give
    // about 4 and 1.0 about 140, so these show the least count of 8 and the greatest of 120. Zero
    // or less gives no ring at all.
    for (const auto& c : {Case{0.03f, 8}, Case{0.1f, 14}, Case{0.5f, 70}, Case{1.0f, 120}, Case{3.0f, 120},
                          Case{0.0f, 0}, Case{-0.5f, 0}})
    {
        BeaconRig rig;
        rig.settings.ringSize = c.ringSize;
        rig.settle();
        EXPECT_EQ (rig.count (true), c.points) << c.ringSize;
        // The radius is limited to 1 as well, so size 3 draws the same ring as size 1.
        const float d = juce::jlimit (0.0f, 1.0f, c.ringSize);
        for (const auto& p : rig.beacon.getPoints())
            if (p.ring)
            {
                EXPECT_NEAR (std::hypot (p.r, p.f - 10.0f), d, 1e-5f);
                EXPECT_EQ (p.height, 0.02f);
                EXPECT_NEAR (p.alpha, 0.9f * 0.8f, 1e-6f); // full fade, clear air
            }
    }
}

TEST (SoundTerrainBeacon, APlaceBeyondTheHazeStandsLowAtItsEdgeInItsOwnDirection)
{
    BeaconRig rig;
    rig.setMarker ("A", 3.0f, 40.0f);
    rig.settle();
    // The place lies 40 ahead, past the far limit of 28, so the beacon is drawn at 0.9 * 28 = 25.2
    // instead.
    const float edge = 0.9f * 28.0f;
    const auto& points = rig.beacon.getPoints();
    EXPECT_EQ (rig.count (true), 0);
    EXPECT_EQ (rig.count (false), 31);
    float highest = 0.0f;
    for (const auto& p : points)
    {
        EXPECT_EQ (p.f, edge);
        // The sideways offset shrinks along the straight line from (0, 2.9) to (3, 40): 3 * 22.3 /
        // 37.1 is about 1.80, so the beacon keeps its direction and does not slide to the side.
        EXPECT_NEAR (p.r, 3.0f * (edge - 2.9f) / (40.0f - 2.9f), 1e-5f);
        EXPECT_EQ (p.sizeFactor, 0.8f);
        highest = std::max (highest, p.height);
    }
    EXPECT_NEAR (highest, 1.1f, 1e-6f);
    ASSERT_EQ (rig.beacon.getLabels().size(), 1u);
    // The foot is fully hazed, so the brightness floor of 0.45 holds.
    EXPECT_NEAR (rig.beacon.getLabels()[0].opacity, 0.7f * 0.45f * 0.8f, 1e-6f);

    // Within the haze: 1.7 high, 56 steps, the label at full brightness.
    BeaconRig closer;
    closer.settle();
    float top = 0.0f;
    for (const auto& p : closer.beacon.getPoints())
        top = std::max (top, p.height);
    EXPECT_NEAR (top, 1.7f, 1e-6f);
    EXPECT_NEAR (closer.beacon.getLabels()[0].opacity, 0.8f, 1e-6f);
}

TEST (SoundTerrainBeacon, NothingIsDrawnTooNearOrFarOffThePage)
{
    struct Case
    {
        float x, z;
        bool drawn;
    };
    // Near limit 9.5: the beacon needs f >= 9.8. At f 10 the foot is 40 px per unit to the side.
    for (const auto& c : {Case{0.0f, 9.79f, false}, Case{0.0f, 9.81f, true}, Case{10.9f, 10.0f, true},
                          Case{11.1f, 10.0f, false}, Case{-11.1f, 10.0f, false}})
    {
        // The side cases work out as 400 + 10.9 * 40 = 836, drawn, and 400 + 11.1 * 40 = 844, not
        // drawn. The foot may thus stand up to 40 px outside the 800 px page, and the same holds
        // on the left, where -44 is too far.
        BeaconRig rig;
        rig.lens.nearF = 9.5f;
        rig.setMarker ("A", c.x, c.z);
        rig.settle();
        // Being shown is a matter of state, not of visibility: the beacon counts as shown even
        // where its place yields no points and no label.
        EXPECT_TRUE (rig.beacon.isShown());
        EXPECT_EQ (rig.beacon.getLabels().size(), c.drawn ? 1u : 0u) << c.x << ", " << c.z;
        EXPECT_EQ (rig.beacon.getPoints().empty(), !c.drawn) << c.x << ", " << c.z;
    }
}

TEST (SoundTerrainBeacon, BeaconsOffOrNoMarkerLeavesTheStateAsItWas)
{
    BeaconRig rig;
    rig.settle();
    rig.input.dt = 0.1f;
    rig.setMarker ("C", 5.0f, 5.0f);
    // Three frames of 0.1 s take the fade from 1 to 0.75, a value in between, so that a later jump
    // to either end would be noticed.
    rig.frame (3); // fading out
    const float fade = rig.beacon.getFade();
    ASSERT_GT (fade, 0.0f);
    ASSERT_LT (fade, 1.0f);

    rig.settings.beacons = false;
    // The camera has arrived and 30 frames would be ample time to finish the fade-out and show
    // "C", yet with beacons off neither step happens.
    rig.lens.remaining = 0.0f;
    rig.frame (30);
    EXPECT_TRUE (rig.beacon.getLabels().empty());
    EXPECT_TRUE (rig.beacon.getPoints().empty());
    EXPECT_TRUE (rig.raster.dirtyIsEmpty());
    EXPECT_EQ (rig.beacon.getFade(), fade);
    EXPECT_EQ (rig.beacon.getText(), juce::String ("A"));

    rig.settings.beacons = true;
    rig.input.snapshotMarkers.clear();
    rig.frame (30);
    EXPECT_EQ (rig.beacon.getFade(), fade);
    EXPECT_TRUE (rig.beacon.getLabels().empty());

    // Back on, it carries on fading out from where it stood.
    rig.setMarker ("C", 5.0f, 5.0f);
    rig.frame();
    EXPECT_NEAR (rig.beacon.getFade(), fade - 0.1f / 1.2f, 1e-6f);
}

TEST (SoundTerrainBeacon, TheActiveMarkerIsTheOneShown)
{
    BeaconRig rig;
    auto first = rig.input.snapshotMarkers[0];
    first.active = false;
    // The copy shares the first marker's place, so the text alone tells which of the two was
    // picked.
    auto second = first;
    second.text = "D";
    second.active = true;
    rig.input.snapshotMarkers = {first, second};
    rig.frame();
    EXPECT_EQ (rig.beacon.getText(), juce::String ("D"));

    rig.input.snapshotMarkers[1].active = false; // none active: the first
    // Five seconds give "D" time to fade out and "A" to take its place.
    rig.frame (20);
    rig.lens.remaining = 0.0f;
    rig.frame();
    EXPECT_EQ (rig.beacon.getText(), juce::String ("A"));
}

TEST (SoundTerrainBeacon, LabelNamesThePlaceWhenPlaceNamesIsOn)
{
    struct Case
    {
        const char* text;
        bool placeNames;
        const char* label;
        bool emitted;
    };
    // The code part is that of the land point (5.7, -2.2), not of its position in the view, which
    // the shifted lens makes (0.7, 9.8).
    for (const auto& c : {Case{"B", true, "B: Tishor - A721-E19F", true}, Case{"B", false, "B", true},
                          Case{"", true, ": Tishor - A721-E19F", true}, Case{"", false, "", false}})
    {
        BeaconRig rig;
        rig.lens.originZ = -12.0f; // the place (5.7, -2.2) stands 9.8 ahead
        rig.lens.originX = 5.0f;
        rig.settings.placeNames = c.placeNames;
        rig.setMarker (c.text, 5.7f, -2.2f);
        rig.settle();
        ASSERT_EQ (rig.beacon.getLabels().size(), 1u) << c.label;
        EXPECT_EQ (rig.beacon.getLabels()[0].text, juce::String (c.label));
        ArtLayerList layers;
        rig.beacon.emitLabels (layers, rig.input, rig.settings, rig.grid);
        // A label with empty text is still kept in the beacon's list, and emitLabels is the step
        // that leaves it out.
        EXPECT_EQ (layers.size(), c.emitted ? 1u : 0u) << c.label;
    }
}

TEST (SoundTerrainBeacon, PulseClimbsTheBeamWithItsPhaseSetByTheLetter)
{
    auto brightestAboveTheFoot = [] (const char* letter)
    {
        BeaconRig rig;
        rig.setMarker (letter, 0.0f, 10.0f);
        rig.settle();
        // The clock is set by hand because the pulse follows the time, not the number of frames.
        // The fade is already full, so it does not disturb the comparison of alphas.
        rig.input.time = 2.5f; // pulse centre 0.6 for "A"
        rig.frame();
        float best = -1.0f, at = 0.0f;
        for (const auto& p : rig.beacon.getPoints())
            if (!p.ring && p.height >= 0.3f * 1.7f && p.alpha > best)
            {
                best = p.alpha;
                at = p.height / 1.7f;
            }
        return at;
    };
    const float a = brightestAboveTheFoot ("A"), b = brightestAboveTheFoot ("B");
    // Beam points lie 1 / 56, about 0.018, of the height apart, so the brightest one can miss the
    // true centre slightly. The tolerance allows for that.
    EXPECT_NEAR (a, 0.6f, 0.05f);
    EXPECT_NEAR (b - a, 0.17f, 0.04f);
}

TEST (SoundTerrainBeacon, PointsAreBoxesInFocusDotsOutOfItAndSkipCoveredOrFaintPlaces)
{
    struct Case
    {
        const char* what;
        float x, y, alpha, blur, size, brightness;
        int leastWidth, mostWidth; // dirty columns; 0 and 0: nothing drawn
    };
    // Covered: the page's left half (x < 400).
    for (const auto& c : {Case{"box", 600.5f, 300.5f, 1.0f, 0.0f, 1.0f, 1.0f, 3, 3},
                          Case{"box of the largest size", 600.5f, 300.5f, 1.0f, 0.0f, 10.0f, 1.0f, 9, 9},
                          Case{"soft dot", 600.5f, 300.5f, 1.0f, 0.5f, 1.0f, 1.0f, 12, 17},
                          Case{"covered", 200.5f, 300.5f, 1.0f, 0.0f, 1.0f, 1.0f, 0, 0},
                          Case{"off the page", 600.5f, 600.5f, 1.0f, 0.0f, 1.0f, 1.0f, 0, 0},
                          Case{"faint", 600.5f, 300.5f, 0.0015f, 0.0f, 1.0f, 1.0f, 0, 0},
                          Case{"dark", 600.5f, 300.5f, 1.0f, 0.0f, 1.0f, 0.0f, 0, 0}})
    {
        BeaconRig rig;
        // The rectangle given is the free part, x from 400 to 800, which leaves the left half
        // covered.
        rig.grid.build ({juce::Rectangle<int> (400, 0, 400, 600)}, rig.input.getBounds(), true);
        rig.lens.blur = c.blur;
        rig.settings.particleSize = c.size;
        rig.settings.brightness = c.brightness;
        // No frame is run here, so the raster has to be sized and cleared before a point is drawn
        // into it directly.
        rig.raster.reset (rig.input.getBounds());
        SoundTerrainBeacon::drawBeaconPoint (rig.raster, rig.grid, rig.input.getBounds(), rig.settings,
                                             rig.lens, {c.x, c.y, 5.0f}, c.alpha, 1.0f);
        // The maximum is exclusive, so the difference is the number of columns touched. The bounds
        // are read only once something was drawn.
        const int width = rig.raster.dirtyIsEmpty() ? 0 : rig.raster.dirtyMaxX - rig.raster.dirtyMinX;
        EXPECT_GE (width, c.leastWidth) << c.what;
        EXPECT_LE (width, c.mostWidth) << c.what;
    }

    // A full box in focus fills the cell under it.
    BeaconRig rig;
    rig.raster.reset (rig.input.getBounds());
    SoundTerrainBeacon::drawBeaconPoint (rig.raster, rig.grid, rig.input.getBounds(), rig.settings, rig.lens,
                                         {600.5f, 300.5f, 5.0f}, 1.0f, 1.0f);
    // Cells are stored row by row, so this is row 300, column 600, whose centre is the point
    // (600.5, 300.5).
    EXPECT_EQ (rig.raster.cells[(size_t)(300 * rig.raster.width + 600)], 65534);
}

TEST (SoundTerrainBeacon, LabelsBecomeLeftAlignedTextBesideTheFoot)
{
    struct Case
    {
        float textHeight, brightness, expectHeight, expectOpacity;
    };
    // A text height of 3 is raised to the least size of 6. Half brightness dims the label just to
    // 0.85 of its 0.8, so it stays readable.
    for (const auto& c : {Case{13.0f, 1.0f, 13.0f, 0.8f}, Case{3.0f, 1.0f, 6.0f, 0.8f},
                          Case{13.0f, 0.5f, 13.0f, 0.85f * 0.8f}})
    {
        BeaconRig rig;
        rig.input.textHeight = c.textHeight;
        rig.settings.brightness = c.brightness;
        rig.settle();
        ArtLayerList layers;
        rig.beacon.emitLabels (layers, rig.input, rig.settings, rig.grid);
        ASSERT_EQ (layers.size(), 1u);
        const auto& layer = layers[0];
        const float fh = c.expectHeight;
        EXPECT_EQ (layer.text, juce::String ("A"));
        EXPECT_EQ (layer.fontHeight, fh);
        EXPECT_EQ (layer.justification, 33);
        EXPECT_TRUE (layer.filled);
        EXPECT_NEAR (layer.opacity, c.expectOpacity, 1e-5f);
        const auto area = layer.textArea;
        // The box hangs on the foot at (400, 240) and scales with the font. At height 13 it starts
        // at x 404.55 and spans y 223.75 to 241.95.
        EXPECT_NEAR (area.getX(), 400.0f + 0.35f * fh, 1e-3f);
        EXPECT_NEAR (area.getY(), 240.0f - 1.25f * fh, 1e-3f);
        EXPECT_NEAR (area.getWidth(), 1.62f * fh, 1e-3f);
        EXPECT_NEAR (area.getHeight(), 1.4f * fh, 1e-3f);
    }

    // A foot on a covered cell gets no label; the beam above it still shows where free.
    BeaconRig rig;
    // Rows 0 to 223 are free. The foot at y 240 is covered, while the beam reaches up to y 172 and
    // so crosses free rows.
    rig.grid.build ({juce::Rectangle<int> (0, 0, 800, 224)}, rig.input.getBounds(), true);
    rig.settle();
    ArtLayerList layers;
    rig.beacon.emitLabels (layers, rig.input, rig.settings, rig.grid);
    EXPECT_TRUE (layers.empty());
    EXPECT_FALSE (rig.raster.dirtyIsEmpty());
}

TEST (SoundTerrainBeacon, ResetHidesTheBeaconButKeepsTheNames)
{
    BeaconRig rig;
    rig.settings.placeNames = true;
    rig.settle();
    ASSERT_TRUE (rig.beacon.names.entry (0).name.isNotEmpty());
    rig.beacon.reset();
    EXPECT_FALSE (rig.beacon.isShown());
    EXPECT_EQ (rig.beacon.getFade(), 0.0f);
    EXPECT_TRUE (rig.beacon.getText().isEmpty());
    // A name depends on its land cell alone, so it stays right after a reset and need not be made
    // again.
    EXPECT_TRUE (rig.beacon.names.entry (0).name.isNotEmpty());
}

// The raster and the label as the art page paints them: ring, beam and text show where the lens
// puts them, and nothing else lights up. The picture goes to the art gallery.
TEST (SoundTerrainBeacon, TheBeaconShowsItsRingBeamAndLabelInThePicture)
{
    BeaconRig rig;
    rig.settings.ringSize = 0.5f;
    rig.settings.placeNames = true;
    rig.settle();
    ArtFrame frame;
    rig.raster.flushTo (frame.layers, juce::Colours::white, 1.0f);
    rig.beacon.emitLabels (frame.layers, rig.input, rig.settings, rig.grid);
    // The raster flushes into one layer and the label adds the second.
    ASSERT_EQ (frame.layers.size(), 2u);

    juce::Image image (juce::Image::ARGB, 800, 600, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        paintArtFrame (g, frame, juce::Colours::white, juce::Font (13.0f));
    }
    const auto brightness = [&] (int x, int y) { return image.getPixelAt (x, y).getBrightness(); };
    const auto lit = [&] (int x, int y) { return brightness (x, y) > 0.3f; };
    // The foot at (400, 240); the ring 20 px to either side of it; the beam up to y 172, fading
    // as it climbs.
    EXPECT_TRUE (lit (420, 239));
    EXPECT_TRUE (lit (380, 239));
    EXPECT_TRUE (lit (400, 200));
    EXPECT_GT (brightness (400, 235), brightness (400, 176));
    EXPECT_GT (brightness (400, 176), 0.0f);
    EXPECT_EQ (brightness (400, 165), 0.0f) << "nothing above the beam";
    EXPECT_FALSE (lit (300, 100));
    // The label's text lies right of the foot, above it.
    int textPixels = 0;
    // The scan stays within the label's box for a 13 px font and begins at x 406, clear of the
    // beam at 400.
    for (int y = 224; y < 242; ++y)
        for (int x = 406; x < 560; ++x)
            textPixels += lit (x, y) ? 1 : 0;
    EXPECT_GT (textPixels, 40);

    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory()
                          .getParentDirectory()
                          .getChildFile ("gallery/art/soundterrain-beacon.png");
    file.getParentDirectory().createDirectory();
    // JUCE's file stream continues at the end of an existing file, so an old picture has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (image, out);
}
