#pragma once

#include "gui/art/ArtMode.h"
#include "gui/art/FinishEffect.h"

namespace qs::gui
{
// A finished frame: the layers and how the whole frame is moved and weighted when painted.
struct ArtFrame
{
    ArtLayerList layers;
    juce::AffineTransform transform;
    float scaleFactor = 1.0f, thicknessFactor = 1.0f, opacityFactor = 1.0f;
    // The interface scale the frame was drawn for; stroke widths are given at scale 1.
    float lineScale = 1.0f;

    float getStrokeWidthScale() const noexcept { return thicknessFactor * lineScale / scaleFactor; }
    int layerCount = 0;
    double renderMs = 0.0;
};

// The message thread's side of a frame: the parameter sums, the smoothing and the clocks of the
// tick, without a display.
class ArtFrameClock
{
public:
    // interval: seconds since the previous tick (the first tick counts 0.05 s whatever is passed).
    void tick (ArtFrameInput& frame, double interval, const std::vector<float>& parameterValues,
               const ArtSettings& settings);
    bool hasTicked() const noexcept { return ticked; }

private:
    bool ticked = false;
    std::vector<float> weights; // six per parameter, made when the count changes
    // The sums of the last values read: values at rest are not summed again.
    std::vector<float> summedValues;
    float sums[6] = {};
    double summedMean = 0.0, summedSquare = 0.0;
};

// The worker's side of a frame: features, grid, render, motion and finish, without a display.
class ArtFrameRenderer
{
public:
    // False (and the frame untouched) when the page has no area.
    bool renderFrame (const ArtFrameInput& input, ArtModeSet& modes, const FlowNoise& noise,
                      ArtAudioAnalyser& analyser, ArtFrame& out);

    const ArtAudioFeatures& getFeatures() const noexcept { return features; }
    const FreeRegionGrid& getGrid() const noexcept { return grid; }

private:
    FinishEffect finish;
    FreeRegionGrid grid;
    ArtAudioFeatures features;
    ArtNoteList notes;
    float smoothedLevel = 0.0f;
    bool rendered = false;
    int lastMode = -1;
    float lastWidth = 0.0f, lastHeight = 0.0f;
};

// A text layer's one line placed in its area, never shortened: a longer text runs past the area.
juce::GlyphArrangement arrangeArtText (const ArtLayer& layer, const juce::Font& font);

// Paints a frame's layers in the art colour (the page's paint and the gallery both use it).
void paintArtFrame (juce::Graphics& g, const ArtFrame& frame, juce::Colour artColour, const juce::Font& font);

// The noise overlay of the settings' "noiseVisualization" (1 direction field, 2 grey, 3 colour).
void paintNoiseOverlay (juce::Graphics& g, const ArtFrameInput& frame, const FlowNoise& noise);
} // namespace qs::gui
