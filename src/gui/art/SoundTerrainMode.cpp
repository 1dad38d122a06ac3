/*
 * Runs the mode frame by frame and offers its settings and mouse control. A frame first takes its
 * settings and moves the camera, then folds in the sound, turns an onset into a ripple that also
 * stirs the specks, and finally settles, moves and draws the specks on the finished land. That
 * order matters, because each step reads shared state in view, audio and terrain that the earlier
 * ones have set. The mouse handlers write to the settings alone, and the next frame picks the
 * change up from there.
 */
#include "gui/art/SoundTerrainMode.h"

#include <cmath>

namespace qs::gui
{
using namespace soundTerrain;

SoundTerrainMode::Place SoundTerrainMode::targetPlace (const ArtFrameInput& frame) const noexcept
{
    // A broken frame input leaves the camera where it is rather than losing it for good.
    const auto p = placeFromParameters (frame);
    // All six values are tested together, so one bad value rejects the whole place and the camera
    // never gets a mix of old and new.
    if (std::isfinite (p.x) && std::isfinite (p.z) && std::isfinite (p.turn) && std::isfinite (p.tilt) &&
        std::isfinite (p.zoom) && std::isfinite (p.height))
        return p;
    return {camera.cx, camera.cz, camera.turn, camera.tilt, camera.zoomFactor, camera.heightFactor};
}

// Puts the camera straight at its target and clears the sound's traces and the specks. render
// calls it after the settings are read and the arrangement is chosen, since both are used here.
void SoundTerrainMode::resetState (const ArtRenderContext& context)
{
    const auto place = targetPlace (context.frame);
    camera.cx = place.x;
    camera.cz = place.z;
    camera.turn = place.turn;
    camera.tilt = place.tilt;
    camera.zoomFactor = place.zoom;
    camera.heightFactor = place.height;
    camera.dials = cameraDials();
    camera.zoomSpeed = 0.0f;
    camera.ride = 1.0f;
    camera.initialised = true;
    beacon.reset();

    std::fill (profile.begin(), profile.end(), 0.0f);
    std::fill (hold.begin(), hold.end(), 0.0f);
    std::fill (history.begin(), history.end(), 0.0f);
    audio.rowFraction = 0.0f;
    audio.writeIndex = 0;
    // Well past the 7 s at which buildActiveRipples drops a ripple, so the slots count as empty.
    for (auto& slot : rippleSlots)
        slot.age = 99.0f;
    activeCount = 0;
    // Takes over the current count, so onsets from before the reset do not set off a ripple.
    audio.lastOnsetCount = context.features.onsetCount;

    // Each column gets its full length here, so an index below kMaxSpecks is valid in all of them
    // and the number of live specks can change without resizing.
    for (auto* column : {&specks.x, &specks.z, &specks.lift, &specks.vx, &specks.vz, &specks.vy, &specks.age,
                         &specks.lifetime, &specks.shade, &specks.unseen, &specks.homeX, &specks.homeZ,
                         &specks.fromX, &specks.fromZ, &specks.toX, &specks.toZ})
        column->assign ((size_t)kMaxSpecks, 0.0f);
    specks.progress.assign ((size_t)kMaxSpecks, 1.0f);
    specks.escaped.assign ((size_t)kMaxSpecks, 0);
    specks.arrangement.assign ((size_t)kMaxSpecks, 0);
    candidates.clear();
    candidates.reserve ((size_t)kMaxSpecks);
    heightMemo.assign ((size_t)kMaxSpecks, {});
    snapMemo.assign ((size_t)kMaxSpecks, {});
    ++landGeneration;
    // Makes the arrangement look unchanged in the first frame after a reset.
    previousArrangement = arrangement;
    liveCount = 0;
}

// Returns the note's place in view coordinates, sideways and forward. The key's position and the
// note's own place are mixed on the page rather than on the land, so Spread covers the picture
// evenly in spite of perspective.
juce::Point<float> SoundTerrainMode::placeNote (float note)
{
    const juce::Point<float> fallback (keyPosition (note), 1.7f);
    const float spread = clampf (terrain.noteSpread, 0.0f, 1.0f);
    if (spread <= 0.0f)
        return fallback;
    // The note and the layout alone decide the two hashes, so a note returns to its own place
    // until the parameters change.
    const int b = (int)std::lround (note) & 255, layout = audio.noteLayout;
    const float u1 = perm[perm[(b + layout) & 255] + 17],
                u2 = perm[perm[(7 * b + 3 * layout + 101) & 255] + 59];
    const auto& page = view.page;
    const auto at = project (fallback.x, fallback.y, 0.0f);
    const float top = std::max (view.spawnY + 0.1f * page.getHeight(), page.getY());
    // Never above top, so the range for the clamp below stays in order even when the spawn line is
    // low on the page.
    const float bottom = std::max (page.getBottom() - 0.06f * page.getHeight(), top);
    const juce::Point<float> key (
        clampf (at.x, page.getX() + 0.04f * page.getWidth(), page.getRight() - 0.04f * page.getWidth()),
        clampf (at.y, top, bottom));
    // Across, the place keeps 8% of the page's width free at each side: a hash of 0 gives 0.08 and
    // a hash of 255 gives 0.92.
    const juce::Point<float> own ((u1 / 255.0f * 0.84f + 0.08f) * page.getWidth() + page.getX(),
                                  top + u2 / 255.0f * (bottom - top));
    const auto wanted = key + (own - key) * spread;
    float r = 0, f = 0;
    // The mixed point may have no land under it, for example above the horizon. Then the note's
    // own place is tried, and after that the key's position.
    if (unprojectToLand (wanted.x, wanted.y, r, f) || unprojectToLand (own.x, own.y, r, f))
        return {r, f};
    return fallback;
}

// Starts a ripple for one note and stirs the specks round it. Specks near the landing point may
// escape; others within 1 of the ripple's outline get a push upwards.
void SoundTerrainMode::disturb (float note, float strength)
{
    const float scatter = clampf (terrain.scatter, 0.0f, 1.0f);
    const auto place = placeNote (note);
    const float gx = gaussian(), gz = gaussian();
    // The forward offset uses the absolute value, so scatter moves a note away from the camera and
    // never nearer to it.
    const auto land = toLand (place.x + gx * scatter * 1.4f, place.y + std::abs (gz) * scatter * 3.0f);
    // The slots are used in turn, so when all are taken the oldest ripple gives way to the new
    // one.
    auto& slot = rippleSlots[(size_t)audio.nextRipple];
    audio.nextRipple = (audio.nextRipple + 1) % kRippleSlots;
    slot.source = makeRippleSource (note, land.x, land.y);
    slot.age = 0.0f;
    slot.strength = clampf (terrain.disturb, 0.0f, 1.0f) * strength;

    // Loud attacks throw specks up for good; quieter ones make them hop.
    const float chance =
        clampf ((audio.level - 0.45f) * 2.5f, 0.0f, 1.0f) * strength * clampf (terrain.escape, 0.0f, 1.0f);
    // A rough circle that skips distant specks before the costlier tests. The landing point lies
    // no further than outerExtent from the centre, so a speck within 1.6 of it, or within 1 of the
    // outline, is never lost.
    const float reach = slot.source.outerExtent + 1.6f;
    for (int i = 0; i < liveCount; ++i)
    {
        const auto k = (size_t)i;
        if (specks.escaped[k] != 0)
            continue;
        const float cx = specks.x[k] - slot.source.centreX, cz = specks.z[k] - slot.source.centreZ;
        if (cx * cx + cz * cz > reach * reach)
            continue;
        const float e = std::hypot (specks.x[k] - land.x, specks.z[k] - land.y);
        // With level 0.65, strength 1 and full escape, chance is 0.5. A speck 0.8 away then
        // escapes with probability 0.5 * 0.5 = 0.25.
        if (e < 1.6f && uniform() < (1.0f - e / 1.6f) * chance)
        {
            specks.escaped[k] = 1;
            specks.vy[k] = 1.2f + 2.4f * uniform();
            specks.vx[k] += (uniform() - 0.5f) * 0.4f;
            specks.vz[k] += (uniform() - 0.5f) * 0.4f;
            // An escaped speck gets no hop as well, and later notes pass over it.
            continue;
        }
        const auto o = slot.source.offsetFromOutline (specks.x[k], specks.z[k]);
        const float l = std::sqrt (o.x * o.x + o.y * o.y);
        // The push fades to nothing at 1 unit from the outline and varies by a random factor of
        // 0.5 to 1.5. It adds to the speed the speck already has, so quick notes build up.
        if (l < 1.0f)
            specks.vy[k] += (1.0f - l) * 1.6f * slot.strength * (uniform() + 0.5f);
    }
}

void SoundTerrainMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    const auto& frame = context.frame;
    // A broken or negative time step counts as no time at all, so motion pauses for the frame and
    // no state is spoilt.
    const float dt = std::isfinite (frame.dt) ? std::max (frame.dt, 0.0f) : 0.0f;
    const auto page = frame.getBounds();
    view.page = page;
    pixelScale = std::isfinite (frame.renderScale) ? clampf (frame.renderScale, 1.0f, 4.0f) : 1.0f;
    labelTextHeight = std::isfinite (frame.textHeight) ? std::max (6.0f, frame.textHeight) : 6.0f;
    // The page with a quarter of its size added on each side: a width of 800 from x = 0 becomes
    // 1200 from x = -200.
    view.margin = {page.getX() - page.getWidth() / 4.0f, page.getY() - page.getHeight() / 4.0f,
                   std::max (1.5f * page.getWidth(), 0.0f), std::max (1.5f * page.getHeight(), 0.0f)};

    // Copied first, since the calls below read terrain and the clamped values rather than the
    // frame's settings.
    terrain = frame.settings.terrain3d;
    relief = clampf (terrain.relief, 0.2f, 2.5f);
    drift = clampf (terrain.drift, 0.0f, 1.5f);
    noteLift = clampf (terrain.noteLift, 0.0f, 1.0f);
    swell = clampf (terrain.swell, 0.0f, 1.0f);

    // Comes before the reset, because resetState stores the chosen arrangement as the previous
    // one.
    chooseArrangement (context, dt);
    audio.noteLayout = (int)(signatureHash (frame.signature, 2.71f) * 256.0f) & 255;
    const float vastness = clampf (terrain.vastness, 0.5f, 3.0f);
    // The band widens with the root of vastness while the far limit grows in proportion: at 3 the
    // band is about 1.7 times as wide and the land reaches three times as far.
    bandHalfWidth = 7.0f * std::sqrt (vastness);
    view.farLimit = 28.0f * vastness;

    const bool resetting = context.reset || !camera.initialised;
    if (resetting)
        resetState (context);

    fly (dt, targetPlace (frame));
    aim();
    rideCamera (dt);
    // The floor of 0.2 under cosP keeps the division bounded when the camera looks steeply down.
    view.nearLimit = (0.3f - view.distance) / std::max (view.cosP, 0.2f) + kViewCentreForward;

    // Until the horizon band below, notes are placed with the last frame's shift and spawn line.
    const float baseHorizon = view.horizonY;
    view.horizonY = baseHorizon + camera.horizonShift;
    // A new onset is worked in before the ripples are built, so its ripple already counts in this
    // frame's land.
    if (const auto onset = updateAudio (dt, context.features))
        disturb (onset->note, onset->strength);
    buildActiveRipples();
    // The constant 0.04 keeps the warp moving slowly even in silence.
    audio.warpPhase += (0.8f * audio.agitation + 0.04f + 0.2f * audio.level) * dt;
    // The same speed, with the same floor, as the rows in updateAudio. Both have to change
    // together, or the texture of the note ranges would slide across them.
    audio.driftOffset += std::max (drift, 0.05f) * dt;
    // Brightness 0 gives 3 octaves and brightness 1 gives 6, so a brighter sound makes finer land.
    audio.detailOctaves = (int)std::lround (3.0f * audio.brightness) + 3;

    const float lo = page.getY() + 0.3f * page.getHeight(), hi = page.getY() + 0.7f * page.getHeight();
    // Keeps the horizon between 30% and 70% of the page. On a page 1000 high that starts at 0, a
    // horizon at 200 asks for a shift of 100; inside the band no shift is wanted.
    const float wantedShift = baseHorizon < lo   ? lo - baseHorizon
                              : baseHorizon > hi ? hi - baseHorizon
                                                 : 0.0f;
    // The shift eases in with a time constant of 0.15 s, but is applied in full on a reset, so the
    // first picture does not slide.
    camera.horizonShift +=
        (resetting ? 1.0f : 1.0f - std::exp (-dt / 0.15f)) * (wantedShift - camera.horizonShift);
    view.horizonY = baseHorizon + camera.horizonShift;

    const float density = (float)juce::jlimit (8, 60, terrain.density);
    // The line factor is 1 with Bright Lines at 0, whatever the sound. At full setting it runs
    // from 0.6 for brightness 0 to 2 for brightness 1, and the spacing is divided by it.
    const float c = (1.4f * audio.brightness + 0.6f - 1.0f) * clampf (terrain.brightLines, 0.0f, 1.0f) + 1.0f;
    // Grows with relief, so stretching the land's height does not add isolines.
    view.isolineSpacing = relief * 1.1f / density / c;
    view.ridgelineSpacing = 11.4f / (3.0f * density) / c;

    setLens (context.grid);
    // Needs the final horizon of this frame. placeNote reads the result in the next one.
    view.spawnY = view.horizonY -
                  (view.farLimit - kViewCentreForward) * view.sinP * view.focal / view.farDepth -
                  0.2f * page.getHeight();

    // By now the camera, ripples, warp, drift, octaves and line spacing are settled. Changing any
    // of them after this point would let specks within one frame see different lands.
    markStillLand();
    populate();
    runSpecks (dt, frame.frameCounter, context.grid);
    // Updated after the specks have run, so during the frame it still holds the choice of the
    // frame before.
    previousArrangement = arrangement;
    itemCount.store (drawnCount);

    beacon.update (frame, terrain, lens, context.grid, raster);
    // flushTo may add no picture. Comparing the counts avoids rescaling a layer that was already
    // in the list, or calling back() on an empty one.
    const auto before = layers.size();
    raster.flushTo (layers, juce::Colour (frame.artColour), 1.0f);
    if (layers.size() > before && pixelScale != 1.0f)
    {
        // The picture holds pixelScale pixels per page unit.
        auto& picture = layers.back();
        // Back from raster pixels to page units: at a scale of 2, an x of 300 becomes 150.
        picture.imageX /= pixelScale;
        picture.imageY /= pixelScale;
        picture.imageScale = pixelScale;
    }
    beacon.emitLabels (layers, frame, terrain, context.grid);
}

// Builds the parameter list from one table, so a new setting is a new row. The ranges set here are
// for the controls; render and its helpers clamp many of the values again on their own.
void SoundTerrainMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    auto& t = settings.terrain3d;
    struct Row
    {
        const char* id;
        const char* name;
        const char* section;
        int page;
        double min, max, step;
        // Exactly one of f, i and b is set in a row, and it decides the type of the control.
        float* f;
        int* i;
        bool* b;
        const char* description;
    };
    const Row rows[] = {
        {"Particles", "Amount", "Specks", 0, 200, 30000, 1, nullptr, &t.particles, nullptr,
         "How many specks make the land: on the screen, and in a margin round it a quarter of its size, so "
         "the "
         "land never ends just past the edge as the view turns."},
        {"Arrangement", "Arrangement", nullptr, 0, 0, 3, 1, nullptr, &t.arrangement, nullptr,
         "Loose, or settled along the land's ridgelines or isolines, so the lines are made of specks. From "
         "the "
         "parameters: each preset picks one of the three, and the land turns into it over a few seconds."},
        {"Snap", "Snap", nullptr, 0, 0, 1, 0.01, &t.snap, nullptr, nullptr,
         "How tightly the specks keep to their lines as the land moves under them."},
        {"ParticleSize", "Size", nullptr, 0, 0.4, 4, 0.05, &t.particleSize, nullptr, nullptr,
         "Radius of a speck in focus, in pixels."},
        {"Brightness", "Brightness", nullptr, 0, 0, 1, 0.01, &t.brightness, nullptr, nullptr, nullptr},
        {"Density", "Line Density", nullptr, 0, 8, 60, 1, nullptr, &t.density, nullptr,
         "How many lines the specks settle on, across the land's height. A brighter sound packs them closer "
         "(Bright Lines)."},
        {"Vastness", "Horizon", "Land", 0, 0.5, 3, 0.01, &t.vastness, nullptr, nullptr,
         "How far away the land fades into the haze. Higher shows more land behind the middle of the scene, "
         "and "
         "smaller; the ranges the notes raise travel further before they go."},
        {"Relief", "Relief", nullptr, 0, 0.2, 2.5, 0.01, &t.relief, nullptr, nullptr, nullptr},
        {"Drift", "Drift", nullptr, 0, 0, 1.5, 0.01, &t.drift, nullptr, nullptr,
         "How fast the ranges the notes raise travel off to the horizon."},
        {"NoteLift", "Note Lift", nullptr, 0, 0, 1, 0.01, &t.noteLift, nullptr, nullptr,
         "How much the sounding notes raise the land."},
        {"Swell", "Swell", nullptr, 0, 0, 1, 0.01, &t.swell, nullptr, nullptr,
         "How much the whole land rises with loudness, and jumps on an attack. From above it looks like the "
         "camera moving in and out; at 0 the land keeps its height."},
        {"BrightLines", "Bright Lines", nullptr, 0, 0, 1, 0.01, &t.brightLines, nullptr, nullptr,
         "How much a brighter sound packs the lines closer, which looks like a zoom in. At 0 they keep the "
         "spacing Line Density sets."},
        {"Beacons", "Beacons", "Snapshots On The Land", 0, 0, 1, 1, nullptr, nullptr, &t.beacons,
         "The A-F snapshot playing stands where its sound takes you, as a vertical line of light with a ring "
         "at "
         "its foot: ahead on a flight, under you when you are there. Past the haze it stands at the "
         "horizon."},
        {"RingSize", "Ring Size", nullptr, 0, 0, 1, 0.01, &t.ringSize, nullptr, nullptr,
         "The radius of the ring at a beacon's foot, in units of land. 0: no ring."},
        {"PlaceNames", "Place Names", nullptr, 0, 0, 1, 1, nullptr, nullptr, &t.placeNames,
         "Beside the beacon, its letter and the address of where it stands (B: Noam - 3A71-0C4F): the "
         "region's "
         "name, then a smaller area in it, then a smaller spot in that. Off: the letter alone."},
        {"Dof", "Blur", "Lens", 1, 0, 1, 0.01, &t.dof, nullptr, nullptr,
         "Depth of field: how far out of focus the near and the far get."},
        {"Bokeh", "Bokeh", nullptr, 1, 1, 24, 0.1, &t.bokeh, nullptr, nullptr,
         "How big a fully out-of-focus speck grows, in times its size."},
        {"Focus", "Focus", nullptr, 1, -0.5, 0.5, 0.01, &t.focus, nullptr, nullptr,
         "Where the focus sits: 0 between the nearest land in view and the farthest, below nearer, above "
         "farther."},
        {"FocusRange", "Sharp Zone", nullptr, 1, 0.02, 1, 0.01, &t.focusRange, nullptr, nullptr,
         "How deep the zone in focus is, measured on what is in view, so it follows the tilt: at 0.35 the "
         "nearest and the farthest land are a little out of focus, lower blurs them more, higher less."},
        {"Heading", "Heading", "Camera", 1, -180, 180, 0.5, &t.heading, nullptr, nullptr,
         "Which way the camera faces, in degrees. Dragging on the art across sets it; a double-click puts it "
         "and "
         "Tilt back."},
        {"ViewHeight", "Tilt", nullptr, 1, 0.06, 1.3, 0.01, &t.viewHeight, nullptr, nullptr,
         "How far the camera looks down. Dragging on the art up and down sets it."},
        {"Height", "View Height", nullptr, 1, 0.5, 2, 0.01, &t.height, nullptr, nullptr,
         "How high and far back the camera stands."},
        {"Zoom", "Zoom", nullptr, 1, 0.5, 2, 0.01, &t.zoom, nullptr, nullptr, nullptr},
        {"Orbit", "Orbit", nullptr, 1, -6, 6, 0.05, &t.orbit, nullptr, nullptr,
         "A slow turn round the point the camera looks at that never stops, in degrees a second: 1 goes "
         "round "
         "once in six minutes. Below 0 the other way; 0 holds still."},
        {"TravelTime", "Travel Time", "Parameters Move The Camera", 1, 0.2, 8, 0.05, &t.travelTime, nullptr,
         nullptr, "Seconds to fly to where new parameters put the camera."},
        {"PlaceAmount", "Place", nullptr, 1, 0, 1, 0.01, &t.placeAmount, nullptr, nullptr,
         "How far the parameters move the camera across the land."},
        {"TurnAmount", "Turn", nullptr, 1, 0, 1, 0.01, &t.turnAmount, nullptr, nullptr,
         "How far they turn it from its Heading. At 1 a preset can face any way."},
        {"AngleAmount", "Tilt, Zoom, Height", nullptr, 1, 0, 1, 0.01, &t.angleAmount, nullptr, nullptr,
         "How far they tilt it, zoom it and raise or lower it from where the dials above set it."},
        {"FlightArc", "Flight Arc", nullptr, 1, 0, 1, 0.01, &t.flightArc, nullptr, nullptr,
         "On a long journey the camera rises and pulls back, and comes down as it arrives."},
        {"CameraRide", "Camera Ride", nullptr, 1, 0, 1, 0.01, &t.cameraRide, nullptr, nullptr,
         "How far the camera pulls back when the music raises the land in front of it. At 0 it holds still, "
         "standing back far enough for the loudest swell; at 1 it backs off on every loud attack and creeps "
         "back "
         "in after."},
        {"Escape", "Escape", "Audio Reactivity", 1, 0, 1, 0.01, &t.escape, nullptr, nullptr,
         "A loud attack sends some of the specks near it straight up and away, for good. Quiet notes send "
         "none."},
        {"Disturb", "Disturb", nullptr, 1, 0, 1, 0.01, &t.disturb, nullptr, nullptr,
         "How hard a note-on stirs the land and the specks near its key."},
        {"NoteSpread", "Spread", nullptr, 1, 0, 1, 0.01, &t.noteSpread, nullptr, nullptr,
         "Where the notes land. At 0 along their keys, low on the left, near the front; higher, each note "
         "has its "
         "own place anywhere in the view, near or far, and goes there every time. The parameters lay them "
         "out, "
         "so every preset puts them somewhere else."},
        {"Scatter", "Scatter", nullptr, 1, 0, 1, 0.01, &t.scatter, nullptr, nullptr,
         "How far from its key a note's disturbance may land, at random, and how far its shape turns."},
        {"RippleShape", "Ripple Shape", nullptr, 1, 0, 4, 1, nullptr, &t.rippleShape, nullptr,
         "What a note-on's ripple runs out from: a line, or the outline of a triangle, a square or a "
         "hexagon, "
         "whose waves run inward too. Mixed: each note its own, chosen by the parameters, as its place is."},
    };
    // A row with neither f nor i is taken as a switch and its b is dereferenced without a test, so
    // a row with no target at all would crash.
    for (const auto& row : rows)
    {
        auto& entry = list.add (row.page, row.section, row.name, row.id);
        if (row.f != nullptr)
            entry.bind (*row.f);
        else if (row.i != nullptr)
            entry.bind (*row.i);
        else
            entry.bind (*row.b);
        entry.range (row.min, row.max, row.step);
        // Without a text the entry keeps whatever description it had.
        if (row.description != nullptr)
            entry.description = row.description;
    }
    // Has to follow the loop, since it looks up entries made there, and the result is used without
    // a null test: renaming the row's id means changing it here too. The four names match the
    // values 0 to 3.
    list.find (list.getPrefix() + "Arrangement")->choices = {"Loose dust", "On ridgelines", "On isolines",
                                                             "From the parameters"};
    // The order is the one makeRippleSource reads: 0 is a line, 1 to 3 are the polygons, and 4
    // lets each note choose.
    list.find (list.getPrefix() + "RippleShape")->choices = {"Lines", "Triangles", "Squares", "Hexagons",
                                                             "Mixed"};
}

void SoundTerrainMode::mouseDragged (ArtSettings& settings, float dx, float dy)
{
    auto& t = settings.terrain3d;
    // Wraps the heading into -180..180, the range of its control, so dragging can go round without
    // end: 170 plus a drag of 100 gives 205, which becomes -155.
    t.heading = (float)std::remainder ((double)t.heading + 0.35 * dx, 360.0);
    // Uses the same limits as the Tilt row in describeParameters. A drag of 100 changes it by 0.3.
    t.viewHeight = juce::jlimit (0.06f, 1.3f, t.viewHeight + 0.003f * dy);
}

// Puts back just the two values that dragging changes; the zoom set with the wheel stays.
void SoundTerrainMode::resetView (ArtSettings& settings)
{
    settings.terrain3d.heading = 0.0f;
    settings.terrain3d.viewHeight = 0.45f;
}

void SoundTerrainMode::mouseWheel (ArtSettings& settings, float deltaY)
{
    // The wheel moves Zoom freely within 0.7..1.3 and never pushes a value set outside it further out.
    auto& zoom = settings.terrain3d.zoom;
    // The exponential makes equal turns in and out cancel, as long as no limit is hit. From 1.8
    // the upper limit is 1.8 itself, so turning up does nothing, while one unit down gives about
    // 1.55, which becomes the new upper limit.
    zoom = juce::jlimit (juce::jmin (zoom, 0.7f), juce::jmax (zoom, 1.3f), zoom * std::exp (0.15f * deltaY));
}
} // namespace qs::gui
