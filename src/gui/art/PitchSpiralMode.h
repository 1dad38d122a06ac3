#pragma once

#include "gui/art/ArtMode.h"

namespace qs::gui
{
// Mode 7: log frequency wound into a spiral, one turn per octave, with chroma spokes, energy
// blooms and a ray through the dominant pitch.
class PitchSpiralMode final : public ArtMode
{
public:
    int getIndex() const override { return 7; }
    juce::String getId() const override { return "spiral"; }
    juce::String getDisplayName() const override { return "Pitch Spiral"; }
    juce::String getDescription() const override { return getArtModeDescription (7); }
    juce::String getParameterPrefix() const override { return "spiral"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override { return "points"; }
    ArtMotion* getMotion (ArtSettings& settings) override { return &settings.spiral.motion; }

    float getRayStrength() const noexcept { return rayStrength; }
    const std::vector<float>& getEnergies() const noexcept { return energies; }
    // Relative to the centre: where pitch class i lies.
    juce::Point<float> getPitchClassDirection (int i) const noexcept { return directions[i]; }

private:
    void buildGeometry (float turns, float inner, float baseFrequency, float cx, float cy, float radius);
    juce::Point<float> spiralPoint (float octave) const noexcept;

    std::atomic<int> itemCount{0};
    float keyTurns = -1.0f, keyInner = -1.0f, keyBase = -1.0f, keyX = 0.0f, keyY = 0.0f, keyRadius = -1.0f;
    float innerRadius = 0.0f;
    std::vector<juce::Point<float>> spiralPoints, binPoints;
    std::vector<unsigned char> binVisible;
    juce::Point<float> directions[12];
    std::vector<float> energies;
    float rayStrength = 0.0f, rayOctave = 0.0f;
};
} // namespace qs::gui
