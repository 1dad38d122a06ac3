#include "gui/editor/ThemeImage.h"

#include "core/BoundedRead.h"
#include "gui/editor/PictureDecoder.h"

#include <cstdio>

namespace qs::gui
{
const juce::Image& ThemeImage::forPath (const juce::String& newPath)
{
    if (newPath == path)
        return image;
    path = newPath;
    image = {};
    note = {};
    if (!juce::File::isAbsolutePath (path))
        return image;
    ++loads;
    juce::MemoryBlock bytes;
    juce::String problem;
    if (const auto read = qs::core::readFileWithin (juce::File (path), largestFile, bytes); read.failed())
        problem = read.getErrorMessage();
    else
        image = picture::decode (bytes.getData(), bytes.getSize(), problem);
    if (!image.isValid())
    {
        note = "note: the theme's " + what + " " + path + " cannot be shown (" + problem +
               "); the theme opens without it\n";
        std::fputs (note.toRawUTF8(), stderr);
    }
    return image;
}

void drawFilling (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, float opacity)
{
    if (!image.isValid() || !(opacity > 0.0f) || area.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    g.setOpacity (juce::jmin (1.0f, opacity));
    g.drawImageWithin (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                       juce::RectanglePlacement::fillDestination | juce::RectanglePlacement::centred);
}
} // namespace qs::gui
