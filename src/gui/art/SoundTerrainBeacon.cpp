/*
 * Shows one snapshot marker as a ring and beam of light points with a text label on the land. Each
 * update picks a marker, fades out the old beacon if the marker has changed, and takes the new
 * place only when the camera has almost arrived. While the fade is above zero, the beacon is
 * projected through the lens, drawn into the raster and recorded as points and a label. Label
 * output and the label hit test read that record, so they must follow the update of the same
 * frame.
 */
#include "gui/art/SoundTerrainBeacon.h"

#include <algorithm>
#include <cmath>

namespace qs::gui
{
namespace
{
constexpr int mostRingPoints = 120;
constexpr int mostBeamPoints = 57;

float smoothStep (float t) noexcept
{
    // Flat at both ends for t from 0 to 1, so a fade starts and stops softly: 0.25 gives about
    // 0.16.
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

SoundTerrainBeacon::SoundTerrainBeacon()
{
    // Room for the fullest ring and the longest beam, 56 steps plus the end point, so drawing a
    // frame does not reallocate.
    points.reserve (mostRingPoints + mostBeamPoints);
    labels.reserve (1);
}

void SoundTerrainBeacon::reset()
{
    // With shown off the next marker counts as new, and with fade 0 it can be taken without a
    // fade-out first.
    shown = false;
    fade = 0.0f;
    text = {};
}

juce::Point<float> SoundTerrainBeacon::beaconPlace (const ArtSnapshotMarker& marker, float placeAmount)
{
    const float amount = juce::jlimit (0.0f, 1.0f, placeAmount);
    // The same mapping as placeFromParameters uses for the camera, so both agree on a sound's
    // place. A marker.x of 50 with signature 0.75 and full amount gives 5 + 6 = 11.
    return {(marker.x / 10.0f + (marker.signature[0] - 0.5f) * 24.0f) * amount,
            (marker.y / 10.0f + (marker.signature[1] - 0.5f) * 24.0f) * amount};
}

void SoundTerrainBeacon::update (const ArtFrameInput& input, const SoundTerrainSettings& settings,
                                 const SoundTerrainLens& lens, const FreeRegionGrid& grid, ArtRaster& raster)
{
    // Cleared before the early return, so switching beacons off leaves no label or point of an
    // earlier frame.
    labels.clear();
    points.clear();
    if (!settings.beacons || input.snapshotMarkers.empty())
        return;

    const auto& markers = input.snapshotMarkers;
    const auto active =
        std::find_if (markers.begin(), markers.end(), [] (const auto& m) { return m.active; });
    const auto& marker = active != markers.end() ? *active : markers.front();
    const auto target = beaconPlace (marker, settings.placeAmount);
    const bool same = shown && marker.text == text && target.getDistanceFrom (place) < 0.0001f;
    const float dt = std::isfinite (input.dt) ? std::max (input.dt, 0.0f) : 0.0f;

    // Fading out does not wait for the camera. An unchanged beacon, by contrast, holds its fade
    // while the camera is still away.
    if (!same && fade > 0.0f)
        fade = std::max (fade - dt / 1.2f, 0.0f);
    else if (lens.remainingDistance() < 0.05f)
    {
        if (same)
            fade = std::min (fade + dt / 1.5f, 1.0f);
        else if (std::isfinite (target.x) && std::isfinite (target.y))
        {
            // The new place starts at fade 0, so nothing is drawn until a later update raises it.
            // A target that is not finite is never stored.
            shown = true;
            place = target;
            text = marker.text;
            fade = 0.0f;
        }
    }

    if (shown && fade > 0.0f)
        draw (input, settings, lens, grid, raster);
}

void SoundTerrainBeacon::draw (const ArtFrameInput& input, const SoundTerrainSettings& settings,
                               const SoundTerrainLens& lens, const FreeRegionGrid& grid, ArtRaster& raster)
{
    const float ring = juce::jlimit (0.0f, 1.0f, settings.ringSize);
    const auto view = lens.viewCoordinates (place.x, place.y);
    float r = view.x, f = view.y;
    if (!std::isfinite (r) || !std::isfinite (f) || f < lens.nearLimit() + 0.3f)
        return;

    // Past the haze the beacon stands on its edge, in its own direction.
    const float edge = 0.9f * lens.farLimit();
    const bool withinHaze = f <= edge;
    float beamHeight = 1.7f;
    if (!withinHaze)
    {
        // Scaling r with the forward distance from 2.9 slides the foot along a straight line: with
        // edge 12.9 and f 22.9, an r of 6 becomes 3.
        r *= (edge - 2.9f) / std::max (f - 2.9f, 0.001f);
        f = edge;
        beamHeight = 1.1f;
    }

    const auto foot = lens.project (r, f, 0.0f);
    const auto top = lens.project (r, f, beamHeight);
    const auto page = input.getBounds();
    const auto reach = page.expanded (40.0f);
    if (!reach.contains (foot.x, foot.y) && !reach.contains (top.x, top.y))
        return;

    // How strongly the beacon shows: its fade, and the haze at its foot with a floor.
    const float glow =
        smoothStep (fade) * std::max (withinHaze ? 0.3f : 0.45f, lens.hazeFade (foot.depth)) * 0.8f;

    auto addPoint = [&] (bool isRing, float pr, float pf, float height, float alpha, float sizeFactor)
    {
        SoundTerrainBeaconPoint p;
        p.ring = isRing;
        p.r = pr;
        p.f = pf;
        p.height = height;
        p.screen = lens.project (pr, pf, height);
        p.alpha = alpha;
        p.sizeFactor = sizeFactor;
        points.push_back (p);
        drawBeaconPoint (raster, grid, page, settings, lens, p.screen, alpha, sizeFactor);
    };

    if (withinHaze && ring > 0.0f)
    {
        // A ring of 0.5 gets 70 points; a ring of 1 would get 140 and is held at 120, within the
        // reserved room.
        const int count = juce::jlimit (8, mostRingPoints, juce::roundToInt (140.0f * ring));
        for (int i = 0; i < count; ++i)
        {
            const float angle = juce::MathConstants<float>::twoPi * (float)i / (float)count;
            addPoint (true, r + std::cos (angle) * ring, f + std::sin (angle) * ring, 0.02f, 0.9f * glow,
                      1.0f);
        }
    }

    // A pulse climbs the beam; the snapshot's letter sets its phase.
    const int m = withinHaze ? 56 : 30;
    const int letter = text.isEmpty() ? 0 : (int)text[0] - 65;
    // For the letter A or later the pulse runs from -0.15 to 1.15, so it enters below the foot and
    // leaves above the top.
    const float pulse = std::fmod (0.17f * (float)letter + 0.3f * input.time, 1.3f) - 0.15f;
    for (int i = 0; i <= m; ++i)
    {
        const float p = (float)i / (float)m;
        const float q = std::exp (-49.0f * (p - pulse) * (p - pulse));
        // The beam thins to nothing at its top; the last term keeps the pulse visible there.
        const float alpha = std::pow (1.0f - p, 1.3f) * glow * (0.45f * q + 0.55f) + 0.35f * q * glow;
        addPoint (false, r, f, p * beamHeight, alpha, withinHaze ? 1.0f : 0.8f);
    }

    SoundTerrainLabel label;
    label.text = text;
    // Named after the stored place, not the foot, which may have been pulled in to the haze edge.
    if (settings.placeNames)
        label.text << ": " << names.placeName (place.x, place.y) << " - " << placeCode (place.x, place.y);
    label.x = foot.x;
    label.y = foot.y;
    label.opacity = (withinHaze ? 1.0f : 0.7f) * glow;
    labels.push_back (std::move (label));
}

void SoundTerrainBeacon::drawBeaconPoint (ArtRaster& raster, const FreeRegionGrid& grid,
                                          juce::Rectangle<float> page, const SoundTerrainSettings& settings,
                                          const SoundTerrainLens& lens, SoundTerrainProjection point,
                                          float alpha, float sizeFactor)
{
    if (!page.contains (point.x, point.y) || !grid.contains (point.x, point.y))
        return;
    const float brightness = juce::jlimit (0.0f, 1.0f, settings.brightness);
    const float bokeh = juce::jlimit (1.0f, 24.0f, settings.bokeh);
    const float size = juce::jlimit (0.4f, 4.0f, settings.particleSize);
    const float b = lens.blurAt (point.depth);
    // Blur spreads a point and dims it together: at full blur with bokeh 6 the radius grows 6
    // times and the alpha is divided by 4.6.
    const float a = std::min (brightness * alpha * 1.7f, 1.0f) / (b * b * bokeh * 0.6f + 1.0f);
    // Written as a negation so that a NaN alpha is dropped too.
    if (!(a > 0.003f))
        return;
    const float radius = (b * b * (bokeh - 1.0f) + 1.0f) * size * sizeFactor;
    const float scale = lens.rasterScale();
    if (b < 0.15f)
        raster.addBox (point.x * scale, point.y * scale, radius * scale, a);
    else
        raster.addDot (point.x * scale, point.y * scale, radius * scale, a);
}

juce::Rectangle<float> SoundTerrainBeacon::labelArea (const SoundTerrainLabel& label, float textHeight)
{
    const float fh = std::max (6.0f, textHeight);
    const float n = (float)label.text.length();
    // An estimate from the character count, without measuring the font: ten characters at height
    // 10 take a width of 72.
    return {label.x + 0.35f * fh, label.y - 1.25f * fh, (0.62f * n + 1.0f) * fh, 1.4f * fh};
}

bool SoundTerrainBeacon::coversLabel (float x, float y, float textHeight) const noexcept
{
    for (const auto& label : labels)
        if (label.text.isNotEmpty() &&
            labelArea (label, textHeight).expanded (0.3f * textHeight).contains (x, y))
            return true;
    return false;
}

void SoundTerrainBeacon::emitLabels (ArtLayerList& layers, const ArtFrameInput& input,
                                     const SoundTerrainSettings& settings, const FreeRegionGrid& grid) const
{
    const auto page = input.getBounds();
    const float fh = std::max (6.0f, input.textHeight);
    const float brightness = juce::jlimit (0.0f, 1.0f, settings.brightness);
    for (const auto& label : labels)
    {
        if (!page.contains (label.x, label.y) || !grid.contains (label.x, label.y))
            continue;
        // The same brightness factor as for the light points, so label and beacon dim together.
        const float opacity = juce::jlimit (0.0f, 1.0f, std::min (1.7f * brightness, 1.0f) * label.opacity);
        if (label.text.isEmpty() || !(opacity > 0.002f))
            continue;
        addArtText (layers, label.text, fh, labelArea (label, fh), juce::Justification::centredLeft, opacity);
    }
}
} // namespace qs::gui
