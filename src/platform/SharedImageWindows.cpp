#include "platform/SharedImage.h"

#if defined(_WIN32)

namespace qs::platform
{
// The window's paints copy their pixels to the screen at once here: plain software images.
juce::ImagePixelData::Ptr SharedImageType::create (juce::Image::PixelFormat format, int width, int height,
                                                   bool clearImage) const
{
    return juce::SoftwareImageType().create (format, width, height, clearImage);
}

int SharedImageType::getTypeID() const
{
    return 0x71735348;
}

SharedPixels sharedPixelsOf (const juce::Image&)
{
    return {};
}
} // namespace qs::platform
#endif
