#include "gui/editor/ThemeImage.h"

#include "core/BoundedRead.h"
#include "gui/editor/PictureDecoder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qs::gui
{
bool ThemeImage::isLoadable (const juce::File& file)
{
    std::error_code error;
    const std::filesystem::path native (file.getFullPathName().toStdString());
    if (!std::filesystem::is_regular_file (native, error) || error)
        return false;
    const auto size = std::filesystem::file_size (native, error);
    return !error && size > 0 && (juce::int64)size <= largestFile;
}

const juce::Image& ThemeImage::forPath (const juce::String& newPath)
{
    if (newPath == path)
        return image;
    path = newPath;
    image = {};
    note = {};
    if (!juce::File::isAbsolutePath (path))
        return image;
    const juce::File file (path);
    if (!isLoadable (file))
        return image;
    ++loads;
    juce::MemoryBlock bytes;
    juce::String problem;
    if (const auto read = qs::core::readFileWithin (file, largestFile, bytes); read.failed())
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
