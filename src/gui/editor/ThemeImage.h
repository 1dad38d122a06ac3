#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace qs::gui
{
// A theme image and the path it came from: decoded once when the path changes, never per paint.
// Only a regular file under 64 MB is decoded, through picture::decode (PictureDecoder.h), so a
// damaged picture or one of too many pixels cannot end the program; anything else (a folder, a
// device, a socket, a missing, empty or unreadable file, a file that is no image) gives no image.
// A full path whose picture cannot be shown leaves a note with the reason, on the standard error
// once per path; no path gives no image and no note.
class ThemeImage
{
public:
    static constexpr juce::int64 largestFile = 64 * 1024 * 1024 - 1;

    // role names the picture in the note ("background image").
    explicit ThemeImage (juce::String role = "background image") : what (std::move (role)) {}

    const juce::Image& forPath (const juce::String& path);
    const juce::String& getPath() const noexcept { return path; }
    const juce::Image& getImage() const noexcept { return image; }
    int getLoadCount() const noexcept { return loads; }
    // Why the current path's file is not shown, empty when it is or when there is no file.
    const juce::String& getNote() const noexcept { return note; }

private:
    juce::String what;
    juce::String path;
    juce::Image image;
    juce::String note;
    int loads = 0;
};

// Draws the image filling the area, proportions kept, centred and cropped, at the opacity.
void drawFilling (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, float opacity);
} // namespace qs::gui
