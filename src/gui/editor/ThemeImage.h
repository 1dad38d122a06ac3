#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qs::gui
{
// A theme image and the path it came from: decoded once when the path changes, never per paint.
// Only a regular file under 64 MB is decoded; anything else (no path, a folder, a device, a
// missing or unreadable file, a file that is no image) gives no image.
class ThemeImage
{
public:
    static constexpr juce::int64 largestFile = 64 * 1024 * 1024 - 1;

    const juce::Image& forPath (const juce::String& path);
    const juce::String& getPath() const noexcept { return path; }
    int getLoadCount() const noexcept { return loads; }

    static bool isLoadable (const juce::File& file);

private:
    juce::String path;
    juce::Image image;
    int loads = 0;
};

// Draws the image filling the area, proportions kept, centred and cropped, at the opacity.
void drawFilling (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, float opacity);
} // namespace qs::gui
