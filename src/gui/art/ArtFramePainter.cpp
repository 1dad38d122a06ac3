#include "gui/art/ArtFramePainter.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace qs::gui
{
void ArtFramePainter::paint (juce::Graphics& g, juce::Image& picture,
                             const juce::AffineTransform& pageToPicture, const ArtFrame& frame,
                             juce::Colour artColour, const std::vector<juce::Path>* textOutlines)
{
    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (frame.transform);
    const auto toPicture = frame.transform.followedBy (pageToPicture);
    // The frame's transform keeps shapes (scale, turn, move): a width grows by its one scale.
    const float widthToPixels =
        std::sqrt (std::abs (toPicture.mat00 * toPicture.mat11 - toPicture.mat01 * toPicture.mat10));
    const float widthScale = frame.getStrokeWidthScale();
    std::optional<juce::Image::BitmapData> pixels;
    for (size_t i = 0; i < frame.layers.size(); ++i)
    {
        const auto& layer = frame.layers[i];
        const auto colour =
            artColour.withAlpha (juce::jlimit (0.0f, 1.0f, layer.opacity * frame.opacityFactor));
        const float width = widthToPixels * widthScale * layer.width;
        if (!frameworkStrokes && !layer.isImage() && !layer.isText() && !layer.filled && !layer.linesCross &&
            ArtStrokeRaster::suits (width) && std::isfinite (width))
        {
            if (!pixels.has_value())
            {
                pixels.emplace (picture, juce::Image::BitmapData::readWrite);
                strokes.setSize (picture.getWidth(), picture.getHeight());
                strokes.vectorised = vectorised;
            }
            strokes.addStroke (layer.path, toPicture, width);
            strokes.blendInto (*pixels, colour);
            continue;
        }
        g.setColour (colour);
        if (layer.isText())
        {
            if (textOutlines != nullptr && i < textOutlines->size())
                g.fillPath ((*textOutlines)[i]);
        }
        else
            drawArtLayer (g, layer, widthScale);
    }
}

std::vector<juce::Path> makeArtTextOutlines (const ArtFrame& frame, const juce::Font& font)
{
    std::vector<juce::Path> outlines (frame.layers.size());
    for (size_t i = 0; i < frame.layers.size(); ++i)
    {
        const auto& layer = frame.layers[i];
        if (!layer.isText())
            continue;
        arrangeArtText (layer, font).createPath (outlines[i]);
    }
    return outlines;
}

void copyOpaquePixels (const juce::Image& from, juce::Image& to)
{
    const juce::Image::BitmapData source (from, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target (to, juce::Image::BitmapData::writeOnly);
    const int w = std::min (source.width, target.width), h = std::min (source.height, target.height);
    for (int y = 0; y < h; ++y)
    {
        const auto* in = source.getLinePointer (y);
        auto* out = target.getLinePointer (y);
        if (source.pixelFormat == target.pixelFormat)
            std::memcpy (out, in, (size_t)(w * target.pixelStride));
        else if (source.pixelFormat == juce::Image::RGB && target.pixelFormat == juce::Image::ARGB)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<juce::PixelARGB*> (out)[x].set (
                    reinterpret_cast<const juce::PixelRGB*> (in)[x]);
        else
            for (int x = 0; x < w; ++x)
                target.setPixelColour (x, y, source.getPixelColour (x, y).withAlpha ((juce::uint8)255));
    }
}
} // namespace qs::gui
