/*
 * Settles the output handle once, at construction; later writes only act on what was found then,
 * and each sink shares ownership of the stream it writes to.
 */
#include "app/WindowsStream.h"

namespace qs::cli
{
WindowsStream::WindowsStream (int standardHandleId)
{
    platform::ignoreBrokenPipes();

    handle = platform::getStandardHandle (standardHandleId);
    if (!platform::isUsableHandle (handle))
    {
        handle = platform::openParentConsoleOutput();
        // Only a handle opened here is closed by the destructor; the process's own standard handle
        // is left open.
        ownsHandle = platform::isUsableHandle (handle);
    }
    isConsole = platform::isUsableHandle (handle) && platform::isConsoleHandle (handle);
}

WindowsStream::~WindowsStream()
{
    if (ownsHandle)
        platform::closeHandle (handle);
}

void WindowsStream::write (const juce::String& text) const
{
    if (!platform::isUsableHandle (handle))
        return;

    const auto utf8 = text.toUTF8();
    // Counts bytes, not characters, and leaves out the terminating null: "é" gives 2.
    const auto size = text.getNumBytesAsUTF8();
    if (isConsole)
        platform::writeConsoleText (handle, utf8.getAddress(), size);
    else
        platform::writeBytes (handle, utf8.getAddress(), size);
}

std::shared_ptr<WindowsStream> openConsoleStream (int standardHandleId)
{
    return std::make_shared<WindowsStream> (standardHandleId);
}

TextSink makeSink (std::shared_ptr<WindowsStream> stream)
{
    return [stream] (const juce::String& text) { stream->write (text); };
}
} // namespace qs::cli
