#pragma once

#include "gui/art/ArtMode.h"
#include "gui/art/ArtRaster.h"
#include "gui/art/SoundTerrainBeacon.h"
#include "gui/art/SoundTerrainNoise.h"
#include "gui/art/SoundTerrainRipples.h"

#include <array>
#include <cstdint>
#include <optional>

namespace qs::gui
{
namespace soundTerrain
{
constexpr float pi = juce::MathConstants<float>::pi;

inline float clampf (float v, float lo, float hi) noexcept
{
    return std::min (std::max (v, lo), hi);
}

inline float smooth (float t) noexcept
{
    return t * t * (3.0f - 2.0f * t);
}
} // namespace soundTerrain

// What an onset's ripple runs out from: a line through the note's point, or the outline of a
// triangle, square or hexagon whose edge faces the note's direction.
struct RippleSource
{
    float centreX = 0, centreZ = 0;
    float directionCos = 1, directionSin = 0;
    float size = 0;
    int vertexCount = 0;
    float vertexX[6] = {}, vertexZ[6] = {}, edgeX[6] = {}, edgeZ[6] = {}, inverseLengthSquared[6] = {};
    float outerExtent = 0, innerExtent = 0;

    // The vector from the nearest point of the outline to (px, pz).
    juce::Point<float> offsetFromOutline (float px, float pz) const noexcept;
};

struct TerrainRipple
{
    RippleSource source;
    float age = 99.0f, strength = 0.0f;
};

// Mode 12: an endless landscape of glowing specks seen through a moving camera. The parameters
// choose where the camera stands, notes and the sound shape the land, the mouse turns the view.
// Everything but the mouse operations runs on the art worker.
class SoundTerrainMode final : public ArtMode
{
public:
    static constexpr int kColumns = 96, kHistoryRows = 2400, kRippleSlots = 24, kMaxSpecks = 30000;
    static constexpr float kRowSpacing = 0.04f, kViewCentreForward = 2.9f;

    SoundTerrainMode();

    int getIndex() const override { return 12; }
    juce::String getId() const override { return "soundterrain"; }
    juce::String getDisplayName() const override { return "Sound Terrain"; }
    juce::String getDescription() const override { return getArtModeDescription (12); }
    juce::String getParameterPrefix() const override { return "terrain3d"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override { return "specks"; }
    bool wantsSnapshotMarkers() const override { return true; }
    bool isInteractive() const override { return true; }
    void mouseDragged (ArtSettings& settings, float dx, float dy) override;
    void resetView (ArtSettings& settings) override;
    void mouseWheel (ArtSettings& settings, float deltaY) override;

    // Fixes the specks' and ripples' draws (the land never depends on them).
    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }

    // For tests: the land's noise and ripples by their plain forms rather than the AVX2 ones
    // (wideForms false), and every height taken anew rather than kept while the land stands
    // still (keepsStillHeights false). Neither changes a value.
    bool wideForms = true, keepsStillHeights = true;

    // The land. Heights in land units, up positive; (r, f) are view coordinates.
    float valueNoise (float x, float y) const noexcept;
    float fractalNoise (float x, float y, int octaves) const noexcept;
    float baseHeight (float x, float z) const noexcept;
    float detailHeight (float x, float z) const noexcept;
    float landHeight (float x, float z) const noexcept;
    float landHeightAt (float x, float z, float r, float f) const noexcept;
    // What the note ranges add at view point (r, f), and the height with that added.
    float noteLiftAt (float r, float f) const noexcept;
    float noteLiftOfRange (float range, float r, float f) const noexcept;
    float landHeightWithLift (float x, float z, float lift) const noexcept;
    // The same for N points that share a lift, side by side.
    template <int N>
    void landHeightsWithLift (const float* x, const float* z, float lift, float* heights) const noexcept;
    float coarseHeight (float x, float z) const noexcept;
    template <int N> void coarseHeights (const float* x, const float* z, float* heights) const noexcept;
    float maxSwellHeight (float x, float z) const noexcept;
    float noteRangeAt (float r, float f) const noexcept;
    float ripples (float x, float z) const noexcept;
    static float keyPosition (float note) noexcept { return (note - 28.0f) * 7.2f / 72.0f - 3.6f; }
    RippleSource makeRippleSource (float note, float x, float z);

    struct Onset
    {
        float note = 0, strength = 0;
    };
    // One frame of the sound's state; an onset the frame has not seen yet is handed back.
    std::optional<Onset> updateAudio (float dt, const ArtAudioFeatures& features);

    struct AudioState
    {
        float level = 0, brightness = 0.5f, agitation = 0, attack = 0, warpPhase = 0, driftOffset = 0;
        std::int32_t lastOnsetCount = 0;
        int detailOctaves = 4;
        int noteLayout = 0;
        float rowFraction = 0;
        int writeIndex = 0;
        int nextRipple = 0;
    };
    const AudioState& getAudioState() const noexcept { return audio; }
    const std::vector<float>& getProfile() const noexcept { return profile; }
    const std::vector<float>& getHistory() const noexcept { return history; }
    const std::array<TerrainRipple, kRippleSlots>& getRipples() const noexcept { return rippleSlots; }
    int getActiveRippleCount() const noexcept { return activeCount; }
    const SoundTerrainRippleLanes& getRippleLanes() const noexcept { return rippleLanes; }
    const unsigned char* getPermutation() const noexcept { return perm; }

    // The camera.
    struct Place
    {
        float x = 0, z = 0, turn = 0, tilt = 0, zoom = 1, height = 1;
    };
    struct Dials
    {
        float heading = 0, tilt = 0.45f, zoom = 1, height = 1;
    };
    struct Camera
    {
        float cx = 0, cz = 0, turn = 0, tilt = 0, zoomFactor = 1, heightFactor = 1;
        float flightSpeed = 0, previousFlightSpeed = 0, remaining = 0;
        Dials dials;
        float zoomSpeed = 0;
        float orbitAngle = 0, flightArc = 0, ride = 1, horizonShift = 0;
        bool initialised = false;
    };
    struct View
    {
        float cosH = 1, sinH = 0, pitch = 0.5f, cosP = 1, sinP = 0;
        float focal = 1, centreX = 0, horizonY = 0, distance = 3.5f;
        float farLimit = 28, nearLimit = 0, groundOffset = 0;
        float nearDepth = 0.05f, farDepth = 1, depthRange = 0.5f, focus = 0, sharpZone = 1;
        float spawnY = 0, isolineSpacing = 0.1f, ridgelineSpacing = 0.1f;
        juce::Rectangle<float> page, margin;
    };
    using Projected = SoundTerrainProjection;
    static float signatureHash (const float* values, float offset) noexcept;
    Place placeFromParameters (const ArtFrameInput& frame) const noexcept;
    Dials cameraDials() const noexcept;
    Projected project (float r, float f, float y) const noexcept;
    bool unprojectToLand (float sx, float sy, float& r, float& f) const noexcept;
    float hazeFade (float depth) const noexcept;
    float blurAt (float depth) const noexcept;
    juce::Point<float> toView (float x, float z) const noexcept;
    juce::Point<float> toLand (float r, float f) const noexcept;
    const Camera& getCamera() const noexcept { return camera; }
    const View& getView() const noexcept { return view; }

    // The specks: columns of kMaxSpecks slots, the live ones first.
    struct Specks
    {
        std::vector<float> x, z, lift, vx, vz, vy, age, lifetime, shade, unseen;
        std::vector<float> homeX, homeZ, fromX, fromZ, toX, toZ, progress;
        std::vector<unsigned char> escaped, arrangement;
    };
    const Specks& getSpecks() const noexcept { return specks; }
    int getLiveCount() const noexcept { return liveCount; }
    int getArrangement() const noexcept { return arrangement; }
    int getPopulationTarget() const noexcept { return populationTarget; }
    int getVisibleCount() const noexcept { return visibleCount; }

    // The place of a note in the view, and the ripple and speck stir its onset starts.
    juce::Point<float> placeNote (float note);
    void disturb (float note, float strength);

    const SoundTerrainBeacon& getBeacon() const noexcept { return beacon; }

    // The frame's settings copy, as the last render took it.
    const SoundTerrainSettings& getSettings() const noexcept { return terrain; }

private:
    void resetState (const ArtRenderContext& context);
    // The detail and base heights at N points.
    template <int N>
    void heightParts (const float* x, const float* z, float* detail, float* base) const noexcept;
    Place targetPlace (const ArtFrameInput& frame) const noexcept;
    void chooseArrangement (const ArtRenderContext& context, float dt);
    // The flight toward the target place, the dials, the flight arc and the orbit.
    void fly (float dt, const Place& target);
    // The heading, pitch, focal length, horizon line and distance of the frame.
    void aim();
    void rideCamera (float dt);
    void buildActiveRipples();
    void setLens (const FreeRegionGrid& grid);
    void populate();
    void runSpecks (float dt, int frameCounter, const FreeRegionGrid& grid);
    void respawnSpeck (int i, juce::Rectangle<float> area);
    void snapSpeck (int i, float largestStep, int steps);
    void snapTarget (int i, float largestStep, int steps, float& x, float& z) noexcept;
    void beginSpeckMove (int i);
    // Where a speck shows, and the note range at its place.
    Projected projectSpeck (int i, float& range) noexcept;
    // Whether the land stands still this frame (no ripples, no warp), and the count that moves
    // on whenever it does not or its heights change; a speck's kept heights hold while the
    // count is the one they were taken at and the speck has not moved.
    void markStillLand();
    // Draws a speck if it is on the page; false when it is off the page.
    bool drawSpeck (int i, const Projected& p, float range, const FreeRegionGrid& grid);
    // A box (sharp) or a soft dot into the raster, which holds the page at the render scale.
    void splat (float x, float y, float radius, float alpha, bool sharp);
    float uniform() noexcept;
    float gaussian() noexcept;

    unsigned char perm[512] = {};
    soundTerrain::NoiseLattice lattice;
    SoundTerrainSettings terrain;
    float relief = 1, drift = 0.4f, noteLift = 0.8f, swell = 1, bandHalfWidth = 7;
    AudioState audio;
    std::vector<float> profile, hold, history;
    std::array<TerrainRipple, kRippleSlots> rippleSlots;
    SoundTerrainRippleLanes rippleLanes;
    static_assert (kRippleSlots <= SoundTerrainRippleLanes::kCount);
    int activeCount = 0;

    Camera camera;
    View view;

    Specks specks;
    int liveCount = 0, arrangement = 1, previousArrangement = -1, populationTarget = 0;
    float pendingTime = 0, visibleShare = 0;
    int visibleCount = 0, drawnCount = 0;
    std::vector<int> candidates;

    struct HeightMemo
    {
        float x = 0, z = 0, height = 0;
        std::uint32_t generation = 0;
    };
    struct SnapMemo
    {
        float x = 0, z = 0, heights[3] = {};
        std::uint32_t generation = 0;
    };
    std::vector<HeightMemo> heightMemo;
    std::vector<SnapMemo> snapMemo;
    bool landStill = false;
    std::uint32_t landGeneration = 1; // not the new kept heights' 0
    float stillSwell = 0, stillGround = 0, stillRelief = 0;
    int stillOctaves = 0;

    ArtRaster raster;
    float pixelScale = 1;
    float labelTextHeight = 6; // the beacon label's text height, which the specks keep out of

    // The camera as the beacon sees it.
    class Lens final : public SoundTerrainLens
    {
    public:
        explicit Lens (const SoundTerrainMode& m) : mode (m) {}
        SoundTerrainProjection project (float r, float f, float height) const override
        {
            return mode.project (r, f, height);
        }
        juce::Point<float> viewCoordinates (float x, float z) const override { return mode.toView (x, z); }
        float hazeFade (float depth) const override { return mode.hazeFade (depth); }
        float blurAt (float depth) const override { return mode.blurAt (depth); }
        float nearLimit() const override { return mode.view.nearLimit; }
        float farLimit() const override { return mode.view.farLimit; }
        float remainingDistance() const override { return mode.camera.remaining; }
        float rasterScale() const override { return mode.pixelScale; }

    private:
        const SoundTerrainMode& mode;
    };
    Lens lens{*this};
    SoundTerrainBeacon beacon;
    juce::Random random;
    std::atomic<int> itemCount{0};
};
} // namespace qs::gui
