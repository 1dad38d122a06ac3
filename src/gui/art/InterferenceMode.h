#pragma once

#include "gui/art/ArtMode.h"

#include <cstdint>

namespace qs::gui
{
// Mode 9: a ripple tank of point sources, one per slice of the spectrum, drawn as iso-lines of
// their summed waves on both sides of zero.
class InterferenceMode final : public ArtMode
{
public:
    struct WaveSource
    {
        float x = 0, y = 0, waveNumber = 0, phase = 0, damping = 0, amplitude = 0;
    };

    int getIndex() const override { return 9; }
    juce::String getId() const override { return "interference"; }
    juce::String getDisplayName() const override { return "Interference"; }
    juce::String getDescription() const override { return getArtModeDescription (9); }
    juce::String getParameterPrefix() const override { return "interference"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override { return "samples"; }
    ArtMotion* getMotion (ArtSettings& settings) override { return &settings.interference.motion; }

    const std::vector<WaveSource>& getSources() const noexcept { return sources; }

private:
    void buildSources (const ArtRenderContext& context, int count, float cell, juce::Rectangle<float> view);

    std::atomic<int> itemCount{0};
    std::vector<WaveSource> sources;
    std::vector<float> field;
    std::vector<std::uint32_t> cellMask, sampleMask;
};
} // namespace qs::gui
