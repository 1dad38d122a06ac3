#include "platform/SharedImage.h"

#if !defined(_WIN32)

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace qs::platform
{
namespace
{
class SharedPixelData : public juce::ImagePixelData
{
public:
    // Valid only where isValid() says so afterwards. New segments are zeroed, so every picture
    // starts clear.
    SharedPixelData (int w, int h)
        : juce::ImagePixelData (juce::Image::ARGB, w, h), lineStride (4 * juce::jmax (1, w))
    {
        const auto bytes = (size_t)lineStride * (size_t)juce::jmax (1, h);
        // Readable and writable by this user only: the display that shares it runs as this user
        // or as the system.
        segment = ::shmget (IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (segment < 0)
            return;
        auto* mapped = ::shmat (segment, nullptr, 0);
        // Marked for removal at once: it goes when the last process that maps it lets go,
        // whatever happens to this one (Linux lets the display map it still).
        ::shmctl (segment, IPC_RMID, nullptr);
        if (mapped == (void*)-1)
        {
            segment = -1;
            return;
        }
        data = static_cast<juce::uint8*> (mapped);
    }

    ~SharedPixelData() override
    {
        if (data != nullptr)
            ::shmdt (data);
    }

    bool isValid() const noexcept { return data != nullptr; }
    SharedPixels getShared() const noexcept { return {segment, data}; }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                               juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t)x * 4 + (size_t)y * (size_t)lineStride;
        bitmap.data = data + offset;
        bitmap.size = (size_t)(height * lineStride) - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = 4;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto copy = SharedImageType().create (pixelFormat, width, height, false);
        const juce::Image from (*this), to (copy);
        const juce::Image::BitmapData source (from, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData target (to, juce::Image::BitmapData::writeOnly);
        for (int row = 0; row < height; ++row)
            std::memcpy (target.getLinePointer (row), source.getLinePointer (row), (size_t)width * 4);
        return copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override
    {
        return std::make_unique<SharedImageType>();
    }

private:
    const int lineStride;
    int segment = -1;
    juce::uint8* data = nullptr;
};
} // namespace

juce::ImagePixelData::Ptr SharedImageType::create (juce::Image::PixelFormat format, int width, int height,
                                                   bool clearImage) const
{
    if (format == juce::Image::ARGB && width > 0 && height > 0)
    {
        juce::ImagePixelData::Ptr shared (new SharedPixelData (width, height));
        if (static_cast<SharedPixelData*> (shared.get())->isValid())
            return shared;
    }
    return juce::SoftwareImageType().create (format, width, height, clearImage);
}

int SharedImageType::getTypeID() const
{
    return 0x71735348;
}

SharedPixels sharedPixelsOf (const juce::Image& image)
{
    if (auto* shared = dynamic_cast<const SharedPixelData*> (image.getPixelData()))
        return shared->getShared();
    return {};
}
} // namespace qs::platform
#endif
