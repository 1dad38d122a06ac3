#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace qs::platform
{
// Has the display copy pictures whose pixels it shares (SharedImageType) into a window itself,
// straight from where they were drawn: no framework repaint clears the window's pixels and draws
// them again. X11 with its shared memory extension, on the framework's own display connection;
// elsewhere it is never ready, and the caller repaints. Message thread.
class WindowPicture
{
public:
    WindowPicture();
    ~WindowPicture();

    // Whether a picture can be shown in this window of the framework now: the display shares
    // memory with the program, every copy to the window so far (the framework's and these) is
    // done, and the window's pixels are 32-bit words in the framework's ARGB order.
    bool prepare (void* nativeWindowHandle);

    // After prepare: has the display copy these parts of the picture (its own coordinates) into
    // the window, the picture's top left at origin (the window's pixels), then runs paintRest
    // (the window's own paint of what else it has to draw), whose copies the display takes after
    // these, so that it answers them all together. The window then counts these copies as one of
    // its paints still to be done, so that neither it nor this draws again before the display has
    // answered them; until then the picture must not change. False, with nothing sent or run,
    // unless the display can read the picture's pixels where they are.
    bool show (const juce::Image& picture, const juce::RectangleList<int>& parts, juce::Point<int> origin,
               const std::function<void()>& paintRest);

    // Whether the pictures were last made ready for this window.
    bool showsIn (void* nativeWindowHandle) const noexcept;

    // Whether the display has done every copy to the window so far (taking the answers it has
    // sent). True for a window it does not know.
    static bool copiesDone (void* nativeWindowHandle);

    // Whether this display can take such pictures at all (asked once).
    static bool isAvailable();

private:
    struct Native;
    std::unique_ptr<Native> native;
};
} // namespace qs::platform
