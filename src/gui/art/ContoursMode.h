#pragma once

#include "gui/art/ArtMode.h"

namespace qs::gui
{
// Mode 2: a contour map of the animated noise field, marched on a grid over the free region.
class ContoursMode final : public ArtMode
{
public:
    int getIndex() const override { return 2; }
    juce::String getId() const override { return "contours"; }
    juce::String getDisplayName() const override { return "Contours"; }
    juce::String getDescription() const override { return getArtModeDescription (2); }
    juce::String getParameterPrefix() const override { return "isoline"; }
    void describeParameters (ArtSettings&, ArtParameterList&) override {}
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override;
    bool usesIsolineSettings() const override { return true; }
    bool usesFieldSettings() const override { return true; }

private:
    std::vector<float> samples, smoothed;
    std::vector<std::uint32_t> cellMask;
    std::vector<unsigned char> sampleMask;
    juce::Path scratch;
    // Read by the readout on the message thread.
    std::atomic<int> sampleColumns{0}, sampleRows{0}, cellSizeRead{0}, levelCount{0}, itemCount{0};
};
} // namespace qs::gui
