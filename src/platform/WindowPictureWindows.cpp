#include "platform/WindowPicture.h"

#if defined(_WIN32)

namespace qs::platform
{
// The framework's window paints copy their pixels to the screen at once here: nothing to save.
struct WindowPicture::Native
{
};

WindowPicture::WindowPicture() = default;
WindowPicture::~WindowPicture() = default;
bool WindowPicture::prepare (void*)
{
    return false;
}
bool WindowPicture::show (const juce::Image&, const juce::RectangleList<int>&, juce::Point<int>,
                          const std::function<void()>&)
{
    return false;
}
bool WindowPicture::showsIn (void*) const noexcept
{
    return false;
}

bool WindowPicture::copiesDone (void*)
{
    return true;
}
bool WindowPicture::isAvailable()
{
    return false;
}
} // namespace qs::platform
#endif
