/*
 * Declares the art mode with index 8, which keeps its points, cell counts, bounds, averages and
 * clock as members, so they outlast a single call. The item count is atomic and can be read while
 * another thread stores it. The points, the bounds and the clock are plain members without
 * synchronisation, so read them while no other thread is changing them.
 */
#pragma once

#include "gui/art/ArtMode.h"

#include <cstdint>

namespace qs::gui
{
// Mode 8: the orbit of a chaotic 2-D map as a density cloud, its coefficients set by the
// parameters, bent by the sound and drifting on a slow clock.
class AttractorMode final : public ArtMode
{
public:
    int getIndex() const override { return 8; }
    juce::String getId() const override { return "attractor"; }
    juce::String getDisplayName() const override { return "Strange Attractor"; }
    juce::String getDescription() const override { return getArtModeDescription (8); }
    juce::String getParameterPrefix() const override { return "attractor"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override { return "points"; }
    ArtMotion* getMotion (ArtSettings& settings) override { return &settings.attractor.motion; }

    // Hands out a reference to the mode's own list, not a copy, so its contents change whenever
    // the mode refills it. Copy it to keep a snapshot.
    const std::vector<juce::Point<float>>& getPoints() const noexcept { return points; }
    juce::Rectangle<float> getCloudBounds() const noexcept
    {
        return {cloudMinX, cloudMinY, cloudWidth, cloudHeight};
    }
    float getDriftClock() const noexcept { return driftClock; }

private:
    std::atomic<int> itemCount{0};
    std::vector<juce::Point<float>> points;
    std::vector<std::uint16_t> cellCounts;
    std::vector<int> touchedCells;
    int cellColumns = 0, cellRows = 0;
    float cloudMinX = 0, cloudMinY = 0, cloudWidth = 0, cloudHeight = 0;
    bool boundsValid = false;
    int mapType = -1;
    float averageLow = 0, averageMid = 0, averageHigh = 0, averageLevel = 0;
    float driftClock = 0;
};
} // namespace qs::gui
