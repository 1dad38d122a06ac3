#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

namespace qs::test
{
// A cleared ARGB image of the given size with something drawn into it.
inline juce::Image drawInto (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// The framework's own stroke of the path (curved joins, round caps) in white at that opacity, on a
// clear single-channel picture: what the art's rasters are measured against.
inline juce::Image frameworkStroke (int width, int height, const juce::Path& path, float strokeWidth,
                                    float opacity)
{
    juce::Image image (juce::Image::SingleChannel, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white.withAlpha (opacity));
    g.strokePath (path, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
    return image;
}

// A component painted (with its children) into an image at a scale.
inline juce::Image renderComponent (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

// The largest channel difference of two colours, alpha included.
inline int colourDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

inline bool looksLike (juce::Colour actual, juce::Colour expected, int tolerance = 24)
{
    return colourDifference (actual, expected) <= tolerance;
}

// Pixels that are not fully transparent.
inline int countInkedPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                ++count;
    return count;
}

// Pixels that differ between two images of one size.
inline int countDifferingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return a.getWidth() * a.getHeight() + b.getWidth() * b.getHeight();
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}

// How a picture's ink differs from a reference's. A pixel's ink is its alpha over a transparent
// background, else its largest colour channel distance from the background.
struct InkDifference
{
    double inkA = 0, inkB = 0, meanOnInk = 0;
    int worst = 0, inked = 0, overSixteen = 0;

    double inkRatio() const { return inkA > 0 ? inkB / inkA : 0.0; }
};

// a: the reference; b: the picture under test, of a's size.
inline InkDifference compareInk (const juce::Image& a, const juce::Image& b, juce::Colour background)
{
    const auto ink = [background] (juce::Colour c)
    {
        if (background.isTransparent())
            return (int)c.getAlpha();
        return juce::jmax (std::abs (c.getRed() - background.getRed()),
                           std::abs (c.getGreen() - background.getGreen()),
                           std::abs (c.getBlue() - background.getBlue()));
    };
    InkDifference d;
    double sum = 0;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly),
        db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = da.getPixelColour (x, y), pb = db.getPixelColour (x, y);
            const int p = ink (pa), q = ink (pb);
            d.inkA += p;
            d.inkB += q;
            if (p == 0 && q == 0)
                continue;
            const int difference = background.isTransparent() ? std::abs (p - q) : colourDifference (pa, pb);
            ++d.inked;
            sum += difference;
            d.worst = juce::jmax (d.worst, difference);
            d.overSixteen += difference > 16 ? 1 : 0;
        }
    d.meanOnInk = d.inked > 0 ? sum / d.inked : 0.0;
    return d;
}
} // namespace qs::test
