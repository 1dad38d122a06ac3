#pragma once

#include "gui/art/ArtMode.h"

namespace qs::gui
{
// Mode 12: a landscape of specks seen through a moving camera. Its settings, parameters and view
// operations stand; the land itself is not drawn yet.
class SoundTerrainMode final : public ArtMode
{
public:
    int getIndex() const override { return 12; }
    juce::String getId() const override { return "soundterrain"; }
    juce::String getDisplayName() const override { return "Sound Terrain"; }
    juce::String getDescription() const override { return getArtModeDescription (12); }
    juce::String getParameterPrefix() const override { return "terrain3d"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext&, ArtLayerList&) override {}
    int getLastItemCount() const override { return 0; }
    juce::String getItemNounPlural() const override { return "specks"; }
    bool wantsSnapshotMarkers() const override { return true; }
    bool isInteractive() const override { return true; }
    void mouseDragged (ArtSettings& settings, float dx, float dy) override;
    void resetView (ArtSettings& settings) override;
    void mouseWheel (ArtSettings& settings, float deltaY) override;
};
} // namespace qs::gui
