#pragma once

#include "gui/art/ArtMode.h"
#include "gui/art/FlowNoise.h"

namespace qs::gui
{
// Mode 3: rows pushed into ridges by the field, far rows at the top flatter and fainter.
class RidgelinesMode final : public ArtMode
{
public:
    int getIndex() const override { return 3; }
    juce::String getId() const override { return "ridgelines"; }
    juce::String getDisplayName() const override { return "Ridgelines"; }
    juce::String getDescription() const override { return getArtModeDescription (3); }
    juce::String getParameterPrefix() const override { return "ridge"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override { return "rows"; }
    bool usesFieldSettings() const override { return true; }

private:
    std::atomic<int> itemCount{0};
    juce::Path row;
    // A row's next point mostly lands in the noise cells of the last.
    FlowNoiseCells cells;
};
} // namespace qs::gui
