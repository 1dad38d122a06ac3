// The Sound Terrain specks: the pool, their arrangements, their life and their splats.
#include "gui/art/SoundTerrainMode.h"

#include <cmath>

namespace qs::gui
{
using namespace soundTerrain;

// Settings 0 to 2 take effect at once. Setting 3 picks by the signature's hash and holds a change
// back while the camera is under way, unless the context asks for a reset.
void SoundTerrainMode::chooseArrangement (const ArtRenderContext& context, float dt)
{
    const int A = terrain.arrangement;
    // The hash is scaled to thirds, so 0.5 gives (int) 1.5 = 1. The clamp keeps a hash of 1 from
    // giving 3 and also bounds a setting outside 0 to 3.
    const int wanted =
        juce::jlimit (0, 2, A == 3 ? (int)(3.0f * signatureHash (context.frame.rawSignature, 0.37f)) : A);
    if (wanted == arrangement)
    {
        // The wish has gone back to the present arrangement, so the wait starts from zero next
        // time.
        pendingTime = 0.0f;
        return;
    }
    if (A == 3 && !context.reset && camera.initialised)
    {
        // Changes once the glide toward the new place has passed its top speed.
        pendingTime += dt;
        const bool pastTop =
            camera.previousFlightSpeed > 0.05f && camera.previousFlightSpeed > camera.flightSpeed;
        // Half the travel time is the fallback for a glide whose speed never peaks above 0.05: a
        // travelTime of 2 changes after 1 second.
        if (pastTop || pendingTime > 0.5f * clampf (terrain.travelTime, 0.2f, 8.0f))
        {
            arrangement = wanted;
            pendingTime = 0.0f;
        }
        return;
    }
    arrangement = wanted;
}

// Decides whether land heights may be reused since the previous call. The memos store the
// generation they were taken in, so raising landGeneration makes them all stale without touching
// them. While the land moves it rises on every call.
void SoundTerrainMode::markStillLand()
{
    const float m = (0.5f * audio.level + 0.12f * audio.attack) * swell + 0.8f;
    const bool still = keepsStillHeights && activeCount == 0 && !(audio.agitation > 0.01f);
    // The floats are compared exactly on purpose: the smallest change in an input changes the
    // heights. landStill is still the previous call's answer here, so the first still call after
    // movement also starts a new generation.
    const bool same = still && landStill && m == stillSwell && view.groundOffset == stillGround &&
                      relief == stillRelief && audio.detailOctaves == stillOctaves;
    if (!same)
        ++landGeneration;
    landStill = still;
    stillSwell = m;
    stillGround = view.groundOffset;
    stillRelief = relief;
    stillOctaves = audio.detailOctaves;
}

// Moves (x, z) toward the nearest ridgeline or height line of the speck's own arrangement;
// arrangement 0 leaves it alone. The point is passed by reference so that snapSpeck() can move the
// speck itself while beginSpeckMove() aims a copy.
void SoundTerrainMode::snapTarget (int i, float largestStep, int steps, float& x, float& z) noexcept
{
    const int a = specks.arrangement[(size_t)i];
    if (a == 1)
    {
        const float sp = view.ridgelineSpacing;
        // With sp = 2 and z = 4.5 the nearest line is 4 and d = 0.5; a largestStep of 0.4 then
        // brings z to 4.1.
        const float d = z - std::round (z / sp) * sp;
        z -= clampf (d, -largestStep, largestStep);
    }
    else if (a == 2)
    {
        const float t = view.isolineSpacing;
        for (int n = 0; n < steps; ++n)
        {
            // The three samples share the view coordinates, so the note lift is taken once.
            const auto v = toView (x, z);
            const float lift = noteLiftAt (v.x, v.y);
            const float xs[3] = {x, x + 0.04f, x}, zs[3] = {z, z, z + 0.04f};
            float heights[3];
            auto& memo = snapMemo[(size_t)i];
            // The note lift is not covered by the generation, so heights are kept and reused only
            // where it is zero.
            const bool kept = landStill && lift == 0.0f;
            // Needs the very same position, which a speck that has come to rest on its line gives.
            if (kept && memo.generation == landGeneration && memo.x == x && memo.z == z)
                std::copy (memo.heights, memo.heights + 3, heights);
            else
            {
                landHeightsWithLift<3> (xs, zs, lift, heights);
                if (kept)
                {
                    memo.x = x;
                    memo.z = z;
                    std::copy (heights, heights + 3, memo.heights);
                    memo.generation = landGeneration;
                }
            }
            const float h = heights[0];
            // The divisor must equal the 0.04 offset used for the samples above.
            const float gx = (heights[1] - h) / 0.04f;
            const float gz = (heights[2] - h) / 0.04f;
            const float g2 = gx * gx + gz * gz;
            // On almost flat land the division by g2 would throw the point far off, so the search
            // stops.
            if (g2 < 0.00001f)
                break;
            // A Newton step along the slope to the nearest multiple of t. With t = 0.5 and h = 1.1
            // the line is 1.0 and m = -0.1; a slope of gx = 0.5 moves x by -0.1 * 0.5 / 0.25 =
            // -0.2, limited by largestStep.
            const float m = -(h - std::round (h / t) * t);
            x += clampf (m * gx / g2, -largestStep, largestStep);
            z += clampf (m * gz / g2, -largestStep, largestStep);
        }
    }
}

void SoundTerrainMode::snapSpeck (int i, float largestStep, int steps)
{
    snapTarget (i, largestStep, steps, specks.x[(size_t)i], specks.z[(size_t)i]);
}

// Starts the slot afresh at a random spot of the area, given in page coordinates. A random point
// may miss the land, hence the eight attempts.
void SoundTerrainMode::respawnSpeck (int i, juce::Rectangle<float> area)
{
    const auto k = (size_t)i;
    specks.lift[k] = specks.vy[k] = specks.vx[k] = specks.vz[k] = specks.age[k] = 0.0f;
    specks.shade[k] = uniform();
    specks.lifetime[k] = 6.0f + 6.0f * uniform();
    specks.unseen[k] = 0.0f;
    specks.escaped[k] = 0;
    // Must be set before snapSpeck(), which reads the speck's own arrangement.
    specks.arrangement[k] = (unsigned char)arrangement;
    // progress is also the state of a move: below 0 the speck waits, from 0 to 1 it glides, and at
    // 1 it is settled.
    specks.progress[k] = 1.0f;
    const float top = std::max (view.spawnY, area.getY());
    const float height = std::max (area.getBottom() - top, 1.0f);
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const float u = uniform(), v = uniform();
        float r = 0, f = 0;
        if (unprojectToLand (area.getX() + area.getWidth() * u, top + height * v, r, f))
        {
            const auto land = toLand (r, f);
            // Home is recorded before snapping, so a later change to arrangement 0 can send the
            // speck back to its scattered place.
            specks.x[k] = specks.homeX[k] = land.x;
            specks.z[k] = specks.homeZ[k] = land.y;
            snapSpeck (i, 0.4f, 6);
            return;
        }
    }
    // No land found: the speck dies on its next visit.
    specks.x[k] = specks.homeX[k] = camera.cx;
    specks.z[k] = specks.homeZ[k] = camera.cz;
    specks.age[k] = specks.lifetime[k] + 1.0f;
}

// Fixes both ends of a glide from where the speck stands now; runSpecks() calls it when the random
// wait runs out.
void SoundTerrainMode::beginSpeckMove (int i)
{
    const auto k = (size_t)i;
    specks.fromX[k] = specks.x[k];
    specks.fromZ[k] = specks.z[k];
    if (specks.arrangement[k] != 0)
    {
        float x = specks.x[k], z = specks.z[k];
        snapTarget (i, 0.4f, 6, x, z);
        specks.toX[k] = x;
        specks.toZ[k] = z;
    }
    else
    {
        specks.toX[k] = specks.homeX[k];
        specks.toZ[k] = specks.homeZ[k];
    }
    specks.progress[k] = 0.0f;
}

// Places the speck on the page and hands back the note range, which drawSpeck() needs for
// brightness, so that it is worked out once.
SoundTerrainMode::Projected SoundTerrainMode::projectSpeck (int i, float& range) noexcept
{
    const auto k = (size_t)i;
    const float x = specks.x[k], z = specks.z[k];
    const auto v = toView (x, z);
    range = noteRangeAt (v.x, v.y);
    const float lift = noteLiftOfRange (range, v.x, v.y);
    auto& memo = heightMemo[k];
    float h = 0;
    if (landStill && lift == 0.0f && memo.generation == landGeneration && memo.x == x && memo.z == z)
        h = memo.height;
    else
    {
        h = landHeightWithLift (x, z, lift);
        if (landStill && lift == 0.0f)
            memo = {x, z, h, landGeneration};
    }
    // The speck's own lift is added after the lookup; the memo holds the bare land height and
    // stays valid while the speck hops.
    return project (v.x, v.y, h + specks.lift[k] + 0.01f);
}

// Returns whether the speck reaches the page, not whether it was painted. The caller counts unseen
// time and collects refill candidates from a false result.
bool SoundTerrainMode::drawSpeck (int i, const Projected& p, float range, const FreeRegionGrid& grid)
{
    const auto k = (size_t)i;
    const auto& page = view.page;
    const float size = clampf (terrain.particleSize, 0.4f, 4.0f);
    const float bokeh = clampf (terrain.bokeh, 1.0f, 24.0f);
    const float brightness = clampf (terrain.brightness, 0.0f, 1.0f);
    const float variation = 0.8f + 0.5f * (1.0f - audio.brightness) * specks.shade[k];
    const float b = blurAt (p.depth);
    // Blur widens the speck by its square: with bokeh = 5, b = 0.5 gives 4 * 0.25 + 1 = 2 times
    // the size and b = 1 gives 5 times.
    const float reach = size * variation * ((bokeh - 1.0f) * b * b + 1.0f);
    const bool onPage = p.x >= page.getX() - reach && p.y >= page.getY() - reach &&
                        p.x < page.getRight() + reach && p.y < page.getBottom() + reach;
    if (!onPage)
        return false;
    specks.unseen[k] = 0.0f;
    ++visibleCount;
    // A speck centred just off the page can still reach into it, so the grid is asked about the
    // nearest point inside.
    const float cx = clampf (p.x, page.getX(), page.getRight() - 1.0f);
    const float cy = clampf (p.y, page.getY(), page.getBottom() - 1.0f);
    // Hidden by the grid or a label it still counts as visible, otherwise the refill would keep
    // respawning it.
    if (!grid.contains (cx, cy) || beacon.coversLabel (p.x, p.y, labelTextHeight))
        return true;
    const float age = specks.age[k], lifetime = specks.lifetime[k];
    // Fades over the first and last 0.8 seconds of life: at age 0.4 lf is 0.5.
    const float lf = clampf (std::min ((lifetime - age) / 0.8f, age / 0.8f), 0.0f, 1.0f);
    const float radius = (0.5f * lf + 0.5f) * reach;
    const float g = range;
    const float q = std::min (0.25f * audio.level + std::min (2.2f * g, 1.0f) * 0.55f + 0.45f, 1.0f);
    const float m = (0.3f * specks.shade[k] + 0.7f) * q;
    const float alpha = std::min ((hazeFade (p.depth) * m * 0.55f + 0.45f) * brightness * 1.7f /
                                      (bokeh * b * b * 0.6f + 1.0f),
                                  1.0f) *
                        lf;
    splat (p.x, p.y, radius, alpha, b < 0.15f);
    ++drawnCount;
    return true;
}

// Sets the target by the share of the margin area below spawnY: a margin 800 high with 600 of it
// below gives 0.75 of the particle setting. It also empties the candidates and the raster, so it
// has to come before runSpecks().
void SoundTerrainMode::populate()
{
    const int particles = juce::jlimit (200, kMaxSpecks, terrain.particles);
    const auto& margin = view.margin;
    const auto& page = view.page;
    const float below = std::max (margin.getBottom() - std::max (view.spawnY, margin.getY()), 0.0f);
    const float share = below * margin.getWidth() / std::max (margin.getWidth() * margin.getHeight(), 1.0f);
    populationTarget = juce::jlimit (0, kMaxSpecks, (int)std::lround (share * (float)particles));
    while (liveCount < populationTarget)
    {
        respawnSpeck (liveCount, margin);
        // Random ages keep specks added together from fading in and dying together.
        specks.age[(size_t)liveCount] = uniform() * specks.lifetime[(size_t)liveCount] * 0.8f;
        ++liveCount;
    }
    // This cuts down to the particle setting alone. Any surplus above populationTarget is left to
    // die off in runSpecks().
    liveCount = std::min (liveCount, particles);
    visibleShare = std::max (page.getBottom() - std::max (view.spawnY, page.getY()), 0.0f) * page.getWidth() /
                   std::max (below * margin.getWidth(), 1.0f);
    candidates.clear();
    raster.reset ({page.getX() * pixelScale, page.getY() * pixelScale, page.getWidth() * pixelScale,
                   page.getHeight() * pixelScale});
}

void SoundTerrainMode::splat (float x, float y, float radius, float alpha, bool sharp)
{
    const float s = pixelScale;
    if (sharp)
        raster.addBox (x * s, y * s, radius * s, alpha);
    else
        raster.addDot (x * s, y * s, radius * s, alpha);
}

// Ages, moves, projects and draws each live speck in one pass, then refills the page. The index
// advances only when the slot's speck has been handled, because a removal puts another one in its
// place.
void SoundTerrainMode::runSpecks (float dt, int frameCounter, const FreeRegionGrid& grid)
{
    visibleCount = drawnCount = 0;
    const bool arrangementChanged = arrangement != previousArrangement;
    const float snap = clampf (terrain.snap, 0.0f, 1.0f);
    const float G = audio.agitation;
    const float damping = std::exp (-2.2f * dt);
    const auto& margin = view.margin;
    for (int i = 0; i < liveCount;)
    {
        const auto k = (size_t)i;
        {
            // Non-finite positions are caught before toView() and replaced, as are specks that the
            // view has left behind in depth.
            const bool finite = std::isfinite (specks.x[k]) && std::isfinite (specks.z[k]);
            const float f = finite ? toView (specks.x[k], specks.z[k]).y : 0.0f;
            if (!finite || f < view.nearLimit - 0.5f || f > view.farLimit + 0.5f)
                respawnSpeck (i, margin);
        }
        specks.age[k] += dt;
        if (arrangementChanged)
        {
            specks.arrangement[k] = (unsigned char)arrangement;
            // A wait of up to half a second staggers the moves. Escaped specks are marked settled
            // and keep flying.
            specks.progress[k] = specks.escaped[k] != 0 ? 1.0f : -0.5f * uniform();
        }
        // p keeps the value from before this frame's update, so the frame that ends a glide still
        // counts as gliding below and snapping waits for the next.
        const float p = specks.progress[k];
        if (p < 0.0f)
        {
            specks.progress[k] += dt;
            if (specks.progress[k] >= 0.0f)
                beginSpeckMove (i);
        }
        else if (p < 1.0f)
        {
            specks.progress[k] = std::min (p + dt / 1.6f, 1.0f);
            const float s = smooth (specks.progress[k]);
            specks.x[k] = specks.fromX[k] + (specks.toX[k] - specks.fromX[k]) * s;
            specks.z[k] = specks.fromZ[k] + (specks.toZ[k] - specks.fromZ[k]) * s;
        }
        const bool escaped = specks.escaped[k] != 0;
        if (escaped)
            specks.vy[k] += 0.6f * dt;
        else
        {
            // Half of the settled specks snap per frame: even indices on even frame counts, odd on
            // odd.
            if (p >= 1.0f && snap > 0.0f && (((unsigned)i + (unsigned)frameCounter) & 1u) == 0)
                snapSpeck (i, 0.08f * snap, 1);
            specks.vx[k] += (uniform() - 0.5f) * G * 3.0f * dt;
            specks.vz[k] += (uniform() - 0.5f) * G * 3.0f * dt;
            specks.vy[k] -= 5.0f * dt;
        }
        specks.lift[k] += specks.vy[k] * dt;
        if (!escaped && specks.lift[k] < 0.0f)
            specks.lift[k] = specks.vy[k] = 0.0f;
        const float mx = specks.vx[k] * dt, mz = specks.vz[k] * dt;
        specks.x[k] += mx;
        specks.z[k] += mz;
        specks.homeX[k] += mx;
        specks.homeZ[k] += mz;
        // Both ends of the glide drift along with the speck; otherwise the next interpolation
        // would undo the push.
        if (p < 1.0f)
        {
            specks.fromX[k] += mx;
            specks.fromZ[k] += mz;
            specks.toX[k] += mx;
            specks.toZ[k] += mz;
        }
        specks.vx[k] *= damping;
        specks.vz[k] *= damping;

        float range = 0;
        auto projected = projectSpeck (i, range);
        // Escaped specks are spared the age and unseen limits but still end outside the margin, in
        // thick haze or above a lift of 12.
        const bool alive = (escaped || (specks.age[k] <= specks.lifetime[k] && specks.unseen[k] <= 3.0f)) &&
                           margin.contains (projected.x, projected.y) && hazeFade (projected.depth) > 0.02f &&
                           specks.lift[k] <= 12.0f;
        if (!alive)
        {
            if (liveCount > populationTarget)
            {
                // The last live speck takes this slot and is examined next.
                const auto last = (size_t)(liveCount - 1);
                // Columns and memos must move together, or the slot would mix two specks. A column
                // added to the pool needs a place here too.
                for (auto* column :
                     {&specks.x, &specks.z, &specks.lift, &specks.vx, &specks.vz, &specks.vy, &specks.age,
                      &specks.lifetime, &specks.shade, &specks.unseen, &specks.homeX, &specks.homeZ,
                      &specks.fromX, &specks.fromZ, &specks.toX, &specks.toZ, &specks.progress})
                    (*column)[k] = (*column)[last];
                specks.escaped[k] = specks.escaped[last];
                specks.arrangement[k] = specks.arrangement[last];
                heightMemo[k] = heightMemo[last];
                snapMemo[k] = snapMemo[last];
                --liveCount;
                continue;
            }
            respawnSpeck (i, margin);
            projected = projectSpeck (i, range);
        }
        if (!drawSpeck (i, projected, range, grid))
        {
            specks.unseen[k] += dt;
            // Indices collected here lie below later values of i, so removals further on cannot
            // move the specks they name.
            if (specks.escaped[k] == 0)
                candidates.push_back (i);
        }
        ++i;
    }

    // Refill the page when the view turns faster than specks are born.
    int shortfall = (int)((float)liveCount * visibleShare * 0.97f) - visibleCount;
    // With 1000 live specks and a visibleShare of 0.5 the goal is 485; 450 visible leave 35 to
    // respawn. The loop ends early when the candidates run out.
    while (shortfall > 0 && !candidates.empty())
    {
        // The clamp covers a product that comes out at the size itself.
        const auto at =
            (size_t)std::min ((int)(uniform() * (float)candidates.size()), (int)candidates.size() - 1);
        const int i = candidates[at];
        // The last candidate fills the gap, so no speck is picked twice.
        candidates[at] = candidates.back();
        candidates.pop_back();
        respawnSpeck (i, view.page);
        float range = 0;
        const auto projected = projectSpeck (i, range);
        if (!drawSpeck (i, projected, range, grid))
            specks.unseen[(size_t)i] += dt;
        --shortfall;
    }
}
} // namespace qs::gui
