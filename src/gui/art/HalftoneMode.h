#pragma once

#include "gui/art/ArtMode.h"

namespace qs::gui
{
// Mode 4: a grid of dots (or dashes) sized by the noise field, like a printed screen.
class HalftoneMode final : public ArtMode
{
public:
    int getIndex() const override { return 4; }
    juce::String getId() const override { return "halftone"; }
    juce::String getDisplayName() const override { return "Halftone"; }
    juce::String getDescription() const override { return getArtModeDescription (4); }
    juce::String getParameterPrefix() const override { return "halo"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override { return "dots"; }
    bool usesFieldSettings() const override { return true; }

private:
    std::atomic<int> itemCount{0};
};
} // namespace qs::gui
