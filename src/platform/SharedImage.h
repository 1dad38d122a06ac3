#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qs::platform
{
// Images whose 32-bit ARGB pixels lie in memory the display can share (System V shared memory on
// Linux), so that the display can copy them into a window straight from where they are drawn
// (WindowPicture). Other formats, and any image the system has no shared memory for, are plain
// software images; so are all of them where the display has no use for it.
class SharedImageType : public juce::ImageType
{
public:
    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat format, int width, int height,
                                      bool clearImage) const override;
    int getTypeID() const override;
};

// The shared memory segment an image's pixels lie in, and where this program has it mapped; -1 and
// null for any other image.
struct SharedPixels
{
    int segment = -1;
    void* address = nullptr;
};
SharedPixels sharedPixelsOf (const juce::Image& image);
} // namespace qs::platform
