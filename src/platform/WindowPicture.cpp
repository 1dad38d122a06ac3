#include "platform/WindowPicture.h"

#if !defined(_WIN32)

#include "platform/SharedImage.h"

// JUCE loads libX11 and libXext at run time; its symbol table and display connection serve here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/X11Glue.h"

#include <memory>
#include <vector>

#if !JUCE_USE_XSHM
#error "Window pictures are shown through the display's shared memory extension."
#endif

namespace qs::platform
{
using x11::frameworkDisplay;
using x11::windowOf;

namespace
{
// The display's error about the attach request, if any (under the display lock, message thread);
// errors about other requests go to the handler that was there.
unsigned long attachRequest = 0;
int trappedError = 0;
XErrorHandler previousHandler = nullptr;
int trapError (::Display* display, XErrorEvent* event)
{
    if (event->serial == attachRequest)
    {
        trappedError = event->error_code;
        return 0;
    }
    return previousHandler != nullptr ? previousHandler (display, event) : 0;
}
} // namespace

struct WindowPicture::Native
{
    // A picture the display has mapped: kept alive, so that its memory stays while it is.
    struct Attached
    {
        juce::Image picture;
        XShmSegmentInfo segment{};
        XImage* image = nullptr;
    };

    ::Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    // The newest last; each in a place of its own, as Xlib keeps the address of its segment.
    std::vector<std::unique_ptr<Attached>> attached;
    bool failed = false; // the window or the display refused the pictures: never again for it

    ~Native() { release(); }

    bool displayAlive() const { return display != nullptr && frameworkDisplay() == display; }

    void detach (Attached& a)
    {
        auto* x11 = juce::X11Symbols::getInstance();
        // The display keeps its own mapping until it has taken the detach.
        if (displayAlive())
            x11->xShmDetach (display, &a.segment);
        if (a.image != nullptr)
        {
            a.image->data = nullptr; // the picture's, not Xlib's
            x11->xDestroyImage (a.image);
        }
    }

    void release()
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        for (auto& a : attached)
            detach (*a);
        attached.clear();
        if (gc != nullptr && displayAlive())
            juce::X11Symbols::getInstance()->xFreeGC (display, gc);
        gc = nullptr;
        window = 0;
    }

    // Whether the window can take the pictures; a window that cannot is remembered as such.
    bool useWindow (::Window forWindow)
    {
        if (window == forWindow)
            return !failed;
        release();
        window = forWindow;
        failed = true;
        auto* x11 = juce::X11Symbols::getInstance();
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XWindowAttributes attributes{};
        if (x11->xGetWindowAttributes (display, forWindow, &attributes) == 0 ||
            (attributes.depth != 24 && attributes.depth != 32))
            return false;
        XGCValues values{};
        values.graphics_exposures = False;
        gc = x11->xCreateGC (display, forWindow, GCGraphicsExposures, &values);
        if (gc == nullptr)
            return false;
        visual = attributes.visual;
        depth = attributes.depth;
        failed = false;
        return true;
    }

    // The display's image of a shared picture, attached on first use.
    XImage* imageFor (const juce::Image& picture)
    {
        for (auto& a : attached)
            if (a->picture.getPixelData() == picture.getPixelData())
                return a->image;
        const auto shared = sharedPixelsOf (picture);
        if (shared.segment < 0 || failed)
            return nullptr;
        auto* x11 = juce::X11Symbols::getInstance();
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        auto made = std::make_unique<Attached>();
        auto& a = *made;
        a.picture = picture;
        a.image = x11->xShmCreateImage (display, visual, (unsigned int)depth, ZPixmap, nullptr, &a.segment,
                                        (unsigned int)picture.getWidth(), (unsigned int)picture.getHeight());
        if (a.image == nullptr)
            return nullptr;
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        // Only rows of the framework's ARGB words, laid out as the display lays them, go as they are.
        if (a.image->bits_per_pixel != 32 || a.image->byte_order != LSBFirst ||
            a.image->red_mask != 0xff0000 || a.image->green_mask != 0xff00 || a.image->blue_mask != 0xff ||
            a.image->bytes_per_line != pixels.lineStride)
        {
            x11->xDestroyImage (a.image);
            failed = true;
            return nullptr;
        }
        a.segment.shmid = shared.segment;
        a.segment.shmaddr = a.image->data = static_cast<char*> (shared.address);
        a.segment.readOnly = True; // the display only reads it
        // What was asked before is answered first, so that only the attach's own error counts.
        x11->xSync (display, False);
        trappedError = 0;
        attachRequest = NextRequest (display);
        previousHandler = x11->xSetErrorHandler (trapError);
        x11->xShmAttach (display, &a.segment);
        x11->xSync (display, False);
        x11->xSetErrorHandler (previousHandler);
        previousHandler = nullptr;
        if (trappedError != 0)
        {
            failed = true;
            a.image->data = nullptr;
            x11->xDestroyImage (a.image);
            return nullptr;
        }
        // The front and back pictures are what is shown; older ones go.
        if (attached.size() >= 2)
        {
            detach (*attached.front());
            attached.erase (attached.begin());
        }
        attached.push_back (std::move (made));
        return a.image;
    }
};

WindowPicture::WindowPicture() : native (std::make_unique<Native>()) {}
WindowPicture::~WindowPicture() = default;

bool WindowPicture::isAvailable()
{
    static const bool available = []
    {
        auto* display = frameworkDisplay();
        if (display == nullptr)
            return false;
        int major = 0, minor = 0;
        Bool pixmaps = False;
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        return juce::X11Symbols::getInstance()->xShmQueryVersion (display, &major, &minor, &pixmaps) != 0;
    }();
    return available;
}

bool WindowPicture::showsIn (void* nativeWindowHandle) const noexcept
{
    return nativeWindowHandle != nullptr && native->window == windowOf (nativeWindowHandle);
}

bool WindowPicture::copiesDone (void* nativeWindowHandle)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || nativeWindowHandle == nullptr)
        return true;
    // The display's answers to the copies so far, taken now rather than at the next vertical blank.
    windowSystem->processPendingPaintsForWindow (windowOf (nativeWindowHandle));
    return windowSystem->getNumPaintsPendingForWindow (windowOf (nativeWindowHandle)) <= 0;
}

bool WindowPicture::prepare (void* nativeWindowHandle)
{
    auto& n = *native;
    if (nativeWindowHandle == nullptr || !isAvailable() || !copiesDone (nativeWindowHandle))
        return false;
    if (n.display != frameworkDisplay())
    {
        n.release(); // the old display's side went with it
        n.display = frameworkDisplay();
    }
    return n.useWindow (windowOf (nativeWindowHandle));
}

bool WindowPicture::show (const juce::Image& picture, const juce::RectangleList<int>& parts,
                          juce::Point<int> origin, const std::function<void()>& paintRest)
{
    auto& n = *native;
    if (n.gc == nullptr)
        return false;
    auto* image = n.imageFor (picture);
    if (image == nullptr)
        return false;
    juce::RectangleList<int> within (parts);
    within.clipTo (picture.getBounds());
    {
        auto* x11 = juce::X11Symbols::getInstance();
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        int left = within.getNumRectangles();
        for (const auto& r : within)
            // Requests are done in order: only the last asks for an answer, which says all are done.
            x11->xShmPutImage (n.display, n.window, n.gc, image, r.getX(), r.getY(), origin.x + r.getX(),
                               origin.y + r.getY(), (unsigned int)r.getWidth(), (unsigned int)r.getHeight(),
                               --left == 0 ? True : False);
    }
    // Counted after the window's own paint, which would wait for these answers first.
    if (paintRest)
        paintRest();
    if (!within.isEmpty())
        juce::XWindowSystem::getInstance()->addPendingPaintForWindow (n.window);
    return true;
}
} // namespace qs::platform
#endif
