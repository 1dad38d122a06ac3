// The interactive modes: the Eye (veins, lids, gaze, blinks, mouse operations, with synthetic
// features) and the view operations and values of Sound Terrain.
#include "gui/art/EyeMode.h"

#include <gtest/gtest.h>

using namespace qs::gui;

namespace
{
// Keeps one EyeMode with its frame input, features and notes across render calls, so a test
// changes a field and renders again to see how the eye carries its state over. A frame lasts 1/30
// s unless the test sets dt: 60 renders are 2 s.
struct EyeRig
{
    FlowNoise noise;
    ArtFrameInput frame;
    ArtAudioFeatures features;
    FreeRegionGrid grid;
    ArtNoteList notes;
    EyeMode eye;

    EyeRig (float width = 800, float height = 600)
    {
        noise.reset();
        frame.width = width;
        frame.height = height;
        frame.dt = 1.0f / 30.0f;
    }

    ArtLayerList render (bool reset = false)
    {
        // Rebuilt from the current bounds at each call, so a test that changes the frame's size
        // has nothing else to update.
        grid.build ({}, frame.getBounds());
        ArtLayerList layers;
        const ArtRenderContext context{frame, features, noise, grid, reset, notes};
        eye.render (context, layers);
        return layers;
    }
};
} // namespace

TEST (EyeMode, VeinsGrowFromTheirSettingsUpToSevenHundredAndTwenty)
{
    struct Case
    {
        int veins;
        float branching;
        int least, most;
    };
    // The limits are inclusive. 240 roots at full branching must give exactly 720 veins, three per
    // root; without branching the 64 roots stay alone; at 0.35 at least one fork must appear; and
    // no roots means no forks, whatever the branching.
    for (const auto& c :
         {Case{240, 1.0f, 720, 720}, Case{64, 0.0f, 64, 64}, Case{64, 0.35f, 65, 400}, Case{0, 1.0f, 0, 0}})
    {
        EyeRig rig;
        rig.frame.settings.eye.veins = c.veins;
        rig.frame.settings.eye.branching = c.branching;
        rig.render (true);
        const auto& veins = rig.eye.getVeins();
        EXPECT_GE ((int)veins.size(), c.least) << c.veins << " " << c.branching;
        EXPECT_LE ((int)veins.size(), c.most) << c.veins << " " << c.branching;
        for (const auto& vein : veins)
        {
            if (!vein.root) // forks of forks do not fork again
            {
                // A parent is an index into the same list. This must stop the test first, since a
                // negative index cast to size_t would read far outside the vector.
                ASSERT_GE (vein.parent, 0);
                const auto& parent = veins[(size_t)vein.parent];
                // The parent is a root, or its own parent is one: at most two steps from a root.
                // For a root parent the second half is not evaluated, so a root's parent index is
                // never used.
                EXPECT_TRUE (parent.root || veins[(size_t)parent.parent].root);
            }
        }
    }

    // Wiggle reshapes the same pattern; Seed grows another.
    EyeRig rig;
    rig.render (true);
    const auto before = rig.eye.getVeins().size();
    rig.frame.settings.eye.wiggle = 0.1f;
    rig.render();
    EXPECT_EQ (rig.eye.getVeins().size(), before);
    const float firstStart = rig.eye.getVeins()[0].startPhi;
    rig.frame.settings.eye.seed = 2;
    // No reset is asked for here: a changed seed must regrow the veins on an ordinary frame.
    rig.render();
    EXPECT_NE (rig.eye.getVeins()[0].startPhi, firstStart);
}

TEST (EyeMode, TheSameSeedDrawsTheSamePictureOnAResetFrameWithoutAudio)
{
    const auto draw = [] (int seed)
    {
        // A new rig for each picture, so that no state of an earlier one can make two pictures
        // agree or differ.
        EyeRig rig;
        rig.frame.settings.eye.seed = seed;
        return rig.render (true);
    };
    const auto a = draw (1), b = draw (1), c = draw (2);
    ASSERT_FALSE (a.empty());
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].path.getBounds(), b[i].path.getBounds()) << i;
        EXPECT_EQ (a[i].opacity, b[i].opacity) << i;
        EXPECT_EQ (a[i].width, b[i].width) << i;
    }
    // A different number of layers already settles it. Otherwise the loop runs only with equal
    // sizes, which keeps the index into c in range.
    bool differs = a.size() != c.size();
    for (size_t i = 0; !differs && i < a.size(); ++i)
        differs = a[i].path.getBounds() != c[i].path.getBounds();
    EXPECT_TRUE (differs);
}

TEST (EyeMode, ShutLidsDrawNothingAndAnEmptyPageKeepsTheCount)
{
    EyeRig rig;
    auto& s = rig.frame.settings.eye;
    // With no blinks by rate, a hit is the only thing that can start one, and a blink time of 1 s
    // lets the dt values below be read as parts of the blink.
    s.blinkRate = 0.0f;
    s.blinkOnHit = 1.0f;
    s.blinkTime = 1.0f;
    s.outline = 1.0f;
    rig.features.valid = 1;
    rig.features.onsetCount = 0;
    EXPECT_FALSE (rig.render (true).empty());
    const int count = rig.eye.getLastItemCount();
    EXPECT_GT (count, 1000);
    EXPECT_FALSE (rig.eye.isBlinking());

    rig.features.onsetCount = 1; // a hit starts a blink
    rig.render();
    EXPECT_TRUE (rig.eye.isBlinking());
    rig.frame.dt = 0.43f; // into the shut tenth of the blink
    EXPECT_TRUE (rig.render().empty());
    EXPECT_EQ (rig.eye.getLidOpenness(), 0.0f);
    EXPECT_EQ (rig.eye.getLastItemCount(), 0);
    // 0.43 + 0.6 = 1.03 s, past the 1 s blink even if the frame that started it counted for
    // nothing.
    rig.frame.dt = 0.6f;
    EXPECT_FALSE (rig.render().empty());
    EXPECT_FALSE (rig.eye.isBlinking());

    // Shut lids set the count to 0, but a page without width must leave it as the last drawn frame
    // had it.
    const int last = rig.eye.getLastItemCount();
    rig.frame.width = 0.0f;
    EXPECT_TRUE (rig.render().empty());
    EXPECT_EQ (rig.eye.getLastItemCount(), last);
}

TEST (EyeMode, WithoutBlinkRateOrHitsItNeverBlinks)
{
    EyeRig rig;
    rig.frame.settings.eye.blinkRate = 0.0f;
    rig.features.valid = 1;
    rig.frame.dt = 0.1f;
    for (int i = 0; i < 200; ++i)
    {
        // The count rises with the frames, so hits do arrive. blinkOnHit keeps its default, and
        // the test relies on that default starting no blink.
        rig.features.onsetCount = i;
        rig.render (i == 0);
        ASSERT_FALSE (rig.eye.isBlinking()) << i;
    }
    // At 40 a minute it blinks within 2.4 s.
    rig.frame.settings.eye.blinkRate = 40.0f;
    bool blinked = false;
    // 25 frames of 0.1 s are 2.5 s, just over the longest wait. The onset count no longer changes,
    // so only the rate can start this blink.
    for (int i = 0; i < 25 && !blinked; ++i)
    {
        rig.render();
        blinked = rig.eye.isBlinking();
    }
    EXPECT_TRUE (blinked);
}

TEST (EyeMode, TheGazeFollowsThePointerAndRestsAfterSmallMoves)
{
    EyeRig rig;
    auto& s = rig.frame.settings.eye;
    // Without wander the gaze depends on its target alone, so the directions below can be checked.
    s.wander = 0.0f;
    rig.render (true);
    EXPECT_FLOAT_EQ (rig.eye.getGaze().z, 1.0f); // no pointer: straight out

    rig.frame.pointerKnown = true;
    rig.frame.pointerX = 700.0f;
    rig.frame.pointerY = 300.0f;
    // Two seconds for the gaze to turn and for the idle time to pass 1.5 s. The pointer is 300 px
    // right of the centre and level with it: 300 / (2.2 x 375) is about 0.36, which as a unit
    // direction gives x near 0.34 and y near 0.
    for (int i = 0; i < 60; ++i)
        rig.render();
    EXPECT_GT (rig.eye.getGaze().x, 0.3f); // turned toward the right
    EXPECT_NEAR (rig.eye.getGaze().y, 0.0f, 0.01f);
    EXPECT_GT (rig.eye.getIdleTime(), 1.5f);

    // Half a pixel counts as rest and the idle time runs on; the further whole pixel counts as a
    // move and sets it back to 0.
    rig.frame.pointerX += 0.5f;
    rig.render();
    EXPECT_GT (rig.eye.getIdleTime(), 1.5f);
    rig.frame.pointerX += 1.0f;
    rig.render();
    EXPECT_EQ (rig.eye.getIdleTime(), 0.0f);

    // A held control wins over the pointer.
    rig.frame.controlHeld = true;
    // The pointer is still known and level with the centre, where y would be 0, so a clearly
    // negative y can only come from the held position.
    rig.frame.heldX = 400.0f;
    rig.frame.heldY = 50.0f;
    for (int i = 0; i < 60; ++i)
        rig.render();
    EXPECT_LT (rig.eye.getGaze().y, -0.25f); // atan (250 / (2.2 x 375)) up
}

TEST (EyeMode, WheelZoomsWithinItsRangeAndADoubleClickPutsItBack)
{
    EyeMode eye;
    ArtSettings settings;
    eye.mouseWheel (settings, 1.0f);
    // One unit of wheel multiplies the zoom by exp (0.15), here from the default 1.25 to about
    // 1.45.
    EXPECT_NEAR (settings.eye.zoom, 1.25f * std::exp (0.15f), 1e-5f);
    settings.eye.zoom = 4.0f;
    eye.mouseWheel (settings, 1.0f);
    EXPECT_EQ (settings.eye.zoom, 4.0f);
    eye.mouseDragged (settings, 30.0f, 20.0f);
    EXPECT_EQ (settings.eye.zoom, 4.0f);
    eye.resetView (settings);
    EXPECT_EQ (settings.eye.zoom, 1.25f);
    EXPECT_TRUE (eye.isInteractive());
    EXPECT_FALSE (eye.wantsSnapshotMarkers());
}

TEST (EyeMode, FlatOnTheOutlineIsTheBallsCircleAndNoVeinsMeansNoSignals)
{
    EyeRig rig;
    // Everything that would add layers or shift the circle is turned off, so that the layers left
    // can be counted and measured.
    auto& s = rig.frame.settings.eye;
    s.perspective = 0.0f;
    s.wander = 0.0f;
    s.outline = 1.0f;
    s.veins = 0;
    s.irisRings = 0;
    s.irisFibres = 0;
    s.glint = 0.0f;
    s.depthCue = 0.0f;
    rig.features.valid = 1;
    rig.render (true);
    // Three new hits at full level since the reset frame: with no veins there is nothing for a
    // signal to run along.
    rig.features.onsetCount = 3;
    rig.features.level = 1.0f;
    const auto layers = rig.render();
    EXPECT_TRUE (rig.eye.getSignals().empty());
    // The outline (1.2 px, full opacity) and the two iris circles.
    ASSERT_EQ (layers.size(), 3u);
    const auto outline =
        std::find_if (layers.begin(), layers.end(), [] (const ArtLayer& l) { return l.width == 1.25f; });
    ASSERT_NE (outline, layers.end());
    const auto box = outline->path.getBounds();
    EXPECT_NEAR (box.getCentreX(), 400.0f, 0.5f);
    EXPECT_NEAR (box.getCentreY(), 300.0f, 0.5f);
    EXPECT_NEAR (box.getWidth(), 2.0f * 375.0f, 1.0f);
}

TEST (SoundTerrainMode, DragsTurnAndTiltTheViewAndTheWheelZoomsWithinItsRange)
{
    auto modes = createArtModes();
    auto& mode = *modes[12];
    ArtSettings settings;
    auto& t = settings.terrain3d;
    t.heading = 170.0f;
    mode.mouseDragged (settings, 1000.0f, 0.0f);
    // The heading wraps instead of stopping at an end: 170 + 350 = 520, less a full turn is 160.
    EXPECT_FLOAT_EQ (t.heading, 160.0f);
    // The order matters, as each drag starts from the tilt the one before left: down to the lower
    // end 0.06, up to the upper end 1.3, then 100 px at 0.003 each back to 1.0.
    for (const auto& [dy, tilt] :
         std::vector<std::pair<float, float>>{{-1000.0f, 0.06f}, {1000.0f, 1.3f}, {-100.0f, 1.0f}})
    {
        mode.mouseDragged (settings, 0.0f, dy);
        EXPECT_NEAR (t.viewHeight, tilt, 1e-5f) << dy;
    }

    struct Case
    {
        float zoom, delta, result;
    };
    // Two limits apply. One event changes the zoom by a factor of 0.7 to 1.3 at most, so a delta
    // of 10 gives 1.3 and not exp (1.5), about 4.5; and the result stays within 0.5 to 1.8.
    for (const auto& c :
         {Case{1.0f, 10.0f, 1.3f}, Case{1.8f, 1.0f, 1.8f}, Case{1.8f, -1.0f, 1.8f * std::exp (-0.15f)},
          Case{1.0f, -10.0f, 0.7f}, Case{0.5f, -1.0f, 0.5f}})
    {
        t.zoom = c.zoom;
        mode.mouseWheel (settings, c.delta);
        EXPECT_NEAR (t.zoom, c.result, 1e-5f) << c.zoom << " " << c.delta;
    }

    // These two belong to the settings, not to the view the mouse moves, so resetView must leave
    // them alone.
    t.height = 1.7f;
    t.orbit = -2.0f;
    mode.resetView (settings);
    EXPECT_EQ (t.heading, 0.0f);
    EXPECT_EQ (t.viewHeight, 0.45f);
    EXPECT_EQ (t.zoom, 0.5f);
    EXPECT_EQ (t.height, 1.7f);
    EXPECT_EQ (t.orbit, -2.0f);
    EXPECT_TRUE (mode.wantsSnapshotMarkers());
    EXPECT_EQ (mode.getMotion (settings), nullptr);

    // Its 35 values, keyed with the mode's prefix, with the crossed labels.
    ArtParameterList list (mode.getParameterPrefix());
    mode.describeParameters (settings, list);
    EXPECT_EQ (list.entries().size(), 35u);
    EXPECT_EQ (list.find ("terrain3dViewHeight")->name, "Tilt");
    EXPECT_EQ (list.find ("terrain3dHeight")->name, "View Height");
    EXPECT_EQ (list.find ("terrain3dRippleShape")->choices.size(), 5);
    // The entry writes through to the settings the list was described from, and limits the value
    // on the way.
    list.find ("terrain3dParticles")->setValue (50000);
    EXPECT_EQ (t.particles, 30000);
}

TEST (EyeMode, SettingsOutsideTheirRangesDrawAsTheNearestEnd)
{
    struct Case
    {
        const char* name;
        // A pointer to member, so that one table can set different fields through the same code.
        float EyeSettings::*field;
        float outside, end;
    };
    const Case cases[] = {
        {"VeinOpacity", &EyeSettings::veinOpacity, 4.0f, 1.0f},
        {"VeinOpacity", &EyeSettings::veinOpacity, -2.0f, 0.0f},
        {"Pads", &EyeSettings::pads, 60.0f, 8.0f},
        {"Pads", &EyeSettings::pads, -3.0f, 0.0f},
        {"Outline", &EyeSettings::outline, 7.0f, 1.0f},
        {"PupilSize", &EyeSettings::pupilSize, 3.0f, 0.9f},
        {"PupilSize", &EyeSettings::pupilSize, -1.0f, 0.05f},
    };
    const auto draw = [] (float EyeSettings::*field, float value)
    {
        EyeRig rig;
        rig.frame.settings.eye.outline = 0.5f;
        // Set after the outline, so that the Outline case replaces the 0.5 while the others keep
        // it.
        rig.frame.settings.eye.*field = value;
        return rig.render (true);
    };
    for (const auto& c : cases)
    {
        const auto a = draw (c.field, c.outside), b = draw (c.field, c.end);
        ASSERT_EQ (a.size(), b.size()) << c.name << " " << c.outside;
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ (a[i].path.getBounds(), b[i].path.getBounds())
                << c.name << " " << c.outside << " " << i;
            EXPECT_EQ (a[i].opacity, b[i].opacity) << c.name << " " << c.outside << " " << i;
        }
    }

    // With the pointer resting, a Wander past 1 wanders as 1 does and an Idle Time below 0.2 s
    // waits 0.2 s.
    const auto gazeAfterRest = [] (float wander, float idle)
    {
        EyeRig rig;
        rig.frame.settings.eye.wander = wander;
        rig.frame.settings.eye.idleTime = idle;
        rig.frame.pointerKnown = true;
        rig.frame.pointerX = 400.0f;
        rig.frame.pointerY = 300.0f;
        rig.render (true);
        std::vector<float> path;
        // 90 frames are 3 s, longer than the 2.5 s idle time, so the wandering can begin within
        // the run for both waits compared below.
        for (int i = 0; i < 90; ++i)
        {
            rig.render();
            path.push_back (rig.eye.getGaze().x);
        }
        return path;
    };
    EXPECT_EQ (gazeAfterRest (30.0f, 2.5f), gazeAfterRest (1.0f, 2.5f));
    EXPECT_EQ (gazeAfterRest (0.5f, -4.0f), gazeAfterRest (0.5f, 0.2f));
    // Shows that the idle time does change the path; without this the equality above could hold
    // merely because the setting had no effect.
    EXPECT_NE (gazeAfterRest (0.5f, 0.2f), gazeAfterRest (0.5f, 2.5f));
}
