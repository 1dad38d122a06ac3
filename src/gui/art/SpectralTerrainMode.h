#pragma once

#include "gui/art/ArtMode.h"

namespace qs::gui
{
// Mode 6: the recent spectra as rows of a landscape in perspective, newest at the front, drawn
// front to back with hidden lines removed.
class SpectralTerrainMode final : public ArtMode
{
public:
    int getIndex() const override { return 6; }
    juce::String getId() const override { return "terrain"; }
    juce::String getDisplayName() const override { return "Spectral Terrain"; }
    juce::String getDescription() const override { return getArtModeDescription (6); }
    juce::String getParameterPrefix() const override { return "terrain"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override { return "points"; }
    ArtMotion* getMotion (ArtSettings& settings) override { return &settings.terrain.motion; }

    // The history as the worker left it (rows x columns, newest at the write index).
    const std::vector<float>& getHistory() const noexcept { return history; }
    int getWriteIndex() const noexcept { return writeIndex; }
    int getPushedRows() const noexcept { return pushedRows; }
    float getRowPhase() const noexcept { return rowPhase; }

private:
    void pushRow (const ArtRenderContext& context);
    void smoothRow (int radius);

    std::atomic<int> itemCount{0};
    std::vector<float> history, newRow, smoothCopy, occlusion, xs, ys;
    int writeIndex = 0, storedRows = 0, storedColumns = 0, pushedRows = 0;
    // The row timer in row intervals (0..1): the fraction by which every row has moved back.
    float rowPhase = 0.0f;
};
} // namespace qs::gui
