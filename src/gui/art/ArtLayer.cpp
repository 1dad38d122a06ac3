/*
 * Builds the layer lists an art frame is drawn from and draws single layers. addArtPath and
 * addArtText drop what would not show and append the rest, so the list keeps call order.
 * ArtToneBins sorts many small shapes by tone into shared paths: callers add to the path of the
 * bin that binFor returns, then flushTo sends each bin through addArtPath, where unused bins fall
 * out.
 */
#include "gui/art/ArtLayer.h"

#include <cmath>

namespace qs::gui
{
bool pathHasSegments (const juce::Path& path)
{
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo ||
            it.elementType == juce::Path::Iterator::quadraticTo ||
            it.elementType == juce::Path::Iterator::cubicTo)
            return true;
    return false;
}

void addArtPath (ArtLayerList& layers, juce::Path&& path, float width, float opacity, bool filled)
{
    // The path is moved from only after both tests, so a rejected path stays intact with the
    // caller.
    if (!pathHasSegments (path))
        return;
    opacity = juce::jlimit (0.0f, 1.0f, opacity);
    if (opacity <= 0.002f || (!filled && width <= 0.01f))
        return;
    ArtLayer layer;
    layer.path = std::move (path);
    layer.width = width;
    layer.opacity = opacity;
    layer.filled = filled;
    layers.push_back (std::move (layer));
}

void addArtText (ArtLayerList& layers, const juce::String& text, float fontHeight,
                 juce::Rectangle<float> area, int justification, float opacity)
{
    opacity = juce::jlimit (0.0f, 1.0f, opacity);
    if (text.isEmpty() || fontHeight < 1.0f || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f ||
        opacity <= 0.002f)
        return;
    ArtLayer layer;
    layer.opacity = opacity;
    layer.filled = true;
    layer.text = text;
    layer.fontHeight = fontHeight;
    layer.textArea = area;
    layer.justification = justification;
    layers.push_back (std::move (layer));
}

void drawArtLayer (juce::Graphics& g, const ArtLayer& layer, float widthScale)
{
    if (g.getClipBounds().isEmpty())
        return;
    if (layer.isImage())
    {
        // An image with imageScale 2 and 200 pixels across covers 100 units. At scale 1 the
        // position is rounded to whole units instead.
        if (layer.imageScale != 1.0f)
            g.drawImageTransformed (layer.image, juce::AffineTransform::scale (1.0f / layer.imageScale)
                                                     .translated (layer.imageX, layer.imageY));
        else
            g.drawImageAt (layer.image, juce::roundToInt (layer.imageX), juce::roundToInt (layer.imageY));
        return;
    }
    if (layer.filled)
    {
        g.fillPath (layer.path);
        return;
    }
    if (layer.path.isEmpty())
        return;
    g.strokePath (layer.path, juce::PathStrokeType (widthScale * layer.width, juce::PathStrokeType::curved,
                                                    juce::PathStrokeType::rounded));
}

ArtToneBins::ArtToneBins (int count, float opacityMin, float opacityMax, float widthMin, float widthMax,
                          float opacityScale, float widthScale, bool filled)
{
    const int n = count >= 2 ? count : 1;
    bins.resize ((size_t)n);
    for (int i = 0; i < n; ++i)
    {
        // Takes the middle of each step: four bins give t = 0.125, 0.375, 0.625 and 0.875, so the
        // range's ends are not reached. A single bin gets 0.5.
        const float t = ((float)i + 0.5f) / (float)n;
        auto& bin = bins[(size_t)i];
        bin.opacity = juce::jlimit (0.0f, 1.0f, (opacityMin + (opacityMax - opacityMin) * t) * opacityScale);
        bin.width = (widthMin + (widthMax - widthMin) * t) * widthScale;
        bin.filled = filled;
    }
}

ArtLayer& ArtToneBins::binFor (float tone)
{
    const int n = (int)bins.size();
    // With four bins, tone 0.6 gives 2.4 and so bin 2; tone 1 gives 4, which the clamp brings back
    // to 3.
    const int index = (int)((float)n * tone);
    return bins[(size_t)juce::jlimit (0, n - 1, index)];
}

void ArtToneBins::flushTo (ArtLayerList& layers)
{
    for (auto& bin : bins)
        addArtPath (layers, std::move (bin.path), bin.width, bin.opacity, bin.filled);
    // binFor needs at least one bin, so it must not be called after this.
    bins.clear();
}

float logFrequencyPosition (float frequency)
{
    // 800 Hz lands at 0.5, since log (20) is half of log (400). Raising the input to at least 1
    // keeps the logarithm finite for zero or negative frequencies, which then clamp to 0.
    static const float low = std::log (40.0f), range = std::log (16000.0f) - std::log (40.0f);
    return juce::jlimit (0.0f, 1.0f, (std::log (juce::jmax (frequency, 1.0f)) - low) / range);
}
} // namespace qs::gui
