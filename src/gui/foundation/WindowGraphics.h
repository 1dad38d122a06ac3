#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::gui
{
// The software renderer a window paints with, which can also put an opaque picture into the
// window's pixels with one copy per row where the framework would blend each pixel. The window's
// copies to the display, which follow the paint, are sent from the message loop right after it.
class WindowGraphicsContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    WindowGraphicsContext (const juce::Image& target, juce::Point<int> origin,
                           const juce::RectangleList<int>& region);
    ~WindowGraphicsContext() override;

    // Copies an opaque picture drawn with the given transform into the clip. False, with nothing
    // drawn, unless that lands whole pixels on whole pixels at full opacity in the target's own
    // pixel format and the clip is a list of rectangles: then draw it as usual.
    bool copyOpaquePicture (const juce::Image& picture, const juce::AffineTransform& transform);

    // The pixel format of the image being drawn on.
    juce::Image::PixelFormat getTargetFormat() const;
};

// Has the loop send, once it comes round, what the windows have drawn and not sent yet, and wait
// there for the display's answers where the loop is the program's own (qs::platform::
// sendWindowDrawing). Each window paint asks for it as it ends. Message thread.
void sendWindowDrawingSoon();

// The window context of a look and feel's createGraphicsContext.
std::unique_ptr<juce::LowLevelGraphicsContext>
createWindowGraphicsContext (const juce::Image& target, juce::Point<int> origin,
                             const juce::RectangleList<int>& region);
} // namespace qs::gui
