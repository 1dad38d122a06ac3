// The Sound Terrain camera: where the parameters put it, the projection to the page and back down
// to the land, and the lens values.
#include "gui/art/SoundTerrainMode.h"

#include <cmath>

namespace qs::gui
{
using namespace soundTerrain;

float SoundTerrainMode::signatureHash (const float* values, float offset) noexcept
{
    float sum = 0.0f;
    for (int k = 0; k < 8; ++k)
        sum += values[k] * (offset + (float)(k + 1) * 1.618034f);
    // Each value has its own weight, so order matters. Floor keeps the result a fraction for
    // negative sums too; a first value of 1 with zeros after it and offset 0 gives about 0.987.
    const float v = 3.7f * sum;
    return v - std::floor (v);
}

SoundTerrainMode::Place SoundTerrainMode::placeFromParameters (const ArtFrameInput& frame) const noexcept
{
    const float* v = frame.signature;
    const float place = clampf (terrain.placeAmount, 0.0f, 1.0f);
    const float angle = clampf (terrain.angleAmount, 0.0f, 1.0f);
    Place p;
    // A signature value of 0.5 is neutral: no shift, turn or tilt, and factors of 1. At full angle
    // amount, v[4] = 1 gives zoom 1.5 and v[5] = 0 gives height 0.4.
    p.x = (frame.offsetX / 10.0f + (v[0] - 0.5f) * 24.0f) * place;
    p.z = (frame.offsetY / 10.0f + (v[1] - 0.5f) * 24.0f) * place;
    p.turn = (v[2] - 0.5f) * 2.0f * pi * clampf (terrain.turnAmount, 0.0f, 1.0f);
    p.tilt = (v[3] - 0.5f) * 0.7f * angle;
    p.zoom = (v[4] - 0.5f) * angle + 1.0f;
    p.height = (v[5] - 0.5f) * 1.2f * angle + 1.0f;
    return p;
}

SoundTerrainMode::Dials SoundTerrainMode::cameraDials() const noexcept
{
    return {juce::degreesToRadians (clampf (terrain.heading, -180.0f, 180.0f)),
            clampf (terrain.viewHeight, 0.06f, 1.3f), clampf (terrain.zoom, 0.5f, 2.0f),
            clampf (terrain.height, 0.5f, 2.0f)};
}

SoundTerrainMode::Projected SoundTerrainMode::project (float r, float f, float y) const noexcept
{
    const float b = f - kViewCentreForward;
    // The floor keeps points at or behind the camera from dividing by zero or flipping sides. The
    // view centre at height 0 has depth view.distance and lands on (centreX, horizonY).
    const float depth = std::max (view.cosP * b - view.sinP * y + view.distance, 0.05f);
    return {view.focal * r / depth + view.centreX,
            view.horizonY - (y * view.cosP + b * view.sinP) * view.focal / depth, depth};
}

bool SoundTerrainMode::unprojectToLand (float sx, float sy, float& r, float& f) const noexcept
{
    // Inverts project: for a depth t, t * gx, forwardAt and rayHeight give the point that would
    // land on this pixel. The march looks for the first depth where the coarse land reaches that
    // ray.
    const float gx = (sx - view.centreX) / view.focal, gy = (view.horizonY - sy) / view.focal;
    const float sinP = view.sinP, cosP = view.cosP, D = view.distance;
    const auto forwardAt = [=] (float t) { return sinP * t * gy + cosP * (t - D) + kViewCentreForward; };
    const auto rayHeight = [=] (float t) { return t * gy * cosP - sinP * (t - D); };
    const auto groundAt = [&] (float t)
    {
        const auto land = toLand (t * gx, forwardAt (t));
        return coarseHeight (land.x, land.y);
    };
    // The march's steps three at a time, so that their land reads overlap; a step past the
    // end costs a read and changes nothing.
    float t = 0.3f, previous = t;
    bool hit = false;
    for (int step = 0; step < 48 && !hit; step += 3)
    {
        float ts[3] = {t, 0, 0}, xs[3], zs[3], grounds[3];
        for (int k = 0; k < 3; ++k)
        {
            if (k > 0)
                ts[k] = 1.22f * ts[k - 1] + 0.05f;
            const auto land = toLand (ts[k] * gx, forwardAt (ts[k]));
            xs[k] = land.x;
            zs[k] = land.y;
        }
        coarseHeights<3> (xs, zs, grounds);
        for (int k = 0; k < 3; ++k)
        {
            const float forward = forwardAt (t);
            // Leaving the land range ends the search. One unit of slack before the near limit lets
            // a ray start slightly too close; the final test still demands the limit itself.
            if (forward > view.farLimit || forward < view.nearLimit - 1.0f || !std::isfinite (forward))
                return false;
            if (grounds[k] >= rayHeight (t))
            {
                hit = true;
                break;
            }
            previous = t;
            // Must match the step used for ts above, since grounds[k] is compared with the ray at
            // t. Steps grow with depth: 0.3, 0.416, about 0.558.
            t = 1.22f * t + 0.05f;
        }
    }
    if (!hit)
        return false;
    // Four halvings narrow the bracket to a sixteenth, with hi kept on the side where the ray is
    // at or below the land. A hit on the very first step has a bracket of zero width.
    float lo = previous, hi = t;
    for (int i = 0; i < 4; ++i)
    {
        const float mid = 0.5f * (lo + hi);
        if (rayHeight (mid) <= groundAt (mid))
            hi = mid;
        else
            lo = mid;
    }
    // Both outputs are written before the near test, so they may have changed even when the result
    // is false.
    r = hi * gx;
    f = (hi - D) * cosP + hi * gy * sinP + kViewCentreForward;
    return f >= view.nearLimit;
}

float SoundTerrainMode::hazeFade (float depth) const noexcept
{
    const float b = clampf ((depth - view.nearDepth) / view.depthRange, 0.0f, 1.0f);
    // The second factor stays 1 up to b = 0.75, where the haze has cut the light to about 0.48,
    // then takes it to 0 at the far end.
    return (1.0f - 0.8f * std::pow (b, 1.5f)) * clampf (4.0f * (1.0f - b), 0.0f, 1.0f);
}

float SoundTerrainMode::blurAt (float depth) const noexcept
{
    // Focus and sharpZone are in inverse depth. With both at 0.2 and full dof, a depth of 5 is
    // sharp and a depth of 10 has blur 0.5.
    return clampf (terrain.dof, 0.0f, 1.0f) *
           std::min (1.0f, std::abs (1.0f / std::max (depth, 0.05f) - view.focus) / view.sharpZone);
}

void SoundTerrainMode::fly (float dt, const Place& target)
{
    const float T = clampf (terrain.travelTime, 0.2f, 8.0f);
    // An exponential approach whose pace does not depend on the frame rate: about 95 % of the way
    // to a fixed target is covered after T seconds.
    const float k = 1.0f - std::exp (-dt / std::max (T / 3.0f, 0.001f));
    const float d0 = std::hypot (target.x - camera.cx, target.z - camera.cz);
    const float mx = k * (target.x - camera.cx), mz = k * (target.z - camera.cz);
    camera.cx += mx;
    camera.cz += mz;
    // The remainder picks the shorter way round: from 170 to -170 degrees the camera turns 20
    // degrees, not 340.
    const float turn = k * std::remainder (target.turn - camera.turn, 2.0f * pi);
    camera.turn += turn;
    camera.tilt += k * (target.tilt - camera.tilt);
    camera.zoomFactor += k * (target.zoom - camera.zoomFactor);
    camera.heightFactor += k * (target.height - camera.heightFactor);
    camera.previousFlightSpeed = camera.flightSpeed;
    camera.flightSpeed = dt > 0.0f ? (std::hypot (mx, mz) + 3.0f * std::abs (turn)) / dt : 0.0f;
    camera.remaining = std::hypot (target.x - camera.cx, target.z - camera.cz);

    // Dials.
    const auto dials = cameraDials();
    auto& d = camera.dials;
    const float kd = 1.0f - std::exp (-dt / 0.06f);
    d.heading += kd * std::remainder (dials.heading - d.heading, 2.0f * pi);
    d.tilt += kd * (dials.tilt - d.tilt);
    d.height += kd * (dials.height - d.height);
    // The zoom dial is a critically damped spring.
    const float span = std::min (dt, 0.25f);
    if (span > 0.0f)
    {
        // Steps of at most 1/240 s keep the spring stable in slow frames; a frame of 1/60 s takes
        // 4. The small subtraction stops rounding from adding a step.
        const int steps = std::max (1, (int)std::ceil (span * 240.0f - 1e-4f));
        const float h = span / (float)steps;
        for (int i = 0; i < steps; ++i)
        {
            camera.zoomSpeed += ((dials.zoom - d.zoom) * 81.0f - camera.zoomSpeed * 18.0f) * h;
            d.zoom += camera.zoomSpeed * h;
        }
    }

    // The arc follows the distance before this frame's move: 6 units away aims at half the set
    // arc, and it sinks back on arrival.
    camera.flightArc += (1.0f - std::exp (-dt / 0.4f)) *
                        (clampf (terrain.flightArc, 0.0f, 1.0f) * d0 / (d0 + 6.0f) - camera.flightArc);
    camera.orbitAngle = std::remainder (
        camera.orbitAngle + juce::degreesToRadians (clampf (terrain.orbit, -6.0f, 6.0f)) * dt, 2.0f * pi);
}

void SoundTerrainMode::aim()
{
    // Reads the state that fly and rideCamera leave, and view.page, which must be set before.
    const auto& d = camera.dials;
    const float tilt = clampf (d.tilt + camera.tilt + 0.35f * camera.flightArc, 0.06f, 1.3f);
    const float heading = d.heading + camera.turn + camera.orbitAngle;
    const float zoom = clampf (d.zoom * camera.zoomFactor, 0.25f, 4.0f);
    const float s0 = std::sin (tilt + 0.06f);
    // Ride is split between a steeper pitch and a longer distance, so that the eye's height grows
    // by exactly ride. With ride 4 and s0 0.3, x is 0.6 and the distance doubles: 2 * 0.6 = 4 *
    // 0.3.
    const float x = std::max (std::min (std::sqrt (camera.ride) * s0, std::sin (1.36f)), 0.0001f);
    view.pitch = std::asin (x);
    view.cosH = std::cos (heading);
    view.sinH = std::sin (heading);
    view.cosP = std::cos (view.pitch);
    view.sinP = std::sin (view.pitch);
    const auto& page = view.page;
    view.focal = std::max ((1.0f - 0.4f * camera.flightArc) * zoom * 0.6f * page.getWidth(), 0.001f);
    view.centreX = page.getX() + 0.5f * page.getWidth();
    view.horizonY = (0.34f - 0.1f * (view.pitch - 0.06f)) * page.getHeight() + page.getY();
    view.distance = clampf (d.height * camera.heightFactor, 0.35f, 3.0f) * 3.5f * camera.ride * s0 / x;
    view.groundOffset = baseHeight (camera.cx, camera.cz);
}

void SoundTerrainMode::rideCamera (float dt)
{
    const float P = clampf (terrain.cameraRide, 0.0f, 1.0f);
    float need = 1.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Samples the line of sight at the eye, then at two thirds and one third of the way out
        // from the view centre.
        const float w = 1.0f - (float)i / 3.0f;
        const float f = kViewCentreForward - w * view.distance * view.cosP;
        const float rayHeight = w * view.distance * view.sinP;
        const auto land = toLand (0.0f, f);
        float q = maxSwellHeight (land.x, land.y);
        if (P > 0.0f)
            q += (landHeightAt (land.x, land.y, 0.0f, f) - q) * P;
        // Eye height is proportional to ride, so the shortfall scales the current value: ride 1.5,
        // ray height 2 and a wanted height of 4 need 3.
        need = std::max (need, (q + 0.35f) / std::max (rayHeight, 0.05f) * camera.ride);
    }
    need = std::min (need, 10.0f);
    // Rises faster than it sinks, so the camera clears a hill soon and does not bob after each
    // one.
    const float tau = camera.ride < need ? 0.6f : 2.0f;
    camera.ride += (1.0f - std::exp (-dt / tau)) * (need - camera.ride);
}

void SoundTerrainMode::setLens (const FreeRegionGrid& grid)
{
    const auto& page = view.page;
    const float cosP = view.cosP, sinP = view.sinP, D = view.distance;
    // Needs the pitch, distance and focal length from aim. The lower bound on depthRange keeps
    // hazeFade from dividing by zero.
    view.nearDepth = std::max (D - 3.3f * cosP, 0.05f);
    view.farDepth = std::max ((view.farLimit - kViewCentreForward) * cosP + D, 0.05f);
    view.depthRange = std::max (view.farDepth - view.nearDepth, 0.5f);
    float vy = page.getY(), vh = page.getHeight();
    if (grid.visibleWidth > 0.0f && grid.visibleHeight > 0.0f)
    {
        vy = grid.visibleY;
        vh = grid.visibleHeight;
    }
    const float cE = sinP - (view.horizonY - (vy + vh)) / view.focal * cosP;
    // Depth at which the ray through the lower visible edge meets flat ground; zf is the same for
    // the upper edge. A ray that never comes down takes the fallback.
    const float zn = cE > 0.0001f ? sinP * D / cE : 0.3f;
    const float cG = sinP - (view.horizonY - vy) / view.focal * cosP;
    const float zf = cG > 0.0001f ? sinP * D / cG : view.farDepth;
    const float O = std::max (zn, 0.3f);
    // Holding the far end at least 0.5 beyond the near one keeps half positive.
    const float invFar = 1.0f / std::max (std::min (0.8f * view.depthRange + view.nearDepth, zf), O + 0.5f);
    const float half = (1.0f / O - invFar) * 0.5f;
    // Dial 0 focuses midway in inverse depth, 0.5 on the far end and -0.5 on the near one; a
    // louder level pulls the focus closer. Ends at depths 1 and 5 give 0.6 for dial 0 in silence,
    // a depth of about 1.67.
    view.focus =
        (1.0f - 2.0f * clampf (terrain.focus, -0.5f, 0.5f)) * half + invFar + 0.1f * audio.level * half;
    view.sharpZone = std::max (half / 0.55f * clampf (terrain.focusRange, 0.02f, 1.0f) / 0.35f, 1e-6f);
}
} // namespace qs::gui
