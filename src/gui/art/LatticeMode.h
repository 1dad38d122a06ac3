/*
 * Declares the lattice mode, whose render keeps its node grid in members and publishes the number
 * of links drawn.
 */
#pragma once

#include "gui/art/ArtMode.h"

namespace qs::gui
{
// Mode 5: a square lattice warped along the field's slope, joined by its links.
class LatticeMode final : public ArtMode
{
public:
    int getIndex() const override { return 5; }
    juce::String getId() const override { return "lattice"; }
    juce::String getDisplayName() const override { return "Lattice"; }
    juce::String getDescription() const override { return getArtModeDescription (5); }
    juce::String getParameterPrefix() const override { return "lattice"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override { return "links"; }
    bool usesFieldSettings() const override { return true; }

private:
    // Atomic because the page reads it for its readout while the worker thread may be rendering;
    // it holds 0 until a frame's links are all drawn.
    std::atomic<int> itemCount{0};
    // Row by row, C + 1 nodes to a row, with nodeValues in the same order; each render refills
    // both.
    std::vector<juce::Point<float>> nodes;
    std::vector<float> nodeValues;
};
} // namespace qs::gui
