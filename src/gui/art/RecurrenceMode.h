#pragma once

#include "gui/art/ArtMode.h"

namespace qs::gui
{
// Mode 10: a dot wherever two moments of the embedded waveform lie close together; the plot's
// brightness decays from frame to frame.
class RecurrenceMode final : public ArtMode
{
public:
    int getIndex() const override { return 10; }
    juce::String getId() const override { return "recurrence"; }
    juce::String getDisplayName() const override { return "Recurrence Plot"; }
    juce::String getDescription() const override { return getArtModeDescription (10); }
    juce::String getParameterPrefix() const override { return "recurrence"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override
    {
        return capped.load() ? "pairs (dots capped)" : "pairs";
    }
    ArtMotion* getMotion (ArtSettings& settings) override { return &settings.recurrence.motion; }

    // Brightness of pair (i, j), i < j, as the last render left it.
    float getPair (int i, int j) const noexcept { return pairs[(size_t)(rowStart[(size_t)i] + j - i - 1)]; }
    int getWindowSize() const noexcept { return windowSize; }

private:
    std::atomic<int> itemCount{0};
    std::atomic<bool> capped{false};
    std::vector<float> series, pairs;
    std::vector<int> rowStart;
    int windowSize = 0;
    float smoothedRms = 0.0f;
};
} // namespace qs::gui
