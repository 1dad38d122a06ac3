#include "gui/foundation/SvgCursor.h"

namespace qs::gui
{
namespace
{
bool hasPositiveDeclaredSize (const juce::XmlElement& svg)
{
    juce::StringArray box;
    box.addTokens (svg.getStringAttribute ("viewBox"), " ,", "");
    box.removeEmptyStrings();
    if (box.size() >= 4 && box[2].getDoubleValue() > 0.0 && box[3].getDoubleValue() > 0.0)
        return true;
    return svg.getStringAttribute ("width", "0").getDoubleValue() > 0.0 &&
           svg.getStringAttribute ("height", "0").getDoubleValue() > 0.0;
}

constexpr int inkAlpha = 21;
} // namespace

SvgCursorImage renderSvgCursor (const char* svgText, int length, int size, int hotspotX, int hotspotY,
                                juce::Colour fillColour, juce::Colour outlineColour)
{
    if (svgText == nullptr || length <= 0)
        return {};
    const auto svg = juce::parseXML (juce::String::fromUTF8 (svgText, length));
    if (svg == nullptr || !hasPositiveDeclaredSize (*svg))
        return {};
    auto drawable = juce::Drawable::createFromSVG (*svg);
    if (drawable == nullptr)
        return {};
    drawable->replaceColour (juce::Colour (0xFF000000), fillColour);

    const int big = juce::jmax (4 * size, 1);
    const auto bounds = drawable->getDrawableBounds().transformedBy (drawable->getTransform());
    const float longest = juce::jmax (bounds.getWidth(), bounds.getHeight());
    if (longest <= 0.0f)
        return {};
    const float k = 0.57f * (float)big / longest;
    juce::Image oversampled (juce::Image::ARGB, big, big, true);
    {
        juce::Graphics g (oversampled);
        drawable->draw (g, 1.0f,
                        juce::AffineTransform::scale (k).translated (
                            ((float)big - k * bounds.getWidth()) / 2.0f - k * bounds.getX(),
                            ((float)big - k * bounds.getHeight()) / 2.0f - k * bounds.getY()));
    }
    auto image = oversampled.rescaled (size, size, juce::Graphics::highResamplingQuality);

    const auto isInk = [&image] (int x, int y)
    {
        return x >= 0 && y >= 0 && x < image.getWidth() && y < image.getHeight() &&
               image.getPixelAt (x, y).getAlpha() >= inkAlpha;
    };
    if (fillColour != outlineColour)
    {
        const auto source = image.createCopy();
        const auto wasInk = [&source] (int x, int y)
        {
            return x >= 0 && y >= 0 && x < source.getWidth() && y < source.getHeight() &&
                   source.getPixelAt (x, y).getAlpha() >= inkAlpha;
        };
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (!wasInk (x, y) &&
                    (wasInk (x, y - 1) || wasInk (x, y + 1) || wasInk (x - 1, y) || wasInk (x + 1, y)))
                    image.setPixelAt (x, y, outlineColour);
    }

    juce::Point<int> hotspot (hotspotX, hotspotY);
    if (hotspotX < 0 || hotspotY < 0)
    {
        const int sx = hotspotX < 0 ? -1 : 1, sy = hotspotY < 0 ? 1 : -1;
        bool found = false;
        int best = 0;
        hotspot = {size / 2, size / 2};
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (isInk (x, y) && (!found || sx * x + sy * y > best))
                {
                    found = true;
                    best = sx * x + sy * y;
                    hotspot = {x, y};
                }
    }
    return {image, hotspot};
}

juce::MouseCursor createSvgCursor (const char* svgText, int length, int size, int hotspotX, int hotspotY,
                                   juce::Colour fillColour, juce::Colour outlineColour)
{
    const auto made = renderSvgCursor (svgText, length, size, hotspotX, hotspotY, fillColour, outlineColour);
    if (!made.image.isValid())
        return juce::MouseCursor (juce::MouseCursor::CrosshairCursor);
    return juce::MouseCursor (juce::ScaledImage (made.image, 1.0), made.hotspot);
}
} // namespace qs::gui
