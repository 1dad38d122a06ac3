#pragma once

#include "gui/art/ArtLayer.h"
#include "gui/art/ArtRaster.h"
#include "gui/art/ArtSettings.h"
#include "gui/art/FreeRegionGrid.h"
#include "gui/art/SoundTerrainPlaces.h"

#include <vector>

namespace qs::gui
{
// A land point seen by the camera: its screen point and its depth along the view axis.
struct SoundTerrainProjection
{
    float x = 0.0f, y = 0.0f, depth = 0.0f;
};

// What the beacon needs of the camera in one frame; the mode fills it from its camera state.
class SoundTerrainLens
{
public:
    virtual ~SoundTerrainLens() = default;
    // (r, f, height) in view coordinates to the screen.
    virtual SoundTerrainProjection project (float r, float f, float height) const = 0;
    // The view coordinates (r, f) of the land point (x, z).
    virtual juce::Point<float> viewCoordinates (float x, float z) const = 0;
    virtual float hazeFade (float depth) const = 0;
    virtual float blurAt (float depth) const = 0;
    virtual float nearLimit() const = 0;
    virtual float farLimit() const = 0;
    // How far the camera still has to fly to the place the parameters chose.
    virtual float remainingDistance() const = 0;
    // Raster pixels per page unit.
    virtual float rasterScale() const { return 1.0f; }
};

struct SoundTerrainLabel
{
    juce::String text;
    float x = 0.0f, y = 0.0f;
    float opacity = 0.0f;
};

// One light point of the beacon as the last frame drew it (or tried to: off-page points included).
struct SoundTerrainBeaconPoint
{
    bool ring = false;
    float r = 0.0f, f = 0.0f, height = 0.0f;
    SoundTerrainProjection screen;
    float alpha = 0.0f, sizeFactor = 1.0f;
};

// The beacon of the playing snapshot and its label. Art worker only.
class SoundTerrainBeacon
{
public:
    SoundTerrainBeacon();

    // Hidden, fade 0, no text; the name cache stays.
    void reset();

    // One frame: fades, moves and draws the beacon into the raster and makes the frame's labels.
    void update (const ArtFrameInput& input, const SoundTerrainSettings& settings,
                 const SoundTerrainLens& lens, const FreeRegionGrid& grid, ArtRaster& raster);

    // The labels of the frame as text layers.
    void emitLabels (ArtLayerList& layers, const ArtFrameInput& input, const SoundTerrainSettings& settings,
                     const FreeRegionGrid& grid) const;

    // The page area a label's text takes at that text height.
    static juce::Rectangle<float> labelArea (const SoundTerrainLabel& label, float textHeight);
    // Whether a point lies in the area of a label of the last frame, with a margin for its move
    // since: the specks keep out of it.
    bool coversLabel (float x, float y, float textHeight) const noexcept;

    // Where the marker's sound takes the camera, in land coordinates.
    static juce::Point<float> beaconPlace (const ArtSnapshotMarker& marker, float placeAmount);

    // One light point through the lens, only inside the page on a free cell.
    static void drawBeaconPoint (ArtRaster& raster, const FreeRegionGrid& grid, juce::Rectangle<float> page,
                                 const SoundTerrainSettings& settings, const SoundTerrainLens& lens,
                                 SoundTerrainProjection point, float alpha, float sizeFactor);

    bool isShown() const noexcept { return shown; }
    juce::Point<float> getPlace() const noexcept { return place; }
    const juce::String& getText() const noexcept { return text; }
    float getFade() const noexcept { return fade; }
    const std::vector<SoundTerrainLabel>& getLabels() const noexcept { return labels; }
    const std::vector<SoundTerrainBeaconPoint>& getPoints() const noexcept { return points; }

    SoundTerrainNameCache names;

private:
    void draw (const ArtFrameInput& input, const SoundTerrainSettings& settings, const SoundTerrainLens& lens,
               const FreeRegionGrid& grid, ArtRaster& raster);

    bool shown = false;
    juce::Point<float> place;
    juce::String text;
    float fade = 0.0f;
    std::vector<SoundTerrainLabel> labels;
    std::vector<SoundTerrainBeaconPoint> points;
};
} // namespace qs::gui
