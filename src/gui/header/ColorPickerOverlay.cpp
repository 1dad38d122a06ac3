/*
 * Lets the user pick a colour from a still picture of the primary display. launchColourPicker
 * captures the screen, wraps the pixels in an overlay of the same area and gives it keyboard
 * focus. Moving the mouse updates the swatch, and a press or Escape leads to finish, which hides
 * the overlay, schedules its deletion and then passes on the colour if one was taken.
 */
#include "gui/header/ColorPickerOverlay.h"

#include "platform/ScreenCapture.h"

namespace qs::gui
{
namespace
{
constexpr int swatchSize = 44, swatchOffset = 18;

// On a 1920 x 1080 area with the mouse at (1900, 500), the box would start at x = 1918 and end at
// 1962, so it flips to 1900 - 18 - 44 = 1838. The extra 16 px of height hold the colour's hex
// text.
juce::Rectangle<int> swatchArea (juce::Point<int> mouse, juce::Rectangle<int> bounds)
{
    auto box = juce::Rectangle<int> (swatchSize, swatchSize + 16)
                   .withPosition (mouse + juce::Point<int> (swatchOffset, swatchOffset));
    // Kept on screen: flipped to the other side of the mouse near the right and bottom edges.
    if (box.getRight() > bounds.getRight())
        box.setX (mouse.x - swatchOffset - box.getWidth());
    if (box.getBottom() > bounds.getBottom())
        box.setY (mouse.y - swatchOffset - box.getHeight());
    return box.constrainedWithin (bounds);
}

juce::Image toImage (const qs::platform::ScreenPixels& pixels)
{
    // The image need not be cleared first, since the loops write all its pixels.
    juce::Image image (juce::Image::ARGB, pixels.width, pixels.height, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int row = 0; row < pixels.height; ++row)
        for (int column = 0; column < pixels.width; ++column)
            data.setPixelColour (column, row, juce::Colour (pixels.at (column, row)));
    return image;
}
} // namespace

ColorPickerOverlay::ColorPickerOverlay (juce::Image screenPicture, juce::Rectangle<int> area,
                                        std::function<void (juce::Colour)> onPicked)
    : picture (std::move (screenPicture)), callback (std::move (onPicked))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    setBounds (area);
}

ColorPickerOverlay::~ColorPickerOverlay() = default;

juce::Colour ColorPickerOverlay::colourAt (juce::Point<int> position) const
{
    // Besides rejecting outside points, this keeps the divisions below from dividing by zero.
    if (!picture.isValid() || getWidth() <= 0 || getHeight() <= 0 || !getLocalBounds().contains (position))
        return juce::Colours::transparentBlack;
    // Scales from overlay points to picture pixels: x = 100 in an overlay 1000 wide over a picture
    // 2000 wide reads pixel 200.
    const int x = juce::jlimit (0, picture.getWidth() - 1, position.x * picture.getWidth() / getWidth());
    const int y = juce::jlimit (0, picture.getHeight() - 1, position.y * picture.getHeight() / getHeight());
    return picture.getPixelAt (x, y);
}

void ColorPickerOverlay::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (picture, getLocalBounds().toFloat());
    // hover starts at (-1, -1), so no swatch is drawn until the mouse has moved over the overlay.
    if (!getLocalBounds().contains (hover))
        return;
    const auto colour = colourAt (hover);
    auto box = swatchArea (hover, getLocalBounds());
    g.setColour (juce::Colours::black);
    g.fillRect (box);
    auto text = box.removeFromBottom (16);
    g.setColour (colour);
    g.fillRect (box.reduced (2));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (11.0f));
    g.drawText (colour.toDisplayString (false), text, juce::Justification::centred, false);
}

void ColorPickerOverlay::mouseMove (const juce::MouseEvent& e)
{
    // Repaints the old and new swatch places instead of the whole screen-sized picture.
    const auto bounds = getLocalBounds();
    if (bounds.contains (hover))
        repaint (swatchArea (hover, bounds));
    hover = e.getPosition();
    repaint (swatchArea (hover, bounds));
}

void ColorPickerOverlay::mouseDown (const juce::MouseEvent& e)
{
    // The second test excludes a ctrl+click on macOS, which counts as a popup click although the
    // left button is down.
    if (e.mods.isLeftButtonDown() && !e.mods.isPopupMenu())
        finish (true, colourAt (e.getPosition()));
    else
        finish (false, {});
}

bool ColorPickerOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        finish (false, {});
        return true;
    }
    return false;
}

void ColorPickerOverlay::finish (bool picked, juce::Colour colour)
{
    if (done)
        return;
    done = true;
    setVisible (false);
    if (isOnDesktop())
        removeFromDesktop();
    // Moved to a local, so the call below does not depend on the overlay's member.
    const auto answer = std::move (callback);
    // Deletion waits for the message loop because finish runs inside the overlay's own mouse or
    // key handler. If shutdown deletes the overlay first, the safe pointer is null and the delete
    // does nothing.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ColorPickerOverlay> (this)]
                                     { delete safe.getComponent(); });
    if (picked && answer)
        answer (colour);
}

ColorPickerOverlay* launchColourPicker (std::function<void (juce::Colour)> onPicked)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return nullptr;
    // The capture is asked for in physical pixels, while the overlay is placed in logical points,
    // so the rectangle that was really captured is converted back below.
    const auto physical = displays.logicalToPhysical (display->totalArea, display);
    const auto pixels = qs::platform::captureScreenArea (physical.getX(), physical.getY(),
                                                         physical.getWidth(), physical.getHeight());
    if (pixels.empty())
        return nullptr;
    const auto captured = displays.physicalToLogical (
        juce::Rectangle<int> (pixels.x, pixels.y, pixels.width, pixels.height), display);

    // The overlay deletes itself after finish, so the returned pointer does not pass ownership to
    // the caller.
    auto* overlay = new ColorPickerOverlay (toImage (pixels), captured, std::move (onPicked));
    overlay->setAlwaysOnTop (true);
    overlay->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    overlay->setVisible (true);
    overlay->toFront (true);
    // Without the focus, Escape would not reach keyPressed.
    overlay->grabKeyboardFocus();
    return overlay;
}
} // namespace qs::gui
