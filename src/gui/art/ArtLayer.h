#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qs::gui
{
// One drawn item of an art frame: an image, a text or a path (in that order of precedence).
struct ArtLayer
{
    juce::Path path;
    float width = 1.0f;
    float opacity = 1.0f;
    bool filled = false;
    juce::Image image;
    float imageX = 0.0f, imageY = 0.0f;
    float imageScale = 1.0f;
    juce::String text;
    float fontHeight = 0.0f;
    juce::Rectangle<float> textArea;
    int justification = juce::Justification::centred;
    // Its lines cross one another all over (a trail through a cloud): where two cross in one pixel
    // the stroke raster keeps one line's share, so the painter hands such a stroke to the trail
    // raster, which sums their windings as the framework's fill does.
    bool linesCross = false;

    bool isImage() const noexcept { return image.isValid(); }
    bool isText() const noexcept { return !isImage() && text.isNotEmpty(); }
};

using ArtLayerList = std::vector<ArtLayer>;

// Whether a path holds any line or curve (a lone move-to does not count).
bool pathHasSegments (const juce::Path& path);

// Appends a path layer unless it would not show (empty path, opacity at most 0.002, or an
// unfilled stroke of width at most 0.01).
void addArtPath (ArtLayerList& layers, juce::Path&& path, float width, float opacity, bool filled);
void addArtText (ArtLayerList& layers, const juce::String& text, float fontHeight,
                 juce::Rectangle<float> area, int justification, float opacity);

// Draws an image or path layer in the colour already set on g; text is the caller's.
void drawArtLayer (juce::Graphics& g, const ArtLayer& layer, float widthScale);

// Pre-made path layers, one per tone step, so that many small shapes become a few layers.
class ArtToneBins
{
public:
    ArtToneBins (int count, float opacityMin, float opacityMax, float widthMin, float widthMax,
                 float opacityScale, float widthScale, bool filled);

    ArtLayer& binFor (float tone);
    int size() const noexcept { return (int)bins.size(); }
    // Moves the usable bins into the list; the bins are gone afterwards.
    void flushTo (ArtLayerList& layers);

private:
    std::vector<ArtLayer> bins;
};

// 40 Hz to 16 kHz on a log scale, onto 0..1.
float logFrequencyPosition (float frequency);
} // namespace qs::gui
