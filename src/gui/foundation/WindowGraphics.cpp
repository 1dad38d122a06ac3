/*
 * Paints windows in software and, when a paint's context is destroyed, has the drawn pixels sent
 * on to the display from the message loop. createWindowGraphicsContext makes the context, and its
 * destructor calls sendWindowDrawingSoon, which does nothing outside Linux and BSD.
 * copyOpaquePicture is a shortcut within a paint: it writes rows straight into the target image,
 * or refuses and leaves the drawing to the caller.
 */
#include "gui/foundation/WindowGraphics.h"

#include "platform/WindowVisibility.h"

#include <cstring>
#include <utility>

namespace qs::gui
{
WindowGraphicsContext::WindowGraphicsContext (const juce::Image& target, juce::Point<int> origin,
                                              const juce::RectangleList<int>& region)
    : juce::LowLevelGraphicsSoftwareRenderer (target, origin, region)
{
}

WindowGraphicsContext::~WindowGraphicsContext()
{
    sendWindowDrawingSoon();
}

void sendWindowDrawingSoon()
{
#if JUCE_LINUX || JUCE_BSD
    // Once for all the windows that draw before the loop comes round again (message thread).
    static bool sending = false;
    // The exchange sets the flag and returns its old value: of three windows painting in one pass,
    // the first posts the message and the other two leave here. A failed post clears the flag
    // again, or no later paint could post.
    if (std::exchange (sending, true))
        return;
    // A plug-in's loop is its host's, which it does not hold up to wait for the display.
    if (!juce::MessageManager::callAsync (
            []
            {
                // Cleared before the send, so that a paint ending while it runs can post a message
                // of its own.
                sending = false;
                qs::platform::sendWindowDrawing (juce::JUCEApplicationBase::isStandaloneApp());
            }))
        sending = false;
#endif
}

juce::Image::PixelFormat WindowGraphicsContext::getTargetFormat() const
{
    return stack->image.getFormat();
}

bool WindowGraphicsContext::copyOpaquePicture (const juce::Image& picture,
                                               const juce::AffineTransform& transform)
{
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    using Rectangles = juce::RenderingHelpers::ClipRegions<State>::RectangleListRegion;
    auto& state = *stack.operator->();
    const auto& target = state.image;
    // The context's opacity is the alpha of its fill colour. The picture's own alpha is not looked
    // at, so the caller must know it is opaque: see-through pixels would replace the target's
    // instead of blending.
    if (picture.isNull() || target.isNull() || picture.getFormat() != target.getFormat() ||
        picture.getFormat() == juce::Image::SingleChannel || state.fillType.colour.getAlpha() != 255)
        return false;
    // The picture's transform followed by the context's. A shift of 12.001 pixels counts as 12,
    // while 12.4, a scale or a rotation is refused.
    const auto t = state.transform.getTransformWith (transform);
    const auto near = [] (float a, float b) { return std::abs (a - b) < 0.002f; };
    const float x = t.getTranslationX(), y = t.getTranslationY();
    if (!near (t.mat00, 1.0f) || !near (t.mat11, 1.0f) || !near (t.mat01, 0.0f) || !near (t.mat10, 0.0f) ||
        !near (x, std::round (x)) || !near (y, std::round (y)))
        return false;
    if (state.clip == nullptr)
        return true; // nothing left to draw on
    // A clip of another shape, such as a rounded one, has partly covered edge pixels, which a row
    // copy can't honour.
    const auto* rectangles = dynamic_cast<const Rectangles*> (state.clip.get());
    if (rectangles == nullptr)
        return false;

    const auto placed = picture.getBounds() + juce::Point<int> ((int)std::round (x), (int)std::round (y));
    const juce::Image::BitmapData from (picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (target, juce::Image::BitmapData::readWrite);
    if (from.pixelStride != to.pixelStride)
        return false;
    for (const auto& clipped : rectangles->clip)
    {
        // The target's bounds are included so that no row is written outside the image. An empty
        // intersection has no rows, and an area 10 pixels wide at 4 bytes a pixel copies 40 bytes
        // per row.
        const auto area = clipped.getIntersection (placed).getIntersection (target.getBounds());
        const auto bytes = (size_t)(area.getWidth() * to.pixelStride);
        for (int row = area.getY(); row < area.getBottom(); ++row)
            std::memcpy (to.getPixelPointer (area.getX(), row),
                         from.getPixelPointer (area.getX() - placed.getX(), row - placed.getY()), bytes);
    }
    return true;
}

std::unique_ptr<juce::LowLevelGraphicsContext>
createWindowGraphicsContext (const juce::Image& target, juce::Point<int> origin,
                             const juce::RectangleList<int>& region)
{
    return std::make_unique<WindowGraphicsContext> (target, origin, region);
}
} // namespace qs::gui
